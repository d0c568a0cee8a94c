#include "timeline/point_block.h"

#include <cstring>

namespace omfx {

int ReadPointBlock(OMFPointBlock* const* handle, CMList<varyValues>& points) {
    if (handle == nullptr || *handle == nullptr) {
        return 0;
    }
    // The host's block is read byte-wise: a count, then that many 8-byte points.
    const auto* bytes = reinterpret_cast<const unsigned char*>(*handle);
    int32_t count = 0;
    std::memcpy(&count, bytes, sizeof count);
    if (count <= 1) { // a lone point carries no automation
        return 0;
    }
    const unsigned char* at = bytes + offsetof(OMFPointBlock, points);
    for (int32_t i = 0; i < count; ++i, at += sizeof(varyValues)) {
        varyValues point;
        std::memcpy(&point, at, sizeof point);
        points.Append(point);
    }
    return count;
}

} // namespace omfx
