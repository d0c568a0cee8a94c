/*
 * Builds the whole tone in memory as 16-bit samples, then writes them with the library's AIFF-C
 * header writer, sound bytes right after the header. The file is closed on every path, and a
 * negative status from either step counts as failure.
 */
#include "demo_media.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/aiff_format.h"

namespace demo {

bool WriteTone(const std::string& path, uint32_t sampleRate, uint32_t frames, double hz) {
    std::vector<uint8_t> samples;
    samples.reserve(static_cast<size_t>(frames) * 2);
    // Fades last 10 ms but never more than half the tone. At 48000 Hz, edge is 480 frames, so
    // frame 240 plays at 0.5 × 240/480, a quarter of full scale.
    const uint32_t edge = std::min<uint32_t>(sampleRate / 100, frames / 2); // 10 ms fades
    const double pi = std::acos(-1.0);
    for (uint32_t i = 0; i < frames; ++i) {
        double level = 0.5;
        if (i < edge) {
            level *= static_cast<double>(i) / edge;
        } else if (frames - i <= edge) {
            // Uses frames - i - 1 so the last frame reaches exactly zero.
            level *= static_cast<double>(frames - i - 1) / edge;
        }
        const double v = std::sin(2.0 * pi * hz * i / sampleRate) * level * 32767.0;
        const auto s = static_cast<int16_t>(std::lround(v));
        // The high byte goes first, the big-endian order AIFF stores.
        samples.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
        samples.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
    }
    CAIFFormat format;
    const AIFFormatDesc desc{frames, sampleRate, 16, 1};
    int32_t status = format.WriteHeader(path.c_str(), desc);
    if (status >= 0) {
        status = format.WriteSoundBytes(0, samples.data(), static_cast<uint32_t>(samples.size()));
    }
    format.CloseFile();
    if (status < 0) {
        std::fprintf(stderr, "cannot write %s (status 0x%08x)\n", path.c_str(),
                     static_cast<unsigned>(status));
        return false;
    }
    return true;
}

} // namespace demo
