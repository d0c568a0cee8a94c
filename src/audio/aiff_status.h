// Status codes of the AIFF-C functions: 32-bit, negative on failure.
#pragma once

#include <cstdint>

// Success.
constexpr int32_t kAifOk = 0;
// The parse succeeded and had to compute the sample frames from the sound data size.
constexpr int32_t kAifFramesComputed = 1;
// A seek that did not land where asked, a file that could not be opened or created, a format
// that is not accepted, or an argument that is refused.
constexpr int32_t kAifFail = static_cast<int32_t>(0x80000000u);
// Base of a failed Win32 read, write or seek: kAifWin32Error | (last error & 0xFFFF).
constexpr int32_t kAifWin32Error = static_cast<int32_t>(0x80010000u);

constexpr int32_t AifWin32Status(uint32_t lastError) {
    return static_cast<int32_t>(0x80010000u | (lastError & 0xFFFFu));
}
