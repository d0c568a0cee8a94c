// Time arithmetic: the rounding rules fix numbers written into files, so every case is exact.
#include "effects/time_arith.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Gains become a numerator over 2^29 (536870912), so 0.5 gives 268435456. The cap 1072693248 is
// 1.998046875 x 2^29, which 2.5 and 1.999 both hit. The three values near 29.97 all come out as
// 2997/100.
TEST(RationalFromDouble, GainValues) {
    struct Case {
        double value;
        int32_t numerator;
        int32_t denominator;
    };
    const Case cases[] = {
        {1.0, 536870912, 536870912},
        {0.5, 268435456, 536870912},
        {0.25, 134217728, 536870912},
        {2.5, 1072693248, 536870912},         // capped
        {1.999, 1072693248, 536870912},       // just above the largest gain
        {1.998046875, 1072668096, 536870912}, // four places: 1.998
        {29.97, 2997, 100},
        {29.975, 2997, 100},
        {29.961, 2997, 100},
        {0.0, 0, 536870912},
        // four decimal places survive; the scaled value is truncated in single precision
        {0.70710678, 379621408, 536870912}, // digits 7071
        {0.7071, 379567744, 536870912},     // digits 7070: 0.7071 x 10^4 is just under 7071
        {1.5, 805306368, 536870912},
    };
    for (const Case& c : cases) {
        const omfRational_t r = RationalFromDouble(c.value);
        EXPECT_EQ(r.numerator, c.numerator) << c.value;
        EXPECT_EQ(r.denominator, c.denominator) << c.value;
    }
}

// Large positive values and infinity stop at the gain cap and NaN gives 0. A large negative value
// gives INT32_MIN, so the negative side is bounded by the integer range, not the cap. -0.5 mirrors
// 0.5 as -268435456.
TEST(RationalFromDouble, ValuesBeyondIntegerRangeAreBounded) {
    EXPECT_EQ(RationalFromDouble(1e12).numerator, kRationalGainNumeratorMax);
    EXPECT_EQ(RationalFromDouble(std::numeric_limits<double>::infinity()).numerator,
              kRationalGainNumeratorMax);
    EXPECT_EQ(RationalFromDouble(std::numeric_limits<double>::quiet_NaN()).numerator, 0);
    EXPECT_EQ(RationalFromDouble(-1e12).numerator, INT32_MIN);
    EXPECT_EQ(RationalFromDouble(-0.5).numerator, -268435456);
}

