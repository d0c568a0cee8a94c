// omfx_embed_throughput [--mib N] [--runs R] [--folder DIR] [--verbose] [--keep]
//
// Embedding throughput against `cp`: makes N MiB (default 512) of mono AIFF-C media in a fresh
// folder inside DIR (default: the system temp folder), half of it 16-bit and half 24-bit, then R
// times (default 5), alternating which goes first:
//   - embed: one export of a session with one clip over the whole of each media file, embedded,
//     run in a process of its own (this program with --embed-once) so that its peak memory is the
//     export's; then the OMF file is synced to disk;
//   - cp: `cp` of the same media files to fresh files in the same folder; then every copy is
//     synced to disk the same way.
// Both times run from starting the process to the end of the sync. Prints one line:
//   embed/cp ratio: 1.05 (embed 0.41 s, cp 0.39 s, 512 MiB, peak 5.1 MiB)
// with the medians of the R runs and the largest peak resident memory of the export processes;
// --verbose also prints every run's time to stderr; --keep leaves the media folder in place (for
// profiling: `omfx_embed_throughput --embed-once MEDIA_FOLDER/ OUTPUT` is one export of it).
// Exit status 1 when an export or a copy fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "audio/aiff_format.h"
#include "bench_session.h"
#include "exports/omf_exports.h"
#include "peak_memory.h"
#include "timeline/host_records.h"
#include "toolkit/omf_determinism.h"

extern char** environ;

