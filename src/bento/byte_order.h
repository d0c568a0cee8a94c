// Loading and storing integers in a chosen byte order. All byte-order handling of the container
// layer goes through these helpers; the OMF layer may use them for its own values too.
#pragma once

#include <cstdint>
#include <span>

#include "bento/types.h"

namespace bento {

inline uint16_t LoadU16(const uint8_t* p, ByteOrder order) {
    return order == ByteOrder::Little ? static_cast<uint16_t>(p[0] | (p[1] << 8))
                                      : static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t LoadU32(const uint8_t* p, ByteOrder order) {
    if (order == ByteOrder::Little)
        return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
               (uint32_t{p[3]} << 24);
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline uint64_t LoadU64(const uint8_t* p, ByteOrder order) {
    const uint64_t a = LoadU32(p, order);
    const uint64_t b = LoadU32(p + 4, order);
    return order == ByteOrder::Little ? (a | (b << 32)) : ((a << 32) | b);
}

inline void StoreU16(uint8_t* p, uint16_t v, ByteOrder order) {
    if (order == ByteOrder::Little) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    } else {
        p[0] = static_cast<uint8_t>(v >> 8);
        p[1] = static_cast<uint8_t>(v);
    }
}

inline void StoreU32(uint8_t* p, uint32_t v, ByteOrder order) {
    for (int i = 0; i < 4; ++i) {
        const int shift = order == ByteOrder::Little ? 8 * i : 8 * (3 - i);
        p[i] = static_cast<uint8_t>(v >> shift);
    }
}

inline void StoreU64(uint8_t* p, uint64_t v, ByteOrder order) {
    for (int i = 0; i < 8; ++i) {
        const int shift = order == ByteOrder::Little ? 8 * i : 8 * (7 - i);
        p[i] = static_cast<uint8_t>(v >> shift);
    }
}

} // namespace bento
