#pragma once
// Demo media: mono 16-bit AIFF-C sine tones written with the library's own AIFF-C header writer.
#include <cstdint>
#include <string>

namespace demo {

struct Tone {
    const char* file;
    double hz;
};

// Writes `frames` samples of a sine tone at `hz` (half of full scale, short fades at both ends
// so the tone starts and stops cleanly). Returns false with a message on stderr on failure.
bool WriteTone(const std::string& path, uint32_t sampleRate, uint32_t frames, double hz);

} // namespace demo
