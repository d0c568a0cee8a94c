// Decoding of stored OMF values and of audio headers.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "omfread/audio_header.h"
#include "omfread/omf_values.h"

namespace omfread {
namespace {

using bento::ByteOrder;
using Bytes = std::vector<uint8_t>;

TEST(Values, IntegersBySizeSignAndOrder) {
    // One encoded integer with its expected value read both as signed and as unsigned from the
    // same bytes.
    struct Case {
        Bytes bytes;
        ByteOrder order;
        int64_t asSigned;
        uint64_t asUnsigned;
    };
    // The width comes from the byte count alone: one byte 0xFF is -1 signed and 255 unsigned, and
    // big-endian 0xFF,0xFE equals little-endian 0xFE,0xFF. In the 8-byte rows the high word 6
    // gives 6 × 2^32 + 0x46 = 25769803846.
    const Case cases[] = {
        {{0xFF}, ByteOrder::Little, -1, 255},
        {{0xFE, 0xFF}, ByteOrder::Little, -2, 65534},
        {{0xFF, 0xFE}, ByteOrder::Big, -2, 65534},
        {{0xFF, 0xFF, 0xFF, 0xFF}, ByteOrder::Little, -1, 4294967295u},
        {{0x46, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00},
         ByteOrder::Little,
         25769803846,
         25769803846u},
        {{0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x46},
         ByteOrder::Big,
         25769803846,
         25769803846u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeSigned(c.bytes, c.order), c.asSigned);
        EXPECT_EQ(DecodeUnsigned(c.bytes, c.order), c.asUnsigned);
    }
    // Widths of 0, 3, 5 and 16 bytes are refused by both readers rather than truncated or padded.
    for (const Bytes& odd : {Bytes{}, Bytes{1, 2, 3}, Bytes(5, 0), Bytes(16, 0)}) {
        EXPECT_EQ(DecodeSigned(odd, ByteOrder::Little), std::nullopt);
        EXPECT_EQ(DecodeUnsigned(odd, ByteOrder::Little), std::nullopt);
    }
}

TEST(Values, StructuredTypes) {
    // A rational is two 4-byte integers, numerator then denominator: 0x0BB5 = 2997 over 0x64 =
    // 100; seven bytes are one short and give nullopt.
    EXPECT_EQ(DecodeRational(Bytes{0xB5, 0x0B, 0, 0, 0x64, 0, 0, 0}, ByteOrder::Little)->ToString(),
              "2997/100");
    EXPECT_EQ(DecodeRational(Bytes(7, 0), ByteOrder::Little), std::nullopt);

    // A mob id is three 4-byte integers printed with dashes; the first, all 0xFF, reads unsigned
    // as 4294967295.
    const auto id =
        DecodeMobId(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xBD, 0x40, 0xC5, 0x3C, 0xD8, 0xEF, 0x0F, 0x00},
                    ByteOrder::Little);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->ToString(), "4294967295-1019560125-1044440");
    EXPECT_FALSE(id->IsZero());
    // A default-constructed MobId is the zero id.
    EXPECT_TRUE(MobId{}.IsZero());

    // Five bytes: a 4-byte seconds count, then one flag byte, nonzero here, read as isGmt.
    const auto ts = DecodeTimeStamp(Bytes{0x10, 0x00, 0x00, 0x00, 0x01}, ByteOrder::Little);
    ASSERT_TRUE(ts);
    EXPECT_EQ(ts->seconds, 16u);
    EXPECT_TRUE(ts->isGmt);
    EXPECT_EQ(DecodeTimeStamp(Bytes(3, 0), ByteOrder::Little), std::nullopt);

    // Ten bytes of 2-byte fields; major is the first field and the patch level the fourth.
    const auto pv = DecodeProductVersion(Bytes{2, 0, 0, 0, 0, 0, 1, 0, 0, 0}, ByteOrder::Little);
    ASSERT_TRUE(pv);
    EXPECT_EQ(pv->major, 2);
    EXPECT_EQ(pv->patchLevel, 1);

    // A string ends at its first zero byte, so later bytes are dropped and an all-zero buffer is
    // empty; with no zero the whole buffer is kept.
    EXPECT_EQ(DecodeString(Bytes{'N', 'e', 'w', 'M', 'o', 'b', 0, 'b'}), "NewMob");
    EXPECT_EQ(DecodeString(Bytes(5, 0)), "");
    EXPECT_EQ(DecodeString(Bytes{'a', 'b'}), "ab");

