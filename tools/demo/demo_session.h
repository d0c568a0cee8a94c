#pragma once
// The demo session: what a host declares for a short scene, sent through the six entry points.
#include <string>
#include <vector>

#include "demo_media.h"

namespace demo {

inline constexpr unsigned kSampleRate = 48000;
inline constexpr unsigned kMediaFrames = 6 * kSampleRate;

// The media files the session uses (in its media folder).
const std::vector<Tone>& DemoTones();

struct ExportOutcome {
    bool complete = false; // the run ended normally and reported no failure
    std::string messages;  // everything the export sent to the message log
};

// Declares the scene and asks for `outputPath`; `mediaFolder` ends with a separator.
ExportOutcome RunDemoExport(const std::string& outputPath, const std::string& mediaFolder,
                            bool embedAudio);

} // namespace demo
