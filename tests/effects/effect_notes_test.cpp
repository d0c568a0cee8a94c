// Effect notes: the attribute list on the clip and the instructions sent to the user.
#include <cstring>

#include "effects/effect_notes.h"
#include "effects_fixture.h"
#include "support/recording_progress.h"

namespace {

using namespace effects_test;
using Strings = std::vector<std::string>;

// 01:02:03:04 at 25 fps: 93079 frames of 1920 samples.
constexpr uint32_t kStartAt010203_04 = 93079u * 1920u;

// The fixture sets all three settings to "None", which writes "None" entries and sends no message;
// the list still ends with the clip ID.
TEST(EffectNotes, AllSettingsOffStillWriteTheListAndSendNothing) {
    OmfBuild b;
    RecordingProgress progress;
    b.ctx.progress = &progress;
    b.event.record.clipID = 7;
    omfSegObj_t clip = b.SourceClip(100);
    omfx::AddEffectNotes(b.ctx, b.track, &clip);
    b.Append(clip);
    // Messages would be sent during AddEffectNotes itself, before the file is finished.
    EXPECT_TRUE(progress.calls.empty());
    const json components = Components(b.Finish());
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(UserList(components[0]),
              (Strings{"Reverb=None", "AudioEQ=None", "AudioDynamics=None", "ClipID=7"}));
}

// Only the exact text "None" is skipped: lowercase "none" and "None " with a trailing space each
// give a message, in the order reverb, EQ, dynamics, and the list keeps both texts verbatim.
TEST(EffectNotes, EverySettingButExactlyNoneGivesOneLineInOrder) {
    OmfBuild b;
    RecordingProgress progress;
    b.ctx.progress = &progress;
    b.ctx.videoEditRate = omfRational_t{25, 1};
    // Frames at 25 fps are 48000 / 25 = 1920 samples; 93079 frames make 3723 s plus 4 frames, that
    // is 1 h 2 min 3 s, giving 01:02:03:04.
    b.ctx.placementStart = kStartAt010203_04;
    b.ctx.trackName = "Dialog 2";
    SetField(b.event.record.clipName, "Vox take 3");
    SetField(b.event.record.reverbSetting, "none");
    SetField(b.event.record.eqSetting, "None ");
    SetField(b.event.record.dynamicsSetting, "Comp 4:1");
    // 0xFFFFFFFE is written as ClipID=-2.
    b.event.record.clipID = 0xFFFFFFFEu;
    omfSegObj_t clip = b.SourceClip(100);
    omfx::AddEffectNotes(b.ctx, b.track, &clip);
    b.Append(clip);

    EXPECT_EQ(progress.Ops(), (Strings{"AddMessage", "AddMessage", "AddMessage"}));
    for (const ProgressCall& call : progress.calls) {
        EXPECT_EQ(call.number, 0);
    }
    EXPECT_EQ(progress.Texts("AddMessage"),
              (Strings{"At time 01:02:03:04 in track \"Dialog 2\" apply Audio Reverb of type "
                       "\"none\" to the clip named \"Vox take 3\"\n",
                       "At time 01:02:03:04 in track \"Dialog 2\" apply Audio EQ of type "
                       "\"None \" to the clip named \"Vox take 3\"\n",
                       "At time 01:02:03:04 in track \"Dialog 2\" apply Audio Dynamics of type "
                       "\"Comp 4:1\" to the clip named \"Vox take 3\"\n"}));
    const json components = Components(b.Finish());
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(UserList(components[0]),
              (Strings{"Reverb=none", "AudioEQ=None ", "AudioDynamics=Comp 4:1", "ClipID=-2"}));
}

// EffectNoteTimecode turns the sample position into video frames. At 30000/1001 a frame is 48000 ×
// 1001 / 30000 = 1601.6 samples, and drop-frame output uses semicolons instead of colons.
TEST(EffectNotes, StartTimecode) {
    struct Case {
        omfRational_t videoRate;
        bool dropFrame;
        uint32_t start;
        const char* text;
    };
    const Case cases[] = {
        {{25, 1}, false, kStartAt010203_04, "01:02:03:04"},
        {{30000, 1001}, true, 0, "00;00;00;00"},
        {{30000, 1001}, false, 0, "00:00:00:00"},
        // 1800 drop-frame frames (one minute and two dropped numbers) of 1601.6 samples each.
        {{30000, 1001}, true, 2882880, "00;01;00;02"},
        // A rate without a timecode frame rate leaves the template as it is.
        {{48000, 1}, false, kStartAt010203_04, "00:00:00:00"},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh context, so it sets both rates itself instead of inheriting the
        // fixture's.
        omfx::BuildContext ctx;
        ctx.videoEditRate = c.videoRate;
        ctx.audioEditRate = kSampleRate;
        ctx.dropFrame = c.dropFrame;
        ctx.placementStart = c.start;
        EXPECT_EQ(omfx::EffectNoteTimecode(ctx), c.text) << c.videoRate.numerator << " " << c.start;
    }
}

// The fixture's 30000/1001 video rate with dropFrame set gives the semicolon form at start 0, and
// the track name "A1" comes from the fixture. Only the reverb setting differs from "None", so
// exactly one message is expected.
TEST(EffectNotes, DropFrameLineAtTheStart) {
    OmfBuild b;
    RecordingProgress progress;
    b.ctx.progress = &progress;
    b.ctx.dropFrame = true;
    SetField(b.event.record.clipName, "FX");
    SetField(b.event.record.reverbSetting, "Plate");
    omfSegObj_t clip = b.SourceClip(100);
    omfx::AddEffectNotes(b.ctx, b.track, &clip);
    EXPECT_EQ(progress.Texts("AddMessage"),
              (Strings{"At time 00;00;00;00 in track \"A1\" apply Audio Reverb of type "
                       "\"Plate\" to the clip named \"FX\"\n"}));
}

// The track name pointer stays valid because trackName stays in scope. The 300, 255 and 63
// characters all appear whole, both in the message and in the list.
TEST(EffectNotes, LongNamesAreNeverCut) {
    OmfBuild b;
    RecordingProgress progress;
    b.ctx.progress = &progress;
    const std::string trackName(300, 't');
    b.ctx.trackName = trackName.c_str();
    // The longest clip name and setting the host's fields hold.
    b.event.record.clipName = std::string(255, 'c');
    b.event.record.eqSetting = std::string(63, 'e');
    omfSegObj_t clip = b.SourceClip(100);
    omfx::AddEffectNotes(b.ctx, b.track, &clip);
    b.Append(clip);
    ASSERT_EQ(progress.Texts("AddMessage").size(), 1u);
    EXPECT_EQ(progress.Texts("AddMessage")[0],
              "At time 00:00:00:00 in track \"" + trackName + "\" apply Audio EQ of type \"" +
                  std::string(63, 'e') + "\" to the clip named \"" + std::string(255, 'c') +
                  "\"\n");
    const json components = Components(b.Finish());
    ASSERT_EQ(components.size(), 1u);
    // Index 1 is the AudioEQ entry, after Reverb.
    EXPECT_EQ(UserList(components[0])[1], "AudioEQ=" + std::string(63, 'e'));
}

// No progress object is set here, yet the list, including the one setting that is not "None", is
// still written.
TEST(EffectNotes, WithoutProgressTheListIsStillWritten) {
    OmfBuild b;
    SetField(b.event.record.reverbSetting, "Hall");
    b.event.record.clipID = 3;
    omfSegObj_t clip = b.SourceClip(100);
    omfx::AddEffectNotes(b.ctx, b.track, &clip);
    b.Append(clip);
    const json components = Components(b.Finish());
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(UserList(components[0]),
              (Strings{"Reverb=Hall", "AudioEQ=None", "AudioDynamics=None", "ClipID=3"}));
}

} // namespace
