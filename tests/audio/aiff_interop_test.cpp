// The reader against files made by other audio tools, and those tools reading our header back.
// Each case is skipped where the tool is not installed.
#include "audio/aiff_format.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Asks the shell whether the tool is on the path. Its output is discarded and only the exit status
// counts.
bool HaveTool(const char* tool) {
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs a shell command with all output discarded; true only on exit status 0.
bool RunTool(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns the command's whole standard output, with standard error discarded. If the pipe cannot
// be opened, the result is empty.
std::string Capture(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Reads a whole file; a file that cannot be opened gives an empty vector.
Bytes Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Each test works in its own scratch folder. It is declared before dir_, so the folder exists when
// dir_ is set.
class AiffInterop : public ::testing::Test {
  protected:
    std::string Path(const std::string& leaf) const { return dir_ + "/" + leaf; }

    // Reads every sample of `name` with ReadSamples in blocks of `block` samples.
    static Bytes ReadAll(CAIFFormat* f, uint32_t block) {
        // The buffer holds one block. A short final block appends only the got samples, and a read
        // of 0 ends the loop early.
        Bytes all;
        Bytes buf(block * f->BytesPerSample());
        // first counts samples across all channels, up to TotalSamples.
        for (uint32_t first = 0; first < f->TotalSamples(); first += block) {
            uint32_t got = 0;
            EXPECT_EQ(ReadSamples(f, block, buf.data(), first, &got), kAifOk);
            if (got == 0)
                break;
            all.insert(all.end(), buf.begin(), buf.begin() + got * f->BytesPerSample());
        }
        return all;
    }

    ScratchDir scratch_{"omfx_interop"};
    std::string dir_ = scratch_.Folder();
};

// Each file made by sox is checked against sox's own view: the header fields, the frame count soxi
// reports, and every sample against a raw big-endian dump.
TEST_F(AiffInterop, ReadsFilesMadeBySox) {
    if (!HaveTool("sox"))
        GTEST_SKIP() << "sox is not installed";
    struct Case {
        const char* file;
        const char* args; // channels, rate, bits
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
    };
    const Case cases[] = {
        {"a.aifc", "-r 48000 -c 2 -b 24", 2, 48000, 24},
        {"b.aiff", "-r 44100 -c 1 -b 16", 1, 44100, 16},
        {"c.aiff", "-r 8000 -c 1 -b 8", 1, 8000, 8},
        {"d.aifc", "-r 96000 -c 3 -b 32", 3, 96000, 32},
    };
    for (const Case& c : cases) {
        const std::string file = Path(c.file);
        const std::string raw = file + ".raw";
        // A 0.0503 s sine at the case's rate, channel count and width. The frame count is whatever
        // sox makes of that duration, so it is read back with soxi rather than computed.
        ASSERT_TRUE(RunTool("sox -n " + std::string(c.args) + " -e signed-integer " + file +
                            " synth 0.0503 sine 440"))
            << c.file;
        // The same samples as raw big-endian bytes, as the file stores them.
        ASSERT_TRUE(RunTool("sox " + file + " -t raw -e signed-integer -B " + raw)) << c.file;
        // soxi -s prints the per-channel sample count, which is the frame count, followed by a
        // newline that stoul stops at.
        const std::string frames = Capture("soxi -s " + file);

        CAIFFormat* f = OpenForReading(file.c_str());
        ASSERT_NE(f, nullptr) << c.file;
        EXPECT_EQ(f->Channels(), c.channels) << c.file;
        EXPECT_EQ(f->SampleRate(), c.rate) << c.file;
        EXPECT_EQ(f->SampleSize(), c.bits) << c.file;
        EXPECT_EQ(f->SampleFrames(), std::stoul(frames)) << c.file;
        // Blocks of 1000 samples do not divide into 3-channel frames, so the 3-channel case also
        // reads across frame boundaries.
        EXPECT_EQ(ReadAll(f, 1000), Slurp(raw)) << c.file;
        CloseReading(f);
        delete f;
    }
}

// A 16-bit file made by sox is converted to 24-bit by libsndfile. 0.1 s at 22050 Hz is 2205
// frames, read in blocks of 333 samples.
TEST_F(AiffInterop, ReadsFilesMadeByLibsndfile) {
    if (!HaveTool("sox") || !HaveTool("sndfile-convert"))
        GTEST_SKIP() << "sox or sndfile-convert is not installed";
    const std::string src = Path("src.aiff");
    ASSERT_TRUE(RunTool("sox -n -r 22050 -c 2 -b 16 " + src + " synth 0.1 sine 300"));
    const std::string pcm = Path("pcm24.aiff");
    ASSERT_TRUE(RunTool("sndfile-convert -pcm24 " + src + " " + pcm));
    ASSERT_TRUE(RunTool("sox " + pcm + " -t raw -e signed-integer -B " + pcm + ".raw"));
    CAIFFormat* f = OpenForReading(pcm.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Channels(), 2);
    EXPECT_EQ(f->SampleRate(), 22050u);
    EXPECT_EQ(f->SampleSize(), 24);
    EXPECT_EQ(f->SampleFrames(), 2205u);
    EXPECT_EQ(ReadAll(f, 333), Slurp(pcm + ".raw"));
    CloseReading(f);
    delete f;

    // Compressed AIFF-C data (32-bit float, mu-law) is refused.
    for (const char* kind : {"-float32", "-ulaw"}) {
        const std::string out = Path(std::string("c") + kind + ".aifc");
        ASSERT_TRUE(RunTool(std::string("sndfile-convert ") + kind + " " + src + " " + out))
            << kind;
        EXPECT_EQ(OpenForReading(out.c_str()), nullptr) << kind;
    }
}

// Checks the other direction: the header and samples written by CAIFFormat must be read correctly
// by soxi and sox, by sndfile-info, or by both, whichever is installed.
TEST_F(AiffInterop, ToolsReadOurHeaderAndSamples) {
    const bool sox = HaveTool("soxi") && HaveTool("sox");
    const bool sndfile = HaveTool("sndfile-info");
    if (!sox && !sndfile)
        GTEST_SKIP() << "neither soxi nor sndfile-info is installed";
    // 16-bit stereo, 441 frames, with recognisable samples.
    const std::string file = Path("ours.aif");
    // 441 frames x 2 channels x 2 bytes = 1764 bytes. Byte i is i x 7 modulo 256, so shifted or
    // swapped bytes would show.
    Bytes samples(441 * 2 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(i * 7);
    {
        CAIFFormat w;
        // 882 samples in total, which is 441 stereo frames.
        ASSERT_EQ(w.WriteHeader(file.c_str(), {882, 44100, 16, 2}), kAifOk);
        ASSERT_EQ(w.WriteSoundBytes(0, samples.data(), static_cast<uint32_t>(samples.size())),
                  kAifOk);
    }
    if (sox) {
        EXPECT_EQ(Capture("soxi -c " + file), "2\n");
        EXPECT_EQ(Capture("soxi -r " + file), "44100\n");
        EXPECT_EQ(Capture("soxi -b " + file), "16\n");
        EXPECT_EQ(Capture("soxi -s " + file), "441\n");
        ASSERT_TRUE(RunTool("sox " + file + " -t raw -e signed-integer -B " + file + ".raw"));
        // sox's big-endian raw dump equals the written bytes, so the file holds the samples in the
        // order they were given.
        EXPECT_EQ(Slurp(file + ".raw"), samples);
    }
    if (sndfile) {
        const std::string info = Capture("sndfile-info " + file);
        // sndfile-info prints a text report, so each field is matched as a substring, including
        // its column padding.
        EXPECT_NE(info.find("Sample Rate : 44100"), std::string::npos) << info;
        EXPECT_NE(info.find("Frames      : 441"), std::string::npos) << info;
        EXPECT_NE(info.find("Channels    : 2"), std::string::npos) << info;
        EXPECT_NE(info.find("Sample Size : 16"), std::string::npos) << info;
    }
    // A header-only file of no samples reads as an empty sound (sox refuses any empty sound
    // chunk, so only libsndfile is asked).
    const std::string empty = Path("empty.aif");
    {
        CAIFFormat w;
        // 0 samples at 24 bits gives the bare 74-byte header with an SSND of size 8.
        ASSERT_EQ(w.WriteHeader(empty.c_str(), {0, 48000, 24, 1}), kAifOk);
    }
    if (sndfile) {
        const std::string info = Capture("sndfile-info " + empty);
        EXPECT_NE(info.find("Frames      : 0"), std::string::npos) << info;
        EXPECT_NE(info.find("Sample Size : 24"), std::string::npos) << info;
    }
}

} // namespace

#endif // _WIN32
