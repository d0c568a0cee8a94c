/*
 * Builds the demo project on disk: generated 48 kHz 16-bit WAV files under sources/ and a JSON
 * timeline at 25 frames per second that refers to them by relative path. Tone and NoiseBursts make
 * the samples, WriteWav stores them, and the Gap, Fade and Clip helpers fix the frame rate and
 * path prefix for the otio builders. DemoTimeline assembles those into four tracks. RunDemo writes
 * the session first and only then points the export options at demo.otio.
 */
#include "demo_session.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include <sndfile.h>

#include "otio_builder.h"

namespace omfexport {
namespace {

namespace fs = std::filesystem;
using otio::json;

// Sample rate of every generated file; clip lengths below are frames at kFps, so one frame is 1920
// samples.
constexpr int kRate = 48000;
constexpr double kFps = 25.0;

// Samples of one channel: a sine tone with 10 ms edges, or noise bursts that decay.
std::vector<float> Tone(double seconds, double hz) {
    const auto n = static_cast<size_t>(seconds * kRate);
    std::vector<float> s(n);
    const double pi = std::acos(-1.0);
    // Example: Tone(4, 220) has 192000 samples; the first 480 rise from 0, the last 480 fall to 0
    // at the final sample, and full level 0.4 lies between.
    const size_t edge = kRate / 100;
    for (size_t i = 0; i < n; ++i) {
        double level = 0.4;
        if (i < edge) {
            level *= static_cast<double>(i) / edge;
        } else if (n - i <= edge) {
            level *= static_cast<double>(n - i - 1) / edge;
        }
        s[i] = static_cast<float>(std::sin(2 * pi * hz * i / kRate) * level);
    }
    return s;
}

std::vector<float> NoiseBursts(double seconds, double burstsPerSecond, unsigned seed) {
    const auto n = static_cast<size_t>(seconds * kRate);
    std::vector<float> s(n);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // Example: 1.5 bursts per second gives a period of 32000 samples; t restarts each period, and
    // 0.25 s into a burst the envelope 0.5·e^(−18t) is about 1% of its start. The fixed seed makes
    // each run write the same samples.
    const auto period = static_cast<size_t>(kRate / burstsPerSecond);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i % period) / kRate;
        s[i] = static_cast<float>(0.5 * std::exp(-t * 18.0)) * noise(random);
    }
    return s;
}

bool WriteWav(const std::string& path, const std::vector<std::vector<float>>& channels) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = static_cast<int>(channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "omfexport: cannot write %s: %s\n", path.c_str(),
                     sf_strerror(nullptr));
        return false;
    }
    // There must be at least one channel, and every channel must be as long as channels[0];
    // samples are interleaved frame by frame, as sf_writef_float takes them.
    const size_t frames = channels[0].size();
    std::vector<float> interleaved(frames * channels.size());
    for (size_t i = 0; i < frames; ++i) {
        for (size_t c = 0; c < channels.size(); ++c) {
            interleaved[i * channels.size() + c] = channels[c][i];
        }
    }
    const sf_count_t written =
        sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    // A short write counts as failure; the file is closed either way.
    return written == static_cast<sf_count_t>(frames);
}

// Frames at 25 per second.
json Gap(double frames) {
    return otio::Gap(frames, kFps);
}
json Fade(double in, double out) {
    return otio::Dissolve(in, out, kFps);
}
json Clip(const std::string& name, const std::string& file, double start, double frames,
          json ours) {
    // The "sources/" prefix matches the folder WriteDemoSession fills, so the timeline's paths are
    // relative to demo.otio.
    return otio::Clip(name, "sources/" + file, start, frames, kFps, std::move(ours));
}
using otio::Track;

json DemoTimeline() {
    // Clip start and length are frames into the source file: Dialog B plays 50 frames (2 s) from
    // 10 frames into a 4 s file, and its gain_envelope points go into the JSON as they stand.
    const json dialog = Track(
        "Dialog", "Audio",
        {Gap(12), Fade(0, 5), Clip("Dialog A", "dialog_a.wav", 0, 50, {{"reel", "REEL 001"}}),
         Fade(5, 5),
         Clip("Dialog B", "dialog_b.wav", 10, 50,
              {{"reel", "REEL 001"}, {"gain_envelope", {{0.0, 1.0}, {1.0, 0.5}, {2.0, 1.0}}}}),
         Fade(0, 15), Gap(5),
         // Starts while Dialog B still fades out: the two overlap.
         Clip("Dialog C", "dialog_c.wav", 0, 40, {{"reel", "REEL 001"}})});
    const json music =
        Track("Music", "Audio",
              {Clip("Theme", "music_1.wav", 0, 75, {{"reel", "REEL 002"}}), Fade(5, 5),
               Clip("Theme reprise", "music_2.wav", 25, 50, {{"reel", "REEL 002"}}), Fade(12, 0)},
              {{"gain", 0.9}});
    const json effects = Track(
        "Effects", "Audio",
        {Gap(25),
         Clip("Door", "fx_door.wav", 0, 25, {{"reel", "REEL 003"}, {"gain", 0.7}, {"pan", 0.3}}),
         Gap(25), Clip("Steps", "fx_steps.wav", 0, 30, {{"reel", "REEL 003"}}), Fade(10, 0)});
    const json picture = Track("Picture", "Video", {Gap(150)});
    // Start time is 10 × 3600 × 25 = 900000 frames, 10:00:00:00 at 25 fps; the picture track holds
    // only a 150-frame (6 s) gap.
    return otio::Timeline("Demo Scene", {picture, dialog, music, effects},
                          otio::Time(10 * 3600 * kFps, kFps));
}

} // namespace

bool WriteDemoSession(const std::string& dir) {
    std::error_code ec;
    // Creating sources/ also creates dir itself; errors come back in ec instead of as exceptions.
    fs::create_directories(fs::path(dir) / "sources", ec);
    if (ec) {
        std::fprintf(stderr, "omfexport: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    const fs::path sources = fs::path(dir) / "sources";
    struct Media {
        const char* name;
        std::vector<std::vector<float>> channels;
    };
    const std::vector<Media> media = {
        {"dialog_a.wav", {Tone(4, 220)}},
        {"dialog_b.wav", {Tone(4, 247)}},
        {"dialog_c.wav", {Tone(4, 262)}},
        {"music_1.wav", {Tone(6, 330), Tone(6, 392)}},
        {"music_2.wav", {Tone(6, 440), Tone(6, 523)}},
        {"fx_door.wav", {NoiseBursts(2, 1.5, 7)}},
        {"fx_steps.wav", {NoiseBursts(2, 4, 11)}},
    };
    for (const Media& m : media) {
        // The first file that cannot be written ends the session before demo.otio is written.
        if (!WriteWav((sources / m.name).string(), m.channels)) {
            return false;
        }
    }
    std::ofstream out(fs::path(dir) / "demo.otio");
    out << DemoTimeline().dump(2) << "\n";
    // Checking the stream after the write covers both a failed open and a failed write.
    if (!out) {
        std::fprintf(stderr, "omfexport: cannot write %s/demo.otio\n", dir.c_str());
        return false;
    }
    return true;
}

int RunDemo(const std::string& dir, ExportOptions options) {
    if (!WriteDemoSession(dir)) {
        return kExitFailed;
    }
    // These three settings replace whatever the caller passed; options is a by-value copy, so the
    // caller's own value is unchanged.
    options.input = (fs::path(dir) / "demo.otio").string();
    options.output = (fs::path(dir) / "demo.omf").string();
    options.embed = true;
    return RunExport(options);
}

} // namespace omfexport
