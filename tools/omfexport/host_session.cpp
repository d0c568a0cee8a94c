#include "host_session.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "exports/omf_exports.h"
#include "timeline/host_records.h"

namespace omfexport {
namespace {

template <std::size_t N> void SetText(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
}

// A point block as the host lays it out: the count, then the points; and the pointer to it that
// the record's handle points at.
class PointBlock {
  public:
    explicit PointBlock(const std::vector<varyValues>& points) : words_(1 + 2 * points.size(), 0) {
        words_[0] = static_cast<int32_t>(points.size());
        if (!points.empty()) {
            std::memcpy(words_.data() + 1, points.data(), points.size() * sizeof(varyValues));
        }
        block_ = reinterpret_cast<OMFPointBlock*>(words_.data());
    }
    OMFPointBlock** Handle() { return &block_; }

  private:
    std::vector<int32_t> words_;
    OMFPointBlock* block_ = nullptr;
};

// One clip's records, built from the plan and handed to addReelClip.
class ClipRecords {
  public:
    ClipRecords(const HostClip& clip, const HostTrack& track, const HostTimeline& plan,
                uint32_t clipID, bool dropFrame)
        : gains_(GainPoints(clip)), pans_({}) {
        record_ = std::make_unique<OMFEvent_tCS7>();
        files_ = std::make_unique<channelFileNameArray>();
        std::memset(record_.get(), 0, sizeof *record_);
        std::memset(files_.get(), 0, sizeof *files_);
        const SourceMedia& source = plan.sources[static_cast<size_t>(clip.source)];
        OMFEvent_tCS7& r = *record_;
        r.formatCode = 3; // uncompressed AIFF-C media, the kind whose samples are embedded
        r.sampleSize = static_cast<int16_t>(source.info.bits);
        r.timelinePosition = clip.position;
        r.eventLength = clip.eventLength;
        r.rampUpLength = clip.rampUp;
        r.rampDownLength = clip.rampDown;
        // The clip's constant level travels in the channel gains (below), which the library
        // writes as the clip's level; start and end gains carry only the envelope's ends.
        r.startGain = clip.gainPoints.empty() ? 1.0f : clip.gainPoints.front().second;
        r.endGain = clip.gainPoints.empty() ? 1.0f : clip.gainPoints.back().second;
        r.sourceOffset = clip.sourceOffset;
        SetText(r.clipName, clip.name);
        r.mediaTypeCode = 1;
        SetText(r.originMediaPath, source.silence ? "silence for " + source.origin : source.path);
        r.physicalChannel = 1; // every file holds one channel
        SetText(r.reelName, clip.reel);
        r.tapeDropFrame = dropFrame ? 1 : 0;
        r.clipID = clipID;
        r.mediaLength = static_cast<uint32_t>(source.frames);
        r.masterLength = static_cast<uint32_t>(source.frames);
        SetText(r.reverbSetting, "None");
        SetText(r.dynamicsSetting, "None");
        SetText(r.eqSetting, "None");
        r.gainPointHandle = gains_.Handle();
        r.panPointHandle = pans_.Handle();
        // A mono clip on a stereo track plays on both sides; otherwise file k feeds channel k.
        const int channels =
            source.info.channels == 1 && track.channels == 2 ? 2 : source.info.channels;
        r.channelCount = channels;
        for (int k = 0; k < channels; ++k) {
            const size_t file = source.info.channels == 1 ? 0 : static_cast<size_t>(k);
            SetText(files_->entries[k].name, source.files[file]);
            files_->gains[k] = track.gain * clip.gain; // the level the clip is placed with
        }
        // Clips without a pan of their own take the track's: a position for mono clips, a
        // balance folded into the two channel levels for stereo ones.
        pan_ = clip.pan.value_or(track.pan);
    }

    void Add(void** session) { addReelClip(record_.get(), pan_, files_.get(), session); }

  private:
    // The library closes every envelope with the end gain at the clip's end, so a point there
    // (or after it) is left out: its value is the end gain.
    static std::vector<varyValues> GainPoints(const HostClip& clip) {
        const auto length = static_cast<int64_t>(clip.End()) - clip.Start();
        std::vector<varyValues> points;
        for (const auto& [time, value] : clip.gainPoints) {
            if (time < length) {
                points.push_back({time, value});
            }
        }
        return points;
    }

    std::unique_ptr<OMFEvent_tCS7> record_;
    std::unique_ptr<channelFileNameArray> files_;
    PointBlock gains_;
    PointBlock pans_;
    float pan_ = 0.5f;
};

bool Contains(const std::string& log, const char* text) {
    return log.find(text) != std::string::npos;
}

} // namespace

HostOutcome RunHostExport(const HostTimeline& plan, const HostSettings& settings,
                          ConsoleProgress& progress) {
    std::string name = settings.compositionName;
    std::string output = settings.outputPath;
    std::string media = settings.mediaFolder;
    void* session = nullptr;
    initializeOMFexport(name.data(), output.data(), media.data(), settings.frameRate,
                        static_cast<int>(plan.sampleRate), settings.dropFrame, settings.embed,
                        settings.gainOption, false, &session, settings.timecodeStart, &progress);
    initializeOMFreels(&session);
    uint32_t clipID = 1;
    short firstChannel = 1;
    int files = 0;
    for (const HostTrack& track : plan.tracks) {
        std::string trackName = track.name;
        createOMFTimelineTrack(trackName.data(), firstChannel, static_cast<short>(track.channels),
                               track.gain, track.pan, &session);
        firstChannel = static_cast<short>(firstChannel + track.channels);
        for (const HostClip& clip : track.clips) {
            ClipRecords(clip, track, plan, clipID++, settings.dropFrame).Add(&session);
        }
        finishThisOMFTimelineTrack(&session);
    }
    for (const SourceMedia& source : plan.sources) {
        files += static_cast<int>(source.files.size());
    }
    const int answer = makeOMFFile(&progress, files, &session);
    progress.Finish();
    if (answer == 1 || progress.StopPressed()) {
        return HostOutcome::Cancelled;
    }
    const std::string& log = progress.MessageLog();
    const bool failed = Contains(log, "OMF_FAILURE") || Contains(log, "There was a failure") ||
                        Contains(log, "Fatal Error") || Contains(log, "Insufficient Disk Space") ||
                        Contains(log, "Failure opening file");
    if (answer != 42 || failed || !Contains(log, "Exiting OMF Export.")) {
        return HostOutcome::Failed;
    }
    return HostOutcome::Written;
}

} // namespace omfexport
