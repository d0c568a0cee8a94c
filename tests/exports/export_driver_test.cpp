// The export driver with stand-in writers: what the writer is given, how each outcome is
// reported, and that the timeline is gone afterwards whatever happened.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "exports/export_driver.h"
#include "support/host_clip.h"
#include "support/recording_progress.h"
#include "timeline/session.h"
#include "timeline/session_ops.h"
#include "timeline/wf_omf.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"
#include "timeline/wf_omf_track_list.h"

namespace {

// What a stand-in writer is to do.
struct Plan {
    // When set, the constructor throws plan.code before marking the writer constructed, so no
    // Finish can follow.
    bool throwOnConstruct;
    bool throwInConvert;
    bool throwOnFinish;
    bool throwOther; // something that is not a failure code
    int code;        // the code thrown
    // Returned by Convert when nothing is thrown. In the cases below, 0 makes the driver report a
    // failure, while 1 and 7 leave it silent.
    int32_t result;  // of the run
};

// What a stand-in writer is to do, and what it saw.
struct Script {
    // The default plan throws nothing and returns 1, the completed-run case.
    Plan plan{false, false, false, false, 0, 1};
    bool constructed = false;
    bool finished = false;
    CWfOmf* root = nullptr;
    CProgressDlg* progress = nullptr;
    std::string compositionName;
    std::string outputPath;
    std::string mediaPrefix;
    // Stays -1 until Convert copies the root's item count, so a run that never reached Convert is
    // visible.
    int itemCount = -1;
    std::vector<std::string> trackNames;
    int events = 0;
};

// Records into the shared Script everything the driver hands it, then throws or returns as the
// plan says. It holds a reference, so the Script must outlive it.
class ScriptedWriter final : public omfx::ExportWriter {
  public:
    explicit ScriptedWriter(Script& s) : s_(s) {
        if (s_.plan.throwOnConstruct) {
            throw s_.plan.code;
        }
        s_.constructed = true;
    }
    // Convert reads mediaPrefix and itemCount through the root stored here, so the driver must
    // call Attach first.
    void Attach(CWfOmf* root, CProgressDlg* progress) override {
        s_.root = root;
        s_.progress = progress;
    }
    int32_t Convert(const char* compositionName, const char* outputPath,
                    TrackGroupList* trackLists) override {
        s_.compositionName = compositionName;
        s_.outputPath = outputPath;
        s_.mediaPrefix = s_.root->mediaPrefix;
        s_.itemCount = s_.root->itemCount;
        // Every track of every group is recorded; in the harness the stereo track A shows up as
        // A_L and A_R, and B as one track.
        for (CTList<CWfOmfTrack*>* group : *trackLists) {
            for (CWfOmfTrack* track : *group) {
                s_.trackNames.push_back(track->name);
                s_.events += static_cast<int>(track->events.count);
            }
        }
        // Everything is recorded before any throw, so even a failing run shows what the writer was
        // given.
        if (s_.plan.throwInConvert) {
            throw s_.plan.code;
        }
        if (s_.plan.throwOther) {
            throw std::runtime_error("not a failure code");
        }
        return s_.plan.result;
    }
    // The flag is set before the throw, so the case where the end of the writer fails still counts
    // as finished.
    void Finish() override {
        s_.finished = true;
        if (s_.plan.throwOnFinish) {
            throw s_.plan.code;
        }
    }

