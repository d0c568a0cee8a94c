// The AIFF / AIFF-C header parse over hand-built byte images, and the 80-bit rate conversions.
#include "audio/aiff_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "aiff_fixture.h"
#include "audio/aiff_format.h"
#include "audio/aiff_header.h"

namespace {

using namespace aifftest;

// Parses an in-memory byte image through AiffMemorySource, so no file is needed.
int32_t Parse(const Bytes& bytes, omfx::AiffLayout* layout) {
    omfx::AiffMemorySource source(bytes.data(), bytes.size());
    return omfx::ParseAiffLayout(source, layout);
}

// Each rate is checked both ways: the encoding must match the bytes exactly, and the bytes must
// decode to exactly the same double.
TEST(Extended80, KnownRates) {
    struct Case {
        double rate;
        uint8_t bytes[10];
    };
    // 1/3 is not exact in binary, so its round trip shows that no bits are lost or added between
    // double and extended.
    const Case cases[] = {
        {44100, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
        {48000, {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
        {96000, {0x40, 0x0F, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
        {8000, {0x40, 0x0B, 0xFA, 0x00, 0, 0, 0, 0, 0, 0}},
        {1, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {0.5, {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {-2, {0xC0, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1.0 / 3.0, {0x3F, 0xFD, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xA8, 0x00}},
    };
    for (const Case& c : cases) {
        uint8_t out[10];
        DoubleToExtended80(c.rate, out);
        EXPECT_EQ(0, memcmp(out, c.bytes, 10)) << c.rate;
        EXPECT_EQ(Extended80ToDouble(c.bytes), c.rate) << c.rate;
    }
}

// Infinity is exponent 0x7FFF with a zero mantissa and the sign in the top bit. A NaN only needs
// all the exponent bits set.
TEST(Extended80, SpecialValues) {
    uint8_t out[10];
    DoubleToExtended80(std::numeric_limits<double>::infinity(), out);
    EXPECT_EQ(omfx::LoadBE16(out), 0x7FFF);
    EXPECT_EQ(omfx::LoadBE64(out + 2), 0u);
    EXPECT_TRUE(std::isinf(Extended80ToDouble(out)));
    DoubleToExtended80(-std::numeric_limits<double>::infinity(), out);
    EXPECT_EQ(omfx::LoadBE16(out), 0xFFFF);
    EXPECT_EQ(Extended80ToDouble(out), -HUGE_VAL);
    DoubleToExtended80(std::numeric_limits<double>::quiet_NaN(), out);
    EXPECT_EQ(omfx::LoadBE16(out) & 0x7FFF, 0x7FFF);

    // Only the sign bit is set; this decodes to a zero that keeps its negative sign.
    const uint8_t negativeZero[10] = {0x80};
    EXPECT_EQ(Extended80ToDouble(negativeZero), 0.0);
    EXPECT_TRUE(std::signbit(Extended80ToDouble(negativeZero)));

    // The smallest double round-trips through a normal extended value.
    const double tiny = std::numeric_limits<double>::denorm_min();
    // denorm_min is subnormal as a double but fits the wider extended exponent range, and it must
    // still decode back exactly.
    DoubleToExtended80(tiny, out);
    EXPECT_EQ(Extended80ToDouble(out), tiny);
    // Extended values beyond the double range become infinity; far below it, zero.
    const uint8_t huge[10] = {0x7F, 0xFE, 0x80};
    EXPECT_TRUE(std::isinf(Extended80ToDouble(huge)));
    const uint8_t small[10] = {0x00, 0x01, 0x80};
    EXPECT_EQ(Extended80ToDouble(small), 0.0);
}

// The complete 74-byte header for 0 samples of 16-bit mono at 44100 Hz. It has FORM size 66, an
// AIFF-C COMM of 38 bytes and an SSND of size 8. The COMM is 18 plain bytes, the NONE type, and
// the 14-character name with its length byte and a pad byte that keeps it even.
TEST(AiffHeader, SpecExampleBytes) {
    uint8_t h[kAifHeaderBytes];
    ASSERT_EQ(omfx::BuildAiffHeader({0, 44100, 16, 1}, h), kAifOk);
    const uint8_t expected[kAifHeaderBytes] = {
        'F',  'O',  'R', 'M', 0,   0,   0,   66,  'A', 'I', 'F', 'C', 'C', 'O',  'M',
        'M',  0,    0,   0,   38,  0,   1,   0,   0,   0,   0,   0,   16,  0x40, 0x0E,
        0xAC, 0x44, 0,   0,   0,   0,   0,   0,   'N', 'O', 'N', 'E', 14,  'n',  'o',
        ' ',  'c',  'o', 'm', 'p', 'r', 'e', 's', 's', 'i', 'o', 'n', 0,   'S',  'S',
        'N',  'D',  0,   0,   0,   8,   0,   0,   0,   0,   0,   0,   0,   0};
    EXPECT_EQ(0, memcmp(h, expected, sizeof h));
}

TEST(AiffHeader, SizesFramesAndRefusals) {
    uint8_t h[kAifHeaderBytes];
    // 24 bits, 2 channels, 1001 samples: frames = 1001 / 2, sound bytes = 3 x 1001.
    ASSERT_EQ(omfx::BuildAiffHeader({1001, 48000, 24, 2}, h), kAifOk);
    // The form size is the sound bytes plus the 66 header bytes that follow the form's own 8. 1001
    // / 2 = 500 frames, with the odd sample dropped.
    EXPECT_EQ(omfx::LoadBE32(h + 4), 3003u + 66);
    EXPECT_EQ(omfx::LoadBE16(h + 20), 2);
    EXPECT_EQ(omfx::LoadBE32(h + 22), 500u);
    EXPECT_EQ(omfx::LoadBE16(h + 26), 24);
    // The SSND size also counts the 8 bytes of offset and block size before the data.
    EXPECT_EQ(omfx::LoadBE32(h + 62), 3003u + 8);
    // The largest sound data whose form size still fits 32 bits.
    ASSERT_EQ(omfx::BuildAiffHeader({(UINT32_MAX - 66) / 1, 48000, 8, 1}, h), kAifOk);
    EXPECT_EQ(omfx::LoadBE32(h + 4), UINT32_MAX);

    const AIFFormatDesc refused[] = {
        {100, 48000, 16, 0},            // no channels
        {100, 48000, 0, 1},             // no sample size
        {100, 48000, 33, 1},            // wider than 32 bits
        {UINT32_MAX, 48000, 16, 1},     // sound bytes beyond 32 bits
        {UINT32_MAX - 65, 48000, 8, 1}, // form size one past 32 bits
    };
    // A refusal must leave the output buffer untouched, which is checked on its first byte.
    for (const AIFFormatDesc& d : refused) {
        uint8_t untouched[kAifHeaderBytes] = {};
        EXPECT_EQ(omfx::BuildAiffHeader(d, untouched), kAifFail) << d.totalSamples;
        EXPECT_EQ(untouched[0], 0);
    }
}

// The data offsets are built from: 12 for the form header; 26 for a plain COMM (8 + 18); 32 for an
// AIFF-C COMM (8 + 18 + 4 + 2); 12 for FVER, or for the 3-byte NAME padded to 4; and 16 for the
// SSND header with its offset and block size. A nonzero SSND offset adds its own bytes.
TEST(AiffParse, AcceptsPlainAiffAndUncompressedAifc) {
    const Bytes samples = Sequence(8);
    struct Case {
        const char* what;
        Bytes file;
        uint32_t dataOffset;
    };
    const Case cases[] = {
        {"AIFF",
         Form("AIFF", {Chunk("COMM", CommBody(2, 2, 16, 44100)), Chunk("SSND", SsndBody(samples))}),
         12 + 26 + 16},
        {"AIFC NONE with FVER",
         Form("AIFC",
              {Chunk("FVER", Bytes{0xA2, 0x80, 0x51, 0x40}),
               Chunk("COMM", CommBody(2, 2, 16, 44100, "NONE")), Chunk("SSND", SsndBody(samples))}),
         12 + 12 + 32 + 16},
        {"SSND before COMM",
         Form("AIFC",
              {Chunk("SSND", SsndBody(samples)), Chunk("COMM", CommBody(2, 2, 16, 44100, "NONE"))}),
         12 + 16},
        {"odd unknown chunk padded",
         Form("AIFF", {Chunk("NAME", Bytes{'a', 'b', 'c'}),
                       Chunk("COMM", CommBody(2, 2, 16, 44100)), Chunk("SSND", SsndBody(samples))}),
         12 + 12 + 26 + 16},
        {"SSND offset",
         Form("AIFF",
              {Chunk("COMM", CommBody(2, 2, 16, 44100)), Chunk("SSND", SsndBody(samples, 6))}),
         12 + 26 + 16 + 6},
    };
    for (const Case& c : cases) {
        omfx::AiffLayout layout;
        ASSERT_EQ(Parse(c.file, &layout), kAifOk) << c.what;
        EXPECT_EQ(layout.channels, 2) << c.what;
        EXPECT_EQ(layout.sampleSize, 16) << c.what;
        EXPECT_EQ(layout.sampleRate, 44100u) << c.what;
        EXPECT_EQ(layout.sampleFrames, 2u) << c.what;
        EXPECT_EQ(layout.dataOffset, c.dataOffset) << c.what;
        // soundBytes leaves out the bytes skipped by the SSND offset, so it is 8 in every case.
        EXPECT_EQ(layout.soundBytes, 8u) << c.what;
        EXPECT_EQ(0, memcmp(c.file.data() + layout.dataOffset, samples.data(), 8)) << c.what;
    }
}

TEST(AiffParse, ComputesFramesFromSoundSize) {
    omfx::AiffLayout layout;
    // 0 frames declared: 30 bytes of 24-bit stereo are 5 frames.
    const Bytes f = Form("AIFC", {Chunk("COMM", CommBody(2, 0, 24, 48000, "NONE")),
                                  Chunk("SSND", SsndBody(Sequence(30)))});
    ASSERT_EQ(Parse(f, &layout), kAifFramesComputed);
    EXPECT_EQ(layout.sampleFrames, 5u);
    // With the sound chunk empty too, nothing is computed.
    const Bytes empty = Form(
        "AIFC", {Chunk("COMM", CommBody(1, 0, 16, 48000, "NONE")), Chunk("SSND", SsndBody({}))});
    ASSERT_EQ(Parse(empty, &layout), kAifOk);
    EXPECT_EQ(layout.sampleFrames, 0u);
    // A sound chunk that claims more than the file holds counts only what is there.
    Bytes lying = Form("AIFF", {Chunk("COMM", CommBody(1, 0, 16, 48000)),
                                Chunk("SSND", 8 + 1000, SsndBody(Sequence(20)))});
    // SSND declares 8 + 1000 bytes, but the file ends after 8 + 20. So soundBytes is clipped to
    // 20, and the computed frames are 20 / 2 = 10.
    ASSERT_EQ(Parse(lying, &layout), kAifFramesComputed);
    EXPECT_EQ(layout.soundBytes, 20u);
    EXPECT_EQ(layout.sampleFrames, 10u);
}

// Every case must fail and leave the layout as it was. channels is preset to 77 to show that no
// field is written before the failure is found.
TEST(AiffParse, RefusesMalformedFiles) {
    const Bytes comm = Chunk("COMM", CommBody(1, 4, 16, 48000));
    const Bytes ssnd = Chunk("SSND", SsndBody(Sequence(8)));
    const Bytes good = Form("AIFF", {comm, ssnd});
    Bytes notForm = good;
    memcpy(notForm.data(), "RIFF", 4);
    Bytes wave = good;
    memcpy(wave.data() + 8, "WAVE", 4);
    const Bytes truncated(good.begin(), good.begin() + 12 + 20); // ends inside the COMM
    const Bytes noSsnd = Form("AIFF", {comm});

    // A plain COMM body one byte short of 18.
    Bytes commBody17 = CommBody(1, 4, 16, 48000);
    commBody17.pop_back();
    // Bytes 8 and 9 of the COMM body hold the rate's sign and exponent; here the exponent is set
    // to all ones.
    Bytes nanRate = CommBody(1, 4, 16, 48000);
    nanRate[8] = 0x7F; // exponent 0x7FFF: infinity
    nanRate[9] = 0xFF;
    Bytes negativeRate = CommBody(1, 4, 16, 48000);
    // Sets the sign bit of the rate.
    negativeRate[8] |= 0x80;

    struct Case {
        const char* what;
        Bytes file;
    };
    // An AIFF-C COMM declared as 20 bytes cuts through its compression type. 2 x 0x80000000 is
    // 2^32 samples. An SSND body of 4 bytes lacks the 8-byte offset and block-size header. An
    // offset of 9 is more than the 8 data bytes of a 16-byte SSND.
    const Case cases[] = {
        {"empty", {}},
        {"shorter than the form header", Bytes(good.begin(), good.begin() + 11)},
        {"not FORM", notForm},
        {"form type WAVE", wave},
        {"ends inside COMM", truncated},
        {"no SSND", noSsnd},
        {"no COMM", Form("AIFF", {ssnd})},
        {"COMM of 17 bytes", Form("AIFF", {Chunk("COMM", commBody17), ssnd})},
        {"COMM of 20 bytes",
         Form("AIFC", {Chunk("COMM", 20, CommBody(1, 4, 16, 48000, "NONE")), ssnd})},
        {"sowt compression",
         Form("AIFC", {Chunk("COMM", CommBody(1, 4, 16, 48000, "sowt")), ssnd})},
        {"0 channels", Form("AIFF", {Chunk("COMM", CommBody(0, 4, 16, 48000)), ssnd})},
        {"sample size 0", Form("AIFF", {Chunk("COMM", CommBody(1, 4, 0, 48000)), ssnd})},
        {"sample size 33", Form("AIFF", {Chunk("COMM", CommBody(1, 4, 33, 48000)), ssnd})},
        {"infinite rate", Form("AIFF", {Chunk("COMM", nanRate), ssnd})},
        {"negative rate", Form("AIFF", {Chunk("COMM", negativeRate), ssnd})},
        {"rate beyond 32 bits", Form("AIFF", {Chunk("COMM", CommBody(1, 4, 16, 5e9)), ssnd})},
        {"channels x frames beyond 32 bits",
         Form("AIFF", {Chunk("COMM", CommBody(2, 0x80000000u, 16, 48000)), ssnd})},
        {"SSND of 4 bytes", Form("AIFF", {comm, Chunk("SSND", Bytes{0, 0, 0, 0})})},
        {"SSND offset beyond the chunk",
         Form("AIFF", {comm, Chunk("SSND", 8 + 8, SsndBody(Sequence(8), 9))})},
        {"chunk size 0xFFFFFFFF before COMM",
         Form("AIFF", {Chunk("JUNK", 0xFFFFFFFFu, Bytes(16, 0)), comm, ssnd})},
        {"chunk size 0xFFFFFFFE before COMM",
         Form("AIFF", {Chunk("JUNK", 0xFFFFFFFEu, Bytes(16, 0)), comm, ssnd})},
        {"COMM size past the end",
         Form("AIFF", {ssnd, Chunk("COMM", 0x7FFFFFF0u, CommBody(1, 4, 16, 48000))})},
    };
    for (const Case& c : cases) {
        omfx::AiffLayout layout;
        layout.channels = 77;
        EXPECT_EQ(Parse(c.file, &layout), kAifFail) << c.what;
        EXPECT_EQ(layout.channels, 77) << c.what; // untouched on failure
    }
}

// COMM and SSND are both found first. The trailing COMM of 0 channels would be refused on its own,
// so its lack of effect shows the walk ends once both are found.
TEST(AiffParse, WalkIgnoresChunksAfterBothAreFound) {
    // A bogus chunk after COMM and SSND is never read.
    const Bytes f =
        Form("AIFF", {Chunk("COMM", CommBody(1, 4, 16, 48000)),
                      Chunk("SSND", SsndBody(Sequence(8))), Chunk("COMM", CommBody(0, 0, 0, 0))});
    omfx::AiffLayout layout;
    EXPECT_EQ(Parse(f, &layout), kAifOk);
    EXPECT_EQ(layout.channels, 1);
}

} // namespace
