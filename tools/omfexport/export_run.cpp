/*
 * Runs one export end to end: reads the .otio timeline, picks the timecode rate and start, checks
 * the output paths, plans the host timeline, writes the media into a scratch folder and installs
 * them, then has the library write the OMF under a hidden working name. The working file is
 * renamed to the output only after the library run succeeds, and the media are committed only
 * after that rename. A failed or cancelled library run, or a failed rename, rolls the media back.
 * The summary is read back from the finished file.
 */
#include "export_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "file_summary.h"
#include "frame_rate.h"
#include "host_session.h"
#include "media_folder.h"
#include "media_writer.h"
#include "otio_reader.h"
#include "sample_plan.h"

namespace omfexport {
namespace fs = std::filesystem;

namespace {

// The output path, and later the working name beside it, must both fit in this many characters.
constexpr size_t kMaxOutputPath = 255; // the host's output path field
// Upper bound checked on the media folder path handed to the library (MediaFolder::HostFolder).
constexpr size_t kMaxMediaFolder = 3800;

// Prefixes every line of a possibly multi-line message, so each stderr line reads like "omfexport:
// in.otio: ...", or "omfexport: ..." when where is empty.
void PrintError(const std::string& where, const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::fprintf(stderr, "omfexport: %s%s\n", where.empty() ? "" : (where + ": ").c_str(),
                     line.c_str());
    }
}

// Order of choice: --fps, then the timeline's global start rate, then the first clip's rate, then
// 25. A rate from the file counts only if it exactly equals a supported non-drop rate, so
// 30000/1001 gives "29.97", never "29.97df", and 48 falls through to the next candidate.
FrameRate ChooseFrameRate(const ExportOptions& options, const TimelineModel& model) {
    if (options.fps) {
        return *FrameRateFromName(*options.fps); // checked by the command line
    }
    for (const std::optional<Rat>& rate : {model.globalStartRate, model.firstClipRate}) {
        if (rate) {
            if (const std::optional<FrameRate> r = FrameRateFromRate(*rate)) {
                return *r;
            }
        }
    }
    return *FrameRateFromName("25");
}

// The export is written under a hidden name beside the output and takes the output's name only
// when it is complete, so a failed or stopped run never touches a file already at that path.
std::string WorkingName(const fs::path& output) {
    std::string pattern =
        (output.parent_path() / ('.' + output.filename().string() + ".XXXXXX")).string();
    // mkstemp replaces the six X's and creates the file, which reserves a name no other file has
    // at that moment, e.g. ".mix.omf." plus six characters beside /out/mix.omf.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        // An empty name tells RunExport that the output folder cannot be written in.
        return "";
    }
    close(fd);
    std::remove(pattern.c_str()); // the library creates the file itself
    return pattern;
}

// What a failed or stopped run left under the working name: removed, or kept as OUTPUT.partial.
void HandleLeftover(const std::string& working, const std::string& output, bool keep) {
    std::error_code ec;
    // Nothing is reported when the library never created the working file.
    if (!fs::exists(working, ec)) {
        return;
    }
    if (keep) {
        const std::string partial = output + ".partial";
        // If the rename fails, the file stays under its working name and the message names that
        // path instead.
        fs::rename(working, partial, ec);
        std::fprintf(stderr, "omfexport: partial file kept: %s (not a complete export)\n",
                     (ec ? working : partial).c_str());
        return;
    }
    fs::remove(working, ec);
    std::fprintf(stderr, "omfexport: partial file removed%s\n",
                 ec ? (" (could not remove " + working + ": " + ec.message() + ")").c_str() : "");
}

} // namespace

