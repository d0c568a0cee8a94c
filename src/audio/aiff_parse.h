// Parsing the header of an AIFF or AIFF-C file from any positional byte source. The file reader
// and the fuzzer share this code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/aiff_status.h"

namespace omfx {

// Positional reads from a file or from memory.
class AiffByteSource {
  public:
    virtual ~AiffByteSource() = default;
    // Size of the whole input in bytes.
    virtual uint64_t Size() const = 0;
    // Reads exactly `count` bytes at `offset` into `out`. Returns kAifOk, kAifFail when the bytes
    // are not all there (or a seek landed elsewhere), or a Win32 status of a failed call.
    virtual int32_t ReadAt(uint64_t offset, void* out, uint32_t count) = 0;
};

// Bytes held in memory (the caller keeps them alive).
class AiffMemorySource final : public AiffByteSource {
  public:
    AiffMemorySource(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    uint64_t Size() const override { return size_; }
    int32_t ReadAt(uint64_t offset, void* out, uint32_t count) override;

  private:
    const uint8_t* data_;
    size_t size_;
};

// What the parse finds.
struct AiffLayout {
    uint16_t channels = 0;
    uint16_t sampleSize = 0;   // bits per sample, 1..32
    uint32_t sampleRate = 0;   // whole hertz, truncated
    uint32_t sampleFrames = 0; // samples per channel
    uint32_t dataOffset = 0;   // input position of the first sample byte
    uint32_t soundBytes = 0;   // sample bytes the sound chunk holds within the input
};

// Largest sample size accepted, in bits.
constexpr uint16_t kAifMaxSampleBits = 32;

// Reads the header: "FORM" with form type "AIFF" or "AIFC", then the chunks in any order until
// both "COMM" and "SSND" are seen. Returns kAifOk, kAifFramesComputed when the sample frames came
// from the sound data size, kAifFail for an input that is not an acceptable uncompressed
// AIFF/AIFF-C file (ends before both chunks, malformed chunk, 0 channels, sample size 0 or over
// 32 bits, compression other than "NONE", channels x frames beyond 32 bits), or the status of a
// failed read. `out` is written on success only.
int32_t ParseAiffLayout(AiffByteSource& source, AiffLayout* out);

} // namespace omfx
