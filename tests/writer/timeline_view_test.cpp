// The timeline view of files our writer produces: every item at its place with its length, fades
// and crossfades as transitions, clips resolved to their media, and gain and pan.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "omfread/timeline_view.h"
#include "writer/writer_fixture.h"

using omfread::ItemKind;
using omfread::TimelineItem;
using omfread::TimelineTrack;
using omfread::TimelineView;
using writer_test::Clip;
using writer_test::ScratchDir;
using writer_test::Session;

namespace {

// Puts a clip at `position` with its ramps around it. In the expectations a ramp-up reaches back
// before the position: At(5000, 48000, 2000) gives a fade-in from 3000 and a clip item from 3000
// that is 50000 long, which is the length plus the ramp.
Clip At(uint32_t position, uint32_t length = 48000, uint32_t rampUp = 0, uint32_t rampDown = 0) {
    Clip clip;
    clip.position = position;
    clip.length = length;
    clip.rampUp = rampUp;
    clip.rampDown = rampDown;
    clip.sourceOffset = rampUp; // so that every clip's media starts at its first sample
    return clip;
}

// "gap 0+5000", "clip 3000+50000", "fade-in 3000+2000/1000" (start+length/cut), in samples.
std::string Describe(const TimelineTrack& track) {
    std::string text;
    for (const TimelineItem& item : track.items) {
        if (!text.empty())
            text += " | ";
        const std::string span =
            std::to_string(item.startSamples) + "+" + std::to_string(item.lengthSamples);
        // A transition adds its shape name and its cut point after the span. In the expectations
        // the cut point is half the transition's length, rounded down: 2000 gives 1000 and 3001
        // gives 1500.
        switch (item.kind) {
        case ItemKind::Gap:
            text += "gap " + span;
            break;
        case ItemKind::Clip:
            text += "clip " + span;
            break;
        case ItemKind::Transition:
            text += std::string(omfread::TransitionShapeName(item.shape)) + " " + span + "/" +
                    std::to_string(item.cutPoint);
            break;
        }
    }
    return text;
}

// The opened file travels with the view read from it. `file` stays null when the output could not
// be opened, and `view` is then left default-built.
struct Written {
    std::unique_ptr<omfread::OmfFile> file;
    TimelineView view;
};

class TimelineViewTest : public ::testing::Test {
  protected:
    // Ten seconds of tone, 480000 frames at 48 kHz, which matches the 480000 media and master
    // lengths that Clip defaults to.
    void SetUp() override {
        writer_test::WriteAifc(dir_.File("tone.aif"), 48000, 16, 480000,
                               writer_test::ToneSamples(480000, 440, 48000));
    }
    // Checks are EXPECTs rather than ASSERTs, so a failed run or open still returns a Written. The
    // caller's own ASSERTs on the view then stop the test.
    Written Write(Session& session) {
        RecordingProgress progress;
        EXPECT_EQ(writer_test::RunWriter(session, &progress), 1) << progress.MessageLog();
        Written w;
        std::string error;
        w.file = omfread::OmfFile::Open(session.OutputPath().c_str(), &error);
        EXPECT_NE(w.file, nullptr) << error;
        if (w.file) {
            const std::vector<TimelineView> views = omfread::ReadTimelines(*w.file);
            EXPECT_EQ(views.size(), 1u);
            if (!views.empty())
                w.view = views.front();
        }
        return w;
    }
    ScratchDir dir_;
};

struct PlacementCase {
    const char* name;
    std::vector<Clip> clips;
    // One string per audio track, in the view's order. A second string is the overlap track that
    // the writer adds for clips which collide on the first.
    std::vector<std::string> tracks; // Describe() of each audio track
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

// 30 fps at 48 kHz: ramps longer than 800 samples become transitions.
const PlacementCase kPlacements[] = {
    {"Adjacent", {At(0), At(48000)}, {"clip 0+48000 | clip 48000+48000"}},
    {"Gap", {At(0), At(49000)}, {"clip 0+48000 | gap 48000+1000 | clip 49000+48000"}},
    {"FadeInAfterGap",
     {At(5000, 48000, 2000)},
     {"gap 0+5000 | fade-in 3000+2000/1000 | clip 3000+50000"}},
    {"FadeOutIntoGap",
     {At(0, 48000, 0, 2000), At(51000)},
     {"clip 0+50000 | fade-out 48000+2000/1000 | gap 48000+3000 | clip 51000+48000"}},
    {"Crossfade",
     {At(0, 48000, 0, 2000), At(50000, 48000, 2000, 3001)},
     {"clip 0+50000 | crossfade 48000+2000/1000 | clip 48000+53001 | "
      "fade-out 98000+3001/1500 | gap 98000+3001"}},
    {"OverlapTrack",
     {At(0, 96000), At(47500, 24000)},
     {"clip 0+96000", "gap 0+47500 | clip 47500+24000 | gap 71500+24500"}},
};

class PlacementTest : public TimelineViewTest,
                      public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, ItemsAtTheirPlaces) {
    const PlacementCase& c = GetParam();
    Session session(dir_);
    // With the session's edit-rate denominator of 100 this is 30 fps, so one frame is 1600 samples
    // at 48 kHz. The timecode check at the end expects that 30.
    session.root().editRateNum = 3000;
    CWfOmfTrack& track = session.AddTrack("A1");
    session.AddNumberedClips(track, c.clips);
    const Written w = Write(session);
    const TimelineView& view = w.view;
    EXPECT_EQ(view.problems, std::vector<std::string>{});
    EXPECT_EQ(view.name, "Writer Test");
    EXPECT_EQ(view.sampleRate, (omfread::Rational{48000, 1}));
    // ASSERT, because the loop below indexes both vectors by the same i.
    ASSERT_EQ(view.tracks.size(), c.tracks.size());
    for (size_t i = 0; i < c.tracks.size(); ++i) {
        EXPECT_EQ(Describe(view.tracks[i]), c.tracks[i]) << i;
        // Every track, the overlap track included, must run to the timeline's end. In
        // OverlapTrack, 71500 + 24500 reaches the 96000 of the first track.
        EXPECT_EQ(view.tracks[i].lengthSamples, view.lengthSamples);
    }
    EXPECT_EQ(view.tracks[0].name, "A1");
    EXPECT_EQ(view.tracks[0].trackId, 2u);
    EXPECT_EQ(view.tracks[0].physicalTrack, 1u);
    // Only OverlapTrack yields a second track. Its second clip starts at 47500, inside the first
    // clip (0 to 96000), and is moved to a track named after A1.
    if (view.tracks.size() > 1) {
        EXPECT_EQ(view.tracks[1].name, "A1_Overlap");
    }
    // Every clip plays the tone from its first sample, and every transition is a dissolve.
    for (const TimelineTrack& t : view.tracks) {
        for (const TimelineItem& item : t.items) {
            if (item.kind == ItemKind::Transition) {
                EXPECT_TRUE(item.dissolve) << item.effectId;
                EXPECT_EQ(item.effectId, "omfi:effect:SimpleMonoAudioDissolve");
            }
            if (item.kind != ItemKind::Clip)
                continue;
            // ASSERT inside the loop ends the whole case at the first clip whose media did not
            // resolve.
            ASSERT_TRUE(item.media.has_value()) << item.name;
            EXPECT_EQ(item.media->startSamples, 0);
            EXPECT_EQ(item.name, "clip");
        }
    }
    ASSERT_TRUE(view.timecode.has_value());
    EXPECT_EQ(view.timecode->fps, 30u);
}

// Each instance is named after its case, for example Written/PlacementTest.Crossfade/….
INSTANTIATE_TEST_SUITE_P(Written, PlacementTest, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TimelineViewTest, ClipsLeadToTheirMediaEmbeddedOrReferenced) {
    // Each pass uses a scratch folder of its own, so the embedded and referenced outputs never
    // share a file.
    for (const bool embed : {true, false}) {
        SCOPED_TRACE(embed ? "embedded" : "referenced");
        ScratchDir out;
        writer_test::WriteAifc(out.File("tone.aif"), 48000, 16, 480000,
                               writer_test::ToneSamples(480000, 440, 48000));
        Session session(out, embed);
        Clip clip = At(1000, 24000);
        clip.name = "Line 1";
        clip.sourceOffset = 12000;
        clip.headTrim = 500;
        session.AddClip(session.AddTrack("Voice"), clip);
        const Written w = Write(session);
        ASSERT_EQ(w.view.tracks.size(), 1u);
        const TimelineTrack& track = w.view.tracks[0];
        ASSERT_EQ(track.items.size(), 2u); // the gap before the clip, the clip
        const TimelineItem& item = track.items[1];
        ASSERT_EQ(item.kind, ItemKind::Clip);
        EXPECT_EQ(item.name, "Line 1");
        // Position 1000 plus the head trim of 500 gives 1500. The length loses the same 500,
        // leaving 23500, and the media start moves from the offset 12000 to 12500.
        EXPECT_EQ(item.startSamples, 1500);
        EXPECT_EQ(item.lengthSamples, 23500);
        // When the media does not resolve, the reader's first note on the item is printed as the
        // reason.
        ASSERT_TRUE(item.media.has_value()) << (item.notes.empty() ? "" : item.notes.front());
        const omfread::ClipMedia& media = *item.media;
        EXPECT_EQ(media.startSamples, 12500);
        EXPECT_EQ(media.sampleRate, (omfread::Rational{48000, 1}));
        EXPECT_EQ(media.lengthSamples, 480000);
        EXPECT_EQ(media.channel, 1u);
        EXPECT_EQ(media.channelCount, 1u);
        EXPECT_EQ(media.descriptorClass, "AIFD");
        // Embedded media carries its bytes and is flagged as OMFI. Referenced media has neither
        // and must instead name the source file in a locator.
        EXPECT_EQ(media.embedded != nullptr, embed);
        EXPECT_EQ(media.isOmfi, embed);
        if (!embed) {
            ASSERT_FALSE(media.locators.empty());
            EXPECT_NE(media.locators.front().text.find("tone.aif"), std::string::npos)
                << media.locators.front().text;
        }
    }
}

TEST_F(TimelineViewTest, GainPanAndEnvelopes) {
    Session session(dir_);
    CWfOmfTrack& track = session.AddTrack("A1");
    Clip steady = At(0);
    steady.channelGain = 0.5f;
    steady.panPoints = {{0, 0.25f}, {48000, 0.25f}};
    session.AddClip(track, steady);
    Clip rising = At(48000);
    rising.startGain = 0.5f;
    rising.endGain = 1.0f;
    session.AddClip(track, rising);
    Clip unity = At(96000);
    session.AddClip(track, unity);
    const Written w = Write(session);
    ASSERT_EQ(w.view.tracks.size(), 1u);
    const std::vector<TimelineItem>& items = w.view.tracks[0].items;
    ASSERT_EQ(items.size(), 3u);

    // A constant channel gain of 0.5 stays a constant with no envelope. Two equal pan points (0.25
    // at 0 and at 48000) come back as the constant 0.25.
    EXPECT_EQ(items[0].gain.constant, 0.5);
    EXPECT_TRUE(items[0].gain.points.empty());
    EXPECT_EQ(items[0].pan.constant, 0.25);

    // A start gain of 0.5 and an end gain of 1.0 become an envelope from 0.5 at sample 0 to 1.0 at
    // the clip's length, 48000, over a constant of 1.0.
    EXPECT_EQ(items[1].gain.constant, 1.0);
    EXPECT_EQ(items[1].gain.points,
              (std::vector<omfread::AutomationPoint>{{0, 0.5}, {48000, 1.0}}));
    EXPECT_TRUE(items[1].pan.empty());

    EXPECT_EQ(items[2].gain.constant, 1.0);
    EXPECT_TRUE(items[2].gain.points.empty());
    // Every clip here must still resolve to its media, whatever its gain and pan.
    for (const TimelineItem& item : items)
        EXPECT_TRUE(item.media.has_value());
}

} // namespace
