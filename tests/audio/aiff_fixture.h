// Small hand-built AIFF / AIFF-C byte images for the parser tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/aiff_format.h"
#include "audio/byte_order.h"

namespace aifftest {

using Bytes = std::vector<uint8_t>;

// Appends byte by byte (range inserts trip a false overflow warning of some compilers at -O2).
inline void Append(Bytes& b, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        b.push_back(p[i]);
}
inline void Append(Bytes& b, const Bytes& more) {
    Append(b, more.data(), more.size());
}
inline void Put32(Bytes& b, uint32_t v) {
    uint8_t t[4];
    omfx::StoreBE32(t, v);
    Append(b, t, 4);
}
inline void Put16(Bytes& b, uint16_t v) {
    uint8_t t[2];
    omfx::StoreBE16(t, v);
    Append(b, t, 2);
}
inline void PutId(Bytes& b, const char* id) {
    Append(b, reinterpret_cast<const uint8_t*>(id), 4);
}

// A chunk with the given declared size and body (the body may be shorter or longer than the
// declared size, to build lying files); padded to even length when `pad` is set.
inline Bytes Chunk(const char* id, uint32_t declared, const Bytes& body, bool pad = true) {
    Bytes b;
    PutId(b, id);
    Put32(b, declared);
    Append(b, body);
    if (pad && (body.size() & 1))
        b.push_back(0);
    return b;
}
inline Bytes Chunk(const char* id, const Bytes& body) {
    return Chunk(id, static_cast<uint32_t>(body.size()), body);
}

// The 18-byte body of a plain "COMM", optionally followed by an AIFF-C compression type.
inline Bytes CommBody(uint16_t channels, uint32_t frames, uint16_t bits, double rate,
                      const char* compression = nullptr) {
    Bytes b;
    Put16(b, channels);
    Put32(b, frames);
    Put16(b, bits);
    uint8_t ext[10];
    DoubleToExtended80(rate, ext);
    Append(b, ext, 10);
    if (compression != nullptr) {
        PutId(b, compression);
        b.push_back(0); // empty compression name
        b.push_back(0); // pad
    }
    return b;
}

inline Bytes SsndBody(const Bytes& samples, uint32_t offset = 0) {
    Bytes b;
    Put32(b, offset);
    Put32(b, 0);
    b.resize(b.size() + offset, 0xEE); // bytes the offset skips
    Append(b, samples);
    return b;
}

// "FORM" + form type + the chunks; the form size is correct.
inline Bytes Form(const char* formType, const std::vector<Bytes>& chunks) {
    Bytes b;
    PutId(b, "FORM");
    Put32(b, 0);
    PutId(b, formType);
    for (const Bytes& c : chunks)
        Append(b, c);
    omfx::StoreBE32(b.data() + 4, static_cast<uint32_t>(b.size() - 8));
    return b;
}

inline Bytes Sequence(size_t n, uint8_t start = 1) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(start + i);
    return b;
}

} // namespace aifftest
