// Record layouts of the audio streams the toolkit embeds and of the descriptor summaries: the
// 74-byte AIFF-C header (FORM/AIFC, COMM, SSND; no FVER) and the 44-byte RIFF/WAVE header, and the
// summaries derived from them. Also reading the format of a media file for a reference.
#pragma once

#include <cstdint>
#include <vector>

namespace omfx::tk {

constexpr uint32_t kAifcHeaderBytes = 74;
constexpr uint32_t kWaveHeaderBytes = 44;
constexpr uint32_t kWaveSummaryBytes = 36;

// Offsets of the sizes patched once the samples are written.
constexpr uint32_t kAifcFormSizeAt = 4;
constexpr uint32_t kAifcFramesAt = 22;
constexpr uint32_t kAifcSoundSizeAt = 62;
constexpr uint32_t kWaveRiffSizeAt = 4;
constexpr uint32_t kWaveDataSizeAt = 40;

struct AudioFormat {
    uint16_t channels = 0;
    uint16_t sampleBits = 0;
    double sampleRate = 0; // hertz
    uint64_t frames = 0;
};

// The AIFF-C header as it stands before any sample is written (sizes and frame count 0). This is
// also the AIFD summary.
std::vector<uint8_t> AifcHeader(const AudioFormat& format);
// The RIFF/WAVE header before any sample is written (sizes 0).
std::vector<uint8_t> WaveHeader(const AudioFormat& format);
// The WAVD summary: RIFF (size 28), WAVE and the "fmt " chunk.
std::vector<uint8_t> WaveSummary(const AudioFormat& format);

enum class MediaReadResult { Ok, CannotOpen, NotRecognised };

// Positional reads of a media file's bytes.
class MediaBytes {
  public:
    virtual ~MediaBytes() = default;
    // Reads exactly `count` bytes at `offset`; false when they are not all there.
    virtual bool ReadAt(uint64_t offset, uint8_t* out, uint32_t count) = 0;
};

// Reads the format of a RIFF/WAVE (PCM) file: the "fmt " chunk and the size of the "data" chunk,
// the chunks in any order.
MediaReadResult ParseWaveHeader(MediaBytes& bytes, AudioFormat* out);
// Reads the format of an AIFF / AIFF-C or RIFF/WAVE (PCM) file named in UTF-8.
MediaReadResult ReadMediaFormat(const char* utf8Path, AudioFormat* out);

} // namespace omfx::tk
