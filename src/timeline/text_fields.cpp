/*
 * Bounded text handling for fixed character fields. CopyText empties the destination and hands the
 * whole source to AppendText, which appends only what fits after the existing text. FieldLength
 * scans at most the field's size, so an unterminated field is measured as full.
 */
#include "timeline/text_fields.h"

#include <cstring>

namespace omfx {

std::size_t FieldLength(const char* field, std::size_t size) {
    const void* nul = std::memchr(field, '\0', size);
    return nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : size;
}

bool CopyText(char* dst, std::size_t dstSize, const char* src) {
    if (dstSize == 0) {
        // A zero-size destination holds nothing, so only a null or empty source counts as fitting.
        return src == nullptr || *src == '\0';
    }
    dst[0] = '\0';
    if (src == nullptr) {
        return true;
    }
    return AppendText(dst, dstSize, src, std::strlen(src));
}

bool AppendText(char* dst, std::size_t dstSize, const char* src, std::size_t srcLen) {
    if (dstSize == 0) {
        return srcLen == 0;
    }
    std::size_t used = FieldLength(dst, dstSize);
    if (used == dstSize) { // an unterminated destination: terminate it first
        used = dstSize - 1;
        dst[used] = '\0';
    }
    // One byte is kept for the terminator: dstSize 8 with 3 used gives room 4, so a 6-byte source
    // copies 4 and returns false.
    const std::size_t room = dstSize - 1 - used;
    const std::size_t n = srcLen < room ? srcLen : room;
    if (n > 0) {
        std::memcpy(dst + used, src, n);
    }
    dst[used + n] = '\0';
    return n == srcLen;
}

bool TerminateField(char* field, std::size_t size) {
    // A zero-size field has no byte to overwrite and is reported as already terminated.
    if (size == 0 || FieldLength(field, size) < size) {
        return true;
    }
    field[size - 1] = '\0';
    return false;
}

} // namespace omfx
