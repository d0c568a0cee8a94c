// CAIFFormat on real files: header writing, opening, block reads, closing, and the sample swap.
#include "audio/aiff_format.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aiff_fixture.h"

namespace {

using namespace aifftest;
namespace fs = std::filesystem;

// Gives each test its own scratch folder. scratch_ is declared before dir_, so it is constructed
// first and dir_ can be set from its folder.
class AiffFiles : public ::testing::Test {
  protected:
    std::string Path(const std::string& leaf) const { return dir_ + "/" + leaf; }
    // Writes the bytes as a whole file through a temporary stream. The stream is closed at the end
    // of the statement, so the returned path can be read at once.
    std::string Put(const std::string& leaf, const Bytes& bytes) const {
        std::ofstream(Path(leaf), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return Path(leaf);
    }
    // Reads a whole file back; a file that cannot be opened gives an empty vector.
    static Bytes Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    ScratchDir scratch_{"omfx_aiff"};
    std::string dir_ = scratch_.Folder();
};

// The header for 0 samples, 44100 Hz, 16-bit mono is 74 bytes. The form size is 74 - 8 = 66, the
// frame count at offset 22 is 0, and the SSND size at offset 62 is 8, only its offset and
// block-size words. The 80-bit rate sits at offset 28.
TEST_F(AiffFiles, WriteHeaderMakesTheExact74Bytes) {
    CAIFFormat format;
    ASSERT_EQ(format.WriteHeader(Path("p.aif").c_str(), {0, 44100, 16, 1}), kAifOk);
    EXPECT_TRUE(format.IsReady());
    EXPECT_EQ(format.DataOffset(), 74u);
    format.CloseFile();
    const Bytes b = Get(Path("p.aif"));
    ASSERT_EQ(b.size(), 74u);
    EXPECT_EQ(omfx::LoadBE32(b.data() + 4), 66u);
    EXPECT_EQ(omfx::LoadBE32(b.data() + 22), 0u);
    EXPECT_EQ(omfx::LoadBE32(b.data() + 62), 8u);
    const uint8_t rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(b.data() + 28, rate, 10));

