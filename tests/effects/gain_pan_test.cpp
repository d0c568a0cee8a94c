// Gain and pan structures around placed clips, read back from the written file, and the
// progress reports of the control-point loops.
#include "effects/gain_pan.h"
#include "effects/time_arith.h"
#include "effects_fixture.h"
#include "support/recording_progress.h"

namespace {

using namespace effects_test;
using Strings = std::vector<std::string>;

// Formats a rational as "numerator/denominator", the same text the reader gives for CVAL values
// and points.
std::string Text(omfRational_t r) {
    return std::to_string(r.numerator) + "/" + std::to_string(r.denominator);
}
// A gain value as the builder writes it.
std::string Gain(float v) {
    // Goes through RationalFromDouble, so expected values carry the same rounding as the builder's
    // conversion rather than a hand-written fraction.
    return Text(RationalFromDouble(v));
}

// Unity gain: 536870912 is 2^29, the denominator every gain in these cases is written over.
const std::string kUnity = "536870912/536870912";

struct GainCase {
    const char* name;
    float channelGain;
    float startGain;
    float endGain;
    int32_t gainOption;
    std::vector<varyValues> gainPoints;
    // expected
    std::string constant;
    Strings envelope; // empty: no envelope slot
    // Compared with the event's start gain after the call; with a nonzero gain option the end gain
    // must match it too.
    float gainsAfter; // the event's start and end gains afterwards
};

TEST(GainAndPan, ConstantGainAndEnvelope) {
    // In these cases the constant is the channel gain, or with option 1 the channel gain times the
    // louder of the start and end gains or points. An envelope appears when points exist or
    // unfolded start and end differ. It gets a start-gain point at 0 when none is there, drops the
    // point past the length of 1000, and closes with the end gain at 1000/1000.
    const GainCase cases[] = {
        {"unity", 1.0f, 1.0f, 1.0f, 0, {}, kUnity, {}, 1.0f},
        {"track gain half", 0.5f, 1.0f, 1.0f, 0, {}, "268435456/536870912", {}, 1.0f},
        {"start 0.5 end 1.0",
         1.0f,
         0.5f,
         1.0f,
         0,
         {},
         kUnity,
         {"0/1000=268435456/536870912", "1000/1000=" + kUnity},
         // not folded: the event keeps its gains; checked through the start gain
         0.5f},
        {"start 0.5 end 1.0 folded", 1.0f, 0.5f, 1.0f, 1, {}, kUnity, {}, 1.0f},
        {"start above end folded", 0.5f, 1.0f, 0.5f, 1, {}, "268435456/536870912", {}, 0.5f},
        // 3.0 x 2.0 does not fit the numerator: saturated, then capped like every gain.
        {"overflowing fold", 3.0f, 2.0f, 1.0f, 1, {}, "1072693248/536870912", {}, 4.0f},
        {"gain points",
         1.0f,
         1.0f,
         1.0f,
         0,
         {{0, 0.8f}, {500, 0.6f}, {1000, 0.9f}, {1001, 0.3f}},
         kUnity,
         {"0/1000=" + Gain(0.8f), "500/1000=" + Gain(0.6f), "1000/1000=" + Gain(0.9f),
          "1000/1000=" + kUnity},
         1.0f},
        {"negative point time and no point at 0",
         1.0f,
         1.0f,
         1.0f,
         0,
         {{-5, 0.7f}, {1000, 0.9f}},
         kUnity,
         {"-5/1000=" + Gain(0.7f), "0/1000=" + kUnity, "1000/1000=" + Gain(0.9f),
          "1000/1000=" + kUnity},
         1.0f},
        {"loudest point folded",
         1.0f,
         1.0f,
         1.0f,
         1,
         {{0, 0.5f}, {500, 1.5f}, {1000, 0.8f}},
         "805306368/536870912",
         {"0/1000=" + Gain(0.5f), "500/1000=" + Gain(1.5f), "1000/1000=" + Gain(0.8f),
          "1000/1000=" + Gain(1.5f)},
         1.5f},
    };
    // All cases share one builder and one sound track, so component i of the read-back file is
    // case i.
    OmfBuild b;
    std::vector<omfRational_t> written;
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.name);
        b.event.record.channelGain = c.channelGain;
        b.event.record.startGain = c.startGain;
        b.event.record.endGain = c.endGain;
        SetPoints(b.event.gainPoints, c.gainPoints);
        omfSegObj_t clip = b.SourceClip(1000);
        // Seeded with an impossible {-1, -1}, so a call that leaves the gain unwritten fails the
        // comparison.
        omfRational_t gain{-1, -1};
        EXPECT_EQ(omfx::MakeGainAndPan(b.ctx, b.track, &gain, c.gainOption, &clip, 1000),
                  OM_ERR_NONE);
        EXPECT_EQ(Text(gain), c.constant);
        // For the overflowing fold the event keeps the saturated value, read as 4.0, while the
        // written constant is capped at 1072693248/536870912, just under 2.
        EXPECT_FLOAT_EQ(b.event.record.startGain, c.gainsAfter);
        // Folding moves the loudness into the constant, so start and end gains end up equal.
        if (c.gainOption != 0) {
            EXPECT_EQ(b.event.record.endGain, b.event.record.startGain);
        }
    }

    const json omf = b.Finish();
    const json components = Components(omf);
    ASSERT_EQ(components.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const GainCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const json& nest = components[i];
        // Each clip is wrapped in a nested scope: slot 0 holds the original source clip and slot 1
        // the gain effect over it.
        ASSERT_EQ(nest["class"], "NEST");
        EXPECT_EQ(nest["length"], 1000);
        EXPECT_EQ(nest["dataKind"], "omfi:data:Sound");
        ASSERT_EQ(nest["slots"].size(), 2u);
        EXPECT_EQ(nest["slots"][0]["class"], "SCLP");
        const json& effect = nest["slots"][1];
        EXPECT_EQ(effect["effectId"], "omfi:effect:MonoAudioGain");
        EXPECT_EQ(effect["length"], 1000);
        EXPECT_EQ(effect["bypassOverride"], -1);
        Strings shapes{"-1:SREF", "1:CVAL"};
        if (!c.envelope.empty()) {
            shapes.push_back("2:VVAL");
        }
        EXPECT_EQ(SlotShapes(effect), shapes);
        // The effect's input is a scope reference with relative scope 0 and relative slot 1.
        const json input = SlotValue(effect, -1);
        EXPECT_EQ(input["relativeScope"], 0);
        EXPECT_EQ(input["relativeSlot"], 1);
        const json constant = SlotValue(effect, 1);
        EXPECT_EQ(constant["dataKind"], "omfi:data:Rational");
        EXPECT_EQ(constant["value"], c.constant);
        if (!c.envelope.empty()) {
            const json envelope = SlotValue(effect, 2);
            EXPECT_EQ(envelope["interpolation"], 2);
            EXPECT_EQ(envelope["dataKind"], "omfi:data:Rational");
            EXPECT_EQ(Points(envelope), c.envelope);
        }
    }
    // Nine gain effects share one definition; with no pan points, no pan definition is registered.
    ASSERT_EQ(EffectDefs(omf, "omfi:effect:MonoAudioGain").size(), 1u);
    const json def = EffectDefs(omf, "omfi:effect:MonoAudioGain")[0];
    EXPECT_EQ(def["effectName"], "Mono Audio Gain");
    EXPECT_EQ(def["effectDescription"],
              "Changes the volume of a mono audio stream using a multiplier");
    EXPECT_EQ(def["bypass"], -1);
    EXPECT_EQ(def["isTimeWarp"], false);
    EXPECT_TRUE(EffectDefs(omf, "omfi:effect:MonoAudioPan").empty());
    // The private effects are not made on this road.
    EXPECT_TRUE(EffectDefs(omf, "omfi:effect:Zivur100private").empty());
}

