#pragma once
// Random valid host sessions for whole-export fuzzing: export settings, host tracks of 1 to 3
// channels and their clips (gaps including none, trims, fades, crossfades, overlaps, clips whose
// ramp starts right at or next to the running end, gains, gain and pan points, reel names), and
// the media files the clips play from. A session is made from a 64-bit seed and can be written
// to and read from JSON, so a session that once failed replays as it was even after the
// generator changes.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace session_fuzz {

struct Point {
    int32_t time = 0;
    float value = 0.0f;
};

struct Clip {
    uint32_t clipID = 0;
    std::string name;
    std::string reel;
    uint16_t formatCode = 3;
    uint32_t mediaType = 1;
    uint32_t position = 0; // of the untrimmed event
    uint32_t length = 0;   // untrimmed event length
    uint32_t rampUp = 0;
    uint32_t rampDown = 0;
    uint32_t headTrim = 0;
    uint32_t tailTrim = 0;
    uint32_t sourceOffset = 0;
    float startGain = 1.0f;
    float endGain = 1.0f;
    float pan = 0.5f;
    std::vector<float> channelGains; // one per channel
    std::vector<int> media;          // index into Session::media, one per channel
    std::vector<Point> gainPoints;
    std::vector<Point> panPoints;
};

struct Track {
    std::string name;
    int channels = 1;
    float gain = 1.0f;
    float pan = 0.5f;
    std::vector<Clip> clips; // in timeline order
};

struct Media {
    std::string name; // file name in the media folder
    uint32_t frames = 0;
    uint32_t seed = 0; // what the sample bytes are made from
};

struct Session {
    uint64_t seed = 0;
    int frameRate = 2500; // hundredths of a frame per second
    int sampleRate = 48000;
    int bits = 16;
    bool dropFrame = false;
    bool embed = false;
    bool gainOption = false;
    uint32_t timecodeStart = 0;
    std::vector<Media> media;
    std::vector<Track> tracks;
};

Session Generate(uint64_t seed);

nlohmann::json ToJson(const Session& session);
// Throws nlohmann::json exceptions on a malformed description.
Session FromJson(const nlohmann::json& json);

// The sample bytes of a medium (big-endian, `bits` per sample, mono).
std::vector<uint8_t> MediaSamples(const Media& media, int bits);

// Samples in half a video frame, as the writer counts them.
uint32_t HalfFrame(const Session& session);

} // namespace session_fuzz
