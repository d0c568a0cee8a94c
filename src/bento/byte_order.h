// Loading and storing integers in a byte order chosen at run time (a container names its own).
// The byte shuffling itself is the project's one set of helpers in audio/byte_order.h.
#pragma once

#include <cstdint>

#include "audio/byte_order.h"
#include "bento/types.h"

namespace bento {

inline uint16_t LoadU16(const uint8_t* p, ByteOrder order) {
    return order == ByteOrder::Little ? omfx::LoadLE16(p) : omfx::LoadBE16(p);
}

inline uint32_t LoadU32(const uint8_t* p, ByteOrder order) {
    return order == ByteOrder::Little ? omfx::LoadLE32(p) : omfx::LoadBE32(p);
}

inline uint64_t LoadU64(const uint8_t* p, ByteOrder order) {
    return order == ByteOrder::Little ? omfx::LoadLE64(p) : omfx::LoadBE64(p);
}

inline void StoreU16(uint8_t* p, uint16_t v, ByteOrder order) {
    order == ByteOrder::Little ? omfx::StoreLE16(p, v) : omfx::StoreBE16(p, v);
}

inline void StoreU32(uint8_t* p, uint32_t v, ByteOrder order) {
    order == ByteOrder::Little ? omfx::StoreLE32(p, v) : omfx::StoreBE32(p, v);
}

inline void StoreU64(uint8_t* p, uint64_t v, ByteOrder order) {
    order == ByteOrder::Little ? omfx::StoreLE64(p, v) : omfx::StoreBE64(p, v);
}

} // namespace bento
