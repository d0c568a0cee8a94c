// Fuzz target for the AIFF / AIFF-C reader: arbitrary bytes go through the in-memory header parse
// and, through an in-memory file, through the whole open / block read / close path.
// Manual runs: omfx_fuzz_aiff -dict=fuzz/aiff.dict CORPUS fuzz/seeds/aiff
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "audio/aiff_format.h"
#include "audio/aiff_parse.h"

namespace {

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

// One in-memory file reused for every input, named through /proc.
int MemoryFile() {
    static const int fd = memfd_create("aiff_fuzz", MFD_CLOEXEC);
    return fd;
}

void CheckLayout(const omfx::AiffLayout& l, size_t size) {
    Check(l.channels >= 1);
    Check(l.sampleSize >= 1 && l.sampleSize <= omfx::kAifMaxSampleBits);
    Check(uint64_t{l.channels} * l.sampleFrames <= UINT32_MAX);
    Check(l.dataOffset <= size || l.soundBytes == 0);
    Check(uint64_t{l.dataOffset} + l.soundBytes <= size || l.soundBytes == 0);
}

void ReadThroughFile(const uint8_t* data, size_t size) {
    const int fd = MemoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return;
    char name[64];
    snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    CAIFFormat* f = OpenForReading(name);
    if (f == nullptr)
        return;
    const uint32_t bps = f->BytesPerSample();
    Check(bps >= 1 && bps <= 4);
    // Blocks of odd sizes, each read into a buffer of exactly count x bytes per sample, so any
    // write past it is caught.
    const uint32_t counts[] = {1, 7, 4096};
    uint32_t first = 0;
    for (uint32_t count : counts) {
        std::vector<uint8_t> buf(size_t{count} * bps);
        uint32_t got = 0;
        const int32_t st = ReadSamples(f, count, buf.data(), first, &got);
        Check(st == kAifOk);
        Check(got <= count);
        SwapSampleBytes(buf.data(), got * bps, f->SampleSize());
        first += got;
    }
    uint32_t got = 0;
    uint8_t one[4];
    ReadSamples(f, 1, one, UINT32_MAX, &got); // far past the end
    Check(got == 0);
    Check(CloseReading(f) == kAifOk);
    delete f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omfx::AiffMemorySource source(data, size);
    omfx::AiffLayout layout;
    const int32_t st = omfx::ParseAiffLayout(source, &layout);
    Check(st == kAifOk || st == kAifFramesComputed || st == kAifFail);
    if (st >= 0)
        CheckLayout(layout, size);
    ReadThroughFile(data, size);
    return 0;
}
