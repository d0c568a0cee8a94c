/*
 * Reads the format facts of an AIFF/AIFF-C or RIFF/WAVE image from its first bytes.
 * ParseAudioHeader picks a walker from the tags at offsets 0 and 8. Each walker steps through
 * chunks from offset 12, reading sizes in its format's byte order, and stops once a chunk header
 * would pass the bytes handed in. The format chunk fills in channels, rate and sample size. The
 * sample chunk fixes where the samples start and how many bytes they take, clamped to imageSize,
 * which may be larger than the head.
 */
#include "omfread/audio_header.h"

#include <cmath>
#include <cstring>

#include "bento/byte_order.h"

namespace omfread {

namespace {

using bento::ByteOrder;

bool Tag(std::span<const uint8_t> b, size_t at, const char* tag) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, tag, 4) == 0;
}

std::optional<AudioHeader> ParseAiff(std::span<const uint8_t> b, uint64_t imageSize) {
    AudioHeader h;
    h.format = Tag(b, 8, "AIFC") ? "AIFC" : "AIFF";
    bool haveComm = false;
    // Chunks start at 12 and sit on even offsets; stop at the end of the bytes examined.
    uint64_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t size = bento::LoadU32(b.data() + at + 4, ByteOrder::Big);
        const uint64_t body = at + 8;
        // COMM carries channels (2 bytes), frames (4), sample size (2) and the 10-byte rate, 18
        // bytes in all; AIFF-C adds a four-character compression type after them.
        if (Tag(b, at, "COMM") && size >= 18 && body + 18 <= b.size()) {
            const uint8_t* p = b.data() + body;
            h.channels = bento::LoadU16(p, ByteOrder::Big);
            h.frames = bento::LoadU32(p + 2, ByteOrder::Big);
            h.sampleSize = bento::LoadU16(p + 6, ByteOrder::Big);
            h.sampleRate = DecodeExtended80(p + 8);
            if (size >= 22 && body + 22 <= b.size())
                h.compression.assign(reinterpret_cast<const char*>(p + 18), 4);
            else
                h.compression = "NONE";
            haveComm = true;
        } else if (Tag(b, at, "SSND") && body + 8 <= b.size()) {
            const uint32_t dataOffset = bento::LoadU32(b.data() + body, ByteOrder::Big);
            h.hasSamples = true;
            // SSND begins with a 4-byte offset and a 4-byte block size, so samples start 8 bytes
            // into the body plus the offset: a chunk at 100 with offset 0 has its first sample at
            // 116.
            h.sampleOffset = body + 8 + uint64_t{dataOffset};
            // A size of 4008 with offset 0 declares 4000 sample bytes; in a 2000-byte image the
            // room after 116 is 1884 bytes, and that is what is kept.
            const uint64_t declared = size >= 8 + uint64_t{dataOffset} ? size - 8 - dataOffset : 0;
            const uint64_t room = imageSize > h.sampleOffset ? imageSize - h.sampleOffset : 0;
            h.sampleBytes = declared < room ? declared : room;
        }
        // An odd size is followed by a pad byte; a size reaching past the head ends the loop.
        at = body + size + (size & 1u);
    }
    if (!haveComm)
        return std::nullopt;
    return h;
}

std::optional<AudioHeader> ParseWave(std::span<const uint8_t> b, uint64_t imageSize) {
    AudioHeader h;
    h.format = "WAVE";
    bool haveFmt = false;
    uint32_t blockAlign = 0;
    uint64_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t size = bento::LoadU32(b.data() + at + 4, ByteOrder::Little);
        const uint64_t body = at + 8;
        if (Tag(b, at, "fmt ") && size >= 16 && body + 16 <= b.size()) {
            const uint8_t* p = b.data() + body;
            const uint16_t formatTag = bento::LoadU16(p, ByteOrder::Little);
            h.compression = formatTag == 1 ? "PCM" : "format " + std::to_string(formatTag);
            h.channels = bento::LoadU16(p + 2, ByteOrder::Little);
            h.sampleRate = bento::LoadU32(p + 4, ByteOrder::Little);
            blockAlign = bento::LoadU16(p + 12, ByteOrder::Little);
            h.sampleSize = bento::LoadU16(p + 14, ByteOrder::Little);
            haveFmt = true;
        } else if (Tag(b, at, "data")) {
            h.hasSamples = true;
            h.sampleOffset = body;
            const uint64_t room = imageSize > body ? imageSize - body : 0;
            h.sampleBytes = size < room ? size : room;
        }
        at = body + size + (size & 1u);
    }
    if (!haveFmt)
        return std::nullopt;
    // Frames follow from the clamped byte count and the block size, so 40000 bytes in 4-byte
    // blocks give 10000 frames. The fmt chunk may come before or after the data chunk.
    if (h.hasSamples && blockAlign != 0)
        h.frames = static_cast<uint32_t>(h.sampleBytes / blockAlign);
    return h;
}

} // namespace

double DecodeExtended80(const uint8_t* p) {
    const int sign = (p[0] & 0x80) ? -1 : 1;
    const int exponent = ((p[0] & 0x7F) << 8) | p[1];
    const uint64_t mantissa = bento::LoadU64(p + 2, ByteOrder::Big);
    if (exponent == 0 && mantissa == 0)
        return 0.0;
    if (exponent == 0x7FFF)
        return sign * HUGE_VAL;
    // The value is mantissa × 2^(exponent − 16383 − 63). For 44100 the exponent is 16398 and the
    // mantissa 44100 × 2^48, so the result is 44100 × 2^48 × 2^−48 = 44100.
    return sign * std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
}

std::optional<AudioHeader> ParseAudioHeader(std::span<const uint8_t> head, uint64_t imageSize) {
    if (Tag(head, 0, "FORM") && (Tag(head, 8, "AIFC") || Tag(head, 8, "AIFF")))
        return ParseAiff(head, imageSize);
    if (Tag(head, 0, "RIFF") && Tag(head, 8, "WAVE"))
        return ParseWave(head, imageSize);
    return std::nullopt;
}

} // namespace omfread
