// Ownership in the timeline: every track and event is destroyed exactly once, by whoever holds
// it at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/host_clip.h"
#include "support/recording_progress.h"
#include "timeline/session.h"
#include "timeline/session_ops.h"
#include "timeline/wf_omf.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"
#include "timeline/wf_omf_track_list.h"

namespace {

// Records the live track and event counts when it is built, so TracksNow and EventsNow report only
// instances created after that point and are unaffected by anything other tests left alive.
struct LiveCounts {
    int64_t tracks = CWfOmfTrack::LiveInstances();
    int64_t events = CWfOmfEvent::LiveInstances();
    int64_t TracksNow() const { return CWfOmfTrack::LiveInstances() - tracks; }
    int64_t EventsNow() const { return CWfOmfEvent::LiveInstances() - events; }
};

// Returns a heap track that the caller owns, holding n heap events that each carry one gain point
// {i, 1.0f}; with n of 0 the track has no events.
CWfOmfTrack* TrackWithEvents(int n) {
    auto* track = new CWfOmfTrack;
    for (int i = 0; i < n; ++i) {
        auto* event = new CWfOmfEvent;
        event->gainPoints.Append(varyValues{i, 1.0f});
        track->events.Append(event);
    }
    return track;
}

// The root owns a list of track lists. Once appended to trackLists, every list, track and event in
// it must be destroyed by the root's destructor when the block ends.
TEST(TimelineRoot, DestroysEveryTrackAndEventOnce) {
    const LiveCounts base;
    {
        CWfOmf root;
        // Owned by root only from the Append into root.trackLists onwards; until then nothing
        // would free it.
        auto* first = new CTList<CWfOmfTrack*>;
        CWfOmfTrack* a = TrackWithEvents(3);
        CWfOmfTrack* b = TrackWithEvents(0); // a track without events is kept like any other
        first->Append(a);
        first->Append(nullptr); // empty slots are skipped
        first->Append(b);
        first->Append(b); // the same track twice in a row is destroyed once
        auto* second = new CTList<CWfOmfTrack*>;
        second->Append(TrackWithEvents(2));
        root.trackLists->Append(first);
        root.trackLists->Append(nullptr);
        root.trackLists->Append(second);
        // Three distinct tracks exist: a, b (appended twice but created once) and the one built
        // inline. The events are 3 + 0 + 2 = 5.
        EXPECT_EQ(3, base.TracksNow());
        EXPECT_EQ(5, base.EventsNow());
    }
    // Both counts are back to zero after the root's destructor, so b was not destroyed twice and
    // the null slots and null list were passed over.
    EXPECT_EQ(0, base.TracksNow());
    EXPECT_EQ(0, base.EventsNow());
}

// Builds valid baseline settings for the tests to alter one field at a time. frameRate is in
// hundredths, so 2500 becomes an edit rate of 2500/100 (see SettingsReachTheRoot). The session
// keeps the progress pointer, so progress must outlive it.
omfx::ExportSettings Settings(RecordingProgress& progress) {
    omfx::ExportSettings s;
    s.outputPath = "/tmp/out.omf";
    s.mediaFolder = "/media/";
    s.frameRate = 2500;
    s.sampleRate = 48000;
    s.progress = &progress;
    return s;
}

// A session that never reaches the export still owns what it was given: finished tracks, the
// tracks of a host track that was never finished, and their events.
TEST(SessionContainer, ReleasesTheTimelineItStillHolds) {
    // The two stereo tracks give four mono tracks: A_L and A_R are finished, and B's two stay
    // current. The test expects one event per mono track for each clip added, so 2 + 2 events.
    const LiveCounts base;
    {
        RecordingProgress progress;
        COMFbase session(Settings(progress));
        HostClip clip;
        clip.record.channelCount = 2;
        clip.SetGainPoints({{0, 1.0f}, {10, 0.5f}});
        omfx::CreateTimelineTrack(session, "A", 1, 2, 1.0f, 0.5f);
        omfx::AddReelClip(session, clip.record, 0.5f, clip.files);
        // Moves A's two tracks into the session's finished list. B is never finished, so the
        // session must free it itself.
        omfx::FinishTimelineTrack(session);
        omfx::CreateTimelineTrack(session, "B", 1, 2, 1.0f, 0.5f);
        omfx::AddReelClip(session, clip.record, 0.5f, clip.files);
        EXPECT_EQ(4, base.TracksNow());
        EXPECT_EQ(4, base.EventsNow());
    }
    EXPECT_EQ(0, base.TracksNow());
    EXPECT_EQ(0, base.EventsNow());
}

TEST(SessionContainer, SettingsReachTheRoot) {
    // frameRate is given in hundredths. 2997, 2398 and 5994 are expected to become x/1001
    // rationals; the others become frameRate/100. 65535 is the largest accepted rate, since 65536
    // is refused below.
    const struct {
        int frameRate;
        uint16_t num;
        int16_t den;
    } rates[] = {{2997, 30000, 1001}, {2398, 24000, 1001}, {5994, 60000, 1001},
                 {2500, 2500, 100},   {3000, 3000, 100},   {65535, 65535, 100}};
    for (const auto& r : rates) {
        RecordingProgress progress;
        omfx::ExportSettings s = Settings(progress);
        s.frameRate = r.frameRate;
        COMFbase session(s);
        EXPECT_EQ(r.num, session.root->editRateNum) << r.frameRate;
        EXPECT_EQ(r.den, session.root->editRateDen) << r.frameRate;
        EXPECT_TRUE(session.refusal.empty()) << r.frameRate;
    }

    RecordingProgress progress;
    omfx::ExportSettings s = Settings(progress);
    // Every field is set away from its baseline so that each copy into the root can be checked on
    // its own.
    s.compositionName = "Mix down";
    s.sampleRate = 44100;
    s.dropFrame = true;
    s.embedAudio = true;
    s.gainOption = false;
    s.spareFlag = true;
    s.timecodeStart = 108000;
    COMFbase session(s);
    const CWfOmf& root = *session.root;
    EXPECT_EQ(44100u, root.sampleRateNum);
    EXPECT_EQ(1, root.sampleRateDen);
    EXPECT_EQ(1, root.dropFrame);
    EXPECT_EQ(1, root.embedAudio);
    EXPECT_EQ(0, root.gainOption);
    // A single spareFlag of true is expected to land in spareFlags[1] while spareFlags[0] stays 0.
    EXPECT_EQ(0, root.spareFlags[0]);
    EXPECT_EQ(1, root.spareFlags[1]);
    EXPECT_EQ(108000u, root.timecodeStart);
    EXPECT_STREQ("Mix down", root.compositionName);
    EXPECT_STREQ("/tmp/out.omf", root.outputPath);
    EXPECT_STREQ("/media/", session.mediaFolder);
    EXPECT_EQ(&progress, root.progress);
    EXPECT_EQ(&progress, session.progress);
    // A new session starts with no finished tracks and no track lists in the root.
    EXPECT_EQ(0u, session.trackList->tracks->count);
    EXPECT_EQ(0u, root.trackLists->count);
    // Valid settings must make no progress calls at all.
    EXPECT_TRUE(progress.calls.empty());
}

TEST(SessionContainer, SettingsThatCannotGiveAFileRefuseTheSession) {
    // A 256-character output path is expected to be refused, and a 4096-character media folder
    // likewise.
    const std::string longPath(256, 'p');
    const std::string longFolder(4096, 'f');
    const struct {
        const char* what;
        const char* outputPath;
        const char* mediaFolder;
        int frameRate;
        int sampleRate;
        const char* reason;
    } cases[] = {
        {"no output path", nullptr, "/m/", 2500, 48000, "no output path"},
        {"empty output path", "", "/m/", 2500, 48000, "no output path"},
        {"long output path", longPath.c_str(), "/m/", 2500, 48000, "output path is longer"},
        {"long media folder", "/o.omf", longFolder.c_str(), 2500, 48000, "media folder"},
        {"frame rate 0", "/o.omf", "/m/", 0, 48000, "frame rate 0"},
        {"frame rate too high", "/o.omf", "/m/", 65536, 48000, "frame rate 65536"},
        {"sample rate 0", "/o.omf", "/m/", 2500, 0, "sample rate 0"},
        {"negative sample rate", "/o.omf", "/m/", 2500, -1, "sample rate -1"},
    };
    // Each case breaks one setting of otherwise valid settings. The refusal text is matched by
    // substring, so a null output path and an empty one share one reason.
    for (const auto& c : cases) {
        RecordingProgress progress;
        omfx::ExportSettings s = Settings(progress);
        s.outputPath = c.outputPath;
        s.mediaFolder = c.mediaFolder;
        s.frameRate = c.frameRate;
        s.sampleRate = c.sampleRate;
        COMFbase session(s);
        EXPECT_NE(std::string::npos, session.refusal.find(c.reason)) << c.what;
        // Fields stay bounded and terminated whatever came in.
        EXPECT_LT(std::strlen(session.root->outputPath), sizeof session.root->outputPath);
        EXPECT_LT(std::strlen(session.mediaFolder), sizeof session.mediaFolder);
    }
}

// A 400-character name is not a refusal: it is cut to its first 255 characters and reported with
// exactly one message.
TEST(SessionContainer, LongCompositionNameIsShortenedWithAMessage) {
    RecordingProgress progress;
    omfx::ExportSettings s = Settings(progress);
    const std::string name(400, 'c');
    s.compositionName = name.c_str();
    COMFbase session(s);
    EXPECT_EQ(name.substr(0, 255), session.root->compositionName);
    EXPECT_TRUE(session.refusal.empty());
    EXPECT_EQ(1, progress.Count("AddMessage"));

    s.compositionName = nullptr; // taken as empty
    COMFbase unnamed(s);
    EXPECT_STREQ("", unnamed.root->compositionName);
}

// ResetReels clears missingFiles, reelTables 0 to 4, the reel counters and the reel texts, but
// leaves fileCopies and reelTables 5 to 8 alone.
TEST(SessionContainer, ResetReelsEmptiesOnlyItsPartOfTheBookkeeping) {
    RecordingProgress progress;
    COMFbase session(Settings(progress));
    session.ResetReels(); // on a new session: nothing changes
    EXPECT_EQ(0u, session.missingFiles.count);

    session.fileCopies.Append(fileFromTo{"a", "b"});
    session.missingFiles.Append(missingFileListItem{"c", "d"});
    // Putting one entry in every table lets the loop below tell the cleared tables (size 0) from
    // the kept ones (size 1).
    for (auto& table : session.reelTables) {
        table.emplace("reel", "x");
    }
    session.reelCounters[0] = 3;
    session.reelTexts[0] = "text";
    session.ResetReels();
    EXPECT_EQ(1u, session.fileCopies.count);
    EXPECT_EQ(0u, session.missingFiles.count);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(i < 5 ? 0u : 1u, session.reelTables[i].size()) << i;
    }
    EXPECT_EQ(0u, session.reelCounters[0]);
    EXPECT_TRUE(session.reelTexts[0].empty());
}

} // namespace
