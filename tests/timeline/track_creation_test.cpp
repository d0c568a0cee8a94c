// Host tracks into mono tracks: names, channel numbers, gains, finishing, and bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_progress.h"
#include "timeline/session.h"
#include "timeline/session_ops.h"
#include "timeline/wf_omf_track.h"
#include "timeline/wf_omf_track_list.h"

namespace {

class TrackCreation : public ::testing::Test {
  protected:
    // progress is declared before session, so it is constructed first and the pointer that
    // Settings stores refers to a live object. It is also destroyed after session.
    TrackCreation() : session(Settings(progress)) {}

    static omfx::ExportSettings Settings(RecordingProgress& progress) {
        omfx::ExportSettings s;
        s.compositionName = "Comp";
        s.outputPath = "/tmp/out.omf";
        s.mediaFolder = "/media/";
        s.frameRate = 2500;
        s.sampleRate = 48000;
        s.progress = &progress;
        return s;
    }

    // Copies the session's finished track pointers in list order; the session still owns the
    // tracks.
    std::vector<CWfOmfTrack*> Finished() const {
        return {session.trackList->tracks->begin(), session.trackList->tracks->end()};
    }
    std::vector<std::string> FinishedNames() const {
        std::vector<std::string> names;
        for (CWfOmfTrack* t : Finished()) {
            names.push_back(t->name);
        }
        return names;
    }

    RecordingProgress progress;
    COMFbase session;
};

// One channel keeps the bare name. Two channels take _L and _R, and six take the 5.1 suffixes. Any
// other count gets numbered suffixes, and 0 and negative counts make a single "_1" track.
TEST_F(TrackCreation, NamesAndChannelNumbersByChannelCount) {
    const struct {
        short n;
        std::vector<std::string> names;
    } cases[] = {
        {0, {"Mix_1"}},
        {1, {"Mix"}},
        {2, {"Mix_L", "Mix_R"}},
        {6, {"Mix_L", "Mix_R", "Mix_Ls", "Mix_Rs", "Mix_C", "Mix_LFE"}},
        {8, {"Mix_1", "Mix_2", "Mix_3", "Mix_4", "Mix_5", "Mix_6", "Mix_7", "Mix_8"}},
        {3, {"Mix_1", "Mix_2", "Mix_3"}},
        {-2, {"Mix_1"}},
    };
    for (const auto& c : cases) {
        // The finished list builds up across cases, so only the tracks added after this count are
        // compared.
        const std::size_t before = session.trackList->tracks->count;
        omfx::CreateTimelineTrack(session, "Mix", 10, c.n, 1.0f, 0.5f);
        omfx::FinishTimelineTrack(session);
        std::vector<std::string> names = FinishedNames();
        names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(c.names, names) << "n = " << c.n;
        const std::vector<CWfOmfTrack*> tracks = Finished();
        for (std::size_t k = 0; k < c.names.size(); ++k) {
            // Channel numbers start at the given first channel (10) and rise by one per mono
            // track. currentTracks still points at the same tracks after finishing.
            EXPECT_EQ(10 + k, tracks[before + k]->channelNumber) << "n = " << c.n;
            EXPECT_EQ(tracks[before + k], session.currentTracks[k]);
        }
    }
    EXPECT_TRUE(progress.calls.empty()); // good input says nothing
}

// Gains become rationals over 536870912. Pan 0.5 gives both sides g, pan 0 silences the right and
// pan 1 the left, and 0.25 or 0.75 halves the opposite side.
TEST_F(TrackCreation, StereoPanFoldsIntoTheGains) {
    const float g = 0.5f;
    const struct {
        float pan;
        float left;
        float right;
    } cases[] = {
        {0.0f, g, 0.0f}, {0.49f, g, g}, // the thresholds are strict
        {0.5f, g, g},    {0.51f, g, g}, {0.75f, 0.5f * g, g}, {1.0f, 0.0f, g}, {0.25f, g, 0.5f * g},
    };
    for (const auto& c : cases) {
        omfx::CreateTimelineTrack(session, "S", 1, 2, g, c.pan);
        // The expected values come from the same converter, so only the pan handling is under test
        // here.
        const GainRational expectLeft = omfx::GainToRational(c.left);
        const GainRational expectRight = omfx::GainToRational(c.right);
        EXPECT_EQ(expectLeft.numerator, session.currentTracks[0]->gain.numerator) << c.pan;
        EXPECT_EQ(expectRight.numerator, session.currentTracks[1]->gain.numerator) << c.pan;
        EXPECT_EQ(536870912, session.currentTracks[0]->gain.denominator);
        omfx::FinishTimelineTrack(session);
    }
    // Pan is ignored for every other channel count.
    omfx::CreateTimelineTrack(session, "M", 1, 1, 0.5f, 0.0f);
    // 0.5 is 268435456/536870912. Pan is ignored for mono, and for six channels each track keeps
    // gain 1.0, which is 536870912, despite a pan of 1.0.
    EXPECT_EQ(268435456, session.currentTracks[0]->gain.numerator);
    omfx::CreateTimelineTrack(session, "Six", 1, 6, 1.0f, 1.0f);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(536870912, session.currentTracks[k]->gain.numerator) << k;
    }
    omfx::FinishTimelineTrack(session);
}

