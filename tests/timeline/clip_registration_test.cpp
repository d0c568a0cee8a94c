// Host clips into per-channel events: files, gains, pan and gain points, and bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/host_clip.h"
#include "support/recording_progress.h"
#include "timeline/session.h"
#include "timeline/session_ops.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"

namespace {

// Flattens the list into (time, value) pairs in list order, so that one EXPECT_EQ compares a whole
// point sequence.
std::vector<std::pair<int32_t, float>> Points(const CMList<varyValues>& list) {
    std::vector<std::pair<int32_t, float>> out;
    for (const varyValues& p : list) {
        out.emplace_back(p.time, p.value);
    }
    return out;
}

class ClipRegistration : public ::testing::Test {
  protected:
    // progress is declared before session, so it is already constructed when its address goes into
    // the session's settings.
    ClipRegistration() : session(Settings(progress, "/media/")) {}

    static omfx::ExportSettings Settings(RecordingProgress& progress, const char* folder) {
        omfx::ExportSettings s;
        s.outputPath = "/tmp/out.omf";
        s.mediaFolder = folder;
        s.frameRate = 2500;
        s.sampleRate = 48000;
        s.progress = &progress;
        return s;
    }

    // A clip of `channels` channels with files "f0.aif", "f1.aif", ... and gains 0.5, 0.25.
    void PrepareClip(int channels) {
        // Called again by some tests, this resets lengths, names and files but leaves the point
        // handles and channelMapping as they were.
        clip.record.channelCount = channels;
        clip.record.eventLength = 1000;
        clip.record.rampUpLength = 100;
        clip.record.rampDownLength = 50;
        clip.record.headTrim = 30;
        clip.record.tailTrim = 20;
        HostClip::SetText(clip.record.clipName, "Take");
        // All 32 file entries are filled, with gain 0.25 for entry 1 and 0.5 for every other, so
        // the tests can tell channels apart by gain.
        for (int k = 0; k < 32; ++k) {
            // 'f', not "f": GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + std::string.
            clip.SetFile(k, ('f' + std::to_string(k) + ".aif").c_str(), k == 1 ? 0.25f : 0.5f);
        }
    }

    CWfOmfEvent& LastEvent(int channel) {
        // The newest event on that channel's current track; the list must not be empty, since tail
        // is dereferenced.
        return *session.currentTracks[channel]->events.tail->value;
    }

