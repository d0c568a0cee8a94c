// A large export through the six entry points: many clips on several tracks with fades and
// crossfades, the audio of a handful of media files embedded.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/aiff_format.h"
#include "exports/omf_exports.h"
#include "timeline/host_records.h"
#include "timeline/progress_dlg.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kMediaFrames = 10 * kRate;
constexpr int kMediaFiles = 8;
constexpr int kTracks = 8;

class QuietProgress final : public CProgressDlg {
  public:
    QuietProgress() {
        ParentObj = nullptr;
        TotalItems = ItemCount = TotalBytes = ByteCount = 0;
        std::memset(hostPrivate, 0, sizeof hostPrivate);
        AbortCallback = nullptr;
    }
    ~QuietProgress() = default;
    std::string messages;
    void* msvcScalarDeletingDtor(unsigned) override { return nullptr; }
    void StepItem() override {}
    void StepBytes(int) override {}
    void SetItemText(const char*, int) override {}
    void UnusedSlot4() override {}
    void SetStageText(const char*, int) override {}
    void UnusedSlot6() override {}
    void AddMessage(const char* text, int) override { messages += text; }
    void Refresh(int) override {}
    void Update(int) override {}
    void StartStage(int) override {}
    void UnusedSlot11() override {}
    int QueryCancel() override { return 0; }
    void EndRun() override {}
    void BeginRun() override {}
};

struct Scratch {
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "omfx_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern + "/";
        std::vector<uint8_t> samples(static_cast<size_t>(kMediaFrames) * 2);
        for (int f = 0; f < kMediaFiles; ++f) {
            for (uint32_t i = 0; i < kMediaFrames; ++i) {
                const auto s =
                    static_cast<int16_t>(std::lround(std::sin(0.01 * (f + 1) * i) * 12000.0));
                samples[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
                samples[2 * i + 1] = static_cast<uint8_t>(s & 0xFF);
            }
            CAIFFormat format;
            const std::string path = folder + "m" + std::to_string(f) + ".aif";
            if (format.WriteHeader(path.c_str(), {kMediaFrames, kRate, 16, 1}) < 0 ||
                format.WriteSoundBytes(0, samples.data(), static_cast<uint32_t>(samples.size())) <
                    0) {
                std::abort();
            }
            format.CloseFile();
        }
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};

struct HostClip {
    HostClip() {
        std::memset(&record, 0, sizeof record);
        std::memset(&files, 0, sizeof files);
        record.gainPointHandle = &gainPointer;
        record.panPointHandle = &panPointer;
        for (float& g : files.gains) {
            g = 1.0f;
        }
    }
    OMFEvent_tCS7 record;
    channelFileNameArray files;
    int32_t emptyBlock[1] = {0};
    OMFPointBlock* gainPointer = reinterpret_cast<OMFPointBlock*>(emptyBlock);
    OMFPointBlock* panPointer = reinterpret_cast<OMFPointBlock*>(emptyBlock);
};

// Clips of one second on each track, every other one crossfading into the next and the rest
// separated by short gaps.
void DeclareClips(void** session, int clipsPerTrack) {
    HostClip clip;
    for (int t = 0; t < kTracks; ++t) {
        char name[32];
        std::snprintf(name, sizeof name, "Track %d", t + 1);
        createOMFTimelineTrack(name, static_cast<short>(t + 1), 1, 1.0f, 0.5f, session);
        uint32_t running = 0;
        for (int c = 0; c < clipsPerTrack; ++c) {
            OMFEvent_tCS7& r = clip.record;
            const bool crossfade = c % 2 == 1;
            r.formatCode = 3;
            r.sampleSize = 16;
            r.channelCount = 1;
            r.mediaTypeCode = 1;
            r.physicalChannel = 1;
            r.startGain = 1.0f;
            r.endGain = c % 3 == 0 ? 0.8f : 1.0f;
            r.eventLength = kRate;
            r.rampUpLength = crossfade ? 2400 : 0;
            r.rampDownLength = c % 2 == 0 ? 2400 : 0;
            r.sourceOffset = 4800;
            r.timelinePosition = crossfade ? running : running + 4800;
            r.clipID = static_cast<uint32_t>(t * clipsPerTrack + c);
            r.mediaLength = kMediaFrames;
            r.masterLength = kMediaFrames;
            std::snprintf(r.clipName, sizeof r.clipName, "clip %d", c);
            std::snprintf(r.reelName, sizeof r.reelName, "REEL %d", t % 3);
            std::snprintf(r.reverbSetting, sizeof r.reverbSetting, "None");
            std::snprintf(r.eqSetting, sizeof r.eqSetting, "None");
            std::snprintf(r.dynamicsSetting, sizeof r.dynamicsSetting, "None");
            std::snprintf(clip.files.entries[0].name, sizeof clip.files.entries[0].name, "m%d.aif",
                          c % kMediaFiles);
            std::snprintf(r.originMediaPath, sizeof r.originMediaPath, "m%d.aif", c % kMediaFiles);
            addReelClip(&r, 0.5f, &clip.files, session);
            running = r.timelinePosition + r.eventLength + r.rampDownLength;
        }
        finishThisOMFTimelineTrack(session);
    }
}

void BM_LargeEmbeddedExport(benchmark::State& state) {
    Scratch scratch;
    const int clipsPerTrack = static_cast<int>(state.range(0)) / kTracks;
    for (auto _ : state) {
        QuietProgress progress;
        void* session = nullptr;
        std::string composition = "Bench";
        std::string output = scratch.folder + "bench.omf";
        std::string media = scratch.folder;
        initializeOMFexport(composition.data(), output.data(), media.data(), 2500, kRate, false,
                            true, false, false, &session, 0, &progress);
        initializeOMFreels(&session);
        DeclareClips(&session, clipsPerTrack);
        makeOMFFile(&progress, kMediaFiles, &session);
        if (progress.messages.find("Exiting OMF Export.") == std::string::npos ||
            progress.messages.find("OMF_FAILURE") != std::string::npos) {
            state.SkipWithError("the export did not complete");
            break;
        }
        std::error_code ignored;
        state.counters["file_MB"] =
            static_cast<double>(std::filesystem::file_size(output, ignored)) / 1e6;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_LargeEmbeddedExport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
