// Whole runs seen through the host's progress object: every call, its text and number, in order,
// and the counters the run sets; how each kind of stop and failure ends the run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32_file.h"
#include "toolkit/omf_test_hooks.h"
#include "writer/sound_data.h"
#include "writer/toolkit_session.h"
#include "writer/writer_fixture.h"

using writer_test::Clip;
using writer_test::ScratchDir;
using writer_test::Session;

namespace {

// Reduces a call to what the expected lists compare. Text calls show their text and number,
// counting calls their number, and others only their name; the counters each call carries are
// checked separately.
std::string Render(const ProgressCall& c) {
    if (c.op == "SetItemText" || c.op == "SetStageText" || c.op == "AddMessage") {
        return c.op + "(" + c.text + "," + std::to_string(c.number) + ")";
    }
    if (c.op == "StepBytes" || c.op == "Refresh" || c.op == "Update" || c.op == "StartStage") {
        return c.op + "(" + std::to_string(c.number) + ")";
    }
    return c.op;
}

std::vector<std::string> Rendered(const RecordingProgress& progress) {
    std::vector<std::string> out;
    for (const ProgressCall& c : progress.calls) {
        out.push_back(Render(c));
    }
    return out;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// One item step, as the host sees it.
const std::vector<std::string> kStep = {"StepItem", "StepBytes(1)", "Refresh(0)", "Update(0)"};
// The calls that open a stage.
const std::vector<std::string> kStageStart = {"StartStage(1)", "Refresh(0)", "Update(1)"};

// The end of a completed run: the closing item text, EndRun, then the exit messages. An aborted
// run ends with the same last four calls but never shows the closing text.
std::vector<std::string> Closing() {
    return {"SetItemText(Writing Data and Closing Files,13)",
            "Refresh(0)",
            "Update(0)",
            "EndRun",
            "AddMessage(\n,0)",
            "AddMessage(Exiting OMF Export.,7)",
            "AddMessage(\n,0)"};
}

// The start of every run: BeginRun, the build date line, the first stage with the output path as
// its item, then the stage opening.
std::vector<std::string> SetUpReport(const std::string& outputPath) {
    std::vector<std::string> calls = {"BeginRun", "AddMessage(   18 4 19,0)",
                                      "SetStageText(Converting OMF File,7)",
                                      "SetItemText(" + outputPath + ",0)"};
    Append(calls, kStageStart);
    return calls;
}

struct SharedMedia {
    // Writes tone.aif: a 440 Hz tone in 16 bits at 48 kHz, 96000 frames (2 s) unless another
    // length is given.
    explicit SharedMedia(const ScratchDir& dir, uint32_t frames = 96000) {
        writer_test::WriteAifc(dir.File("tone.aif"), 48000, 16, frames,
                               writer_test::ToneSamples(frames, 440, 48000));
    }
};

TEST(RunProgress, RunWithoutEventsReportsEveryStageWithEmptyLoops) {
    ScratchDir dir;
    // Embedded, so the media stage is the one that encapsulates audio.
    Session session(dir, /*embed=*/true);
    session.AddTrack("Empty");
    RecordingProgress progress;
    // A track with no clips still succeeds, and each walk still opens its stage with nothing to
    // report.
    ASSERT_EQ(writer_test::RunWriter(session, &progress), 1);

    std::vector<std::string> expected = SetUpReport(session.OutputPath());
    // With no events, only the set-up stage's item step comes before the media check stage, which
    // reports nothing.
    Append(expected, {"StepItem", "StepBytes(1)", "Refresh(0)", "Update(0)",
                      "SetStageText(Checking Media Files,9)"});
    Append(expected,
           {"SetStageText(Converting OMF File,7)", "SetItemText(Making Reel Objects,12)"});
    Append(expected, kStageStart);
    Append(expected, kStep);
    expected.push_back("SetStageText(Making Tape Reels,6)");
    expected.push_back("SetStageText(Making Media Objects  Encapsulating Audio,4)");
    Append(expected, kStageStart);
    // The media stage opens and makes one byte step even with nothing to encapsulate.
    Append(expected,
           {"StepBytes(1)", "Refresh(0)", "Update(0)", "SetStageText(Extracting Sound Data,3)"});
    Append(expected, {"SetStageText(Making Composition Tracks,8)",
                      "SetItemText(Making Composition Objects,14)"});
    Append(expected, kStageStart);
    Append(expected, Closing());
    EXPECT_EQ(Rendered(progress), expected);

    // Totals: 16 per item of the host's count, nothing per event.
    for (const ProgressCall& c : progress.calls) {
        if (c.op == "SetStageText" && c.text == "Converting OMF File") {
            EXPECT_EQ(c.totalItems, 16u);
            EXPECT_EQ(c.totalBytes, 0u);
        }
    }
    const nlohmann::json omf = writer_test::ReadOmf(session.OutputPath());
    ASSERT_FALSE(omf.contains("error")) << omf.dump();
    const nlohmann::json* comp = writer_test::CompositionMob(omf);
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->at("slots").size(), 1u); // the timecode track only
}

TEST(RunProgress, OneReferencedClipReportsEachWalkInOrder) {
    ScratchDir dir;
    SharedMedia media(dir);
    // Not embedded, so the media stage makes references.
    Session session(dir);
    CWfOmfTrack& track = session.AddTrack("A1");
    Clip clip;
    clip.mediaLength = 96000;
    clip.masterLength = 96000;
    session.AddClip(track, clip);
    RecordingProgress progress;
    ASSERT_EQ(writer_test::RunWriter(session, &progress), 1);

    const std::string origin = dir.File("tone.aif");
    // How each event shows in the media check and in sound extraction: the item text and a byte
    // step, with no StepItem.
    const std::vector<std::string> eventReport = {"SetItemText(" + origin + ",0)", "StepBytes(1)",
                                                  "Refresh(0)", "Update(0)"};
    // How each event shows in the reel and composition walks, which do step an item.
    std::vector<std::string> stepped = {"SetItemText(" + origin + ",0)"};
    Append(stepped, kStep);

    std::vector<std::string> expected = SetUpReport(session.OutputPath());
    Append(expected, kStep);
    expected.push_back("SetStageText(Checking Media Files,9)");
    Append(expected, eventReport);
    Append(expected,
           {"SetStageText(Converting OMF File,7)", "SetItemText(Making Reel Objects,12)"});
    Append(expected, kStageStart);
    Append(expected, kStep);
    expected.push_back("SetStageText(Making Tape Reels,6)");
    Append(expected, stepped);
    expected.push_back("SetStageText(Making Media Object References,5)");
    Append(expected, kStageStart);
    Append(expected,
           {"StepBytes(1)", "Refresh(0)", "Update(0)", "SetStageText(Extracting Sound Data,3)"});
    Append(expected, eventReport);
    Append(expected, {"SetStageText(Making Composition Tracks,8)",
                      "SetItemText(Making Composition Objects,14)"});
    Append(expected, kStageStart);
    Append(expected, stepped); // the channel, with its first event
    Append(expected, stepped); // the clip
    Append(expected, Closing());
    EXPECT_EQ(Rendered(progress), expected);

    // Counters as each stage opened: 4 per event + 16 per item, then the media stage's item
    // count, then the composition's event count.
    std::vector<std::string> stageTotals;
    for (const ProgressCall& c : progress.calls) {
        if (c.op == "SetStageText") {
            stageTotals.push_back(c.text + ":" + std::to_string(c.totalItems) + "/" +
                                  std::to_string(c.totalBytes));
        }
    }
    // The first stage text is where the run's totals are set.
    EXPECT_EQ(stageTotals.front(), "Converting OMF File:20/1");
    EXPECT_NE(
        std::find(stageTotals.begin(), stageTotals.end(), "Making Media Object References:1/1"),
        stageTotals.end());
    EXPECT_NE(std::find(stageTotals.begin(), stageTotals.end(), "Making Composition Tracks:1/1"),
              stageTotals.end());
}

TEST(RunProgress, RunWithoutProgressObjectCompletesSilently) {
    ScratchDir dir;
    SharedMedia media(dir);
    Session session(dir, true);
    session.AddClip(session.AddTrack("A1"), Clip{});
    // Without a progress object the result and the written file must be the same.
    EXPECT_EQ(writer_test::RunWriter(session, nullptr), 1);
    EXPECT_TRUE(writer_test::FileExists(session.OutputPath()));
    // No toolkit session is left open after the run.
    EXPECT_EQ(omfx::ToolkitSession(), nullptr);
}

// One abort point: the call that triggers it, whether media is embedded, and a stage text that
// must not appear afterward.
struct AbortCase {
    const char* name;
    const char* op;
    const char* text; // abort right after the nth call of `op` with this text ("@origin": the
                      // clips' media path)
    int nth;
    bool embed;
    const char* stageNotReached;
};

// Lets gtest print the case name instead of the struct's bytes.
void PrintTo(const AbortCase& c, std::ostream* os) {
    *os << c.name;
}

class AbortAt : public ::testing::TestWithParam<AbortCase> {};

TEST_P(AbortAt, ClosesTheFileEndsTheSessionAndReturnsZero) {
    const AbortCase& c = GetParam();
    ScratchDir dir;
    SharedMedia media(dir);
    Session session(dir, c.embed);
    CWfOmfTrack& track = session.AddTrack("A1");
    Clip first;
    first.mediaLength = first.masterLength = 96000;
    session.AddClip(track, first);
    // The second clip shares the media and starts 48000 samples (1 s) in, so every walk sees two
    // events.
    Clip second = first;
    second.position = 48000;
    second.clipID = 2;
    session.AddClip(track, second);

    // "@origin" stands for the media path, which is known only once the scratch folder exists.
    const std::string text = std::string(c.text) == "@origin" ? dir.File("tone.aif") : c.text;
    RecordingProgress progress;
    int seen = 0;
    // Counts the matching calls and, on the nth, calls the abort callback the run stored on the
    // progress object, passing its parent object, from inside that progress call.
    progress.onCall = [&](const ProgressCall& call) {
        if (call.op == c.op && call.text == text && ++seen == c.nth) {
            ASSERT_NE(progress.AbortCallback, nullptr);
            reinterpret_cast<void (*)(void*)>(progress.AbortCallback)(progress.ParentObj);
        }
    };
    // An abort returns 0, not the 1 of a completed run.
    EXPECT_EQ(writer_test::RunWriter(session, &progress), 0);
    // Keeps the case from passing without ever aborting if the checkpoint text changes.
    ASSERT_GE(seen, c.nth) << "the checkpoint was never reached";

    const std::vector<std::string> ops = Rendered(progress);
    ASSERT_GE(ops.size(), 4u);
    // The run still ends in order: EndRun and the exit messages are the last four calls.
    const std::vector<std::string> tail(ops.end() - 4, ops.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"EndRun", "AddMessage(\n,0)",
                                        "AddMessage(Exiting OMF Export.,7)", "AddMessage(\n,0)"}));
    // Nothing past the abort point runs: the later stage is never named, the closing stage is
    // skipped, and the stop is not reported as a failure.
    for (const std::string& call : ops) {
        EXPECT_EQ(call.find(c.stageNotReached), std::string::npos) << call;
        EXPECT_EQ(call.find("Writing Data and Closing Files"), std::string::npos);
        EXPECT_EQ(call.find("OMF_FAILURE"), std::string::npos);
    }
    // The aborted run's file is closed with what it held and stays readable.
    EXPECT_EQ(omfx::ToolkitSession(), nullptr);
    const nlohmann::json omf = writer_test::ReadOmf(session.OutputPath());
    EXPECT_FALSE(omf.contains("error")) << omf.dump();
}

