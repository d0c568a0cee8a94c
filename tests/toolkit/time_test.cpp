// Edit-rate conversion and timecode arithmetic.
#include <gtest/gtest.h>

#include "toolkit/omf_toolkit.h"

namespace {

// One rate conversion: a position at rate `from`, the rate to express it at, the rounding, and the
// answer.
struct ConvertCase {
    omfRational_t from;
    omfPosition_t position;
    omfRational_t to;
    omfRounding_t rounding;
    omfPosition_t expected;
};

// At 25 fps one frame is 48000 / 25 = 1920 samples; at 30000/1001 it is 48000 × 1001 / 30000 =
// 1601.6, so ceiling gives 1602 and floor 1601, and for -1 frame ceiling gives -1601 and floor
// -1602.
TEST(ToolkitTime, ConvertEditRateRoundsExactly) {
    const ConvertCase cases[] = {
        // one 25 fps frame in 48 kHz samples, and back
        {{2500, 100}, 1, {48000, 1}, kRoundCeiling, 1920},
        {{48000, 1}, 1920, {2500, 100}, kRoundFloor, 1},
        // one NTSC frame is 1601.6 samples
        {{30000, 1001}, 1, {48000, 1}, kRoundCeiling, 1602},
        {{30000, 1001}, 1, {48000, 1}, kRoundFloor, 1601},
        {{48000, 1}, 1601, {30000, 1001}, kRoundCeiling, 1},
        {{48000, 1}, 1601, {30000, 1001}, kRoundFloor, 0},
        // negative positions round toward the infinities
        {{30000, 1001}, -1, {48000, 1}, kRoundCeiling, -1601},
        {{30000, 1001}, -1, {48000, 1}, kRoundFloor, -1602},
        // the intermediate product passes 64 bits: 2^62 samples of 44.1 kHz at 48 kHz
        {{44100, 1}, 4611686018427387904ll, {48000, 1}, kRoundFloor, 5019522196927769147ll},
        {{44056, 1}, 0, {440559, 10}, kRoundCeiling, 0},
        {{2147483647, 1}, 2147483647, {2147483647, 1}, kRoundFloor, 2147483647},
    };
    for (const ConvertCase& c : cases) {
        // Preset to a value no case expects, so a success that never writes the output is caught.
        omfPosition_t out = 12345;
        ASSERT_EQ(omfiConvertEditRate(c.from, c.position, c.to, c.rounding, &out), OM_ERR_NONE)
            << c.position;
        EXPECT_EQ(out, c.expected) << c.from.numerator << "/" << c.from.denominator << " "
                                   << c.position << " -> " << c.to.numerator;
    }
}

// A zero numerator or denominator or a negative rate gives OM_ERR_BADRATE; doubling INT64_MAX
// gives OM_ERR_OVERFLOW; an unknown rounding value and a null output both give OM_ERR_NULL_PARAM.
TEST(ToolkitTime, ConvertEditRateRefusesBadRatesAndOverflow) {
    omfPosition_t out = 7;
    EXPECT_EQ(omfiConvertEditRate({0, 1}, 1, {48000, 1}, kRoundFloor, &out), OM_ERR_BADRATE);
    EXPECT_EQ(omfiConvertEditRate({25, 0}, 1, {48000, 1}, kRoundFloor, &out), OM_ERR_BADRATE);
    EXPECT_EQ(omfiConvertEditRate({25, 1}, 1, {-48000, 1}, kRoundFloor, &out), OM_ERR_BADRATE);
    EXPECT_EQ(omfiConvertEditRate({1, 1}, INT64_MAX, {2, 1}, kRoundFloor, &out), OM_ERR_OVERFLOW);
    EXPECT_EQ(omfiConvertEditRate({25, 1}, 1, {48000, 1}, static_cast<omfRounding_t>(2), &out),
              OM_ERR_NULL_PARAM);
    EXPECT_EQ(omfiConvertEditRate({25, 1}, 1, {48000, 1}, kRoundFloor, nullptr), OM_ERR_NULL_PARAM);
    // No failing call writes the output, so it keeps the 7 it started with.
    EXPECT_EQ(out, 7); // untouched on failure
}

struct OffsetCase {
    omfInt16 fps, h, m, s, f;
    omfDropType_t drop;
    omfFrameOffset_t expected;
};

// At 30 fps non-drop, 24 hours is 24 × 3600 × 30 = 2,592,000 frames; drop-frame skips 2 labels in
// each of the 1,296 minutes not divisible by ten, 2,592 in all, giving 2,589,408. At 60 fps, 4
// labels are skipped per minute: one hour is 216,000 − 54 × 4 = 215,784.
TEST(ToolkitTime, TimecodeToOffsetCountsDropFrames) {
    const OffsetCase cases[] = {
        {30, 24, 0, 0, 0, kTcDrop, 2589408},
        {30, 24, 0, 0, 0, kTcNonDrop, 2592000},
        {25, 24, 0, 0, 0, kTcNonDrop, 2160000},
        {25, 1, 2, 3, 4, kTcNonDrop, 93079},
        {30, 0, 1, 0, 2, kTcDrop, 1800},
        {30, 0, 0, 59, 29, kTcDrop, 1799},
        {30, 0, 10, 0, 0, kTcDrop, 17982},
        {30, 1, 0, 0, 0, kTcDrop, 107892},
        {60, 1, 0, 0, 0, kTcDrop, 215784},
        {60, 0, 1, 0, 4, kTcDrop, 3600},
        // drop-frame counting exists only at 30 and 60 frames per second
        {25, 1, 0, 0, 0, kTcDrop, 90000},
        {24, 0, 1, 0, 0, kTcDrop, 1440},
    };
    for (const OffsetCase& c : cases) {
        // Preset so that a success which never writes the output is caught.
        omfFrameOffset_t out = -1;
        ASSERT_EQ(TimecodeToOffset(c.fps, c.h, c.m, c.s, c.f, c.drop, &out), OM_ERR_NONE)
            << c.h << ":" << c.m << ":" << c.s << ":" << c.f;
        EXPECT_EQ(out, c.expected) << c.fps << " " << c.h << ":" << c.m << ":" << c.s << ":" << c.f;
    }
}

// Rejected are a zero rate, minute or second 60, a frame number equal to the rate, a negative
// hour, and labels that drop-frame counting skips; the output keeps its preset 42.
TEST(ToolkitTime, TimecodeToOffsetRefusesImpossibleLabels) {
    const OffsetCase bad[] = {
        {0, 0, 0, 0, 0, kTcNonDrop, 0},
        {25, 0, 60, 0, 0, kTcNonDrop, 0},
        {25, 0, 0, 60, 0, kTcNonDrop, 0},
        {25, 0, 0, 0, 25, kTcNonDrop, 0},
        {25, -1, 0, 0, 0, kTcNonDrop, 0},
        // frames 0 and 1 of minute 1 do not exist in drop-frame counting
        {30, 0, 1, 0, 0, kTcDrop, 0},
        {30, 0, 1, 0, 1, kTcDrop, 0},
    };
    for (const OffsetCase& c : bad) {
        omfFrameOffset_t out = 42;
        EXPECT_EQ(TimecodeToOffset(c.fps, c.h, c.m, c.s, c.f, c.drop, &out), OM_ERR_TIMECODE)
            << c.fps << " " << c.h << ":" << c.m << ":" << c.s << ":" << c.f;
        EXPECT_EQ(out, 42);
    }
    EXPECT_EQ(TimecodeToOffset(25, 0, 0, 0, 0, kTcNonDrop, nullptr), OM_ERR_NULL_PARAM);
}

// A timecode string and rate with the expected start frame, drop flag and whole frames per second.
struct StringCase {
    const char* text;
    omfRational_t rate;
    int32_t start;
    int32_t drop;
    uint16_t fps;
};

// The rate rounds to whole frames, so 30000/1001 and 2997/100 give 30 and 24000/1001 gives 24.
// Colons give non-drop, while a semicolon, even only the last separator, or dots give drop-frame.
// At 24 fps, 10:00:00:00 is 36,000 × 24 = 864,000, and single-digit fields are accepted, so
// 0:0:1:5 at 60 is 65.
TEST(ToolkitTime, StringToTimecodeUsesTheNominalRate) {
    const StringCase cases[] = {
        {"00:00:00:00", {2500, 100}, 0, kTcNonDrop, 25},
        {"00:00:00:00", {30000, 1001}, 0, kTcNonDrop, 30},
        {"01:00:00:00", {25, 1}, 90000, kTcNonDrop, 25},
        {"01:00:00:00", {2997, 100}, 108000, kTcNonDrop, 30},
        {"01;00;00;00", {30000, 1001}, 107892, kTcDrop, 30},
        {"00:01:00;02", {30000, 1001}, 1800, kTcDrop, 30},
        {"00.10.00.00", {30000, 1001}, 17982, kTcDrop, 30},
        {"10:00:00:00", {24000, 1001}, 864000, kTcNonDrop, 24},
        {"0:0:1:5", {6000, 100}, 65, kTcNonDrop, 60},
    };
    for (const StringCase& c : cases) {
        // Preset so that a success which never writes startFrame is caught.
        omfTimecode_t tc{-1, -1, 0};
        ASSERT_EQ(omfsStringToTimecode(c.text, c.rate, &tc), OM_ERR_NONE) << c.text;
        EXPECT_EQ(tc.startFrame, c.start) << c.text;
        EXPECT_EQ(tc.drop, c.drop) << c.text;
        EXPECT_EQ(tc.fps, c.fps) << c.text;
    }
}

// Rejected are empty text, three or five fields, hyphens, three-digit hours, a non-digit, a
// leading space, minute 61 and frame 25 at 25 fps; a refused call leaves the output as it was.
TEST(ToolkitTime, StringToTimecodeRefusesMalformedText) {
    for (const char* text : {"", "00:00:00", "00:00:00:00:00", "00-00-00-00", "000:00:00:00",
                             "00:00:00:0x", " 00:00:00:00", "00:61:00:00", "00:00:00:25"}) {
        omfTimecode_t tc{7, 7, 7};
        EXPECT_EQ(omfsStringToTimecode(text, {25, 1}, &tc), OM_ERR_TIMECODE) << text;
        EXPECT_EQ(tc.startFrame, 7) << text;
    }
    omfTimecode_t tc{};
    // A zero denominator is refused before the text is parsed, and a null string gives
    // OM_ERR_NULL_PARAM.
    EXPECT_EQ(omfsStringToTimecode("00:00:00:00", {25, 0}, &tc), OM_ERR_BADRATE);
    EXPECT_EQ(omfsStringToTimecode(nullptr, {25, 1}, &tc), OM_ERR_NULL_PARAM);
}

// 2^32 − 1 is the largest value accepted; 2^32 and −1 overflow, and the output keeps the last
// value written.
TEST(ToolkitTime, TruncInt64ToUInt32ChecksTheRange) {
    omfUInt32 out = 9;
    EXPECT_EQ(omfsTruncInt64toUInt32(4294967295ll, &out), OM_ERR_NONE);
    EXPECT_EQ(out, 4294967295u);
    EXPECT_EQ(omfsTruncInt64toUInt32(4294967296ll, &out), OM_ERR_OVERFLOW);
    EXPECT_EQ(omfsTruncInt64toUInt32(-1, &out), OM_ERR_OVERFLOW);
    EXPECT_EQ(out, 4294967295u);
}

} // namespace
