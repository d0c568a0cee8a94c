// The 74-byte AIFF-C header for a format description, built in memory.
#pragma once

#include <cstdint>

#include "audio/aiff_format.h"

namespace omfx {

// Fills `out` with the header for `desc`. Returns kAifFail (and leaves `out` alone) for 0 channels,
// a sample size of 0 or over 32 bits, or sound data whose size would not fit the 32-bit fields.
int32_t BuildAiffHeader(const AIFFormatDesc& desc, uint8_t (&out)[kAifHeaderBytes]);

} // namespace omfx
