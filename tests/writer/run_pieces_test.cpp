// The small pure pieces of the run: texts, names and numbers derived from settings and records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "timeline/host_records.h"
#include "writer/composition.h"
#include "writer/conversion_run.h"
#include "writer/media_walk.h"
#include "writer/mob_id_text.h"
#include "writer/sound_data.h"
#include "writer/tape_mob.h"
#include "writer/walks.h"

namespace {

TEST(RunPieces, BuildDateLineNamesYearMonthDay) {
    // The expected text is fixed, so the result must not depend on the day the test runs.
    EXPECT_EQ(omfx::BuildDateLine(), "   18 4 19");
}

TEST(RunPieces, MobIdTextRoundTripsEveryWord) {
    // The first word is the largest 32-bit value, so a signed print or parse would show up as a
    // mismatch.
    const omfUID_t id{4294967295u, 1019560125u, 7u};
    const std::string text = omfx::MobIdText(id);
    // The words are printed in decimal, in prefix, major, minor order, joined by dashes.
    EXPECT_EQ(text, "4294967295-1019560125-7");
    const omfUID_t back = omfx::ParseMobIdText(text);
    EXPECT_EQ(back.prefix, id.prefix);
    EXPECT_EQ(back.major, id.major);
    EXPECT_EQ(back.minor, id.minor);
    // No table entry: prefix 0 marks a clip without media.
    EXPECT_EQ(omfx::ParseMobIdText("").prefix, 0u);
}

TEST(RunPieces, ChannelPhysicalNumber) {
    struct Case {
        const char* name;
        omfTrackID_t id;
        uint32_t expected;
    } cases[] = {
        {"A1", 2, 1},        {"Music_L", 5, 4},     {"Track 7", 2, 7}, {"Track 7_L", 3, 7},
        {"Track 7_R", 4, 7}, {"Track x", 6, 0},     {"track 7", 3, 2}, {"Track", 9, 8},
        {"Track 12", 2, 12}, {"Track 0042", 2, 42},
    };
    // By these cases, "Track" followed by digits gives that number, with leading zeros and an _L
    // or _R suffix ignored. Other names, lower-case "track" and a bare "Track" included, give the
    // id less one. "Track x" gives 0.
    for (const Case& c : cases) {
        EXPECT_EQ(omfx::ChannelPhysicalNumber(c.name, c.id), c.expected) << c.name;
    }
}

TEST(RunPieces, TracksWithoutReels) {
    struct Case {
        const char* name;
        bool skipped;
    } cases[] = {
        {"FXTrack", true},
        {"Video-Channel_A", true},
        {"Video-Channel_B", true},
        {"V1", true},
        {"V9 pictures", true},
        {"FXTrack2", false},
        {"Video-Channel_C", false},
        {"VA", false},
        {"v1", false},
        {"V", false},
        {"A1", false},
        {"", false},
    };
    // Only FXTrack, Video-Channel_A, Video-Channel_B and an upper-case V followed by a digit are
    // skipped, and case matters.
    for (const Case& c : cases) {
        EXPECT_EQ(omfx::IsTrackWithoutReels(c.name), c.skipped) << '"' << c.name << '"';
    }
}

TEST(RunPieces, TimecodeEditRateHalvesFieldRates) {
    struct Case {
        int32_t num, den, expectedNum;
    } cases[] = {{5994, 100, 2997}, {6000, 100, 3000}, {60, 1, 30},          {50, 1, 25},
                 {5000, 100, 2500}, {2500, 100, 2500}, {30000, 1001, 30000}, {2997, 100, 2997}};
    // Per-field rates (5994/100, 6000/100, 60/1, 50/1, 5000/100) have their numerator halved and
    // keep their denominator; frame rates pass through unchanged.
    for (const Case& c : cases) {
        const omfRational_t rate = omfx::TimecodeEditRate({c.num, c.den});
        EXPECT_EQ(rate.numerator, c.expectedNum) << c.num;
        EXPECT_EQ(rate.denominator, c.den) << c.num;
    }
}

TEST(RunPieces, FileMobNameKeepsTheLast252Characters) {
    EventRecord event;
    std::string name(255, 'a');
    // The letters cycle a..z, so a cut taken from the wrong end shows in the comparison.
    for (size_t i = 0; i < name.size(); ++i) {
        name[i] = static_cast<char>('a' + i % 26);
    }
    event.fileName = name;
    const std::string kept = omfx::FileMobName(event);
    EXPECT_EQ(kept.size(), 252u);
    EXPECT_EQ(kept, name.substr(name.size() - 252));

    EventRecord shortName;
    shortName.fileName = "tone.aif";
    EXPECT_EQ(omfx::FileMobName(shortName), "tone.aif");
}

TEST(RunPieces, ReelKeyIsCutTo127Characters) {
    EventRecord event;
    event.reelName = std::string(200, 'r');
    // The first 127 characters are kept.
    EXPECT_EQ(omfx::ReelKey(event), std::string(127, 'r'));
}

TEST(RunPieces, MediaSampleRate) {
    // Rates are compared as exact numerator and denominator: 44056 comes back in tenths, 48000 as
    // a whole number.
    const omfRational_t odd = omfx::MediaSampleRate(44056);
    EXPECT_EQ(odd.numerator, 440559);
    EXPECT_EQ(odd.denominator, 10);
    const omfRational_t usual = omfx::MediaSampleRate(48000);
    EXPECT_EQ(usual.numerator, 48000);
    EXPECT_EQ(usual.denominator, 1);
}

TEST(RunPieces, PlaceholderNameFromBothClocks) {
    // 1000 s of calendar time scale to 60 (0x3c).
    EXPECT_EQ(omfx::PlaceholderName("Z:/media/", {0xABCDu, 1000}), "Z:/media/abcd.3c.aif");
    // The scaled calendar time is printed as a 32-bit value.
    // 1700000000 s scale to 102000000 (0x6146580).
    EXPECT_EQ(omfx::PlaceholderName("", {1, 1700000000}), "1.6146580.aif");
}

} // namespace