// Per the table, 30000/1001, 60000/1001, 15/1 and 2997/100 give 30; 50/1 gives 25; 48000/1,
// 2501/100, a zero denominator, zero and a negative rate all give 0.
TEST(NominalFramesPerSecond, Rates) {
    struct Case {
        int32_t num, den;
        uint16_t fps;
    };
    const Case cases[] = {{30000, 1001, 30}, {24000, 1001, 24}, {25, 1, 25},     {50, 1, 25},
                          {60000, 1001, 30}, {48000, 1, 0},     {30, 0, 0},      {15, 1, 30},
                          {2400, 100, 24},   {3000, 100, 30},   {6000, 100, 30}, {2997, 100, 30},
                          {0, 1, 0},         {-25, 1, 0},       {2501, 100, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(NominalFramesPerSecond({c.num, c.den}), c.fps) << c.num << "/" << c.den;
}

// One unit is 1920 samples (48000 / 25). With minimumTwo any result below 2 is raised to 2, so 0,
// 100 and 1920 give 2, while 5760 (exactly three units) gives 3.
TEST(SamplesToEditUnits, RoundingAtPalFrames) {
    struct Case {
        uint32_t position;
        bool minimumTwo;
        int64_t units;
    };
    const Case cases[] = {
        {1920, false, 1}, {2878, false, 1}, // fraction 0.49896 rounds down
        {2879, false, 2},                   // fraction 0.49948 rounds up
        {960, false, 1},                    // one half rounds up
        {500, false, 1},                    // 0.26 of a unit: more than a tenth
        {100, false, 0},                    // 0.052 of a unit: under a tenth
        {100, true, 2},   {0, false, 0},    {0, true, 2},       {1920, true, 2},
        {3840, true, 2},  {5760, true, 3},  {48000, false, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SamplesToEditUnits({25, 1}, {48000, 1}, c.minimumTwo, c.position), c.units)
            << c.position << (c.minimumTwo ? " min2" : "");
}

// 48048 x 30000 / (1001 x 48000) is exactly 30.
TEST(SamplesToEditUnits, NtscAndSinglePrecision) {
    // 30000/1001 at 48 kHz: 48048 samples are exactly 30 frames.
    EXPECT_EQ(SamplesToEditUnits({30000, 1001}, {48000, 1}, false, 48048), 30);
    // Same rate both ways is the identity while the position fits a float exactly.
    EXPECT_EQ(SamplesToEditUnits({48000, 1}, {48000, 1}, false, 16777216), 16777216);
    // Beyond 2^24 the position itself is rounded to single precision.
    EXPECT_EQ(SamplesToEditUnits({48000, 1}, {48000, 1}, false, 16777217), 16777216);
}

// A zero sample rate gives 0. With the minimum of two set, a zero frame-rate denominator still
// gives 2. UINT32_MAX x INT32_MAX x INT32_MAX is far beyond int64, so the result saturates at
// INT64_MAX.
TEST(SamplesToEditUnits, ZeroAndHugeRatesStayDefined) {
    EXPECT_EQ(SamplesToEditUnits({25, 1}, {0, 1}, false, 1000), 0);
    EXPECT_EQ(SamplesToEditUnits({25, 0}, {48000, 1}, true, 1000), 2);
    EXPECT_EQ(SamplesToEditUnits({INT32_MAX, 1}, {1, INT32_MAX}, false, UINT32_MAX), INT64_MAX);
}

// At 25 fps, 93079 is 90000 (1 h) + 3000 (2 min) + 75 (3 s) + 4 frames. Hours are not reduced
// modulo 24. A negative count gives negative fields, so -31 at 30 fps is -1 s and -1 frame.
TEST(FramesToTimecode, NonDrop) {
    struct Case {
        int32_t count;
        uint16_t fps;
        TimecodeFields tc;
    };
    const Case cases[] = {
        {93079, 25, {1, 2, 3, 4}},           {0, 30, {0, 0, 0, 0}},
        {24 * 3600 * 30, 30, {24, 0, 0, 0}}, // hours do not wrap
        {1799, 30, {0, 0, 59, 29}},          {-31, 30, {0, 0, -1, -1}},
    };
    for (const Case& c : cases) {
        // Each field is prefilled with 9 so any field the call leaves unwritten shows as a
        // mismatch.
        TimecodeFields tc{9, 9, 9, 9};
        FramesToTimecode(c.count, c.fps, false, &tc);
        EXPECT_EQ(tc.hours, c.tc.hours) << c.count;
        EXPECT_EQ(tc.minutes, c.tc.minutes) << c.count;
        EXPECT_EQ(tc.seconds, c.tc.seconds) << c.count;
        EXPECT_EQ(tc.frames, c.tc.frames) << c.count;
    }
    // With fps 0 the call writes nothing, so the prefilled sevens stay.
    TimecodeFields untouched{7, 7, 7, 7};
    FramesToTimecode(1000, 0, false, &untouched);
    EXPECT_EQ(untouched.hours, 7);
    EXPECT_EQ(untouched.frames, 7);
}

// Drop-frame: frame numbers 0 and 1 are skipped at each minute except every tenth. So 1800 reads
// 0:01:00;02, the second minute ends at 1800 + 1798 = 3598 which reads 0:02:00;02, 17982 is
// exactly ten minutes, and 107892 is one hour.
TEST(FramesToTimecode, DropFrame) {
    struct Case {
        int32_t count;
        TimecodeFields tc;
    };
    const Case cases[] = {
        {1800, {0, 1, 0, 2}},          {1799, {0, 0, 59, 29}}, {17982, {1 - 1, 10, 0, 0}},
        {107892, {1, 0, 0, 0}},        {3598, {0, 2, 0, 2}},   {17981, {0, 9, 59, 29}},
        {17982 + 1800, {0, 11, 0, 2}},
    };
    for (const Case& c : cases) {
        TimecodeFields tc{};
        FramesToTimecode(c.count, 25, true, &tc); // drop-frame ignores the fps given
        EXPECT_EQ(tc.hours, c.tc.hours) << c.count;
        EXPECT_EQ(tc.minutes, c.tc.minutes) << c.count;
        EXPECT_EQ(tc.seconds, c.tc.seconds) << c.count;
        EXPECT_EQ(tc.frames, c.tc.frames) << c.count;
    }
}

// Only digit positions are overwritten; the template's colons or semicolons stay as given.
TEST(TimecodeDigits, KeepsTemplateSeparators) {
    char nonDrop[12] = "00:00:00:00";
    TimecodeDigits({1, 2, 3, 4}, nonDrop);
    EXPECT_STREQ(nonDrop, "01:02:03:04");

    char drop[12] = "00;00;00;00";
    TimecodeDigits({23, 59, 59, 29}, drop);
    EXPECT_STREQ(drop, "23;59;59;29");
}

// Each field becomes two digits, 123 as 23 and -5 as 05, so nothing is written past the terminator
// at index 11; the 'Z' at index 12 checks that.
TEST(TimecodeDigits, OutOfRangeFieldsStayDigitsAndInBounds) {
    char text[13] = "00:00:00:00";
    text[12] = 'Z'; // beyond the text: must survive
    TimecodeDigits({123, -5, 0, 99}, text);
    EXPECT_STREQ(text, "23:05:00:99");
    EXPECT_EQ(text[12], 'Z');
}

} // namespace
