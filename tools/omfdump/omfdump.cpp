// omfdump: shows what an OMF 2 file holds.
//
//   omfdump FILE                 object view as an indented text tree
//   omfdump --json FILE          object view as JSON (the shape documented in omf_json.h)
//   omfdump --container FILE     container view: label, objects, values, names, references
//   omfdump --container --toc    ... plus every TOC entry
//   omfdump --otio FILE          the composition as OpenTimelineIO JSON (otio_export.h)
//   omfdump --svg FILE           the composition as an SVG picture (timeline_svg.h)
//   omfdump --extract-media DIR FILE   embedded audio written out as files (media_extract.h);
//                                with --otio the JSON points to them
//
// Exit status: 0 printed, 1 the file cannot be read or shown (one line on stderr says why),
// 2 bad usage.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "bento/container_reader.h"
#include "media_extract.h"
#include "omfread/container_view.h"
#include "omfread/json_text.h"
#include "omfread/omf_file.h"
#include "omfread/omf_json.h"
#include "omfread/omf_text.h"
#include "omfread/timeline_view.h"
#include "otio_export.h"
#include "timeline_svg.h"

namespace {

// Prints "omfdump: PATH: REASON" on stderr and returns exit status 1, so callers can write return
// Fail(...) directly.
int Fail(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "omfdump: %s: %s\n", path.c_str(), why.c_str());
    return 1;
}

// Reads the file only through bento::ContainerReader. A failed open is described by
// OmfFile::DescribeOpenFailure and reported with exit status 1.
int DumpContainer(const std::string& path, bool json, bool toc) {
    std::unique_ptr<bento::ContainerReader> reader;
    const bento::Status status = bento::ContainerReader::Open(path.c_str(), &reader);
    if (status != bento::Status::Ok)
        return Fail(path, omfread::OmfFile::DescribeOpenFailure(status));
    omfread::ContainerViewOptions options;
    // The --toc flag reaches the view only through this option, and the option is set for both the
    // text and the JSON output.
    options.tocEntries = toc;
    if (json)
        std::cout << omfread::ContainerToJson(*reader, options).dump(2) << '\n';
    else
        std::cout << omfread::ContainerToText(*reader, options);
    return 0;
}

// The text output is rendered from the same JSON view that --json prints, so both outputs show the
// same data.
int DumpObjects(const std::string& path, bool json) {
    std::string error;
    const auto file = omfread::OmfFile::Open(path.c_str(), &error);
    if (!file)
        return Fail(path, error);
    const nlohmann::json view = omfread::ToJson(*file);
    if (json)
        std::cout << view.dump(2) << '\n';
    else
        std::cout << omfread::ToText(view);
    return 0;
}

// Holds the options that send main to DumpTimeline. mediaFormat can only be "stored" or "wav",
// because CLI::IsMember rejects anything else.
struct TimelineRequest {
    bool otio = false;
    bool svg = false;
    // Matched exactly against TimelineView::name; when the name is empty, the first view in
    // ReadTimelines order is taken.
    std::string composition; // "" = the first (primary compositions first)
    std::string extractDir;  // "" = no extraction
    std::string mediaFormat = "stored";
};