    RecordingProgress progress;
    COMFbase session;
    HostClip clip;
};

// The end time of the pan pair: eventLength plus both ramps minus both trims, so 1000 + 100 + 50 -
// 30 - 20 = 1100.
constexpr int32_t kLength = 1000 + 100 + 50 - 30 - 20;

TEST_F(ClipRegistration, MonoClipGetsItsFileGainAndTwoPanPoints) {
    omfx::CreateTimelineTrack(session, "T", 1, 1, 1.0f, 0.5f);
    PrepareClip(1);
    clip.record.clipID = 77;
    // On a mono clip, pan 0.3 becomes a constant pair at times 0 and kLength, and the empty gain
    // block yields no gain points.
    omfx::AddReelClip(session, clip.record, 0.3f, clip.files);

    ASSERT_EQ(1u, session.currentTracks[0]->events.count);
    CWfOmfEvent& e = LastEvent(0);
    EXPECT_EQ("f0.aif", e.record.fileName);
    EXPECT_EQ("/media/f0.aif", e.record.mediaPath);
    EXPECT_EQ(0.5f, e.record.channelGain);
    EXPECT_EQ(77u, e.record.clipID);
    EXPECT_EQ("Take", e.record.clipName);
    EXPECT_EQ(0, e.record.channelIndex);
    EXPECT_EQ((std::vector<std::pair<int32_t, float>>{{0, 0.3f}, {kLength, 0.3f}}),
              Points(e.panPoints));
    EXPECT_EQ(0u, e.gainPoints.count);
    // A clip with nothing wrong reports nothing to the progress object.
    EXPECT_TRUE(progress.calls.empty());
    omfx::FinishTimelineTrack(session);
}

TEST_F(ClipRegistration, StereoChannelMappingPicksTheFiles) {
    // Mappings 0, 1 and 5 keep the files in order, 2 swaps them, 3 puts file 0 on both channels
    // and 4 puts file 1 on both.
    const struct {
        uint16_t mapping;
        const char* left;
        const char* right;
    } cases[] = {
        {0, "f0.aif", "f1.aif"}, {1, "f0.aif", "f1.aif"}, {2, "f1.aif", "f0.aif"},
        {3, "f0.aif", "f0.aif"}, {4, "f1.aif", "f1.aif"}, {5, "f0.aif", "f1.aif"},
    };
    omfx::CreateTimelineTrack(session, "S", 1, 2, 1.0f, 0.5f);
    PrepareClip(2);
    // Each case appends a new event to both channels, so LastEvent reads the one this case just
    // made.
    for (const auto& c : cases) {
        clip.record.channelMapping = c.mapping;
        omfx::AddReelClip(session, clip.record, 0.5f, clip.files);
        EXPECT_EQ(c.left, LastEvent(0).record.fileName) << c.mapping;
        EXPECT_EQ("/media/" + std::string(c.left), LastEvent(0).record.mediaPath) << c.mapping;
        EXPECT_EQ(c.right, LastEvent(1).record.fileName) << c.mapping;
        EXPECT_EQ("/media/" + std::string(c.right), LastEvent(1).record.mediaPath) << c.mapping;
        // The gains stay with their channel whatever the mapping.
        EXPECT_EQ(0.5f, LastEvent(0).record.channelGain) << c.mapping;
        EXPECT_EQ(0.25f, LastEvent(1).record.channelGain) << c.mapping;
    }
    // AddReelClip leaves channelIndex set in the caller's record, here 1 after two channels.
    EXPECT_EQ(1, clip.record.channelIndex); // the last channel processed
    omfx::FinishTimelineTrack(session);
}

TEST_F(ClipRegistration, StereoPanSetsPointsAndFoldsIntoTheGains) {
    // The expected gains: near the centre both channels keep their own gains (0.5 and 0.25), at
    // 0.75 the left one halves to 0.25, and at the extremes the far channel drops to 0.
    const struct {
        float pan;
        float left;
        float right;
    } cases[] = {
        {0.0f, 0.5f, 0.0f},   {0.49f, 0.5f, 0.25f},  {0.5f, 0.5f, 0.25f},
        {0.51f, 0.5f, 0.25f}, {0.75f, 0.25f, 0.25f}, {1.0f, 0.0f, 0.25f},
    };
    omfx::CreateTimelineTrack(session, "S", 1, 2, 1.0f, 0.5f);
    PrepareClip(2);
    // The host's points are copied to both channels; the pair that follows holds 0.0 on the left
    // and 1.0 on the right whatever c.pan is.
    clip.SetPanPoints({{5, 0.2f}, {9, 0.8f}});
    for (const auto& c : cases) {
        omfx::AddReelClip(session, clip.record, c.pan, clip.files);
        EXPECT_EQ(c.left, LastEvent(0).record.channelGain) << c.pan;
        EXPECT_EQ(c.right, LastEvent(1).record.channelGain) << c.pan;
        // The host's points come first, then the hard left and right pair.
        EXPECT_EQ((std::vector<std::pair<int32_t, float>>{
                      {5, 0.2f}, {9, 0.8f}, {0, 0.0f}, {kLength, 0.0f}}),
                  Points(LastEvent(0).panPoints));
        EXPECT_EQ((std::vector<std::pair<int32_t, float>>{
                      {5, 0.2f}, {9, 0.8f}, {0, 1.0f}, {kLength, 1.0f}}),
                  Points(LastEvent(1).panPoints));
    }
    omfx::FinishTimelineTrack(session);
}

// A block of zero or one point produces no gain points, while a block of three points is copied in
// order.
TEST_F(ClipRegistration, GainPointBlocksOfFewerThanTwoPointsGiveNone) {
    omfx::CreateTimelineTrack(session, "T", 1, 1, 1.0f, 0.5f);
    PrepareClip(1);
    const struct {
        std::vector<varyValues> block;
        std::vector<std::pair<int32_t, float>> expected;
    } cases[] = {
        {{}, {}},
        {{{10, 0.5f}}, {}},
        {{{0, 1.0f}, {100, 0.5f}, {200, 2.0f}}, {{0, 1.0f}, {100, 0.5f}, {200, 2.0f}}},
    };
    for (const auto& c : cases) {
        // Rebuilds the block and re-points the record's handle, so each case reads fresh data.
        clip.SetGainPoints(c.block);
        omfx::AddReelClip(session, clip.record, 0.5f, clip.files);
        EXPECT_EQ(c.expected, Points(LastEvent(0).gainPoints)) << c.block.size();
    }
    // A lone pan point is dropped too; the mono pair is still added.
    clip.SetPanPoints({{3, 0.9f}});
    omfx::AddReelClip(session, clip.record, 0.5f, clip.files);
    EXPECT_EQ((std::vector<std::pair<int32_t, float>>{{0, 0.5f}, {kLength, 0.5f}}),
              Points(LastEvent(0).panPoints));
    // Null handles or blocks read as empty.
    OMFPointBlock* none = nullptr;
    clip.record.gainPointHandle = &none;
    clip.record.panPointHandle = nullptr;
    omfx::AddReelClip(session, clip.record, 0.5f, clip.files);
    EXPECT_EQ(0u, LastEvent(0).gainPoints.count);
    // Only the mono pan pair is left, since the null pan handle contributes nothing.
    EXPECT_EQ(2u, LastEvent(0).panPoints.count);
    omfx::FinishTimelineTrack(session);
}

TEST_F(ClipRegistration, ChannelCountDecidesHowManyEventsAndWhichPanTreatment) {
    omfx::CreateTimelineTrack(session, "Six", 1, 6, 1.0f, 0.5f);
    // Zero channels add nothing to any of the six tracks.
    PrepareClip(0);
    omfx::AddReelClip(session, clip.record, 0.5f, clip.files);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(0u, session.currentTracks[k]->events.count);
    }
    // A negative channel count adds nothing either.
    PrepareClip(-3);
    omfx::AddReelClip(session, clip.record, 0.5f, clip.files);
    EXPECT_EQ(0u, session.currentTracks[0]->events.count);

