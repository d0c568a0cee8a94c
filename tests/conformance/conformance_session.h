#pragma once
// One realistic host session exported through the six entry points, once with the audio embedded
// and once referenced: a mono dialog track with a fade-in, a crossfade, gain and pan automation
// and an overlapping line; a stereo music track with a crossfade and a fade to silence; an effects
// track whose clip carries effect notes and whose media file has a three-letter name; reel names
// on every clip. Tracks have two-letter names ("DX", "MX", "FX"), as hosts often give them. Clock
// and mob identifiers come from the toolkit's repeatable hooks.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "conformance/raw_omf.h"

namespace conformance {

inline constexpr uint32_t kSampleRate = 48000;
inline constexpr uint32_t kMediaFrames = 4 * kSampleRate;
inline constexpr const char* kCompositionName = "Scene 7 mix";

struct ExportedSession {
    std::string folder;      // scratch folder, removed with the object
    std::string mediaFolder; // with a trailing '/'
    std::string outputPath;
    std::string messages; // every message the export sent
    // Big-endian sample bytes of each media file, by file name.
    std::map<std::string, std::vector<uint8_t>> samples;
    std::unique_ptr<RawOmf> omf; // null when the file could not be opened
    std::string openError;

    ExportedSession() = default;
    ExportedSession(const ExportedSession&) = delete;
    ExportedSession& operator=(const ExportedSession&) = delete;
    ~ExportedSession();
};

// The session exported once per process and media mode (later calls return the same object).
const ExportedSession& Exported(bool embedAudio);

} // namespace conformance
