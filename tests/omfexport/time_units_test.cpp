// Time conversion of the omfexport tool: rates as files write them, the one rounding rule, and
// timecodes on the command line.
#include <cmath>

#include <gtest/gtest.h>

#include "exact_time.h"
#include "frame_rate.h"

namespace omfexport {
namespace {

struct SampleCase {
    double value;
    double rate;
    uint32_t sampleRate;
    int64_t samples;
    bool onSample;
};

class SampleConversion : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleConversion, RoundsOnceToTheNearestSample) {
    const SampleCase& c = GetParam();
    const auto t = TimeFromValueAndRate(c.value, c.rate);
    ASSERT_TRUE(t);
    EXPECT_EQ(static_cast<int64_t>(RoundToSamples(t->seconds, c.sampleRate)), c.samples);
    EXPECT_EQ(IsOnSample(t->seconds, c.sampleRate), c.onSample);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, SampleConversion,
    ::testing::Values(SampleCase{24, 24, 48000, 48000, true}, SampleCase{1, 25, 48000, 1920, true},
                      // 29.97 written three ways is 30000/1001: one frame is 1601.6 samples.
                      SampleCase{1, 29.97, 48000, 1602, false},
                      SampleCase{1, 30000.0 / 1001.0, 48000, 1602, false},
                      SampleCase{5, 29.97002997, 48000, 8008, true},
                      SampleCase{1, 23.976, 48000, 2002, true},
                      SampleCase{3, 24000.0 / 1001.0, 44100, 5518, false}, // 5518.01
                      // Halves round away from zero: 0.5 frame at 24 fps over 1 kHz.
                      SampleCase{1, 48, 1000, 21, false},   // 20.83
                      SampleCase{0.5, 24, 1000, 21, false}, // 20.83, a fractional value
                      SampleCase{3, 8, 12, 5, false},       // 4.5 -> 5
                      SampleCase{-3, 8, 12, -5, false},     // -4.5 -> -5
                      SampleCase{1000.5, 48000, 48000, 1001, false},
                      SampleCase{12.5, 24, 48000, 25000, true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TimeValues, WholeValuesAreToleratedFractionalOnesKept) {
    EXPECT_TRUE(TimeFromValueAndRate(8497.0000000001, 30)->whole);
    EXPECT_FALSE(TimeFromValueAndRate(100.5, 48000)->whole);
    EXPECT_FALSE(TimeFromValueAndRate(1, 0));
    EXPECT_FALSE(TimeFromValueAndRate(1, -24));
    EXPECT_FALSE(TimeFromValueAndRate(std::nan(""), 24));
}

TEST(TimeValues, SumsStayExact) {
    // Thirty frames at 29.97 added one by one land on the sample that thirty frames name.
    Rat sum;
    const Rat frame = TimeFromValueAndRate(1, 29.97)->seconds;
    for (int i = 0; i < 30; ++i) {
        sum = sum + frame;
    }
    EXPECT_EQ(RoundToSamples(sum, 48000), 48048);
    EXPECT_TRUE(sum == TimeFromValueAndRate(30, 29.97)->seconds);
}

struct TimecodeCase {
    const char* fps;
    const char* text;
    long long frames; // -1: refused
};

class Timecodes : public ::testing::TestWithParam<TimecodeCase> {};

TEST_P(Timecodes, ParseAndPrint) {
    const TimecodeCase& c = GetParam();
    const auto rate = FrameRateFromName(c.fps);
    ASSERT_TRUE(rate);
    const auto frames = ParseTimecode(c.text, *rate);
    if (c.frames < 0) {
        EXPECT_FALSE(frames);
        return;
    }
    ASSERT_TRUE(frames);
    EXPECT_EQ(static_cast<long long>(*frames), c.frames);
    EXPECT_EQ(TimecodeText(c.frames, *rate), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Fps, Timecodes,
    ::testing::Values(
        TimecodeCase{"25", "01:00:00:00", 90000}, TimecodeCase{"25", "10:00:00:24", 900024},
        TimecodeCase{"24", "00:00:01:00", 24}, TimecodeCase{"29.97", "01:00:00:00", 108000},
        TimecodeCase{"29.97df", "00:01:00;02", 1800}, TimecodeCase{"29.97df", "00:10:00;00", 17982},
        TimecodeCase{"29.97df", "01:00:00;00", 107892},
        TimecodeCase{"29.97df", "00:01:00;00", -1}, // dropped frame number
        TimecodeCase{"25", "00:00:00:25", -1}, TimecodeCase{"25", "00:60:00:00", -1},
        TimecodeCase{"25", "1:2:3", -1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace omfexport
