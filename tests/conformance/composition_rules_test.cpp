// The composition as a track-by-track importer walks it: the first CMOB, sound slots that are
// sequences of clips, fillers, transitions and nested scopes with consistent lengths, transitions
// whose effects name a definition, and source clips that lead to existing mob slots.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "conformance/conformance_fixture.h"

namespace conformance {
namespace {

using bento::ObjectId;
using CompositionRules = Conformance;

// Exactly one CMOB may exist and it must carry the session's name; then each CMOB, MMOB and SMOB
// found by class must appear in HEAD:Mobs and own a MobID that no other mob shares.
TEST_P(CompositionRules, TheFirstCompositionMobIsTheSessionAndEveryMobIsListed) {
    const std::vector<ObjectId> comps = omf().ObjectsOfClass("CMOB");
    ASSERT_EQ(comps.size(), 1u);
    EXPECT_EQ(omf().String(comps[0], "OMFI:MOBJ:Name"), kCompositionName);

    // The header's properties sit on the TOC object, so HEAD:Mobs is read from kTocObject.
    const std::vector<ObjectId> listed = omf().RefArray(bento::kTocObject, "OMFI:HEAD:Mobs");
    std::set<std::string> ids;
    for (const char* cls : {"CMOB", "MMOB", "SMOB"}) {
        for (ObjectId mob : omf().ObjectsOfClass(cls)) {
            EXPECT_NE(std::find(listed.begin(), listed.end(), mob), listed.end())
                << cls << " " << mob << " missing from the header's mobs";
            const auto id = omf().MobId(mob, "OMFI:MOBJ:MobID");
            ASSERT_TRUE(id.has_value()) << mob;
            // insert reports false in .second when the text is already in the set, which is how a
            // repeated MobID shows up.
            EXPECT_TRUE(ids.insert(*id).second) << "duplicate MobID " << *id;
        }
    }
    // Each mob found is listed and all their IDs differ, so equal sizes leave no room in HEAD:Mobs
    // for other entries, unless the list repeats an object.
    EXPECT_EQ(ids.size(), listed.size());
}

// Walks each slot of the first CMOB. The timecode slot only records its length. Every other slot
// must be a Sound SEQU at the sample rate, made of clips, fillers, transitions or nested scopes,
// whose lengths add up and which ends where the first sound slot ends.
TEST_P(CompositionRules, SoundSlotsAreSequencesOfReadableComponentsEndingTogether) {
    const ObjectId comp = omf().ObjectsOfClass("CMOB").at(0);
    int soundSlots = 0;
    int transitions = 0;
    int fadesToSilence = 0;
    // -1 means not yet seen: the first sound slot sets soundLength, and a missing timecode length
    // stays negative and fails the check after the loop.
    int64_t soundLength = -1;
    int64_t timecodeLength = -1;
    for (ObjectId slot : omf().RefArray(comp, "OMFI:MOBJ:Slots")) {
        const auto segment = omf().Ref(slot, "OMFI:MSLT:Segment");
        ASSERT_TRUE(segment.has_value()) << slot;
        const std::string kind = DataKind(*segment);
        if (kind == "omfi:data:Timecode") {
            EXPECT_EQ(omf().ClassOf(*segment), "TCCP");
            timecodeLength = omf().Integer(*segment, "OMFI:CPNT:Length").value_or(-1);
            continue;
        }
        ASSERT_EQ(kind, "omfi:data:Sound") << slot;
        ++soundSlots;
        // An edit rate of kSampleRate/1 means every length in these slots counts samples, which
        // the frame conversion at the end relies on.
        EXPECT_EQ(Rational(slot, "OMFI:MSLT:EditRate"),
                  std::make_pair(static_cast<int32_t>(kSampleRate), 1));
        ASSERT_EQ(omf().ClassOf(*segment), "SEQU") << slot;
        const std::vector<ObjectId> parts = omf().RefArray(*segment, "OMFI:SEQU:Components");
        ASSERT_FALSE(parts.empty()) << slot;
        int64_t sum = 0;
        std::vector<std::string> classes;
        std::vector<int64_t> lengths;
        for (ObjectId part : parts) {
            const std::string cls = omf().ClassOf(part);
            const auto length = omf().Integer(part, "OMFI:CPNT:Length");
            ASSERT_TRUE(length.has_value()) << part;
            EXPECT_TRUE(cls == "SCLP" || cls == "FILL" || cls == "TRAN" || cls == "NEST")
                << "component " << cls << " in slot " << slot;
            EXPECT_EQ(DataKind(part), "omfi:data:Sound") << part;
            // A transition overlaps its neighbours, so its length is taken away: clip 100,
            // transition 10, clip 50 make a sequence of 100 - 10 + 50 = 140.
            sum += cls == "TRAN" ? -*length : *length;
            classes.push_back(cls);
            lengths.push_back(*length);
        }
        // A transition overlaps the segments on both sides, never another transition.
        for (size_t i = 0; i < classes.size(); ++i) {
            if (classes[i] != "TRAN") {
                continue;
            }
            ++transitions;
            // Asserting here stops the test before i - 1 or i + 1 is read out of range for a
            // transition that comes first or last.
            ASSERT_TRUE(i > 0 && i + 1 < classes.size()) << "transition at an end of " << slot;
            EXPECT_NE(classes[i - 1], "TRAN");
            EXPECT_NE(classes[i + 1], "TRAN");
            // A transition may not be longer than either component it overlaps.
            EXPECT_LE(lengths[i], lengths[i - 1]) << slot;
            EXPECT_LE(lengths[i], lengths[i + 1]) << slot;
            // A transition followed by filler counts as a fade to silence; the comparison adds 0
            // or 1.
            fadesToSilence += classes[i + 1] == "FILL";
        }
        const auto total = omf().Integer(*segment, "OMFI:CPNT:Length");
        ASSERT_TRUE(total.has_value());
        EXPECT_EQ(*total, sum) << "sequence length of slot " << slot;
        // The first sound slot's length becomes the value every later sound slot is compared with.
        if (soundLength < 0) {
            soundLength = *total;
        }
        EXPECT_EQ(*total, soundLength) << "slot " << slot << " ends elsewhere";
    }
    EXPECT_EQ(soundSlots, 5); // dialog, its overlap track, music L/R, effects
    EXPECT_GE(transitions, 5);
    EXPECT_GE(fadesToSilence, 2);
    // The timecode track covers the same time in 25 fps frames.
    ASSERT_GE(timecodeLength, 0);
    // Samples to 25 fps frames: 240000 samples at 48000 Hz give 240000 * 25 / 48000 = 125 frames,
    // and the timecode length may be off by at most one frame.
    const double frames = static_cast<double>(soundLength) * 25.0 / kSampleRate;
    EXPECT_LE(std::abs(static_cast<double>(timecodeLength) - frames), 1.0);
}

// Each TRAN must hold an EFFE as long as itself, with a cut point inside it. Each EFFE must name
// an EDEF that HEAD:DefinitionObjects lists and whose ID starts with omfi:effect:, and every
// argument must be as long as the effect.
TEST_P(CompositionRules, TransitionsAndEffectsNameDefinitionsWithEffectIds) {
    const std::vector<ObjectId> defs =
        omf().RefArray(bento::kTocObject, "OMFI:HEAD:DefinitionObjects");
    const std::vector<ObjectId> trans = omf().ObjectsOfClass("TRAN");
    ASSERT_FALSE(trans.empty());
    for (ObjectId tran : trans) {
        const auto effect = omf().Ref(tran, "OMFI:TRAN:Effect");
        ASSERT_TRUE(effect.has_value()) << tran;
        EXPECT_EQ(omf().ClassOf(*effect), "EFFE") << tran;
        const auto cut = omf().Integer(tran, "OMFI:TRAN:CutPoint");
        ASSERT_TRUE(cut.has_value());
        EXPECT_GE(*cut, 0);
        // cut is already known to be at least 0, so value_or(-1) turns a missing transition length
        // into a failure.
        EXPECT_LE(*cut, omf().Integer(tran, "OMFI:CPNT:Length").value_or(-1));
        EXPECT_EQ(omf().Integer(*effect, "OMFI:CPNT:Length"),
                  omf().Integer(tran, "OMFI:CPNT:Length"));
    }
    for (ObjectId effe : omf().ObjectsOfClass("EFFE")) {
        const auto def = omf().Ref(effe, "OMFI:EFFE:EffectKind");
        ASSERT_TRUE(def.has_value()) << effe;
        ASSERT_EQ(omf().ClassOf(*def), "EDEF") << effe;
        const auto effectId = omf().String(*def, "OMFI:EDEF:EffectID");
        ASSERT_TRUE(effectId.has_value()) << *def;
        // rfind from position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(effectId->rfind("omfi:effect:", 0), 0u) << *effectId;
        EXPECT_NE(std::find(defs.begin(), defs.end(), *def), defs.end()) << *effectId;
        const auto length = omf().Integer(effe, "OMFI:CPNT:Length");
        for (ObjectId slot : omf().RefArray(effe, "OMFI:EFFE:EffectSlots")) {
            EXPECT_EQ(omf().ClassOf(slot), "ESLT");
            EXPECT_TRUE(omf().Integer(slot, "OMFI:ESLT:ArgID").has_value()) << slot;
            const auto arg = omf().Ref(slot, "OMFI:ESLT:ArgValue");
            ASSERT_TRUE(arg.has_value()) << slot;
            EXPECT_EQ(omf().Integer(*arg, "OMFI:CPNT:Length"), length) << "argument of " << effe;
        }
    }
    // Nested scopes: every slot as long as the scope, the clip first where importers look.
    for (ObjectId nest : omf().ObjectsOfClass("NEST")) {
        const std::vector<ObjectId> slots = omf().RefArray(nest, "OMFI:NEST:Slots");
        ASSERT_FALSE(slots.empty()) << nest;
        EXPECT_EQ(omf().ClassOf(slots.front()), "SCLP") << nest;
        for (ObjectId s : slots) {
            EXPECT_EQ(omf().Integer(s, "OMFI:CPNT:Length"), omf().Integer(nest, "OMFI:CPNT:Length"))
                << nest;
        }
    }
}

TEST_P(CompositionRules, SourceClipsLeadToExistingSlotsOfListedMobs) {
    const auto mobs = MobsById();
    const std::string nil = "0-0-0";
    // Collects every component held in a NEST slot; only clips among them get the media bounds
    // check below.
    std::set<ObjectId> compositionClips;
    for (ObjectId nest : omf().ObjectsOfClass("NEST")) {
        for (ObjectId s : omf().RefArray(nest, "OMFI:NEST:Slots")) {
            compositionClips.insert(s);
        }
    }
    for (ObjectId clip : omf().ObjectsOfClass("SCLP")) {
        const auto source = omf().MobId(clip, "OMFI:SCLP:SourceID");
        const auto track = omf().U32(clip, "OMFI:SCLP:SourceTrackID");
        const auto start = omf().Integer(clip, "OMFI:SCLP:StartTime");
        const auto length = omf().Integer(clip, "OMFI:CPNT:Length");
        ASSERT_TRUE(source && track && start && length) << clip;
        if (*source == nil) {
            EXPECT_EQ(*track, 0u) << clip;
            EXPECT_EQ(*start, 0) << clip;
            continue;
        }
        const auto mob = mobs.find(*source);
        ASSERT_NE(mob, mobs.end()) << "clip " << clip << " names an unknown mob " << *source;
        // The track is found by the TrackID in each slot's TrackDesc, not by the slot's position
        // in the mob.
        const auto slot = SlotByTrackId(mob->second, *track);
        ASSERT_TRUE(slot.has_value())
            << "clip " << clip << " names track " << *track << " missing from mob " << *source;
        if (compositionClips.count(clip) != 0) {
            // Composition clips play master-mob media at the same rate: they stay inside it.
            EXPECT_EQ(omf().ClassOf(mob->second), "MMOB");
            const auto target = omf().Ref(*slot, "OMFI:MSLT:Segment");
            ASSERT_TRUE(target.has_value());
            // A missing media length counts as 0 and fails any clip with content; a clip with
            // start 4800 and length 96000 needs media of at least 100800 samples.
            EXPECT_LE(*start + *length, omf().Integer(*target, "OMFI:CPNT:Length").value_or(0))
                << "clip " << clip << " runs past its media";
        }
    }
}

// Runs every test once with false and once with true, which Open maps to referenced and embedded
// audio; ModeName names each run.
INSTANTIATE_TEST_SUITE_P(Media, CompositionRules, ::testing::Bool(), ModeName);

} // namespace
} // namespace conformance
