/*
 * Builds the fixed 74-byte AIFF-C header in memory: the FORM/AIFC header, a 38-byte COMM chunk
 * naming no compression, and an SSND chunk head with zero offset and block size, so the samples
 * follow at byte 74.
 */
#include "audio/aiff_header.h"

#include <cstring>

#include "audio/aiff_parse.h"
#include "audio/byte_order.h"

namespace omfx {

int32_t BuildAiffHeader(const AIFFormatDesc& desc, uint8_t (&out)[kAifHeaderBytes]) {
    if (desc.channels == 0 || desc.bitsPerSample == 0 || desc.bitsPerSample > kAifMaxSampleBits)
        return kAifFail;
    const uint64_t bytesPerSample = (uint64_t{desc.bitsPerSample} + 7u) / 8u;
    const uint64_t soundBytes = bytesPerSample * desc.totalSamples;
    // The form size (sound bytes + 66) is the largest field.
    if (soundBytes + 66u > UINT32_MAX)
        return kAifFail;

    uint8_t h[kAifHeaderBytes] = {};
    memcpy(h + 0, "FORM", 4);
    StoreBE32(h + 4, static_cast<uint32_t>(soundBytes + 66u));
    memcpy(h + 8, "AIFC", 4);
    memcpy(h + 12, "COMM", 4);
    StoreBE32(h + 16, 38);
    StoreBE16(h + 20, desc.channels);
    StoreBE32(h + 22, desc.totalSamples / desc.channels);
    StoreBE16(h + 26, desc.bitsPerSample);
    DoubleToExtended80(static_cast<double>(desc.sampleRate), h + 28);
    memcpy(h + 38, "NONE", 4);
    h[42] = 14;
    memcpy(h + 43, "no compression", 14);
    h[57] = 0;
    memcpy(h + 58, "SSND", 4);
    StoreBE32(h + 62, static_cast<uint32_t>(soundBytes + 8u));
    StoreBE32(h + 66, 0); // offset
    StoreBE32(h + 70, 0); // block size
    memcpy(out, h, sizeof h);
    return kAifOk;
}

} // namespace omfx
