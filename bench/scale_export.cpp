// omfx_scale_export CLIPS OUTPUT [--embed] [--media-seconds N] [--keep-media]
//
// One export of the synthetic benchmark session (bench_session.h) with CLIPS clips into OUTPUT,
// in a process of its own so that its peak memory is the export's. The media files are made in
// OUTPUT's folder, so equal commands give equal bytes; --keep-media leaves them there. Prints one
// line of key=value pairs: clips, seconds (wall time of the export calls), peak_bytes (peak
// resident memory of the process), file_bytes. Exit status 1 when the export did not complete.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_session.h"
#include "peak_memory.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: omfx_scale_export CLIPS OUTPUT [--embed] [--media-seconds N] "
                             "[--keep-media]\n");
        return 2;
    }
    omfx::bench::SessionOptions options;
    options.clips = std::atoi(argv[1]);
    uint32_t mediaSeconds = 10;
    bool keepMedia = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--embed") == 0)
            options.embed = true;
        else if (std::strcmp(argv[i], "--keep-media") == 0)
            keepMedia = true;
        else if (std::strcmp(argv[i], "--media-seconds") == 0 && i + 1 < argc)
            mediaSeconds = static_cast<uint32_t>(std::atoi(argv[++i]));
    }
    const std::filesystem::path output = std::filesystem::absolute(argv[2]);
    omfx::bench::MediaFolder media(mediaSeconds * 48000u, output.parent_path().string());
    media.Keep(keepMedia);
    omfx::bench::QuietProgress progress;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = omfx::bench::ExportSession(media, options, argv[2], &progress);
    const double seconds = omfx::bench::SecondsSince(start);
    if (!ok) {
        std::fprintf(stderr, "omfx_scale_export: the export did not complete:\n%s\n",
                     progress.messages.c_str());
        return 1;
    }
    std::error_code ignored;
    std::printf("clips=%d seconds=%.3f peak_bytes=%llu file_bytes=%llu\n", options.clips, seconds,
                static_cast<unsigned long long>(omfx::bench::PeakResidentBytes()),
                static_cast<unsigned long long>(std::filesystem::file_size(argv[2], ignored)));
    return 0;
}