  private:
    Script& s_;
};

// A session with two host tracks (stereo with a clip, mono without) and a scripted writer.
struct Harness {
    // The session's progress pointer is this harness's recorder, which the driver reports to.
    Harness() {
        omfx::ExportSettings s;
        s.compositionName = "Comp";
        s.outputPath = "/tmp/driver.omf";
        s.mediaFolder = "/media/";
        s.frameRate = 2500;
        s.sampleRate = 48000;
        s.progress = &progress;
        session = std::make_unique<COMFbase>(s);
        // Two host tracks: stereo with a clip, mono without.
        HostClip clip;
        clip.record.channelCount = 2;
        omfx::CreateTimelineTrack(*session, "A", 1, 2, 1.0f, 0.5f);
        omfx::AddReelClip(*session, clip.record, 0.5f, clip.files);
        omfx::FinishTimelineTrack(*session);
        omfx::CreateTimelineTrack(*session, "B", 3, 1, 1.0f, 0.5f);
        omfx::FinishTimelineTrack(*session);
        // Cleared so tests see only what the driver reports, not what building the tracks sent.
        progress.Clear();
    }
    // The session is destroyed before any member, while the script and progress it may point to
    // are still alive.
    ~Harness() { session.reset(); }

    // The factory builds a writer bound to this harness's script; the driver decides whether it
    // calls the factory at all.
    void RunDriver(int itemCount = 5) {
        omfx::RunExportDriver(*session, itemCount, [this]() -> std::unique_ptr<omfx::ExportWriter> {
            return std::make_unique<ScriptedWriter>(script);
        });
    }

    // The root pointer must be cleared and the live track and event counts back to those taken
    // when the harness was built.
    void ExpectTimelineGone() {
        EXPECT_EQ(nullptr, session->root);
        EXPECT_EQ(tracksBefore, CWfOmfTrack::LiveInstances());
        EXPECT_EQ(eventsBefore, CWfOmfEvent::LiveInstances());
    }

