/*
 * Test helpers that run a command-line tool as a child process with its standard output and error
 * captured in files, write sound files with known samples through libsndfile, and read an exported
 * OMF file back with the omfread library. StartTool and WaitTool share the capture files
 * SCRATCH/.stdout and SCRATCH/.stderr, so one scratch folder serves one running tool at a time.
 * RunTool is simply the two in sequence. WriteMedia and Read record a gtest failure but still
 * return a usable value, so the calling test can go on and report more.
 */
#include "tool_test_util.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "omfread/audio_header.h"

extern char** environ;

namespace omfexport_test {

namespace fs = std::filesystem;

namespace {

// Reads the file as raw bytes. When it cannot be opened nothing is copied and the result is empty,
// so a missing capture file reads as no output.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int StartTool(const std::vector<std::string>& args, const std::string& scratch,
              const std::string& program) {
    // These are the same names WaitTool reads and removes, so two tools started on one scratch
    // folder would overwrite each other's capture.
    const std::string out = scratch + "/.stdout";
    const std::string err = scratch + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptors 1 and 2 are opened on the capture files and truncated, so output
    // from an earlier run in the same folder never carries over.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // argv[0] is the program path itself, followed by the arguments unchanged. No shell is
    // involved, so spaces or quotes in an argument need no escaping.
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers point into `all`, which outlives the posix_spawn call, so every argument string
    // stays valid during the spawn.
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // `program` is taken as a path with no PATH search, and this process's environment is passed
    // on. Any failure is reported as pid -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

RunResult WaitTool(int pid, const std::string& scratch) {
    RunResult result;
    // A failed start leaves no child to wait for, so exitCode keeps its default of -1 and only
    // whatever capture files exist are read.
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A normal exit gives its status. Death by a signal is reported shell-style as 128 plus
        // the signal number, so SIGKILL (9) gives 137.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string out = scratch + "/.stdout";
    const std::string err = scratch + "/.stderr";
    result.out = Slurp(out);
    result.err = Slurp(err);
    // The capture files are deleted once read, so a Listing of the scratch folder shows only what
    // the tool itself left there.
    fs::remove(out);
    fs::remove(err);
    return result;
}

RunResult RunTool(const std::vector<std::string>& args, const std::string& scratch) {
    return WaitTool(StartTool(args, scratch), scratch);
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::vector<int32_t>> WriteMedia(const std::string& path, int format, int rate,
                                             int channels, int frames, int bits) {
    std::vector<std::vector<int32_t>> samples(static_cast<size_t>(channels));
    // The seed depends only on frames and channels, so the same shape always yields the same
    // series and a rerun writes identical media.
    std::mt19937 random(static_cast<unsigned>(frames * 7 + channels));
    // This is the largest signed value `bits` can hold. For bits 16, top is 32767 and values range
    // over -32768..32767.
    const int32_t top = (1 << (bits - 1)) - 1;
    std::uniform_int_distribution<int32_t> value(-top - 1, top);
    std::vector<int32_t> interleaved;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const int32_t v = value(random);
            samples[static_cast<size_t>(c)].push_back(v);
            // libsndfile's int interface is full-scale 32-bit, so each value is moved into the top
            // bits as an unsigned bit pattern. For bits 16, -1 becomes 0xFFFF0000.
            interleaved.push_back(static_cast<int32_t>(static_cast<uint32_t>(v) << (32 - bits)));
        }
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (file != nullptr) {
        // sf_writef_int counts frames, not samples; each frame holds one value per channel.
        EXPECT_EQ(sf_writef_int(file, interleaved.data(), frames), frames);
        sf_close(file);
    }
    return samples;
}

ReadBack Read(const std::string& path) {
    ReadBack r;
    std::string error;
    r.file = omfread::OmfFile::Open(path.c_str(), &error);
    EXPECT_TRUE(r.file) << path << ": " << error;
    if (r.file) {
        r.views = omfread::ReadTimelines(*r.file);
    }
    // An unopened file, or one without a composition, gets one empty view, so view() never reads
    // from an empty vector.
    if (r.views.empty()) {
        ADD_FAILURE() << path << " holds no composition";
        r.views.emplace_back();
    }
    return r;
}

std::vector<uint8_t> EmbeddedSamples(const omfread::OmfFile& file,
                                     const omfread::TimelineItem& clip, int* bits, uint32_t* rate) {
    if (!clip.media || clip.media->embedded == nullptr) {
        return {};
    }
    const omfread::MediaDataInfo& media = *clip.media->embedded;
    // At most the first 4096 bytes are read for the header; a smaller extent is read whole.
    std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(media.extent.size, 4096)));
    if (!file.ReadMedia(media, 0, head)) {
        return {};
    }
    // The header is parsed from the head, with the full extent size passed along. A header without
    // sample data gives an empty result.
    const auto header = omfread::ParseAudioHeader(head, media.extent.size);
    if (!header || !header->hasSamples) {
        return {};
    }
    *bits = static_cast<int>(header->sampleSize);
    *rate = static_cast<uint32_t>(header->sampleRate);
    // The samples are read from the header's sample offset, sampleBytes long, with no byte
    // swapping.
    std::vector<uint8_t> samples(static_cast<size_t>(header->sampleBytes));
    if (!file.ReadMedia(media, header->sampleOffset, samples)) {
        return {};
    }
    return samples;
}

std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    // With an error_code, a missing or unreadable folder yields an empty list instead of throwing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace omfexport_test