    PrepareClip(3);
    // Three channels go to the first three tracks, with no pan points, and pan 0.9 leaves the
    // gains as the file table gives them.
    omfx::AddReelClip(session, clip.record, 0.9f, clip.files);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(k < 3 ? 1u : 0u, session.currentTracks[k]->events.count) << k;
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(0u, LastEvent(k).panPoints.count) << k;
        EXPECT_EQ(k == 1 ? 0.25f : 0.5f, LastEvent(k).record.channelGain) << k;
        EXPECT_EQ(k, LastEvent(k).record.channelIndex) << k;
        EXPECT_EQ('f' + std::to_string(k) + ".aif", LastEvent(k).record.fileName);
    }
    // The record's channelIndex ends at the last channel handled, which is 2.
    EXPECT_EQ(2, clip.record.channelIndex);
    EXPECT_TRUE(progress.calls.empty());
    omfx::FinishTimelineTrack(session);
}

TEST_F(ClipRegistration, LengthOfThePanPairUsesUnsignedArithmetic) {
    omfx::CreateTimelineTrack(session, "T", 1, 1, 1.0f, 0.5f);
    PrepareClip(1);
    clip.record.eventLength = 10;
    clip.record.rampUpLength = 0;
    clip.record.rampDownLength = 0;
    clip.record.headTrim = 20; // wraps below zero
    clip.record.tailTrim = 0;
    omfx::AddReelClip(session, clip.record, 0.5f, clip.files);
    // 10 + 0 + 0 - 20 - 0 in 32-bit unsigned gives 0xFFFFFFF6, which reads back as the int32 time
    // -10.
    EXPECT_EQ(static_cast<int32_t>(0xFFFFFFF6u), LastEvent(0).panPoints.tail->value.time);
    omfx::FinishTimelineTrack(session);
}