// The pan position is written as n/32768, so 0.5 gives 16384. Across the cases it takes one
// point's value: 1.0 from the first of two points, 0.75 from the second when both sit at 0, and
// 0.25 from the first when a third point follows.
TEST(GainAndPan, PanPositionFeedsTheGain) {
    struct Case {
        std::vector<varyValues> points;
        int32_t gainOption;
        std::string position;
    };
    const Case cases[] = {
        {{{0, 0.5f}, {1000, 0.5f}}, 0, "16384/32768"},
        {{{0, 1.0f}, {1000, 0.2f}}, 0, "32768/32768"},
        {{{0, 0.25f}, {0, 0.75f}}, 0, "24576/32768"}, // two points, the second at 0
        {{{0, 0.25f}, {0, 0.75f}, {9, 0.1f}}, 0, "8192/32768"},
        // A numerator alone would be read over 2^29: the position is always a full rational.
        {{{0, 0.5f}, {1000, 0.5f}}, 1, "16384/32768"},
    };
    OmfBuild b;
    for (const Case& c : cases) {
        // Gain points stay empty and gains stay at unity, so each gain effect has only the
        // constant and no envelope slot.
        SetPoints(b.event.panPoints, c.points);
        omfSegObj_t clip = b.SourceClip(1000);
        omfRational_t gain{};
        EXPECT_EQ(omfx::MakeGainAndPan(b.ctx, b.track, &gain, c.gainOption, &clip, 1000),
                  OM_ERR_NONE);
    }
    const json omf = b.Finish();
    const json components = Components(omf);
    ASSERT_EQ(components.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const json& gain = components[i]["slots"][1];
        // The pan effect is a second argument -1 of the gain, placed between the scope reference
        // and the constant.
        EXPECT_EQ(SlotShapes(gain), (Strings{"-1:SREF", "-1:EFFE", "1:CVAL"}));
        const json& pan = gain["slots"][1]["value"];
        EXPECT_EQ(pan["effectId"], "omfi:effect:MonoAudioPan");
        EXPECT_EQ(pan["length"], 1000);
        EXPECT_EQ(pan["bypassOverride"], -1);
        EXPECT_EQ(SlotShapes(pan), (Strings{"-1:SREF", "1:CVAL"}));
        EXPECT_EQ(SlotValue(pan, 1)["value"], cases[i].position);
    }
    const std::vector<json> defs = EffectDefs(omf, "omfi:effect:MonoAudioPan");
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0]["effectName"], "Mono Audio Pan");
    EXPECT_EQ(defs[0]["effectDescription"], "Splits a mono audio stream into a stereo stream");
    // Five wrapped clips share one pan definition and one gain definition.
    EXPECT_EQ(EffectDefs(omf, "omfi:effect:MonoAudioGain").size(), 1u);
}