    // These are declared before session, so they are initialized before the constructor body
    // creates any timeline objects.
    const int64_t tracksBefore = CWfOmfTrack::LiveInstances();
    const int64_t eventsBefore = CWfOmfEvent::LiveInstances();
    RecordingProgress progress;
    std::unique_ptr<COMFbase> session;
    Script script;
};

// Using the harness as a base gives each TEST_F a prepared session and script.
class ExportDriverTest : public ::testing::Test, public Harness {};

TEST_F(ExportDriverTest, HandsTheTimelineToTheWriterAndDestroysItAfterACompletedRun) {
    CWfOmf* root = session->root;
    RunDriver(5);
    EXPECT_TRUE(script.constructed);
    EXPECT_TRUE(script.finished);
    EXPECT_EQ(root, script.root);
    EXPECT_EQ(&progress, script.progress);
    EXPECT_EQ("Comp", script.compositionName);
    EXPECT_EQ("/tmp/driver.omf", script.outputPath);
    EXPECT_EQ("/media/", script.mediaPrefix);
    EXPECT_EQ(5, script.itemCount);
    EXPECT_EQ((std::vector<std::string>{"A_L", "A_R", "B"}), script.trackNames);
    // The one clip on the two-channel track A yields two events in total across the three tracks.
    EXPECT_EQ(2, script.events);
    EXPECT_EQ(nullptr, session->trackList->tracks); // handed over
    EXPECT_TRUE(progress.calls.empty());            // a completed run: nothing from the driver
    ExpectTimelineGone();
}

// Each row runs on its own harness. The numbers list covers every progress call in order, not only
// messages, so an empty list means the driver reported nothing.
TEST_F(ExportDriverTest, ReportsEachOutcomeAndAlwaysDestroysTheTimeline) {
    const struct {
        const char* what;
        Plan plan;
        std::vector<std::string> messages;
        std::vector<int> numbers;
        bool finished;
    } cases[] = {
        // plan: construct, convert, finish, other, code, result
        {"stopped run",
         {false, false, false, false, 0, 0},
         {"There was a failure indicated in the export!\n"},
         {21},
         true},
        {"failed run (already reported by the writer)",
         {false, false, false, false, 0, 7},
         {},
         {},
         true},
        {"construction throws",
         {true, false, false, false, -5, 1},
         {"OMF_FAILURE -5 (clip 0)\n"},
         {0},
         false},
        {"run throws",
         {false, true, false, false, 123, 1},
         {"OMF_FAILURE 123 (clip 0)\n"},
         {0},
         true},
        {"end of the writer throws",
         {false, false, true, false, 9, 1},
         {"OMF_FAILURE 9 (clip 0)\n"},
         {0},
         true},
        {"run throws something else",
         {false, false, false, true, 0, 1},
         {"There was a failure indicated in the export!\n"},
         {21},
         true},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so each case's session and tracks are gone before the next
        // case starts.
        Harness fresh; // a new session per case
        fresh.script.plan = c.plan;
        fresh.RunDriver();
        EXPECT_EQ(c.messages, fresh.progress.Texts("AddMessage")) << c.what;
        std::vector<int> numbers;
        for (const ProgressCall& call : fresh.progress.calls) {
            numbers.push_back(call.number);
        }
        EXPECT_EQ(c.numbers, numbers) << c.what;
        EXPECT_EQ(c.finished, fresh.script.finished) << c.what;
        EXPECT_EQ(nullptr, fresh.session->root) << c.what;
        EXPECT_EQ(fresh.tracksBefore, CWfOmfTrack::LiveInstances()) << c.what;
        EXPECT_EQ(fresh.eventsBefore, CWfOmfEvent::LiveInstances()) << c.what;
    }
}

// Without an output path the session is refused. The driver builds no writer, sends the reason and
// then the general failure line, and still destroys the timeline.
TEST_F(ExportDriverTest, ARefusedSessionWritesNothingAndSaysWhy) {
    omfx::ExportSettings s;
    s.outputPath = nullptr;
    s.frameRate = 2500;
    s.sampleRate = 48000;
    s.progress = &progress;
    session = std::make_unique<COMFbase>(s);
    omfx::CreateTimelineTrack(*session, "T", 1, 1, 1.0f, 0.5f);
    omfx::FinishTimelineTrack(*session);
    RunDriver();
    EXPECT_FALSE(script.constructed);
    const std::vector<std::string> texts = progress.Texts("AddMessage");
    ASSERT_EQ(2u, texts.size());
    EXPECT_NE(std::string::npos, texts[0].find("no output path"));
    EXPECT_EQ("There was a failure indicated in the export!\n", texts[1]);
    ExpectTimelineGone();
}

// The first run consumes the timeline, so the second builds no writer and sends one message.
TEST_F(ExportDriverTest, ASecondRunOfTheSameSessionWritesNothing) {
    RunDriver();
    progress.Clear();
    Script second;
    omfx::RunExportDriver(*session, 1, [&]() -> std::unique_ptr<omfx::ExportWriter> {
        return std::make_unique<ScriptedWriter>(second);
    });
    EXPECT_FALSE(second.constructed);
    EXPECT_EQ(1, progress.Count("AddMessage"));
    ExpectTimelineGone();
}

// With the session's progress pointer cleared, even a thrown failure code is reported nowhere.
TEST_F(ExportDriverTest, WithoutAProgressObjectNothingIsReported) {
    session->progress = nullptr;
    script.plan.throwInConvert = true;
    script.plan.code = 3;
    RunDriver();
    EXPECT_TRUE(progress.calls.empty());
    ExpectTimelineGone();
}

// A track created but never finished is not handed to the writer. Its two channel instances stay
// alive until the session itself is reset.
TEST_F(ExportDriverTest, UnfinishedTracksOutliveTheRunOnlyUntilTheSessionGoes) {
    omfx::CreateTimelineTrack(*session, "Open", 1, 2, 1.0f, 0.5f); // never finished
    RunDriver();
    EXPECT_EQ((std::vector<std::string>{"A_L", "A_R", "B"}), script.trackNames);
    EXPECT_EQ(tracksBefore + 2, CWfOmfTrack::LiveInstances());
    session.reset();
    EXPECT_EQ(tracksBefore, CWfOmfTrack::LiveInstances());
}

} // namespace
