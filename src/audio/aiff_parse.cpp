// Header parse of AIFF and uncompressed AIFF-C files: the "FORM" header, then a walk over the
// chunks that stops at the end of the input and always moves forward.
#include "audio/aiff_parse.h"

#include <cmath>
#include <cstring>

#include "audio/aiff_format.h"
#include "audio/byte_order.h"

namespace omfx {

int32_t AiffMemorySource::ReadAt(uint64_t offset, void* out, uint32_t count) {
    if (offset > size_ || count > size_ - offset)
        return kAifFail;
    if (count != 0)
        memcpy(out, data_ + offset, count);
    return kAifOk;
}

namespace {

constexpr uint32_t kCommMinBytes = 18;  // channels, frames, sample size, rate
constexpr uint32_t kCommAifcBytes = 22; // ... and the compression type
constexpr uint32_t kSsndHeadBytes = 8;  // offset and block size

struct CommInfo {
    uint16_t channels;
    uint32_t sampleFrames;
    uint16_t sampleSize;
    uint32_t sampleRate;
};

// Whole hertz from the stored rate, truncated; false for a rate that is not a finite value in the
// 32-bit range.
bool WholeRate(const uint8_t ext[10], uint32_t* rate) {
    const double value = Extended80ToDouble(ext);
    if (!std::isfinite(value) || value < 0 || value >= 4294967296.0)
        return false;
    *rate = static_cast<uint32_t>(value);
    return true;
}

int32_t ReadComm(AiffByteSource& source, uint64_t dataStart, uint32_t chunkSize, CommInfo* comm) {
    if (chunkSize < kCommMinBytes || dataStart + kCommMinBytes > source.Size())
        return kAifFail;
    uint8_t b[kCommMinBytes];
    if (const int32_t st = source.ReadAt(dataStart, b, sizeof b); st != kAifOk)
        return st;
    comm->channels = LoadBE16(b);
    comm->sampleFrames = LoadBE32(b + 2);
    comm->sampleSize = LoadBE16(b + 6);
    if (!WholeRate(b + 8, &comm->sampleRate))
        return kAifFail;
    if (comm->channels == 0 || comm->sampleSize == 0 || comm->sampleSize > kAifMaxSampleBits)
        return kAifFail;
    if (chunkSize > kCommMinBytes) {
        // An AIFF-C "COMM": only uncompressed big-endian data is taken.
        if (chunkSize < kCommAifcBytes || dataStart + kCommAifcBytes > source.Size())
            return kAifFail;
        uint8_t type[4];
        if (const int32_t st = source.ReadAt(dataStart + kCommMinBytes, type, 4); st != kAifOk)
            return st;
        if (LoadBE32(type) != FourCC("NONE"))
            return kAifFail;
    }
    return kAifOk;
}

struct SsndInfo {
    uint64_t dataOffset;
    uint64_t soundBytes;
};

int32_t ReadSsnd(AiffByteSource& source, uint64_t dataStart, uint32_t chunkSize, SsndInfo* ssnd) {
    if (chunkSize < kSsndHeadBytes || dataStart + kSsndHeadBytes > source.Size())
        return kAifFail;
    uint8_t b[kSsndHeadBytes];
    if (const int32_t st = source.ReadAt(dataStart, b, sizeof b); st != kAifOk)
        return st;
    const uint32_t offset = LoadBE32(b); // the block size at +4 is not needed
    if (offset > chunkSize - kSsndHeadBytes)
        return kAifFail;
    ssnd->dataOffset = dataStart + kSsndHeadBytes + offset;
    if (ssnd->dataOffset > UINT32_MAX)
        return kAifFail;
    // The sound data the chunk claims, cut to what the input holds.
    uint64_t bytes = uint64_t{chunkSize} - kSsndHeadBytes - offset;
    const uint64_t size = source.Size();
    const uint64_t present = ssnd->dataOffset < size ? size - ssnd->dataOffset : 0;
    ssnd->soundBytes = bytes < present ? bytes : present;
    return kAifOk;
}

} // namespace

int32_t ParseAiffLayout(AiffByteSource& source, AiffLayout* out) {
    if (out == nullptr)
        return kAifFail;
    const uint64_t size = source.Size();
    uint8_t head[12];
    if (size < sizeof head)
        return kAifFail;
    if (const int32_t st = source.ReadAt(0, head, sizeof head); st != kAifOk)
        return st;
    const uint32_t formType = LoadBE32(head + 8);
    if (LoadBE32(head) != FourCC("FORM") ||
        (formType != FourCC("AIFF") && formType != FourCC("AIFC")))
        return kAifFail;

    CommInfo comm{};
    SsndInfo ssnd{};
    bool haveComm = false;
    bool haveSsnd = false;
    // Every step moves at least 8 bytes on, in 64 bits, so the walk ends at the end of the input.
    uint64_t pos = sizeof head;
    while (!(haveComm && haveSsnd) && pos + 8 <= size) {
        uint8_t ck[8];
        if (const int32_t st = source.ReadAt(pos, ck, sizeof ck); st != kAifOk)
            return st;
        const uint32_t id = LoadBE32(ck);
        const uint32_t chunkSize = LoadBE32(ck + 4);
        const uint64_t dataStart = pos + 8;
        if (id == FourCC("COMM")) {
            if (const int32_t st = ReadComm(source, dataStart, chunkSize, &comm); st != kAifOk)
                return st;
            haveComm = true;
        } else if (id == FourCC("SSND")) {
            if (const int32_t st = ReadSsnd(source, dataStart, chunkSize, &ssnd); st != kAifOk)
                return st;
            haveSsnd = true;
        }
        pos = dataStart + chunkSize + (chunkSize & 1u);
    }
    if (!(haveComm && haveSsnd))
        return kAifFail;

    AiffLayout layout;
    layout.channels = comm.channels;
    layout.sampleSize = comm.sampleSize;
    layout.sampleRate = comm.sampleRate;
    layout.sampleFrames = comm.sampleFrames;
    layout.dataOffset = static_cast<uint32_t>(ssnd.dataOffset);
    layout.soundBytes =
        ssnd.soundBytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ssnd.soundBytes);
    int32_t result = kAifOk;
    if (layout.sampleFrames == 0 && layout.soundBytes != 0) {
        const uint32_t bytesPerSample = (uint32_t{layout.sampleSize} + 7u) / 8u;
        layout.sampleFrames = layout.soundBytes / bytesPerSample / layout.channels;
        result = kAifFramesComputed;
    }
    if (uint64_t{layout.channels} * layout.sampleFrames > UINT32_MAX)
        return kAifFail; // the total sample count must fit 32 bits
    *out = layout;
    return result;
}

} // namespace omfx