    // A second header on the same object is refused, and the file is left as it is.
    EXPECT_EQ(format.WriteHeader(Path("p.aif").c_str(), {10, 48000, 16, 1}), kAifFail);
    EXPECT_EQ(Get(Path("p.aif")), b);
}

// Every refused header must leave the object not ready and create no file; the final check on the
// empty scratch folder proves nothing was created.
TEST_F(AiffFiles, WriteHeaderRefusalsCreateNothing) {
    // A leaf of kAifNameBytes characters does not fit the name field. In the case list, UINT32_MAX
    // 16-bit samples need twice that many sound bytes, which is past 32 bits.
    const std::string longName = Path(std::string(kAifNameBytes, 'n'));
    struct Case {
        const char* what;
        std::string name;
        AIFFormatDesc desc;
    };
    const Case cases[] = {
        {"0 channels", Path("a.aif"), {100, 48000, 16, 0}},
        {"0 bits", Path("b.aif"), {100, 48000, 0, 1}},
        {"sizes beyond 32 bits", Path("c.aif"), {UINT32_MAX, 48000, 16, 1}},
        {"name over the field", longName, {100, 48000, 16, 1}},
        {"missing folder", Path("no/d.aif"), {100, 48000, 16, 1}},
        {"illegal UTF-8 name", Path("e\xFF.aif"), {100, 48000, 16, 1}},
    };
    for (const Case& c : cases) {
        CAIFFormat format;
        EXPECT_EQ(format.WriteHeader(c.name.c_str(), c.desc), kAifFail) << c.what;
        EXPECT_FALSE(format.IsReady()) << c.what;
    }
    // A null name is refused as well.
    EXPECT_EQ(CAIFFormat().WriteHeader(nullptr, {1, 48000, 16, 1}), kAifFail);
    EXPECT_TRUE(fs::is_empty(dir_));
}

// The write path and the read path meet here. The header and two block writes fill exactly the
// declared 36 bytes, and then OpenForReading parses the same file.
TEST_F(AiffFiles, WrittenFileReadsBack) {
    // 24-bit stereo: 6 frames = 12 samples = 36 bytes.
    const Bytes samples = Sequence(36);
    {
        CAIFFormat w;
        ASSERT_EQ(w.WriteHeader(Path("s.aif").c_str(), {12, 48000, 24, 2}), kAifOk);
        ASSERT_EQ(w.WriteSoundBytes(0, samples.data(), 30), kAifOk);
        ASSERT_EQ(w.WriteSoundBytes(30, samples.data() + 30, 6), kAifOk);
        // 30 + 7 = 37 bytes would pass the declared 36.
        EXPECT_EQ(w.WriteSoundBytes(30, samples.data(), 7), kAifFail); // past the declared data
    }
    CAIFFormat* r = OpenForReading(Path("s.aif").c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->IsReading());
    EXPECT_EQ(r->Channels(), 2);
    EXPECT_EQ(r->SampleSize(), 24);
    EXPECT_EQ(r->BytesPerSample(), 3u);
    EXPECT_EQ(r->SampleRate(), 48000u);
    EXPECT_EQ(r->SampleFrames(), 6u);
    // TotalSamples counts samples over all channels: 6 frames x 2 = 12.
    EXPECT_EQ(r->TotalSamples(), 12u);
    EXPECT_EQ(r->DataOffset(), 74u);

    // Ten samples from sample 1: 30 bytes at data offset + 3.
    uint8_t buf[40];
    memset(buf, 0xCD, sizeof buf);
    uint32_t got = 0;
    // ReadSamples takes a count and a first sample, both in samples rather than frames. The 0xCD
    // guard at buf[30] shows nothing was written past 10 x 3 bytes.
    ASSERT_EQ(ReadSamples(r, 10, buf, 1, &got), kAifOk);
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(0, memcmp(buf, samples.data() + 3, 30));
    EXPECT_EQ(buf[30], 0xCD);
    // Near the end only what is there is read.
    ASSERT_EQ(ReadSamples(r, 10, buf, 8, &got), kAifOk);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(0, memcmp(buf, samples.data() + 24, 12));
    ASSERT_EQ(ReadSamples(r, 10, buf, 500, &got), kAifOk);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(CloseReading(r), kAifOk);
    EXPECT_FALSE(r->IsReading());
    // After CloseReading the object stays allocated but refuses reads; the caller still owns it
    // and deletes it.
    EXPECT_EQ(ReadSamples(r, 1, buf, 0, &got), kAifFail); // closed
    delete r;
}

TEST_F(AiffFiles, ReadsStayInsideTheSoundData) {
    // A chunk after the sound data must not be read as samples, and the caller's buffer is never
    // written past count x bytes per sample.
    const Bytes file =
        Form("AIFF", {Chunk("COMM", CommBody(1, 100, 16, 44100)),
                      Chunk("SSND", SsndBody(Sequence(10))), Chunk("ANNO", Bytes(64, 0x55))});
    CAIFFormat* r = OpenForReading(Put("t.aif", file).c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->SampleFrames(), 100u); // as declared; the data holds 5
    uint8_t buf[16];
    memset(buf, 0xCD, sizeof buf);
    uint32_t got = 99;
    // 7 samples are asked for, but the 10 data bytes of 16-bit mono hold only 5. So got is 5 and
    // the guard at buf[10] stays.
    ASSERT_EQ(ReadSamples(r, 7, buf, 0, &got), kAifOk);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(0, memcmp(buf, Sequence(10).data(), 10));
    EXPECT_EQ(buf[10], 0xCD);

    // count x bytes per sample beyond 32 bits is refused before anything is read.
    got = 99;
    // 0x80000000 x 2 bytes is 2^32. got is reset to 0 even on this failure.
    EXPECT_EQ(ReadSamples(r, 0x80000000u, buf, 0, &got), kAifFail);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(ReadSamples(r, 1, nullptr, 0, &got), kAifFail);
    EXPECT_EQ(ReadSamples(nullptr, 1, buf, 0, &got), kAifFail);
    // A zero count succeeds, so a null buffer is accepted with it.
    EXPECT_EQ(ReadSamples(r, 0, nullptr, 0, &got), kAifOk);
    CloseReading(r);
    delete r;
}

// A missing file, compressed AIFF-C ('sowt'), a 4-byte stub, an over-long name and a folder all
// fail to open. Each failing name is reported by its length.
TEST_F(AiffFiles, OpenForReadingRefusals) {
    const Bytes compressed = Form("AIFC", {Chunk("COMM", CommBody(1, 4, 16, 48000, "sowt")),
                                           Chunk("SSND", SsndBody(Sequence(8)))});
    const std::string longName = Path(std::string(kAifNameBytes, 'n'));
    const std::string names[] = {Path("missing.aif"), Put("c.aif", compressed),
                                 Put("short.aif", Bytes{'F', 'O', 'R', 'M'}), longName, dir_};
    for (const std::string& n : names)
        EXPECT_EQ(OpenForReading(n.c_str()), nullptr) << n.size();
    EXPECT_EQ(OpenForReading(nullptr), nullptr);
    EXPECT_EQ(CloseReading(nullptr), kAifFail);

    // Opening twice on one object is refused.
    const Bytes good = Form(
        "AIFF", {Chunk("COMM", CommBody(1, 4, 16, 48000)), Chunk("SSND", SsndBody(Sequence(8)))});
    CAIFFormat f;
    const std::string goodName = Put("g.aif", good);
    ASSERT_EQ(f.OpenRead(goodName.c_str()), kAifOk);
    EXPECT_EQ(f.OpenRead(goodName.c_str()), kAifFail);
}

// COMM declares 0 frames, so the reader derives them from the sound data: 8 bytes of 16-bit mono
// are 4 frames. OpenRead reports this with kAifFramesComputed instead of kAifOk.
TEST_F(AiffFiles, ComputedFramesAreReported) {
    const Bytes f = Form("AIFC", {Chunk("COMM", CommBody(1, 0, 16, 22050, "NONE")),
                                  Chunk("SSND", SsndBody(Sequence(8)))});
    CAIFFormat format;
    EXPECT_EQ(format.OpenRead(Put("z.aif", f).c_str()), kAifFramesComputed);
    EXPECT_EQ(format.SampleFrames(), 4u);
    EXPECT_EQ(format.TotalSamples(), 4u);
}

// SwapSampleBytes reverses the bytes of each whole sample in place for 16- and 24-bit sizes and
// leaves 8- and 32-bit data as they are. The ninth byte is a guard that is never handed over.
TEST(SwapSampleBytes, BySampleSize) {
    struct Case {
        int bits;
        uint32_t bytes; // bytes handed over; the buffer holds 8 plus a guard
        Bytes expected;
    };
    // At 24 bits, 8 bytes hold two whole samples and the last two bytes stay. 2 bytes hold no
    // whole sample, so nothing changes.
    const Case cases[] = {
        {16, 8, {2, 1, 4, 3, 6, 5, 8, 7, 9}},
        {16, 7, {2, 1, 4, 3, 6, 5, 7, 8, 9}}, // a trailing partial sample stays
        {24, 8, {3, 2, 1, 6, 5, 4, 7, 8, 9}},
        {24, 6, {3, 2, 1, 6, 5, 4, 7, 8, 9}},
        {24, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {8, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {32, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {16, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    // Each case starts again from the bytes 1 to 9.
    for (const Case& c : cases) {
        Bytes buf = Sequence(9);
        SwapSampleBytes(buf.data(), c.bytes, c.bits);
        EXPECT_EQ(buf, c.expected) << c.bits << " bits, " << c.bytes << " bytes";
    }
    SwapSampleBytes(nullptr, 8, 16); // nothing to do, no crash
}

} // namespace
