// Reads the format facts from the start of an embedded audio stream or from a descriptor's
// Summary: an AIFF / AIFF-C image (big-endian chunks) or a RIFF/WAVE image (little-endian).
// Only the bytes handed in are examined, so a caller reads the first few kilobytes of a large
// stream and never the samples.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace omfread {

struct AudioHeader {
    std::string format;      // "AIFC", "AIFF" or "WAVE"
    std::string compression; // AIFF-C compression type ("NONE"), "PCM"/"format N" for WAVE
    uint32_t channels = 0;
    uint32_t frames = 0;     // as declared in the header (AIFF: COMM, WAVE: data size / block)
    uint32_t sampleSize = 0; // bits per sample
    double sampleRate = 0;
    bool hasSamples = false;   // the sample chunk header lies within the bytes examined
    uint64_t sampleOffset = 0; // offset of the first sample byte from the start of the image
    uint64_t sampleBytes = 0;  // declared sample bytes, clamped to the image size
};

// `head` is the first bytes of an image of `imageSize` bytes in total (head may be all of it).
// Returns nullopt when the bytes are neither AIFF nor WAVE or the format chunk is missing/short.
std::optional<AudioHeader> ParseAudioHeader(std::span<const uint8_t> head, uint64_t imageSize);

// An 80-bit IEEE extended number (big-endian), as AIFF stores its sample rate.
double DecodeExtended80(const uint8_t* p);

} // namespace omfread