// A picture clip and a filler are appended as they are. Neither the gain value nor the event's
// start gain is touched, even with option 1 and pan points set, and no gain definition is made.
TEST(GainAndPan, ComponentsThatAreNotSoundClipsAreAppendedUnchanged) {
    OmfBuild b;
    b.event.record.startGain = 0.5f;
    SetPoints(b.event.panPoints, {{0, 0.5f}, {10, 0.5f}});
    // Track 3 is recorded by AddTrack, so Finish closes it before the file.
    omfTrackHdl_t pictureTrack = b.AddTrack(3, "omfi:data:Picture");
    omfSegObj_t picture = b.SourceClip(300, "omfi:data:Picture");
    omfSegObj_t filler = b.Filler(200);
    omfRational_t gain{7, 9};
    EXPECT_EQ(omfx::MakeGainAndPan(b.ctx, pictureTrack, &gain, 0, &picture, 300), OM_ERR_NONE);
    EXPECT_EQ(omfx::MakeGainAndPan(b.ctx, b.track, &gain, 1, &filler, 200), OM_ERR_NONE);
    EXPECT_EQ(gain.numerator, 7);
    EXPECT_EQ(b.event.record.startGain, 0.5f);
    const json omf = b.Finish();
    const json pictures = Components(omf, 3);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]["class"], "SCLP");
    EXPECT_EQ(pictures[0]["dataKind"], "omfi:data:Picture");
    const json sounds = Components(omf);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["class"], "FILL");
    EXPECT_EQ(sounds[0]["length"], 200);
    EXPECT_TRUE(EffectDefs(omf, "omfi:effect:MonoAudioGain").empty());
}

// Asks the n-th question with yes (never when n is 0).
struct AbortOnAsk {
    int n = 0;
    int asked = 0;
    // Static so it fits the context's plain isAborted pointer, with the counter object passed back
    // through abortCtx; it answers yes only on the n-th call.
    static bool Ask(void* self) {
        auto* a = static_cast<AbortOnAsk*>(self);
        return ++a->asked == a->n;
    }
};

