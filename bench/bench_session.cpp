/*
 * Builds the synthetic benchmark session. MediaFolder writes its tone files when it is constructed
 * and deletes them when it is destroyed, and ExportSession drives one export over those files.
 * ExportSession pins the clock and mob numbering, then opens the export and its reels. It lets
 * DeclareClips create each track and add its clips, then writes the file with makeOMFFile. Success
 * is read only from the text that the export sends to QuietProgress.
 */
#include "bench_session.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "audio/aiff_format.h"
#include "exports/omf_exports.h"
#include "timeline/host_records.h"
#include "toolkit/omf_determinism.h"

namespace omfx::bench {

namespace {

// Sample rate for the media and the export; each clip's eventLength is set to it, so every clip
// lasts one second.
constexpr uint32_t kRate = 48000;
constexpr int kTracks = 8;

// A point block as the host lays it out: the count, then the points.
struct PointBlock {
    // The count goes in words[0] and the points from words[1] on; with the four gain points below,
    // words holds 9 entries. The memcpy is skipped for an empty list, which leaves only the count
    // 0. block points into words, so it is valid only while this object lives.
    explicit PointBlock(const std::vector<varyValues>& points) {
        words.assign(1 + 2 * points.size(), 0);
        words[0] = static_cast<int32_t>(points.size());
        if (!points.empty())
            std::memcpy(words.data() + 1, points.data(), points.size() * sizeof(varyValues));
        block = reinterpret_cast<OMFPointBlock*>(words.data());
    }
    std::vector<int32_t> words;
    OMFPointBlock* block;
};

struct HostClip {
    // Zeroes both host records so that every field DeclareClips never sets stays zero, and sets
    // every channel gain to unity; one HostClip is reused for all clips.
    HostClip() {
        std::memset(&record, 0, sizeof record);
        std::memset(&files, 0, sizeof files);
        for (float& g : files.gains)
            g = 1.0f;
    }
    OMFEvent_tCS7 record;
    channelFileNameArray files;
};

} // namespace

QuietProgress::QuietProgress() {
    ParentObj = nullptr;
    TotalItems = ItemCount = TotalBytes = ByteCount = 0;
    std::memset(hostPrivate, 0, sizeof hostPrivate);
    AbortCallback = nullptr;
}

// With an empty parent, mkdtemp makes a unique folder, and that whole folder is removed later;
// with a given parent, only the omfx_bench_media subfolder is removed. Any failure to create the
// folder or write a file aborts the process.
MediaFolder::MediaFolder(uint32_t frames, const std::string& parent) : frames_(frames) {
    std::filesystem::path base = parent;
    if (parent.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "omfx_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        base = pattern;
        removeOnExit_ = pattern;
    }
    const std::filesystem::path folder = std::filesystem::absolute(base) / "omfx_bench_media";
    std::filesystem::create_directories(folder);
    folder_ = folder.string() + "/";
    if (removeOnExit_.empty())
        removeOnExit_ = folder.string();
    // Two bytes per frame, high byte first; file f holds a sine of 0.01*(f+1) radians per frame at
    // amplitude 12000, so file 0 at frame 157 gives about 12000.
    std::vector<uint8_t> samples(size_t{frames} * 2);
    for (int f = 0; f < kMediaFiles; ++f) {
        for (uint32_t i = 0; i < frames; ++i) {
            const auto s =
                static_cast<int16_t>(std::lround(std::sin(0.01 * (f + 1) * i) * 12000.0));
            samples[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
            samples[2 * i + 1] = static_cast<uint8_t>(s & 0xFF);
        }
        CAIFFormat format;
        const std::string file = folder_ + "m" + std::to_string(f) + ".aif";
        if (format.WriteHeader(file.c_str(), {frames, kRate, 16, 1}) < 0 ||
            format.WriteSoundBytes(0, samples.data(), static_cast<uint32_t>(samples.size())) < 0)
            std::abort();
        format.CloseFile();
    }
}

MediaFolder::~MediaFolder() {
    std::error_code ignored;
    if (!keep_)
        std::filesystem::remove_all(removeOnExit_, ignored);
}

namespace {

// Splits the clips over kTracks tracks, and the first clips % kTracks tracks take one more: 10
// clips give two each to Track 1 and Track 2 and one to each of the rest.
void DeclareClips(void** session, const MediaFolder& media, const SessionOptions& options) {
    HostClip clip;
    const PointBlock none({});
    const PointBlock gain({{0, 1.0f}, {12000, 0.7f}, {24000, 0.9f}, {47999, 1.0f}});
    const PointBlock pan({{0, 0.3f}, {24000, 0.7f}});
    // Without automation, both handles use the empty block, whose count is 0; the clips receive
    // the addresses of these locals.
    OMFPointBlock* gainHandle = options.automation ? gain.block : none.block;
    OMFPointBlock* panHandle = options.automation ? pan.block : none.block;
    const int perTrack = options.clips / kTracks;
    for (int t = 0; t < kTracks; ++t) {
        char name[32];
        std::snprintf(name, sizeof name, "Track %d", t + 1);
        createOMFTimelineTrack(name, static_cast<short>(t + 1), 1, 1.0f, 0.5f, session);
        const int count = perTrack + (t < options.clips % kTracks ? 1 : 0);
        uint32_t running = 0;
        // Even clips start 4800 frames after the running end and fade out over 2400; odd clips
        // start exactly at that end and fade in over 2400. Clip 0 sits at 4800, clip 1 at 55200,
        // and clip 2 at 108000.
        for (int c = 0; c < count; ++c) {
            OMFEvent_tCS7& r = clip.record;
            const bool crossfade = c % 2 == 1;
            r.formatCode = 3;
            r.sampleSize = 16;
            r.channelCount = 1;
            r.mediaTypeCode = 1;
            r.physicalChannel = 1;
            r.startGain = 1.0f;
            r.endGain = c % 3 == 0 ? 0.8f : 1.0f;
            r.eventLength = kRate;
            r.rampUpLength = crossfade ? 2400 : 0;
            r.rampDownLength = c % 2 == 0 ? 2400 : 0;
            r.sourceOffset = 4800;
            r.timelinePosition = crossfade ? running : running + 4800;
            r.clipID = static_cast<uint32_t>(t * perTrack + c);
            r.mediaLength = media.frames();
            r.masterLength = media.frames();
            r.gainPointHandle = &gainHandle;
            r.panPointHandle = &panHandle;
            std::snprintf(r.clipName, sizeof r.clipName, "clip %d", c);
            std::snprintf(r.reelName, sizeof r.reelName, "REEL %d", t % 3);
            std::snprintf(r.reverbSetting, sizeof r.reverbSetting, "None");
            std::snprintf(r.eqSetting, sizeof r.eqSetting, "None");
            std::snprintf(r.dynamicsSetting, sizeof r.dynamicsSetting, "None");
            const int file = c % MediaFolder::kMediaFiles;
            std::snprintf(clip.files.entries[0].name, sizeof clip.files.entries[0].name, "m%d.aif",
                          file);
            std::snprintf(r.originMediaPath, sizeof r.originMediaPath, "m%d.aif", file);
            addReelClip(&r, 0.5f, &clip.files, session);
            running = r.timelinePosition + r.eventLength + r.rampDownLength;
        }
        finishThisOMFTimelineTrack(session);
    }
}

} // namespace

// The fixed clock and first mob number make equal sessions give equal bytes. The strings are
// copied into locals because the entry point takes writable char pointers.
bool ExportSession(const MediaFolder& media, const SessionOptions& options,
                   const std::string& output, QuietProgress* progress) {
    omfx::toolkit::SetFixedClock(1000000000u);
    omfx::toolkit::SetNextMobIdMinor(1);
    void* session = nullptr;
    std::string composition = "Bench";
    std::string out = output;
    std::string folder = media.path();
    initializeOMFexport(composition.data(), out.data(), folder.data(), 2500, kRate, false,
                        options.embed, true, false, &session, 0, progress);
    initializeOMFreels(&session);
    DeclareClips(&session, media, options);
    makeOMFFile(progress, MediaFolder::kMediaFiles, &session);
    return progress->messages.find("Exiting OMF Export.") != std::string::npos &&
           progress->messages.find("OMF_FAILURE") == std::string::npos;
}

} // namespace omfx::bench
