// The six entry points as the host calls them: return values, what reaches the progress object,
// sessions behind the handle, and bad handles.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "exports/omf_exports.h"
#include "exports/session_registry.h"
#include "support/host_clip.h"
#include "support/recording_progress.h"
#include "timeline/session.h"
#include "timeline/wf_omf.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"
#include "timeline/wf_omf_track_list.h"

namespace {

// Each test gets its own temporary folder, named with the process id and test name, which is
// removed afterwards with errors ignored.
class Exports : public ::testing::Test {
  protected:
    Exports() {
        dir = std::filesystem::temp_directory_path() /
              ("omfx_exports_" + std::to_string(::getpid()) + "_" + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        output = (dir / "out.omf").string();
        // Appending an empty component makes the path end in a separator; the opening test expects
        // the session's media folder to equal it exactly.
        media = (dir / "").string();
    }
    ~Exports() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Passes p as the session's progress object and writes the new session through handle. It
    // returns the entry point's result, which is 42 on success throughout these tests.
    int Open(void** handle, RecordingProgress& p, char* name = nullptr) {
        char defaultName[] = "Comp";
        return initializeOMFexport(name != nullptr ? name : defaultName, output.data(),
                                   media.data(), 2500, 48000, false, true, false, false, handle, 0,
                                   &p);
    }

    // One stereo host track with one clip, through the entry points.
    void Declare(void** handle) {
        char name[] = "Music";
        HostClip clip;
        clip.record.channelCount = 2;
        clip.record.eventLength = 480;
        clip.SetFile(0, "l.aif");
        clip.SetFile(1, "r.aif");
        // The order the host uses: reels, then track, then clip, then finish; each call returns
        // 42.
        EXPECT_EQ(42, initializeOMFreels(handle));
        EXPECT_EQ(42, createOMFTimelineTrack(name, 1, 2, 1.0f, 0.5f, handle));
        EXPECT_EQ(42, addReelClip(&clip.record, 0.5f, &clip.files, handle));
        EXPECT_EQ(42, finishThisOMFTimelineTrack(handle));
    }

    std::filesystem::path dir;
    std::string output;
    std::string media;
    const int64_t tracksBefore = CWfOmfTrack::LiveInstances();
    const int64_t eventsBefore = CWfOmfEvent::LiveInstances();
};

// Opening makes the handle the current session and sends two progress calls, an item text and then
// a message, both with number 20.
TEST_F(Exports, InitializeOpensASessionAndAnnouncesItself) {
    RecordingProgress progress;
    void* handle = nullptr;
    EXPECT_EQ(42, Open(&handle, progress));
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(handle, omfx::CurrentSession());
    ASSERT_EQ(2u, progress.calls.size());
    EXPECT_EQ("SetItemText", progress.calls[0].op);
    EXPECT_EQ("Initializing OMF Export!", progress.calls[0].text);
    EXPECT_EQ(20, progress.calls[0].number);
    EXPECT_EQ("AddMessage", progress.calls[1].op);
    EXPECT_EQ("Initializing OMF Export!", progress.calls[1].text);
    EXPECT_EQ(20, progress.calls[1].number);
    auto* session = static_cast<COMFbase*>(handle);
    EXPECT_EQ(output, session->root->outputPath);
    EXPECT_EQ(media, session->mediaFolder);
    EXPECT_EQ(1, session->root->embedAudio);
}

// A host answer of 1 to QueryCancel makes the make return 1 and write nothing, leaving the
// timeline intact for a later make.
TEST_F(Exports, DeclinedRunLeavesTheSessionForAnotherTry) {
    RecordingProgress progress;
    void* handle = nullptr;
    Open(&handle, progress);
    Declare(&handle);
    progress.Clear();

    RecordingProgress makeProgress;
    makeProgress.queryCancelAnswer = 1;
    // For an item count of 3, the totals given to the host before the question are 60 items and 6
    // bytes, with both counts at 0.
    EXPECT_EQ(1, makeOMFFile(&makeProgress, 3, &handle));
    EXPECT_EQ((std::vector<std::string>{"SetItemText", "SetStageText", "QueryCancel"}),
              makeProgress.Ops());
    EXPECT_EQ("Starting OMF export.", makeProgress.calls[0].text);
    EXPECT_EQ(0, makeProgress.calls[0].number);
    EXPECT_EQ("", makeProgress.calls[1].text);
    EXPECT_EQ(0, makeProgress.calls[1].number);
    const ProgressCall& query = makeProgress.calls[2];
    EXPECT_EQ(60u, query.totalItems); // set before the host is asked
    EXPECT_EQ(0u, query.itemCount);
    EXPECT_EQ(6u, query.totalBytes);
    EXPECT_EQ(0u, query.byteCount);
    // Nothing reaches the session's own progress object when the run is declined.
    EXPECT_TRUE(progress.calls.empty());
    auto* session = static_cast<COMFbase*>(handle);
    ASSERT_NE(nullptr, session->root);
    // The stereo Music track is held as two tracks.
    EXPECT_EQ(2u, session->trackList->tracks->count);

    // Any other answer, 2 included, runs the export; the run reports to the session's object.
    makeProgress.queryCancelAnswer = 2;
    makeProgress.Clear();
    // After a completed run the root is cleared and every track and event is destroyed.
    EXPECT_EQ(42, makeOMFFile(&makeProgress, 3, &handle));
    EXPECT_EQ(nullptr, session->root);
    EXPECT_EQ(tracksBefore, CWfOmfTrack::LiveInstances());
    EXPECT_EQ(eventsBefore, CWfOmfEvent::LiveInstances());
}

// Three bad handles are tried: a null pointer, a pointer to null and a pointer to something that
// is not a session. Each setup entry point returns 42 and does nothing; opening with a null handle
// pointer also sends nothing.
TEST_F(Exports, BadHandlesAreIgnored) {
    RecordingProgress progress;
    char name[] = "T";
    HostClip clip;
    int notASession = 0;
    void* unknown = &notASession;
    void* null = nullptr;
    for (void** handle : {static_cast<void**>(nullptr), &null, &unknown}) {
        EXPECT_EQ(42, initializeOMFreels(handle));
        EXPECT_EQ(42, createOMFTimelineTrack(name, 1, 2, 1.0f, 0.5f, handle));
        EXPECT_EQ(42, addReelClip(&clip.record, 0.5f, &clip.files, handle));
        EXPECT_EQ(42, finishThisOMFTimelineTrack(handle));
    }
    EXPECT_EQ(42, Open(nullptr, progress));
    EXPECT_TRUE(progress.calls.empty());
    // A make on such a handle writes nothing and says so, rather than staying silent.
    for (void** handle : {static_cast<void**>(nullptr), &null, &unknown}) {
        RecordingProgress makeProgress;
        EXPECT_EQ(42, makeOMFFile(&makeProgress, 1, handle));
        ASSERT_EQ(1u, makeProgress.calls.size());
        EXPECT_EQ("AddMessage", makeProgress.calls[0].op);
        EXPECT_EQ("There was a failure indicated in the export!\n", makeProgress.calls[0].text);
        EXPECT_EQ(21, makeProgress.calls[0].number);
    }
    EXPECT_EQ(tracksBefore, CWfOmfTrack::LiveInstances());
    // The int behind the unknown handle is still 0, so it was never written as if it were a
    // session.
    EXPECT_EQ(0, notASession);
}

// A null clip record and a null file list each add one message and no event to the open track.
TEST_F(Exports, MissingClipRecordIsReportedAndSkipped) {
    RecordingProgress progress;
    void* handle = nullptr;
    Open(&handle, progress);
    char name[] = "T";
    createOMFTimelineTrack(name, 1, 1, 1.0f, 0.5f, &handle);
    progress.Clear();
    HostClip clip;
    EXPECT_EQ(42, addReelClip(nullptr, 0.5f, &clip.files, &handle));
    EXPECT_EQ(42, addReelClip(&clip.record, 0.5f, nullptr, &handle));
    EXPECT_EQ(2, progress.Count("AddMessage"));
    EXPECT_EQ(0u, static_cast<COMFbase*>(handle)->currentTracks[0]->events.count);
    // Closes the track left open so the session is in a finished state.
    finishThisOMFTimelineTrack(&handle);
}

// Two open sessions coexist and the newest becomes current. Opening a third releases both finished
// ones, so their handles no longer resolve.
TEST_F(Exports, SessionsAreIndependentAndFinishedOnesAreReleasedByTheNext) {
    RecordingProgress p1;
    RecordingProgress p2;
    void* first = nullptr;
    void* second = nullptr;
    Open(&first, p1);
    // Taken after the first open, so the second open, with the first still unfinished, must raise
    // it by exactly one.
    const int live = omfx::LiveSessionCount();
    Open(&second, p2);
    ASSERT_NE(first, second);
    EXPECT_EQ(second, omfx::CurrentSession());
    EXPECT_EQ(live + 1, omfx::LiveSessionCount()); // an unfinished session is kept
    Declare(&first);
    Declare(&second);
    EXPECT_EQ(2u, static_cast<COMFbase*>(first)->trackList->tracks->count);
    EXPECT_EQ(2u, static_cast<COMFbase*>(second)->trackList->tracks->count);

    // Each export reports to the progress object its own session was opened with.
    RecordingProgress makeProgress;
    p1.Clear();
    p2.Clear();
    EXPECT_EQ(42, makeOMFFile(&makeProgress, 1, &second));
    // The second session's export sends nothing to the first session's object.
    EXPECT_TRUE(p1.calls.empty());
    EXPECT_EQ(42, makeOMFFile(&makeProgress, 1, &first));

    // Both are finished: the next session releases them, and their handles go dead.
    RecordingProgress p3;
    void* third = nullptr;
    Open(&third, p3);
    EXPECT_EQ(nullptr, omfx::FindSession(&first));
    EXPECT_EQ(nullptr, omfx::FindSession(&second));
    // The stale handle still gets 42, and no track objects remain afterwards.
    EXPECT_EQ(42, makeOMFFile(&makeProgress, 1, &first)); // a stale handle does nothing
    EXPECT_EQ(tracksBefore, CWfOmfTrack::LiveInstances());
}

TEST_F(Exports, ASecondMakeOfTheSameSessionWritesNothing) {
    RecordingProgress progress;
    void* handle = nullptr;
    Open(&handle, progress);
    Declare(&handle);
    RecordingProgress makeProgress;
    EXPECT_EQ(42, makeOMFFile(&makeProgress, 1, &handle));
    progress.Clear();
    // The first make consumed the timeline; the repeat still returns 42.
    EXPECT_EQ(42, makeOMFFile(&makeProgress, 1, &handle));
    EXPECT_EQ(1, progress.Count("AddMessage")); // says it has already run
}

} // namespace
