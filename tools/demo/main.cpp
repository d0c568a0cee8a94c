// omfx_demo --out DIR
//
// Plays the host: writes a few AIFF-C tones into DIR/media/, declares a short scene through the
// six entry points (dialog with fades, a crossfade, gain automation and an overlapping line;
// stereo music with a crossfade and a fade to silence; an effect with notes; reel names) and asks
// for two OMF files, one with the audio embedded and one referencing the media files. Prints the
// export's messages and a summary of each file written.
#include <cstdio>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "demo_media.h"
#include "demo_session.h"
#include "file_summary.h"

int main(int argc, char** argv) {
    CLI::App app{"Demo host of the OMF export library"};
    std::string out;
    app.add_option("--out", out, "folder for the demo media and the OMF files")->required();
    CLI11_PARSE(app, argc, argv);

    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = fs::absolute(out, error);
    fs::create_directories(root / "media", error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", (root / "media").string().c_str(),
                     error.message().c_str());
        return 1;
    }
    const std::string mediaFolder = (root / "media").string() + "/";
    const std::string embedded = (root / "demo_embedded.omf").string();
    const std::string referenced = (root / "demo_referenced.omf").string();
    if (embedded.size() > 255 || referenced.size() > 255 || mediaFolder.size() > 3800) {
        std::fprintf(stderr, "the folder name is too long for the host's path fields\n");
        return 1;
    }

    std::printf("Writing demo media into %s\n", mediaFolder.c_str());
    for (const demo::Tone& tone : demo::DemoTones()) {
        if (!demo::WriteTone(mediaFolder + tone.file, demo::kSampleRate, demo::kMediaFrames,
                             tone.hz)) {
            return 1;
        }
    }

    bool allComplete = true;
    for (const bool embed : {true, false}) {
        const std::string& path = embed ? embedded : referenced;
        std::printf("\nExport with audio %s -> %s\n", embed ? "embedded" : "referenced",
                    path.c_str());
        const demo::ExportOutcome outcome = demo::RunDemoExport(path, mediaFolder, embed);
        if (!outcome.complete) {
            std::printf("  the export did not complete\n");
            allComplete = false;
            continue;
        }
        std::printf("\nSummary\n");
        allComplete = demo::PrintFileSummary(path) && allComplete;
    }
    return allComplete ? 0 : 1;
}
