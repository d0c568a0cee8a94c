// omfx_read_back FILE
//
// Reads an OMF file back the way a checking tool does, without printing it: opens it with the
// object view (label, TOC, names, header lists, mob index) and walks every mob's owned objects,
// reading each value's bytes once. Prints one line of key=value pairs: seconds, peak_bytes,
// objects (objects visited), value_bytes (bytes of values read). Exit status 1 when the file
// cannot be read.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "omfread/omf_file.h"
#include "omfread/omf_walk.h"
#include "peak_memory.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: omfx_read_back FILE\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const auto file = omfread::OmfFile::Open(argv[1], &error);
    if (!file) {
        std::fprintf(stderr, "omfx_read_back: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    uint64_t objects = 0;
    uint64_t valueBytes = 0;
    std::vector<uint8_t> bytes;
    for (const omfread::Object& mob : file->Mobs()) {
        omfread::Walk(mob, [&](const omfread::WalkStep& step) {
            ++objects;
            for (const bento::Value& v : step.object.Values()) {
                if (file->container().ReadValue(v, &bytes, 1u << 16) == bento::Status::Ok)
                    valueBytes += bytes.size();
            }
            return true;
        });
    }
    std::printf("seconds=%.3f peak_bytes=%llu objects=%llu value_bytes=%llu\n",
                omfx::bench::SecondsSince(start),
                static_cast<unsigned long long>(omfx::bench::PeakResidentBytes()),
                static_cast<unsigned long long>(objects),
                static_cast<unsigned long long>(valueBytes));
    return 0;
}