// There are three gain points. The envelope loop asks once per point and once more after it, and
// with option 1 the loudest-point loop runs first, so question 5 falls in the envelope loop. Any
// yes returns kGainPanAborted with nothing appended and no gain definition written.
TEST(GainAndPan, AbortInAPointLoopAppendsNothing) {
    struct Case {
        const char* name;
        int32_t gainOption;
        int abortAt; // 1-based question; three points
    };
    const Case cases[] = {
        {"first point", 0, 1},
        {"last point", 0, 3},
        {"after the envelope loop", 0, 4},
        {"loudest-point loop", 1, 2},
        {"envelope loop after the loudest-point loop", 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OmfBuild b;
        RecordingProgress progress;
        AbortOnAsk abort{c.abortAt};
        b.ctx.progress = &progress;
        b.ctx.isAborted = &AbortOnAsk::Ask;
        b.ctx.abortCtx = &abort;
        SetPoints(b.event.gainPoints, {{0, 0.5f}, {500, 1.0f}, {1000, 0.5f}});
        omfSegObj_t clip = b.SourceClip(1000);
        omfRational_t gain{};
        EXPECT_EQ(omfx::MakeGainAndPan(b.ctx, b.track, &gain, c.gainOption, &clip, 1000),
                  omfx::kGainPanAborted);
        // The count shows the builder stops asking after the first yes.
        EXPECT_EQ(abort.asked, c.abortAt);
        const json omf = b.Finish();
        EXPECT_TRUE(Components(omf).empty());
        EXPECT_TRUE(EffectDefs(omf, "omfi:effect:MonoAudioGain").empty());
    }
}

TEST(GainAndPan, PointLoopsReportProgressAndRestoreTheStageCounters) {
    // One pass over three points: the stage is set to 10 with the counters at total 3 and count 0
    // and then started. Three step-and-update rounds follow, each followed by the point's index as
    // item text.
    const Strings loop = {"SetStageText Making Gain Control Points 10 total=3 count=0",
                          "SetItemText 0 0",
                          "StartStage  1",
                          "Refresh  0",
                          "StepBytes  1",
                          "Update  0",
                          "SetItemText 0 0",
                          "StepBytes  1",
                          "Update  0",
                          "SetItemText 1 0",
                          "StepBytes  1",
                          "Update  0",
                          "SetItemText 2 0"};
    // After the loops the item text returns to the origin media path and the stage returns to 8.
    // The counters recorded at that call are still the loop's 3 and 0, while the saved 77 and 5
    // are back once the call returns.
    const Strings end = {"SetItemText C:\\media\\vox.wav 0",
                         "SetStageText Making Composition Tracks 8 total=3 count=0", "Refresh  0",
                         "Update  0"};
    // Option 1 produces the same trace twice, once for the loudest-point loop and once for the
    // envelope.
    for (int32_t gainOption : {0, 1}) {
        SCOPED_TRACE(gainOption);
        OmfBuild b;
        RecordingProgress progress;
        progress.TotalBytes = 77;
        progress.ByteCount = 5;
        b.ctx.progress = &progress;
        SetField(b.event.record.originMediaPath, "C:\\media\\vox.wav");
        SetPoints(b.event.gainPoints, {{0, 0.5f}, {500, 1.0f}, {1000, 0.5f}});
        omfSegObj_t clip = b.SourceClip(1000);
        omfRational_t gain{};
        EXPECT_EQ(omfx::MakeGainAndPan(b.ctx, b.track, &gain, gainOption, &clip, 1000),
                  OM_ERR_NONE);

        Strings seen;
        for (const ProgressCall& call : progress.calls) {
            // Each call is rendered as op, text and number; an empty text leaves two spaces.
            std::string line = call.op + " " + call.text + " " + std::to_string(call.number);
            if (call.op == "SetStageText") {
                line += " total=" + std::to_string(call.totalBytes) +
                        " count=" + std::to_string(call.byteCount);
            }
            seen.push_back(line);
        }
        Strings expected = loop;
        if (gainOption != 0) {
            expected.insert(expected.end(), loop.begin(), loop.end());
        }
        expected.insert(expected.end(), end.begin(), end.end());
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(progress.TotalBytes, 77u);
        EXPECT_EQ(progress.ByteCount, 5u);
        b.Finish();
    }
}

// There are no gain points, but a start of 0.25 against an end of 1.0 still needs an envelope. The
// loop's stage is set and started with no per-point step or update, and the stage still switches
// back.
TEST(GainAndPan, EnvelopeWithoutPointsStillSwitchesTheStage) {
    OmfBuild b;
    RecordingProgress progress;
    progress.TotalBytes = 4;
    b.ctx.progress = &progress;
    b.event.record.startGain = 0.25f;
    omfSegObj_t clip = b.SourceClip(1000);
    omfRational_t gain{};
    EXPECT_EQ(omfx::MakeGainAndPan(b.ctx, b.track, &gain, 0, &clip, 1000), OM_ERR_NONE);
    EXPECT_EQ(progress.Ops(), (Strings{"SetStageText", "SetItemText", "StartStage", "Refresh",
                                       "SetItemText", "SetStageText", "Refresh", "Update"}));
    EXPECT_EQ(progress.TotalBytes, 4u);
    b.Finish();
}

// A null track or a null component pointer gives OM_ERR_NULL_PARAM; Finish still closes the file.
TEST(GainAndPan, NullArgumentsAreRefused) {
    OmfBuild b;
    omfSegObj_t clip = b.SourceClip(10);
    omfRational_t gain{};
    EXPECT_EQ(omfx::MakeGainAndPan(b.ctx, nullptr, &gain, 0, &clip, 10), OM_ERR_NULL_PARAM);
    EXPECT_EQ(omfx::MakeGainAndPan(b.ctx, b.track, &gain, 0, nullptr, 10), OM_ERR_NULL_PARAM);
    b.Finish();
}

} // namespace
