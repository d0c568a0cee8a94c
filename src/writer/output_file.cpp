/*
 * Guards the output path of a run. RefuseOutputOverMedia rejects an output that is the media file
 * of any event, and TemporaryOutputName picks a free name to write under. MoveIntoPlace replaces
 * the output with the finished file, while KeepStoppedOutput keeps a stopped run's file without
 * overwriting anything. Each name search tries at most 99 candidates.
 */
#include "writer/output_file.h"

#include <set>

#include "audio/file_access.h"
#include "effects/effect_text.h"
#include "timeline/wf_omf.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"
#include "writer/run_progress.h"
#include "writer/run_state.h"
#include "writer/text_format.h"

namespace omfx {
namespace {

constexpr int kMaxNameTries = 99;

// "name", "name 2", ... for the n-th try (1-based).
std::string Numbered(const std::string& base, int n) {
    // The first try is the bare name, so Numbered("stopped", 1) is "stopped" and
    // Numbered("stopped", 3) is "stopped 3".
    return n == 1 ? base : FormatText("%s %d", base.c_str(), n);
}

// The position of the extension's dot in the last component of `path`, or npos.
std::size_t ExtensionDot(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t separator = path.find_last_of("/\\:");
    // A dot before the last '/', '\\' or ':' belongs to a folder, so "C:\mix.v2\out" has no
    // extension dot.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return std::string::npos;
    }
    return dot;
}

bool NamesOutput(const std::string& mediaPath, const std::string& outputPath, bool outputExists,
                 const FileIdentity& output) {
    // Equal text counts as the same file even when neither exists; otherwise the media file must
    // exist and share the output's identity, which catches another path to the same file.
    if (mediaPath == outputPath) {
        return true;
    }
    FileIdentity media;
    return outputExists && GetFileIdentity(mediaPath.c_str(), &media) && media == output;
}

} // namespace

Flow RefuseOutputOverMedia(RunState& run) {
    FileIdentity output;
    const bool outputExists = GetFileIdentity(run.outputPath.c_str(), &output);
    std::set<std::string> checked;
    return ForEachEntry(run.trackLists, [&](CTList<CWfOmfTrack*>& group) {
        return ForEachEntry(&group, [&](CWfOmfTrack& track) {
            return ForEachEntry(&track.events, [&](CWfOmfEvent& event) {
                const std::string path = FieldText(event.record.mediaPath);
                // Each media path is checked once, because insert fails for a path already seen.
                if (!checked.insert(path).second ||
                    !NamesOutput(path, run.outputPath, outputExists, output)) {
                    return Flow::Go();
                }
                AddLine(run.progress,
                        "The output file is one of the session's media files; nothing was "
                        "written:  ",
                        0);
                AddLine(run.progress, run.outputPath.c_str(), 0);
                // The first match ends all three walks with this failure.
                return Flow::Failure(OM_ERR_BADOPEN);
            });
        });
    });
}

std::string TemporaryOutputName(const std::string& outputPath) {
    for (int n = 1; n <= kMaxNameTries; ++n) {
        // "mix.omf" tries "mix.omf.writing", then "mix.omf.writing-2", and on up to
        // "mix.omf.writing-99".
        const std::string name =
            n == 1 ? outputPath + ".writing" : FormatText("%s.writing-%d", outputPath.c_str(), n);
        if (!NameInUse(name.c_str())) {
            return name;
        }
    }
    return std::string();
}

bool MoveIntoPlace(const std::string& temporary, const std::string& outputPath) {
    return MoveFileUtf8(temporary.c_str(), outputPath.c_str(), true);
}

std::string KeepStoppedOutput(const std::string& temporary, const std::string& outputPath) {
    // The move is made without replacing, so an existing file at the output path makes it fail and
    // the numbered names are tried.
    if (MoveFileUtf8(temporary.c_str(), outputPath.c_str(), false)) {
        return outputPath;
    }
    const std::size_t dot = ExtensionDot(outputPath);
    const std::string stem = outputPath.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : outputPath.substr(dot);
    for (int n = 1; n <= kMaxNameTries; ++n) {
        // "C:\out\mix.omf" tries "C:\out\mix (stopped).omf", then "C:\out\mix (stopped 2).omf"; an
        // output without an extension gets nothing after the parenthesis.
        const std::string name = stem + " (" + Numbered("stopped", n) + ")" + extension;
        if (MoveFileUtf8(temporary.c_str(), name.c_str(), false)) {
            return name;
        }
    }
    // When all 99 names are taken, the file stays under its temporary name.
    return temporary;
}

} // namespace omfx