namespace {

constexpr uint32_t kRate = 48000;
// Media files per sample size; each holds an equal share of the bytes.
constexpr int kFilesPerSize = 2;
constexpr int kSampleSizes[] = {16, 24};

struct Media {
    std::string name; // inside the media folder
    int bits;
    uint32_t frames;
};

std::vector<Media> MediaSet(uint64_t mib) {
    const uint64_t share = mib * 1024 * 1024 / (kFilesPerSize * std::size(kSampleSizes));
    std::vector<Media> set;
    for (int bits : kSampleSizes) {
        for (int i = 0; i < kFilesPerSize; ++i) {
            const auto frames = static_cast<uint32_t>(share / (bits / 8));
            set.push_back(
                {'m' + std::to_string(bits) + '_' + std::to_string(i) + ".aif", bits, frames});
        }
    }
    return set;
}

bool SyncFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// Writes the media files: a noisy signal, so that no layer below can take a shortcut.
bool MakeMedia(const std::string& folder, const std::vector<Media>& set) {
    std::vector<uint8_t> chunk(1u << 20);
    uint32_t state = 12345;
    for (const Media& m : set) {
        CAIFFormat format;
        const std::string path = folder + m.name;
        if (format.WriteHeader(path.c_str(), {m.frames, kRate, static_cast<uint16_t>(m.bits), 1}) <
            0)
            return false;
        const uint64_t bytes = uint64_t{m.frames} * (m.bits / 8);
        for (uint64_t done = 0; done < bytes;) {
            const auto n = static_cast<uint32_t>(std::min<uint64_t>(chunk.size(), bytes - done));
            for (uint32_t i = 0; i < n; ++i) {
                state = state * 1664525u + 1013904223u;
                chunk[i] = static_cast<uint8_t>(state >> 24);
            }
            if (format.WriteSoundBytes(static_cast<uint32_t>(done), chunk.data(), n) < 0)
                return false;
            done += n;
        }
        format.CloseFile();
        // On disk before the timing starts: no write-back of the media competes with the runs.
        if (!SyncFile(path))
            return false;
    }
    return true;
}

// One embedded export of the media set, in this process.
int EmbedOnce(const std::string& folder, const std::string& output) {
    const std::vector<Media> set = MediaSet(0); // the names; the lengths come from the files
    // Fixed clock and mob identifiers: equal media give equal files, whatever the build.
    omfx::toolkit::SetFixedClock(1000000000u);
    omfx::toolkit::SetNextMobIdMinor(1);
    omfx::bench::QuietProgress progress;
    void* session = nullptr;
    std::string composition = "Embed";
    std::string out = output;
    std::string media = folder;
    initializeOMFexport(composition.data(), out.data(), media.data(), 2500, kRate, false, true,
                        false, false, &session, 0, &progress);
    initializeOMFreels(&session);
    int32_t noPoints[1] = {0};
    OMFPointBlock* pointHandle = reinterpret_cast<OMFPointBlock*>(noPoints);
    short channel = 1;
    for (const Media& m : set) {
        CAIFFormat* reader = OpenForReading((folder + m.name).c_str());
        if (reader == nullptr)
            return 1;
        const uint32_t frames = reader->SampleFrames();
        CloseReading(reader);
        delete reader;
        std::string track = 'A' + std::to_string(channel);
        createOMFTimelineTrack(track.data(), channel++, 1, 1.0f, 0.5f, &session);
        OMFEvent_tCS7 r{};
        channelFileNameArray files{};
        for (float& g : files.gains)
            g = 1.0f;
        r.formatCode = 3;
        r.sampleSize = static_cast<int16_t>(m.bits);
        r.channelCount = 1;
        r.mediaTypeCode = 1;
        r.physicalChannel = 1;
        r.startGain = 1.0f;
        r.endGain = 1.0f;
        r.eventLength = frames;
        r.mediaLength = frames;
        r.masterLength = frames;
        r.clipID = static_cast<uint32_t>(channel);
        r.gainPointHandle = &pointHandle;
        r.panPointHandle = &pointHandle;
        std::snprintf(r.clipName, sizeof r.clipName, "%s", m.name.c_str());
        std::snprintf(r.reverbSetting, sizeof r.reverbSetting, "None");
        std::snprintf(r.eqSetting, sizeof r.eqSetting, "None");
        std::snprintf(r.dynamicsSetting, sizeof r.dynamicsSetting, "None");
        std::snprintf(r.originMediaPath, sizeof r.originMediaPath, "%s", m.name.c_str());
        std::snprintf(files.entries[0].name, sizeof files.entries[0].name, "%s", m.name.c_str());
        addReelClip(&r, 0.5f, &files, &session);
        finishThisOMFTimelineTrack(&session);
    }
    makeOMFFile(&progress, static_cast<int>(set.size()), &session);
    const bool done = progress.messages.find("Exiting OMF Export.") != std::string::npos &&
                      progress.messages.find("OMF_FAILURE") == std::string::npos &&
                      progress.messages.find("Failure") == std::string::npos;
    if (!done)
        std::fprintf(stderr, "the export did not complete:\n%s\n", progress.messages.c_str());
    return done ? 0 : 1;
}

// Runs `argv` and waits for it; false when it cannot be started or does not exit with 0.
bool Run(std::vector<std::string> argv, rusage* usage) {
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    int status = 0;
    rusage ignored{};
    if (wait4(pid, &status, 0, usage != nullptr ? usage : &ignored) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: omfx_embed_throughput [--mib N] [--runs R] [--folder DIR] [--verbose] "
                 "[--keep]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--embed-once") == 0)
        return EmbedOnce(argv[2], argv[3]);
    uint64_t mib = 512;
    int runs = 5;
    bool verbose = false;
    bool keep = false;
    std::string parent = std::filesystem::temp_directory_path().string();
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--mib") == 0 && hasValue)
            mib = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--runs") == 0 && hasValue)
            runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--folder") == 0 && hasValue)
            parent = argv[++i];
        else if (std::strcmp(argv[i], "--verbose") == 0)
            verbose = true;
        else if (std::strcmp(argv[i], "--keep") == 0)
            keep = true;
        else
            return Usage();
    }
    if (mib < 8 || mib > 3072 || runs < 1)
        return Usage();

    std::string folder = parent + "/omfx_embed_XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("omfx_embed_throughput: scratch folder");
        return 1;
    }
    folder += "/";
    struct Cleanup {
        std::string folder;
        ~Cleanup() {
            std::error_code ignored;
            if (!folder.empty())
                std::filesystem::remove_all(folder, ignored);
        }
    } cleanup{keep ? std::string() : folder};
    if (keep)
        std::fprintf(stderr, "media kept in %smedia/\n", folder.c_str());
    const std::string mediaFolder = folder + "media/";
    const std::string copyFolder = folder + "copies/";
    std::filesystem::create_directory(mediaFolder);
    const std::vector<Media> set = MediaSet(mib);
    if (!MakeMedia(mediaFolder, set)) {
        std::fprintf(stderr, "omfx_embed_throughput: cannot write the media files\n");
        return 1;
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string output = folder + "embedded.omf";
    uint64_t sampleBytes = 0;
    for (const Media& m : set)
        sampleBytes += uint64_t{m.frames} * (m.bits / 8);

    std::vector<double> embedTimes;
    std::vector<double> copyTimes;
    long peakKiB = 0;
    for (int run = 0; run < runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool embed = (turn == 0) == (run % 2 == 0);
            const auto start = std::chrono::steady_clock::now();
            bool ok = false;
            if (embed) {
                rusage usage{};
                ok = Run({self, "--embed-once", mediaFolder, output}, &usage) && SyncFile(output);
                std::error_code ignored;
                ok = ok && std::filesystem::file_size(output, ignored) > sampleBytes;
                peakKiB = std::max(peakKiB, usage.ru_maxrss);
            } else {
                std::filesystem::create_directory(copyFolder);
                std::vector<std::string> cp = {"cp"};
                for (const Media& m : set)
                    cp.push_back(mediaFolder + m.name);
                cp.push_back(copyFolder);
                ok = Run(cp, nullptr);
                for (const Media& m : set)
                    ok = ok && SyncFile(copyFolder + m.name);
            }
            const double seconds = omfx::bench::SecondsSince(start);
            if (!ok) {
                std::fprintf(stderr, "omfx_embed_throughput: the %s run failed\n",
                             embed ? "embed" : "cp");
                return 1;
            }
            (embed ? embedTimes : copyTimes).push_back(seconds);
            if (verbose)
                std::fprintf(stderr, "run %d %s %.3f s\n", run + 1, embed ? "embed" : "cp",
                             seconds);
            std::error_code ignored;
            std::filesystem::remove(output, ignored);
            std::filesystem::remove_all(copyFolder, ignored);
            // The next run starts with the removal on disk too (ext4 may discard the freed
            // blocks at the next journal commit, which would land in that run's sync).
            sync();
        }
    }
    const double embedMedian = Median(embedTimes);
    const double copyMedian = Median(copyTimes);
    std::printf("embed/cp ratio: %.2f (embed %.2f s, cp %.2f s, %llu MiB, peak %.1f MiB)\n",
                embedMedian / copyMedian, embedMedian, copyMedian,
                static_cast<unsigned long long>((sampleBytes + (1u << 19)) >> 20),
                peakKiB / 1024.0);
    return 0;
}