    // Without a count prefix the bytes split into 4-byte elements: 12 bytes give 2, 2, 0.
    EXPECT_EQ(
        DecodeIntArray(Bytes{2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, 4, false, ByteOrder::Little),
        (std::vector<int64_t>{2, 2, 0}));
    // Two-byte values stored under a four-byte array type are not an array of that type.
    EXPECT_EQ(DecodeIntArray(Bytes{1, 0}, 4, false, ByteOrder::Little), std::nullopt);
    // With the flag set a 2-byte element count leads: count 2, then 9 and -1; a count of 3 with
    // one element present fails.
    EXPECT_EQ(
        DecodeIntArray(Bytes{2, 0, 9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 4, true, ByteOrder::Little),
        (std::vector<int64_t>{9, -1}));
    EXPECT_EQ(DecodeIntArray(Bytes{3, 0, 9, 0, 0, 0}, 4, true, ByteOrder::Little), std::nullopt);

    // Type names map to a signedness kind; unknown names give Unknown rather than failing.
    EXPECT_EQ(KindOfType("omfi:Length64"), TypeKind::Unsigned);
    EXPECT_EQ(KindOfType("omfi:Position32"), TypeKind::Signed);
    EXPECT_EQ(KindOfType("omfi:Nonsense"), TypeKind::Unknown);
}

// The 74-byte summary the reference files hold for a 44.1 kHz mono 16-bit AIFF-C stream.
const Bytes kAifcSummary = {
    0x46, 0x4F, 0x52, 0x4D, 0x00, 0x00, 0x00, 0x42, 0x41, 0x49, 0x46, 0x43, 0x43, 0x4F, 0x4D,
    0x4D, 0x00, 0x00, 0x00, 0x26, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x40, 0x0E,
    0xAC, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4E, 0x4F, 0x4E, 0x45, 0x0E, 0x4E, 0x6F,
    0x74, 0x20, 0x43, 0x6F, 0x6D, 0x70, 0x72, 0x65, 0x73, 0x73, 0x65, 0x64, 0x00, 0x53, 0x53,
    0x4E, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

TEST(AudioHeader, AifcSummaryAndStream) {
    // The second argument is the whole image size; here it equals the 74-byte summary, so samples
    // start at its end and none follow.
    const auto h = ParseAudioHeader(kAifcSummary, kAifcSummary.size());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->format, "AIFC");
    EXPECT_EQ(h->compression, "NONE");
    EXPECT_EQ(h->channels, 1u);
    EXPECT_EQ(h->frames, 0u);
    EXPECT_EQ(h->sampleSize, 16u);
    EXPECT_EQ(h->sampleRate, 44100.0);
    EXPECT_TRUE(h->hasSamples);
    EXPECT_EQ(h->sampleOffset, 74u);
    EXPECT_EQ(h->sampleBytes, 0u);

    // A stream whose SSND chunk claims more bytes than the image holds is clamped.
    Bytes stream = kAifcSummary;
    stream[63] = 0x10; // SSND chunk size 0x100000: far more than the image holds
    stream.resize(74 + 10);
    // Only the first 74 bytes are parsed while the image is 84, so the chunk's claim is cut to the
    // 10 bytes after the header.
    const auto s = ParseAudioHeader(Bytes(stream.begin(), stream.begin() + 74), stream.size());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sampleBytes, 10u);

    // Cut inside COMM: no format facts.
    EXPECT_EQ(ParseAudioHeader(Bytes(kAifcSummary.begin(), kAifcSummary.begin() + 30), 74),
              std::nullopt);
    // Four bytes are too few for any header, so a bare RIFF tag decodes to nothing.
    EXPECT_EQ(ParseAudioHeader(Bytes{'R', 'I', 'F', 'F'}, 4), std::nullopt);
}

TEST(AudioHeader, WaveStream) {
    Bytes wav = {'R', 'I', 'F', 'F', 0x2C, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm', 't',
                 ' ', 16,  0,   0,   0,    1, 0,   2,   0,   0x80, 0xBB, 0,   0,   0,   0xEE,
                 2,   0,   4,   0,   16,   0, 'd', 'a', 't', 'a',  8,    0,   0,   0};
    // Eight zero bytes of sample data follow the 44-byte header.
    wav.resize(wav.size() + 8, 0);
    const auto h = ParseAudioHeader(wav, wav.size());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->format, "WAVE");
    EXPECT_EQ(h->channels, 2u);
    EXPECT_EQ(h->sampleRate, 48000.0);
    EXPECT_EQ(h->sampleSize, 16u);
    EXPECT_EQ(h->sampleOffset, 44u);
    // Frames are data bytes over bytes per frame: 8 / (2 channels × 2 bytes) = 2.
    EXPECT_EQ(h->frames, 2u);
}

TEST(AudioHeader, ExtendedSampleRates) {
    const uint8_t r48[10] = {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0};
    const uint8_t r44[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    const uint8_t zero[10] = {};
    // These are 10-byte extended-precision values; an all-zero one decodes to 0.0 rather than
    // failing.
    EXPECT_EQ(DecodeExtended80(r48), 48000.0);
    EXPECT_EQ(DecodeExtended80(r44), 44100.0);
    EXPECT_EQ(DecodeExtended80(zero), 0.0);
}

} // namespace
} // namespace omfread