int RunExport(const ExportOptions& options) {
    ConsoleProgress progress(options.progress);
    TimelineModel model;
    progress.Stage("Reading timeline");
    progress.Item(options.input);
    try {
        model = ReadOtioFile(options.input);
    } catch (const InputError& e) {
        // Finish ends the progress display before the error is printed.
        progress.Finish();
        PrintError(options.input, e.what());
        return kExitFailed;
    }
    // The rate is chosen before the checks because --timecode-start is parsed at it and the global
    // start is converted with it.
    const FrameRate fps = ChooseFrameRate(options, model);

    const fs::path output = fs::absolute(options.output);
    const fs::path outputDir = output.parent_path();
    std::error_code ec;
    std::string problem;
    // Problems are collected rather than returned at once, so both the path and timecode checks
    // run before any media work.
    if (!fs::is_directory(outputDir, ec)) {
        problem = "the output folder " + outputDir.string() + " does not exist";
    } else if (fs::is_directory(output, ec)) {
        problem = output.string() + " is a folder";
    } else if (output.string().size() > kMaxOutputPath) {
        problem =
            "the output path is longer than " + std::to_string(kMaxOutputPath) + " characters";
    }
    unsigned timecodeStart = 0;
    if (options.timecodeStart) {
        // e.g. "01:00:00;00" at 29.97df gives 108000 nominal frames minus 108 dropped, so 107892.
        const std::optional<unsigned> tc = ParseTimecode(*options.timecodeStart, fps);
        if (!tc) {
            problem = "--timecode-start " + *options.timecodeStart + " is not a timecode at " +
                      fps.name + " fps";
        } else {
            timecodeStart = *tc;
        }
    } else if (model.globalStart && !model.globalStart->IsNegative()) {
        // Frames at the timecode rate, rounded to the nearest frame.
        const Int128 frames = RoundToSamples(*model.globalStart * fps.rate, 1);
        // e.g. a global start of 3600 s at 30000/1001 is 107892.1 frames and becomes 107892; a
        // negative global start leaves the start at 0.
        if (frames > 0xFFFFFFFF) {
            problem = "the timeline's global_start_time is too large for a timecode";
        } else {
            timecodeStart = static_cast<unsigned>(frames);
        }
    }
    if (!problem.empty()) {
        progress.Finish();
        PrintError("", problem);
        return kExitFailed;
    }

    PlanOptions planOptions;
    // Relative media paths in the timeline are resolved against the .otio file's folder.
    planOptions.baseDir = fs::absolute(options.input).parent_path().string();
    planOptions.searchDirs = options.searchPaths;
    planOptions.silenceForMissing = options.silenceForMissing;
    planOptions.sampleRate = options.rate;
    planOptions.frameRate = fps.rate;
    HostTimeline plan;
    progress.Stage("Checking media");
    try {
        plan = PlanExport(model, planOptions);
    } catch (const InputError& e) {
        progress.Finish();
        PrintError(options.input, e.what());
        return kExitFailed;
    }
    // Notes and silent clips are shown here and again in the summary.
    for (const std::string& note : plan.notes) {
        progress.Line("omfexport: note: " + note);
    }
    for (const std::string& clip : plan.silentClips) {
        progress.Line("omfexport: silence for missing media: " + clip);
    }

    // Media: written into a scratch folder beside their final place first.
    std::string finalMedia;
    // With --media-dir the media go there; when referencing without it, into "<output stem> media"
    // beside the output (mix.omf gives "mix media"); when embedding without it, finalMedia stays
    // empty.
    if (options.mediaDir) {
        finalMedia = fs::absolute(*options.mediaDir).lexically_normal().string();
    } else if (!options.embed) {
        finalMedia = (outputDir / (output.stem().string() + " media")).string();
    }
    // The scratch folder is created in the final folder's parent, or in the output folder when
    // there is no final folder.
    const std::string scratchParent =
        finalMedia.empty() ? outputDir.string() : fs::path(finalMedia).parent_path().string();
    if (!fs::is_directory(scratchParent, ec)) {
        progress.Finish();
        PrintError("", "the media folder's parent " + scratchParent + " does not exist");
        return kExitFailed;
    }
    MediaFolder media(finalMedia, scratchParent);
    std::string error;
    // A failed Create sets error; a folder that is created but whose path is too long leaves error
    // empty, which selects the second message.
    if (!media.Create(&error) || media.HostFolder().size() > kMaxMediaFolder) {
        progress.Finish();
        PrintError("", error.empty() ? "the media folder's path is too long" : error);
        return kExitFailed;
    }
    progress.Stage("Preparing media");
    MediaProgress mediaProgress;
    // Items read "k/n name" with a 1-based index, e.g. "3/12 take.wav".
    mediaProgress.startSource = [&](size_t index, const std::string& name) {
        progress.Item(std::to_string(index + 1) + "/" + std::to_string(plan.sources.size()) + " " +
                      name);
    };
    mediaProgress.step = [&](int64_t done, int64_t total) { progress.Fraction(done, total); };
    // Polled by WriteMedia, so a stop request ends media writing with MediaResult::Cancelled
    // before any OMF is started.
    mediaProgress.cancelled = [] { return StopRequested(); };
    const MediaResult written = WriteMedia(plan, media.WorkDir(), mediaProgress, &error);
    if (written != MediaResult::Written) {
        progress.Finish();
        if (written == MediaResult::Cancelled) {
            std::fprintf(stderr, "omfexport: cancelled; nothing was written\n");
            return kExitCancelled;
        }
        PrintError("", error);
        return kExitFailed;
    }
    // Install puts the written media in their final place; failures after it call RollBack.
    if (!media.Install(&error)) {
        progress.Finish();
        PrintError("", error);
        return kExitFailed;
    }

    HostSettings settings;
    // --name wins, then the timeline's name, then the output's stem.
    settings.compositionName =
        options.name.value_or(model.name.empty() ? output.stem().string() : model.name);
    const std::string working = WorkingName(output);
    if (working.empty() || working.size() > kMaxOutputPath) {
        PrintError("", working.empty() ? "cannot write in " + outputDir.string()
                                       : "the output path is too long");
        return kExitFailed;
    }
    settings.outputPath = working;
    settings.mediaFolder = media.HostFolder();
    settings.frameRate = fps.hundredths;
    settings.dropFrame = fps.drop;
    settings.embed = options.embed;
    settings.gainOption = options.gainOption;
    settings.timecodeStart = timecodeStart;
    const HostOutcome outcome = RunHostExport(plan, settings, progress);
    if (outcome != HostOutcome::Written) {
        // The installed media are taken back before the leftover working file is handled.
        media.RollBack();
        if (outcome == HostOutcome::Cancelled) {
            std::fprintf(stderr, "omfexport: cancelled\n");
        } else {
            std::fprintf(stderr,
                         "omfexport: the export failed (the library's messages are above)\n");
        }
        HandleLeftover(working, output.string(), options.keepPartial);
        // The output is never renamed on this path, so a file already there is unchanged.
        if (fs::exists(output, ec)) {
            std::fprintf(stderr, "omfexport: %s was left as it was\n", output.c_str());
        }
        return outcome == HostOutcome::Cancelled ? kExitCancelled : kExitFailed;
    }
    // The rename is the step that makes the export appear under its name; Commit runs only when it
    // succeeds.
    fs::rename(working, output, ec);
    if (ec) {
        media.RollBack();
        PrintError("", "cannot name the export " + output.string() + ": " + ec.message());
        fs::remove(working, ec);
        return kExitFailed;
    }
    media.Commit();

    SummaryInfo info;
    info.output = output.string();
    info.mediaFolder = finalMedia;
    info.embedded = options.embed;
    info.frameRate = fps;
    info.timecodeStart = timecodeStart;
    info.silentClips = plan.silentClips;
    info.notes = plan.notes;
    // The summary reads the written file back; if that fails the exit code is kExitFailed although
    // the output and media are already in place.
    if (!PrintSummary(info, options.json)) {
        return kExitFailed;
    }
    return kExitWritten;
}

} // namespace omfexport