// With one clip the media path is reported five times: media check, reel, extraction, channel and
// clip. With two clips each of the first three walks reports it twice, so the ninth report is the
// second clip's in the composition walk.
INSTANTIATE_TEST_SUITE_P(
    Checkpoints, AbortAt,
    ::testing::Values(
        AbortCase{"MediaCheck", "SetStageText", "Checking Media Files", 1, false,
                  "Making Reel Objects"},
        AbortCase{"ReelStageOpening", "SetItemText", "Making Reel Objects", 1, false,
                  "Making Tape Reels"},
        AbortCase{"ReelEvent", "SetStageText", "Making Tape Reels", 1, false,
                  "Making Media Object"},
        AbortCase{"MediaEvent", "SetStageText", "Extracting Sound Data", 1, false,
                  "Making Composition Tracks"},
        AbortCase{"SoundConversion", "SetStageText", "Converting Sound File", 1, true,
                  "Making Composition Tracks"},
        AbortCase{"CompositionChannel", "SetItemText", "Making Composition Objects", 1, false,
                  "Writing Data"},
        // Two clips: two reports in each of the three walks, the channel's, then the clips'.
        AbortCase{"SecondClip", "SetItemText", "@origin", 9, false, "Writing Data"}),
    [](const ::testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

TEST(RunProgress, FailureBeforeAnyEventIsClipZeroAndLeavesNoFile) {
    ScratchDir dir;
    Session session(dir);
    session.AddClip(session.AddTrack("A1"), Clip{});
    // The folder does not exist, so the output file cannot be created before any event is handled.
    const std::string missingFolder = dir.File("no such folder/out.omf");
    // snprintf copies the path into the fixed-size field, cut to the field's size.
    std::snprintf(session.root().outputPath, sizeof session.root().outputPath, "%s",
                  missingFolder.c_str());
    RecordingProgress progress;
    const int32_t result = writer_test::RunWriter(session, &progress);
    // A failure returns a code that is neither 0 (a stop) nor 1 (success).
    EXPECT_NE(result, 0);
    EXPECT_NE(result, 1);
    const std::vector<std::string> messages = progress.Texts("AddMessage");
    ASSERT_FALSE(messages.empty());
    // The message names the returned code and clip 0, since no clip was being handled yet.
    EXPECT_EQ(messages.back(), "OMF_FAILURE " + std::to_string(result) + " (clip 0)\n");
    EXPECT_EQ(progress.Count("EndRun"), 0);
    EXPECT_FALSE(writer_test::FileExists(missingFolder));
    // The session left open by the failure is ended with the writer.
    EXPECT_EQ(omfx::ToolkitSession(), nullptr);
    // Both the toolkit session and every writer object are released after the failure.
    EXPECT_EQ(omfx::LiveWriterCount(), 0u);
}

TEST(RunProgress, FailureReportsTheClipBeingHandledAndRemovesTheFile) {
    ScratchDir dir;
    SharedMedia media(dir);
    Session session(dir);
    session.root().editRateNum = 2000; // 20 fps: no whole timecode rate
    CWfOmfTrack& track = session.AddTrack("A1");
    Clip clip;
    clip.clipID = 12;
    session.AddClip(track, clip);
    RecordingProgress progress;
    // The failure returns 134. The last message carries the same number and the clip's ID 12, and
    // the partial file is removed.
    EXPECT_EQ(writer_test::RunWriter(session, &progress), 134);
    EXPECT_EQ(progress.Texts("AddMessage").back(), "OMF_FAILURE 134 (clip 12)\n");
    EXPECT_EQ(progress.Count("EndRun"), 0);
    EXPECT_FALSE(writer_test::FileExists(session.OutputPath()));
}

TEST(RunProgress, DiskSpaceStopReportsRemovesTheFileAndFreesTheSession) {
    if (!omfxFakeFreeSpaceSupported()) {
        GTEST_SKIP() << "free space cannot be faked on this platform";
    }
    ScratchDir dir;
    SharedMedia media(dir);
    Session session(dir);
    session.root().mediaPrefix = "Z:" + dir.path(); // a drive letter: the guard asks
    session.AddClip(session.AddTrack("A1"), Clip{});
    // The guard needs the media size plus 100000 bytes free: one byte less stops the run with 0,
    // exactly that much completes it with 1.
    const uint64_t mediaBytes = writer_test::ReadFileBytes(dir.File("tone.aif")).size();

    struct Case {
        uint64_t freeBytes;
        int32_t result;
    } cases[] = {{mediaBytes + 100000 - 1, 0}, {mediaBytes + 100000, 1}};
    for (const Case& c : cases) {
        // Cleared right after the run, so the checks and the next case see real free space.
        omfxSetFakeFreeSpace(c.freeBytes);
        RecordingProgress progress;
        EXPECT_EQ(writer_test::RunWriter(session, &progress), c.result) << c.freeBytes;
        omfxClearFakeFreeSpace();
        const std::vector<std::string> messages = progress.Texts("AddMessage");
        const bool stopped = c.result == 0;
        // A stop ends with these four messages, with no EndRun and no output file left.
        const std::vector<std::string> stopLines = {"Insufficient Disk Space!", "\n", "Aborting!",
                                                    "\n"};
        if (stopped) {
            ASSERT_GE(messages.size(), 4u);
            EXPECT_EQ(std::vector<std::string>(messages.end() - 4, messages.end()), stopLines);
            EXPECT_EQ(progress.Count("EndRun"), 0);
            EXPECT_FALSE(writer_test::FileExists(session.OutputPath()));
        } else {
            // A completed run's last message is a newline.
            EXPECT_EQ(messages.back(), "\n");
            EXPECT_TRUE(writer_test::FileExists(session.OutputPath()));
        }
        EXPECT_EQ(omfx::ToolkitSession(), nullptr);
        EXPECT_EQ(omfx::LiveWriterCount(), 0u);
    }
}

// Referenced media that cannot be opened get a placeholder and the run completes; embedded media
// whose samples cannot be had fail the run, with the file named, and leave no file.
TEST(RunProgress, MissingMediaIsReportedThreeTimesReferencedTwiceEmbedded) {
    for (const bool embed : {false, true}) {
        ScratchDir dir;
        Session session(dir, embed);
        Clip clip;
        clip.file = "gone.aif";
        session.AddClip(session.AddTrack("A1"), clip);
        RecordingProgress progress;
        // A missing referenced file still completes with 1; a missing embedded file fails with
        // OM_ERR_MEDIA_FORMAT.
        EXPECT_EQ(writer_test::RunWriter(session, &progress), embed ? OM_ERR_MEDIA_FORMAT : 1)
            << embed;

        const std::string path = dir.File("gone.aif");
        const std::string report = std::string("Failure opening file:  ") + "\n" + path + "\n";
        const std::string log = progress.MessageLog();
        size_t count = 0;
        // Counts the two-line report in the whole message log, restarting the search one character
        // past each hit.
        for (size_t at = log.find(report); at != std::string::npos; at = log.find(report, at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, embed ? 2u : 3u) << log;
        for (const ProgressCall& c : progress.calls) {
            if (c.op == "AddMessage" && c.text == "Failure opening file:  ") {
                // Each opening-failure message carries the number 6.
                EXPECT_EQ(c.number, 6);
            }
        }
        if (embed) {
            // An embedded run also reports that the samples could not be read.
            EXPECT_NE(log.find("Failure reading file:  \n" + path + "\n"), std::string::npos)
                << log;
            EXPECT_FALSE(writer_test::FileExists(session.OutputPath()));
        } else {
            const nlohmann::json omf = writer_test::ReadOmf(session.OutputPath());
            EXPECT_FALSE(omf.contains("error"));
        }
    }
}

TEST(RunProgress, ShortMediaReport) {
    struct Case {
        const char* name;
        uint32_t mediaLength;
        uint32_t noMediaCheck;
        bool reported;
    } cases[] = {{"short", 120000, 0, true},
                 {"exactly enough", 144000, 0, false},
                 {"check switched off", 1000, 1, false}};
    for (const Case& c : cases) {
        ScratchDir dir;
        SharedMedia media(dir);
        Session session(dir);
        Clip clip;
        clip.position = 48000; // visible start 1 s: 00:00:01:00 at 25 fps
        clip.length = 96000;
        clip.sourceOffset = 48000;
        clip.mediaLength = c.mediaLength;
        clip.reel = "";
        clip.name = "Short clip";
        CWfOmfEvent& event = session.AddClip(session.AddTrack("A1"), clip);
        event.record.noMediaCheck = c.noMediaCheck;
        RecordingProgress progress;
        EXPECT_EQ(writer_test::RunWriter(session, &progress), 1) << c.name;

        const std::vector<std::string> messages = progress.Texts("AddMessage");
        const auto start =
            std::find(messages.begin(), messages.end(), "Insufficient Source Media for this clip!");
        if (!c.reported) {
            EXPECT_EQ(start, messages.end()) << c.name;
            continue;
        }
        ASSERT_NE(start, messages.end());
        // The report runs 11 messages, starting with its headline.
        ASSERT_GE(messages.end() - start, 11);
        const std::vector<std::string> expected = {
            "Insufficient Source Media for this clip!",
            "Event Media length is not equal to Actual Media length!",
            "    " + dir.File("tone.aif") + "\n",
            "The offset into the source file is 48000 samples.",
            "The clip length is 96000 samples.",
            "That means we need 144000 samples in the source file.",
            "The media length is 120000 samples.",
            "The Reel name is:  \"\"  ",
            "A1",
            "Short clip",
            "00:00:01:00"};
        EXPECT_EQ(std::vector<std::string>(start, start + 11), expected);
        // A newline message comes right before the report.
        EXPECT_EQ(*(start - 1), "\n");
        for (const ProgressCall& call : progress.calls) {
            if (call.text == "Insufficient Source Media for this clip!") {
                EXPECT_EQ(call.number, 1);
            }
            if (call.text == "Event Media length is not equal to Actual Media length!") {
                EXPECT_EQ(call.number, 2);
            }
        }
        // The clip keeps its full length in the composition.
        const nlohmann::json omf = writer_test::ReadOmf(session.OutputPath());
        const nlohmann::json* comp = writer_test::CompositionMob(omf);
        ASSERT_NE(comp, nullptr);
        // The slot found by track ID 2 still holds the 48000 samples before the clip and the
        // clip's full 96000.
        EXPECT_EQ(writer_test::Join(writer_test::Chain(*writer_test::SlotByTrackId(*comp, 2))),
                  "F48000 N96000");
    }
}

TEST(RunProgress, EffectNotesAreSentForSettingsThatAreOn) {
    ScratchDir dir;
    SharedMedia media(dir);
    Session session(dir);
    Clip clip;
    clip.position = 96000; // 2 s at 48 kHz
    clip.formatCode = 4;
    clip.name = "Voice";
    CWfOmfEvent& event = session.AddClip(session.AddTrack("A1"), clip);
    // Reverb and dynamics are set and EQ is not, so only two notes are sent.
    std::snprintf(event.record.reverbSetting, sizeof event.record.reverbSetting, "Hall");
    std::snprintf(event.record.dynamicsSetting, sizeof event.record.dynamicsSetting, "Soft");
    RecordingProgress progress;
    EXPECT_EQ(writer_test::RunWriter(session, &progress), 1);
    const std::string log = progress.MessageLog();
    // 96000 samples at 48 kHz is 2 s, printed as 00:00:02:00 with the track and clip names quoted.
    EXPECT_NE(log.find("At time 00:00:02:00 in track \"A1\" apply Audio Reverb of type \"Hall\" "
                       "to the clip named \"Voice\"\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("apply Audio Dynamics of type \"Soft\""), std::string::npos);
    EXPECT_EQ(log.find("Audio EQ"), std::string::npos);
}

// One clip on track A1 that plays the whole of its `frames`-long media file.
void AddWholeMediaClip(Session& session, uint32_t frames) {
    Clip clip;
    clip.length = frames;
    clip.mediaLength = clip.masterLength = frames;
    session.AddClip(session.AddTrack("A1"), clip);
}

TEST(RunProgress, EmbeddedSamplesAreCopiedInBlocksOfTheBuffer) {
    ScratchDir dir;
    // 12000 frames make two full buffers and a partial one.
    SharedMedia media(dir, 12000);
    Session session(dir, true);
    AddWholeMediaClip(session, 12000);
    RecordingProgress progress;
    EXPECT_EQ(writer_test::RunWriter(session, &progress), 1);

    std::vector<int> blocks;
    // Every stage change resets this flag, so only byte steps inside the sound conversion stage
    // are collected.
    bool converting = false;
    for (const ProgressCall& c : progress.calls) {
        if (c.op == "SetStageText") {
            converting = c.text == "Converting Sound File";
            if (converting) {
                // The stage's byte total is the frame count, and its byte count starts at 0.
                EXPECT_EQ(c.totalBytes, 12000u);
                EXPECT_EQ(c.byteCount, 0u);
            }
        } else if (converting && c.op == "StepBytes") {
            blocks.push_back(c.number);
        }
    }
    // 5040 + 5040 + 1920 = 12000: full buffer blocks, then the remainder.
    EXPECT_EQ(blocks, (std::vector<int>{5040, 5040, 1920}));
}

TEST(RunProgress, SamplesThatCannotBeWrittenStopTheRunAsAFailure) {
    ScratchDir dir;
    SharedMedia media(dir, 12000);
    Session session(dir, true);
    AddWholeMediaClip(session, 12000);
    // Room for the file's set-up and the first block of samples, not for the second.
    omfx::toolkit::SetContainerSizeLimit(16000);
    RecordingProgress progress;
    const int32_t result = writer_test::RunWriter(session, &progress);
    // Restored before any check, so a failing ASSERT cannot leave the limit set for later tests.
    omfx::toolkit::RestoreDefaultContainerHooks();

    // Reported as the stop it is, not as a completed run, and the file is not left behind.
    EXPECT_EQ(result, 0);
    const std::vector<std::string> messages = progress.Texts("AddMessage");
    // Only the fatal message's fixed prefix is compared; the rest of the line varies.
    const auto fatal = std::find_if(messages.begin(), messages.end(), [](const std::string& m) {
        return m.rfind("*** Fatal Error 8: omfmWriteDataSamples after MYconvWAVtoAIFF ", 0) == 0;
    });
    ASSERT_NE(fatal, messages.end()) << progress.MessageLog();
    EXPECT_EQ(fatal->back(), '\n');
    // After the fatal line come exactly two newlines and the exit message.
    EXPECT_EQ(std::vector<std::string>(fatal + 1, messages.end()),
              (std::vector<std::string>{"\n", "\n", "Exiting OMF Export.", "\n"}));
    // Unlike a disk-space stop, this stop still calls EndRun once, yet no composition stage opens
    // and the file is removed.
    EXPECT_EQ(progress.Count("EndRun"), 1);
    for (const std::string& stage : progress.Texts("SetStageText")) {
        EXPECT_NE(stage, "Making Composition Tracks");
    }
    EXPECT_FALSE(writer_test::FileExists(session.OutputPath()));
    EXPECT_EQ(omfx::ToolkitSession(), nullptr);
}

} // namespace

namespace {

TEST(RunProgress, LongestMediaPathFitsEveryMessageWhole) {
    ScratchDir dir;
    Session session(dir);
    Clip clip;
    clip.mediaLength = 0; // too short: the report names the path
    CWfOmfEvent& event = session.AddClip(session.AddTrack("A1"), clip);
    std::string path = "/no such folder/";
    // The path fills the mediaPath field exactly, leaving one byte for the terminator, so each
    // message must carry the longest path the field allows.
    path += std::string(sizeof event.record.mediaPath - 1 - path.size() - 4, 'p') + ".aif";
    ASSERT_EQ(path.size(), sizeof event.record.mediaPath - 1);
    // Copies the terminator too, hence size + 1.
    std::memcpy(event.record.mediaPath, path.c_str(), path.size() + 1);
    RecordingProgress progress;
    // The missing file is only referenced, so the run still completes.
    EXPECT_EQ(writer_test::RunWriter(session, &progress), 1);
    const std::vector<std::string> messages = progress.Texts("AddMessage");
    // The path appears whole both in the indented short-media line and as a message of its own.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "    " + path + "\n"), messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), path), messages.end());
}

} // namespace