TEST_F(ClipRegistration, ChannelsBeyondTheHostTrackAreLeftOutAndReported) {
    // The earlier two-channel track is finished first, so the mono track becomes the current one.
    omfx::CreateTimelineTrack(session, "Earlier", 1, 2, 1.0f, 0.5f);
    omfx::FinishTimelineTrack(session);
    // Captured before the mono track exists, so the test can check that the second channel is not
    // routed onto this earlier track.
    CWfOmfTrack* earlierRight = session.currentTracks[1];
    omfx::CreateTimelineTrack(session, "Mono", 1, 1, 1.0f, 0.5f);
    PrepareClip(2);
    // The clip has two channels but the current track has one: channel 0 is placed, and channel 1
    // is dropped with a message naming the clip.
    omfx::AddReelClip(session, clip.record, 0.5f, clip.files);
    EXPECT_EQ(1u, session.currentTracks[0]->events.count);
    EXPECT_EQ(0u, earlierRight->events.count); // not put on the earlier host track
    EXPECT_NE(std::string::npos, progress.MessageLog().find("Take"));
    omfx::FinishTimelineTrack(session);

    // Before any host track, every channel is left out.
    RecordingProgress otherProgress;
    COMFbase fresh(Settings(otherProgress, "/m/"));
    omfx::AddReelClip(fresh, clip.record, 0.5f, clip.files);
    // One message covers the whole clip, not one per dropped channel.
    EXPECT_EQ(1, otherProgress.Count("AddMessage"));
}

TEST_F(ClipRegistration, OverlongMediaPathIsCutTerminatedAndReported) {
    // 4090 characters with no trailing '/', so the file name is appended directly and the path
    // overruns 4095 characters.
    const std::string folder(4090, 'd');
    RecordingProgress longProgress;
    COMFbase longSession(Settings(longProgress, folder.c_str()));
    omfx::CreateTimelineTrack(longSession, "T", 1, 1, 1.0f, 0.5f);
    PrepareClip(1);
    clip.SetFile(0, "abcdefghij.aif");
    omfx::AddReelClip(longSession, clip.record, 0.5f, clip.files);
    const CWfOmfEvent& e = *longSession.currentTracks[0]->events.head->value;
    // Cut at 4095 characters: the 4090 folder characters plus the first five of the name, "abcde",
    // while fileName itself stays whole.
    EXPECT_EQ(4095u, e.record.mediaPath.size());
    EXPECT_EQ(folder + "abcde", e.record.mediaPath);
    EXPECT_EQ("abcdefghij.aif", e.record.fileName);
    EXPECT_NE(std::string::npos, longProgress.MessageLog().find("media path"));
    omfx::FinishTimelineTrack(longSession);
}

TEST_F(ClipRegistration, UnterminatedTextsAreBoundedInTheEventsOnly) {
    omfx::CreateTimelineTrack(session, "T", 1, 1, 1.0f, 0.5f);
    PrepareClip(1);
    // These fields are filled to their ends with no terminator at all.
    std::memset(clip.record.reelName, 'r', sizeof clip.record.reelName);
    std::memset(clip.record.fxName, 'x', sizeof clip.record.fxName);
    std::memset(clip.files.entries[0].name, 'n', sizeof clip.files.entries[0].name);
    omfx::AddReelClip(session, clip.record, 0.5f, clip.files);

    const CWfOmfEvent& e = LastEvent(0);
    // The event copies stop at 259 and 63 characters.
    EXPECT_EQ(std::string(259, 'r'), e.record.reelName);
    EXPECT_EQ(std::string(63, 'x'), e.record.fxName);
    EXPECT_EQ(std::string(124, 'n'), e.record.fileName); // the whole name field, terminated
    EXPECT_EQ("/media/" + std::string(124, 'n'), e.record.mediaPath);
    EXPECT_EQ('r', clip.record.reelName[259]); // the host's record keeps its bytes
    // Exactly one message is expected for this clip.
    EXPECT_EQ(1, progress.Count("AddMessage"));
    omfx::FinishTimelineTrack(session);
}

} // namespace
