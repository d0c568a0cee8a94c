#pragma once
// Turns the timeline model into what the host calls need: the export sample rate, every clip's
// position, length, fades and media offset in samples, and the list of media files to prepare.
// Every problem of the input is found here, before anything is written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exact_time.h"
#include "media_locate.h"
#include "timeline_model.h"

namespace omfexport {

// One source the export uses: a decodable file, or silence standing in for one clip's media.
struct SourceMedia {
    std::string origin; // the file as the timeline names it (or the clip, for silence)
    std::string path;   // the file found on disk; empty for silence
    bool silence = false;
    SourceInfo info;                // as decoded (silence: the export rate, 1 channel, 16 bits)
    int64_t frames = 0;             // frames to write at the export rate (covers every clip's use)
    std::vector<std::string> files; // one mono AIFF-C file name per channel
};

struct HostClip {
    std::string name;
    std::string place;
    uint32_t position = 0;     // visible start: the end of the fade-in
    uint32_t eventLength = 0;  // between the fades
    uint32_t rampUp = 0;       // fade-in before `position`
    uint32_t rampDown = 0;     // fade-out after the event
    uint32_t sourceOffset = 0; // media frame played at `position`
    int source = 0;            // index into HostTimeline::sources
    float gain = 1.0f;         // constant level (times the track's)
    std::optional<float> pan;
    // Level envelope: samples from the fade-in's start, level on top of `gain`.
    std::vector<std::pair<int32_t, float>> gainPoints;
    std::string reel;
    uint32_t Start() const { return position - rampUp; }
    uint32_t End() const { return position + eventLength + rampDown; }
};

struct HostTrack {
    std::string name;
    int channels = 1;
    float gain = 1.0f;
    float pan = 0.5f;
    std::vector<HostClip> clips;
};

struct HostTimeline {
    uint32_t sampleRate = 48000;
    std::vector<HostTrack> tracks;
    std::vector<SourceMedia> sources;
    std::vector<std::string> notes;       // what was changed or left out, one line each
    std::vector<std::string> silentClips; // clips that got silence instead of their media
};

struct PlanOptions {
    std::string baseDir;                 // folder of the .otio file
    std::vector<std::string> searchDirs; // where missing files are looked for by name
    bool silenceForMissing = false;
    std::optional<uint32_t> sampleRate; // default: the first source's
    Rat frameRate = Rat::Of(25);        // fades up to half a frame cannot be written
};

// Throws InputError listing every problem found, one per line.
HostTimeline PlanExport(const TimelineModel& model, const PlanOptions& options);

} // namespace omfexport
