// The private-effect scope around a clip, read back from the written file.
#include "effects/private_effects.h"
#include "effects_fixture.h"

namespace {

using namespace effects_test;
using Strings = std::vector<std::string>;

// Builds two scopes over two 750-unit clips, the first with three named settings, then reads back
// the first nest, its effect, the effect's string constants and the effect definition from the
// finished file.
TEST(PrivateAudioEffects, ScopeHoldsTheClipAndTheSettingsEffect) {
    OmfBuild b;
    // The context's clip length reappears below as both the nest length and the effect length,
    // 750.
    b.ctx.clipLength = 750;
    SetField(b.event.record.eqSetting, "Warm");
    SetField(b.event.record.reverbSetting, "Large Hall");
    SetField(b.event.record.dynamicsSetting, "None");
    omfSegObj_t clip = b.SourceClip(750);
    // The non-null seed means the ASSERT_NE below passes only if the call writes the out
    // parameter.
    omfSegObj_t scope = reinterpret_cast<omfSegObj_t>(&b); // must be overwritten
    EXPECT_EQ(omfx::AddPrivateAudioEffects(b.ctx, b.track, &scope, &clip), OM_ERR_NONE);
    ASSERT_NE(scope, nullptr);
    // A second clip shares the definition.
    omfSegObj_t clip2 = b.SourceClip(750);
    // Starts null, so the check that the second call filled it in is left to the read-back of two
    // components.
    omfSegObj_t scope2 = nullptr;
    EXPECT_EQ(omfx::AddPrivateAudioEffects(b.ctx, b.track, &scope2, &clip2), OM_ERR_NONE);
    // The builder appends nothing itself; the test places both scopes to read them back.
    b.Append(scope);
    b.Append(scope2);

    const json omf = b.Finish();
    const json components = Components(omf);
    // Two components, the two appended scopes; only the first is examined in detail.
    ASSERT_EQ(components.size(), 2u);
    const json& nest = components[0];
    ASSERT_EQ(nest["class"], "NEST");
    EXPECT_EQ(nest["length"], 750);
    // Slot 0 holds the clip itself and slot 1 the effect applied to it.
    ASSERT_EQ(nest["slots"].size(), 2u);
    EXPECT_EQ(nest["slots"][0]["class"], "SCLP");
    const json& effect = nest["slots"][1];
    EXPECT_EQ(effect["effectId"], "omfi:effect:Zivur100private");
    EXPECT_EQ(effect["length"], 750);
    EXPECT_EQ(effect["dataKind"], "omfi:data:Sound");
    EXPECT_EQ(effect["bypassOverride"], -1);
    // Both renderings refer to the clip in slot 0, compared by object id.
    EXPECT_EQ(effect["finalRendering"]["id"], nest["slots"][0]["id"]);
    EXPECT_EQ(effect["workingRendering"]["id"], nest["slots"][0]["id"]);
    EXPECT_EQ(Attributes(effect),
              (Strings{"AudioEQ=Warm", "Reverb=Large Hall", "AudioDynamics=None"}));
    // Shapes are argument id and class: the -1 slot is a scope reference to the input, and ids 3,
    // 4 and 5 are constant values carrying the EQ, reverb and dynamics settings in that order.
    EXPECT_EQ(SlotShapes(effect), (Strings{"-1:SREF", "3:CVAL", "4:CVAL", "5:CVAL"}));
    // The input reference stays in the same scope (relative scope 0) and uses a relative slot of
    // 1.
    EXPECT_EQ(SlotValue(effect, -1)["relativeScope"], 0);
    EXPECT_EQ(SlotValue(effect, -1)["relativeSlot"], 1);

    // String constants keep their terminating zero: "Warm" is stored in five bytes.
    struct Arg {
        int id;
        const char* text;
    };
    // For example, "Large Hall" must take 11 bytes: 10 characters plus the zero.
    for (const Arg& arg : {Arg{3, "Warm"}, Arg{4, "Large Hall"}, Arg{5, "None"}}) {
        const json value = SlotValue(effect, arg.id);
        EXPECT_EQ(value["dataKind"], "omfi:data:String");
        EXPECT_EQ(value["value"], arg.text);
        // The written object is looked up by id because the JSON view gives only the string, not
        // the stored byte length.
        const omfread::Object cval = b.read().Get(value["id"].get<bento::ObjectId>());
        const auto extent = cval.Extent("OMFI:CVAL:Value");
        ASSERT_TRUE(extent.has_value());
        EXPECT_EQ(extent->size, std::strlen(arg.text) + 1) << arg.text;
    }

    // A single definition although two scopes use the effect, so the second call reuses the one
    // made by the first.
    const std::vector<json> defs = EffectDefs(omf, "omfi:effect:Zivur100private");
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0]["effectName"], "D100private");
    EXPECT_EQ(defs[0]["effectDescription"], "Zivur 100 Private Effects");
    EXPECT_EQ(defs[0]["bypass"], -1);
    EXPECT_EQ(defs[0]["isTimeWarp"], false);
}

// Each call lacks one of track, scope out parameter or clip; every one must fail, and none may
// write the scope.
TEST(PrivateAudioEffects, MissingArgumentsAreRefused) {
    OmfBuild b;
    omfSegObj_t clip = b.SourceClip(10);
    omfSegObj_t scope = nullptr;
    EXPECT_NE(omfx::AddPrivateAudioEffects(b.ctx, nullptr, &scope, &clip), OM_ERR_NONE);
    EXPECT_NE(omfx::AddPrivateAudioEffects(b.ctx, b.track, nullptr, &clip), OM_ERR_NONE);
    EXPECT_NE(omfx::AddPrivateAudioEffects(b.ctx, b.track, &scope, nullptr), OM_ERR_NONE);
    EXPECT_EQ(scope, nullptr);
    // Finish still runs after the refused calls; only its completing is checked.
    b.Finish();
}

} // namespace