// The second finish right after the first must not append A_L and A_R again, and B keeps its own
// single track.
TEST_F(TrackCreation, FinishAppendsEachTrackOnceInChannelOrder) {
    omfx::CreateTimelineTrack(session, "A", 1, 2, 1.0f, 0.5f);
    omfx::FinishTimelineTrack(session);
    omfx::FinishTimelineTrack(session); // a repeated finish must not add the tracks twice
    omfx::CreateTimelineTrack(session, "B", 3, 1, 1.0f, 0.5f);
    omfx::FinishTimelineTrack(session);
    EXPECT_EQ((std::vector<std::string>{"A_L", "A_R", "B"}), FinishedNames());

    // A finish with no track declared since the last one adds nothing.
    omfx::FinishTimelineTrack(session);
    EXPECT_EQ(3u, session.trackList->tracks->count);
}

// Declaring a new host track while tracks are still unfinished destroys them, so the live count
// falls from +4 to +1 and only Kept reaches the finished list.
TEST_F(TrackCreation, UnfinishedTracksAreNotLeakedOrExported) {
    const int64_t live = CWfOmfTrack::LiveInstances();
    omfx::CreateTimelineTrack(session, "Lost", 1, 4, 1.0f, 0.5f);
    EXPECT_EQ(live + 4, CWfOmfTrack::LiveInstances());
    omfx::CreateTimelineTrack(session, "Kept", 1, 1, 1.0f, 0.5f); // replaces the unfinished ones
    EXPECT_EQ(live + 1, CWfOmfTrack::LiveInstances());
    omfx::FinishTimelineTrack(session);
    EXPECT_EQ((std::vector<std::string>{"Kept"}), FinishedNames());
}

// 40 channels are clamped to 32. channelCount and currentTrackCount both become 32, the numbered
// names stop at Wide_32, and one message names the original count.
TEST_F(TrackCreation, MoreThan32ChannelsMakeExactly32Tracks) {
    omfx::CreateTimelineTrack(session, "Wide", 1, 40, 1.0f, 0.5f);
    EXPECT_EQ(32, session.channelCount);
    EXPECT_EQ(32, session.currentTrackCount);
    omfx::FinishTimelineTrack(session);
    const std::vector<std::string> names = FinishedNames();
    ASSERT_EQ(32u, names.size());
    EXPECT_EQ("Wide_32", names.back());
    EXPECT_NE(std::string::npos, progress.MessageLog().find("40 channels"));
}

TEST_F(TrackCreation, ChannelNumbersWrapAt16Bits) {
    // A first channel of -1 is stored as 16-bit 65535, so the next two tracks wrap to 0 and 1.
    omfx::CreateTimelineTrack(session, "W", -1, 3, 1.0f, 0.5f); // 65535 as unsigned
    EXPECT_EQ(65535, session.currentTracks[0]->channelNumber);
    EXPECT_EQ(0, session.currentTracks[1]->channelNumber);
    EXPECT_EQ(1, session.currentTracks[2]->channelNumber);
    EXPECT_EQ(65535, session.firstChannel);
    omfx::FinishTimelineTrack(session);
}

// A 300-character name is cut to 255 for all six tracks, and a gain of 4.0 saturates at
// 2147483647. Only two messages are expected in total, one per problem and not one per track.
TEST_F(TrackCreation, LongNamesAndHugeGainsAreBoundedAndReported) {
    const std::string longName(300, 'n');
    omfx::CreateTimelineTrack(session, longName.c_str(), 1, 6, 4.0f, 0.5f);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(longName.substr(0, 255), session.currentTracks[k]->name);
        EXPECT_EQ(2147483647, session.currentTracks[k]->gain.numerator);
    }
    const std::string log = progress.MessageLog();
    EXPECT_NE(std::string::npos, log.find("shortened"));
    EXPECT_NE(std::string::npos, log.find("limited"));
    EXPECT_EQ(2, progress.Count("AddMessage"));
    omfx::FinishTimelineTrack(session);

    // A null name is taken as empty.
    progress.Clear();
    omfx::CreateTimelineTrack(session, nullptr, 1, 2, 1.0f, 0.5f);
    // A null name is treated as empty, so the stereo suffixes stand alone.
    EXPECT_STREQ("_L", session.currentTracks[0]->name);
    omfx::FinishTimelineTrack(session);
    EXPECT_TRUE(progress.calls.empty());
}

} // namespace
