#include "export_run.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include <sys/stat.h>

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

constexpr size_t kMaxOutputPath = 255; // the host's output path field
constexpr size_t kMaxMediaFolder = 3800;

void PrintError(const std::string& where, const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::fprintf(stderr, "omfexport: %s%s\n", where.empty() ? "" : (where + ": ").c_str(),
                     line.c_str());
    }
}

// What stands at a path, to tell a file the run left from one that was there before it.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    static FileIdentity Of(const std::string& path) {
        struct stat st {};
        FileIdentity id;
        if (stat(path.c_str(), &st) == 0) {
            id = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
        }
        return id;
    }
    bool operator==(const FileIdentity& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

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

// The file the run leaves at the output path after a failure or a stop: removed unless asked to
// keep it; a file that was there before the run and is unchanged is left alone.
void HandleLeftover(const std::string& output, const FileIdentity& before, bool keep) {
    const FileIdentity after = FileIdentity::Of(output);
    if (!after.exists || after == before) {
        if (before.exists) {
            std::fprintf(stderr, "omfexport: %s was left as it was\n", output.c_str());
        }
        return;
    }
    if (keep) {
        std::fprintf(stderr, "omfexport: partial file kept: %s (it is not a complete export)\n",
                     output.c_str());
        return;
    }
    std::error_code ec;
    fs::remove(output, ec);
    std::fprintf(stderr, "omfexport: partial file removed: %s%s\n", output.c_str(),
                 ec ? (" (could not remove: " + ec.message() + ")").c_str() : "");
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
        progress.Finish();
        PrintError(options.input, e.what());
        return kExitFailed;
    }
    const FrameRate fps = ChooseFrameRate(options, model);

    const fs::path output = fs::absolute(options.output);
    const fs::path outputDir = output.parent_path();
    std::error_code ec;
    std::string problem;
    if (!fs::is_directory(outputDir, ec)) {
        problem = "the output folder " + outputDir.string() + " does not exist";
    } else if (fs::is_directory(output, ec)) {
        problem = output.string() + " is a folder";
    } else if (output.string().size() > kMaxOutputPath) {
        problem = "the output path is longer than " + std::to_string(kMaxOutputPath) +
                  " characters";
    }
    unsigned timecodeStart = 0;
    if (options.timecodeStart) {
        const std::optional<unsigned> tc = ParseTimecode(*options.timecodeStart, fps);
        if (!tc) {
            problem = "--timecode-start " + *options.timecodeStart + " is not a timecode at " +
                      fps.name + " fps";
        } else {
            timecodeStart = *tc;
        }
    } else if (model.globalStart && !model.globalStart->IsNegative()) {
        timecodeStart = static_cast<unsigned>(
            RoundToSamples(*model.globalStart * fps.rate / Rat::Of(1), 1));
    }
    if (!problem.empty()) {
        progress.Finish();
        PrintError("", problem);
        return kExitFailed;
    }

    PlanOptions planOptions;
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
    for (const std::string& note : plan.notes) {
        progress.Line("omfexport: note: " + note);
    }
    for (const std::string& clip : plan.silentClips) {
        progress.Line("omfexport: silence for missing media: " + clip);
    }

    // Media: written into a scratch folder beside their final place first.
    std::string finalMedia;
    if (options.mediaDir) {
        finalMedia = fs::absolute(*options.mediaDir).lexically_normal().string();
    } else if (!options.embed) {
        finalMedia = (outputDir / (output.stem().string() + " media")).string();
    }
    const std::string scratchParent =
        finalMedia.empty() ? outputDir.string() : fs::path(finalMedia).parent_path().string();
    if (!fs::is_directory(scratchParent, ec)) {
        progress.Finish();
        PrintError("", "the media folder's parent " + scratchParent + " does not exist");
        return kExitFailed;
    }
    MediaFolder media(finalMedia, scratchParent);
    std::string error;
    if (!media.Create(&error) || media.HostFolder().size() > kMaxMediaFolder) {
        progress.Finish();
        PrintError("", error.empty() ? "the media folder's path is too long" : error);
        return kExitFailed;
    }
    progress.Stage("Preparing media");
    MediaProgress mediaProgress;
    mediaProgress.startSource = [&](size_t index, const std::string& name) {
        progress.Item(std::to_string(index + 1) + "/" + std::to_string(plan.sources.size()) +
                      " " + name);
    };
    mediaProgress.step = [&](int64_t done, int64_t total) { progress.Fraction(done, total); };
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
    if (!media.Install(&error)) {
        progress.Finish();
        PrintError("", error);
        return kExitFailed;
    }

    HostSettings settings;
    settings.compositionName = options.name.value_or(model.name.empty() ? output.stem().string()
                                                                         : model.name);
    settings.outputPath = output.string();
    settings.mediaFolder = media.HostFolder();
    settings.frameRate = fps.hundredths;
    settings.dropFrame = fps.drop;
    settings.embed = options.embed;
    settings.gainOption = options.gainOption;
    settings.timecodeStart = timecodeStart;
    const FileIdentity before = FileIdentity::Of(output.string());
    const HostOutcome outcome = RunHostExport(plan, settings, progress);
    if (outcome != HostOutcome::Written) {
        media.RollBack();
        if (outcome == HostOutcome::Cancelled) {
            std::fprintf(stderr, "omfexport: cancelled\n");
        } else {
            std::fprintf(stderr, "omfexport: the export failed (the library's messages are above)\n");
        }
        HandleLeftover(output.string(), before, options.keepPartial);
        return outcome == HostOutcome::Cancelled ? kExitCancelled : kExitFailed;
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
    if (!PrintSummary(info, options.json)) {
        return kExitFailed;
    }
    return kExitWritten;
}

} // namespace omfexport
