// Dissolve transitions, read back from the written file.
#include "effects/dissolve.h"
#include "effects_fixture.h"

namespace {

using namespace effects_test;
using Strings = std::vector<std::string>;

// Cut points are half the length rounded down: 1001 and 1000 both give 500, and 1 gives 0.
TEST(AudioDissolve, CutInTheMiddleAndTheSameLevelWhateverTheLength) {
    struct Case {
        int64_t length;
        int64_t cut;
    };
    const Case cases[] = {{1001, 500}, {1000, 500}, {1, 0}};
    OmfBuild b;
    b.Append(b.Filler(2000));
    // Each dissolve sits between fillers, so the sequence alternates filler and transition: 1 + 3
    // × 2 = 7 components, with transition i at index 2i + 1.
    for (const Case& c : cases) {
        EXPECT_EQ(omfx::MakeAudioDissolve(b.ctx, b.track, c.length), OM_ERR_NONE);
        b.Append(b.Filler(2000));
    }
    const json omf = b.Finish();
    const json components = Components(omf);
    ASSERT_EQ(components.size(), 7u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].length);
        const json& tran = components[2 * i + 1];
        ASSERT_EQ(tran["class"], "TRAN");
        EXPECT_EQ(tran["dataKind"], "omfi:data:Sound");
        EXPECT_EQ(tran["length"], cases[i].length);
        EXPECT_EQ(tran["cutPoint"], cases[i].cut);
        const json& effect = tran["effect"];
        EXPECT_EQ(effect["effectId"], "omfi:effect:SimpleMonoAudioDissolve");
        EXPECT_EQ(effect["length"], cases[i].length);
        EXPECT_EQ(effect["bypassOverride"], -1);
        // The fixture's format code 3 writes no transition note, so the effect carries no
        // attributes.
        EXPECT_FALSE(effect.contains("attributes"));
        EXPECT_EQ(SlotShapes(effect), (Strings{"-3:VVAL"}));
        const json level = SlotValue(effect, -3);
        EXPECT_EQ(level["dataKind"], "omfi:data:Rational");
        EXPECT_EQ(level["length"], cases[i].length);
        EXPECT_EQ(level["interpolation"], 2);
        // Point times are normalized to 10000/10000 and levels to 100/100, so the ramp from 0 to 1
        // reads the same for every length.
        EXPECT_EQ(Points(level), (Strings{"0/10000=0/100", "10000/10000=100/100"}));
    }

    // Registered once, on first use, and shared.
    const std::vector<json> defs = EffectDefs(omf, "omfi:effect:SimpleMonoAudioDissolve");
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0]["effectName"], "Simple Mono Audio Dissolve");
    EXPECT_EQ(defs[0]["effectDescription"],
              "Combines two mono audio streams using a simple linear equation");
    EXPECT_EQ(defs[0]["bypass"], -1);
    EXPECT_EQ(defs[0]["isTimeWarp"], false);
}

// Components 1, 3 and 5 are the transitions made with formats 4, 5 and 4. The format is read at
// each call, and an empty note with format 4 is still written.
TEST(AudioDissolve, TransitionNoteOnlyWithEffectNotesFormat) {
    OmfBuild b;
    SetField(b.event.record.transitionNote, "slow fade, check level");
    b.Append(b.Filler(100));
    b.event.record.formatCode = 4;
    EXPECT_EQ(omfx::MakeAudioDissolve(b.ctx, b.track, 50), OM_ERR_NONE);
    b.Append(b.Filler(100));
    b.event.record.formatCode = 5;
    EXPECT_EQ(omfx::MakeAudioDissolve(b.ctx, b.track, 50), OM_ERR_NONE);
    b.Append(b.Filler(100));
    b.event.record.formatCode = 4;
    b.event.record.transitionNote[0] = '\0';
    EXPECT_EQ(omfx::MakeAudioDissolve(b.ctx, b.track, 50), OM_ERR_NONE);
    b.Append(b.Filler(100));

    const json components = Components(b.Finish());
    ASSERT_EQ(components.size(), 7u);
    // A plain string attribute named "_USER" on the effect, not a list.
    EXPECT_EQ(Attributes(components[1]["effect"]), (Strings{"_USER=slow fade, check level"}));
    EXPECT_FALSE(components[3]["effect"].contains("attributes"));
    EXPECT_EQ(Attributes(components[5]["effect"]), (Strings{"_USER="}));
}

// A default context with no file or event; only the refusal is checked, not which error comes
// back.
TEST(AudioDissolve, NullTrackIsRefused) {
    omfx::BuildContext ctx;
    EXPECT_NE(omfx::MakeAudioDissolve(ctx, nullptr, 10), OM_ERR_NONE);
}

} // namespace
