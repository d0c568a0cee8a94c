// A large export through the six entry points (bench_session.h), the audio of a handful of media
// files embedded.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_session.h"

namespace {

void BM_LargeEmbeddedExport(benchmark::State& state) {
    // Ten seconds of media per file at 48000 frames per second.
    omfx::bench::MediaFolder media(10 * 48000);
    omfx::bench::SessionOptions options;
    options.clips = static_cast<int>(state.range(0));
    options.embed = true;
    options.automation = false;
    const std::string output = media.path() + "bench.omf";
    for (auto _ : state) {
        // A fresh progress object each iteration, since success is judged from every message
        // collected so far.
        omfx::bench::QuietProgress progress;
        if (!omfx::bench::ExportSession(media, options, output, &progress)) {
            state.SkipWithError("the export did not complete");
            break;
        }
        std::error_code ignored;
        // Overwritten each iteration, so the last export's size is the one reported.
        state.counters["file_MB"] =
            static_cast<double>(std::filesystem::file_size(output, ignored)) / 1e6;
    }
    // One item per clip, so the rate is clips exported per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_LargeEmbeddedExport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