// Picks a composition, then writes media if asked, then prints SVG or OTIO. Notes go to stderr
// only after the document has been printed.
int DumpTimeline(const std::string& path, const TimelineRequest& request) {
    std::string error;
    const auto file = omfread::OmfFile::Open(path.c_str(), &error);
    if (!file)
        return Fail(path, error);
    const std::vector<omfread::TimelineView> views = omfread::ReadTimelines(*file);
    const omfread::TimelineView* view = nullptr;
    // The first match wins, so when two compositions share a name the earlier one is shown.
    for (const omfread::TimelineView& v : views) {
        if (request.composition.empty() || v.name == request.composition) {
            view = &v;
            break;
        }
    }
    // A missing composition is an error only for --otio and --svg; --extract-media alone still
    // runs on a file with no composition mob.
    if ((request.otio || request.svg) && view == nullptr)
        return Fail(path, request.composition.empty()
                              ? "no composition mob in the file"
                              : "no composition named \"" + request.composition + "\"");

    omfdump::OtioOptions otio;
    // Extraction happens before printing, so the OTIO media references can point to the files just
    // written. mediaUrls is keyed by the MobID string that Converter::MediaReference looks up.
    if (!request.extractDir.empty()) {
        std::vector<omfdump::ExtractedMedia> written;
        // Any value other than "wav" means Stored; the parser only lets "stored" or "wav" through.
        const auto format =
            request.mediaFormat == "wav" ? omfdump::MediaFormat::Wav : omfdump::MediaFormat::Stored;
        if (!omfdump::ExtractMedia(*file, request.extractDir, format, &written, &error))
            return Fail(path, error);
        for (const omfdump::ExtractedMedia& m : written) {
            otio.mediaUrls[m.mobId] = omfdump::FileUrl(m.path);
            // The written paths are printed only when extraction is the only action, so that
            // otherwise stdout holds just the SVG or JSON document.
            if (!request.otio && !request.svg)
                std::cout << m.path << '\n';
        }
    }
    if (!request.otio && !request.svg)
        return 0;
    std::vector<std::string> notes;
    // The SVG painter does not collect notes, so the view's problems are copied here. On the OTIO
    // path, TimelineToOtio puts the problems at the front of notes itself.
    if (request.svg) {
        std::cout << omfdump::TimelineToSvg(*view);
        notes = view->problems;
    } else {
        nlohmann::json doc = omfdump::TimelineToOtio(*view, otio, &notes);
        // Runs before dump, which with its default error handler throws on strings that are not
        // valid UTF-8.
        omfread::MakeUtf8(doc);
        std::cout << doc.dump(4) << '\n';
    }
    // A composition without tracks is still printed; this note is added last, after the problems.
    if (view->tracks.empty())
        notes.push_back("composition \"" + view->name + "\" has no sound tracks");
    for (const std::string& note : notes)
        std::fprintf(stderr, "omfdump: %s: note: %s\n", path.c_str(),
                     omfread::ToUtf8(note).c_str());
    return 0;
}

} // namespace

// Parses with CLI11 and then routes the file to the container view, the object view or the
// timeline.
int main(int argc, char** argv) {
    CLI::App app{"Shows the container, the OMF 2 object view or the composition of an OMF file."};
    bool json = false;
    bool container = false;
    bool toc = false;
    TimelineRequest timeline;
    std::string path;
    auto* jsonFlag = app.add_flag("--json", json, "print JSON instead of text");
    auto* containerFlag = app.add_flag("--container", container,
                                       "print the container view instead of the object view");
    app.add_flag("--toc", toc, "with --container: also list every TOC entry");
    auto* otioFlag = app.add_flag(
        "--otio", timeline.otio,
        "print the composition as OpenTimelineIO JSON: one Audio track per sound track, clips "
        "with source_range and a media reference, gaps, dissolves as SMPTE_Dissolve "
        "transitions (in_offset = the OMF cut point), gain and pan as clip metadata "
        "{\"omfexport\": {\"gain\", \"gain_envelope\", \"pan\"}}; embedded media not "
        "extracted with --extract-media is a MissingReference");
    auto* svgFlag = app.add_flag("--svg", timeline.svg,
                                 "print the composition as an SVG picture: a lane per track, "
                                 "clips, fades, crossfades, gain lines and a timecode ruler");
    auto* extract =
        app.add_option(
               "--extract-media", timeline.extractDir,
               "write the embedded audio into DIR (made when missing; files of the same name are "
               "replaced), one file per media object named after its file mob; alone, prints the "
               "paths written; with --otio, the JSON's media references point to these files")
            ->type_name("DIR");
    app.add_option("--media-format", timeline.mediaFormat,
                   "with --extract-media: 'stored' (default) writes each stream byte for byte as "
                   "stored (.aif for AIFF-C, .wav for WAVE); 'wav' converts to WAV with the "
                   "same samples")
        ->check(CLI::IsMember({"stored", "wav"}))
        ->type_name("FORMAT")
        ->needs(extract);
    app.add_option("--composition", timeline.composition,
                   "with --otio or --svg: the composition mob of this name (default: the "
                   "first, primary compositions first)")
        ->type_name("NAME");
    app.add_option("FILE", path, "the OMF file")->required();
    // --otio and --svg exclude each other, and each of the three timeline options excludes --json
    // and --container, so the routing below never sees a mix of views.
    otioFlag->excludes(svgFlag);
    for (auto* view : {otioFlag, svgFlag, extract}) {
        view->excludes(jsonFlag);
        view->excludes(containerFlag);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    try {
        // Any of the timeline options takes precedence; otherwise --container chooses between the
        // container view and the object view.
        if (timeline.otio || timeline.svg || !timeline.extractDir.empty())
            return DumpTimeline(path, timeline);
        return container ? DumpContainer(path, json, toc) : DumpObjects(path, json);
    } catch (const std::exception& e) {
        // The views themselves do not throw; this guards against running out of memory.
        return Fail(path, e.what());
    }
}
