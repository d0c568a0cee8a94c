// A sequence of 100,000 source clips with dissolves: more components than one OMF array holds.
// The file keeps them in nested sequences of at most 65535 components, never splitting a
// transition from the segments it overlaps. (Not timed: speed is measured by the benchmarks.)
#include "toolkit_fixture.h"

namespace omfx::toolkit_test {
namespace {

class ToolkitScale : public ToolkitTest {};

// 100,000 clips plus a transition before every third clip, which makes 33,333 transitions and
// 133,333 components in one track.
TEST_F(ToolkitScale, HundredThousandClipsInOneSequence) {
    constexpr int kClips = 100000;
    omfHdl_t f = Create("scale.omf");
    omfDDefObj_t sound = Kind(f, "omfi:data:Sound");
    omfMobObj_t master = nullptr;
    ASSERT_EQ(omfmMasterMobNew(f, "Master", true, &master), OM_ERR_NONE);
    ASSERT_EQ(omfmMobAddNilReference(f, master, 1, 48000, sound, {48000, 1}), OM_ERR_NONE);
    omfUID_t id{};
    ASSERT_EQ(omfiMobGetMobID(f, master, &id), OM_ERR_NONE);
    omfMobObj_t comp = nullptr;
    ASSERT_EQ(omfiCompMobNew(f, "Scale", true, &comp), OM_ERR_NONE);
    omfTrackHdl_t track = nullptr;
    ASSERT_EQ(omfcSimpleTrackNew(f, comp, 2, "A1", {48000, 1}, "omfi:data:Sound", &track),
              OM_ERR_NONE);
    omfEDefObj_t def = nullptr;
    ASSERT_EQ(omfiEffectDefNew(f, "omfi:effect:SimpleMonoAudioDissolve", "Dissolve", nullptr,
                               nullptr, false, &def),
              OM_ERR_NONE);
    int64_t expected = 0;
    int transitions = 0;
    for (int i = 0; i < kClips; ++i) {
        // i % 3 == 2 never holds at i = 0, so the sequence never opens with a transition.
        if (i % 3 == 2) {
            omfEffObj_t effect = nullptr;
            ASSERT_EQ(omfiEffectNew(f, sound, 10, def, &effect), OM_ERR_NONE);
            omfCpntObj_t tran = nullptr;
            ASSERT_EQ(omfiTransitionNew(f, sound, 10, 5, effect, &tran), OM_ERR_NONE);
            ASSERT_EQ(omfiSequenceAppendCpnt(f, track->sequence, tran), OM_ERR_NONE);
            // A transition overlaps its neighbours, so its length of 10 comes off the sequence's
            // total.
            expected -= 10;
            ++transitions;
        }
        omfSegObj_t clip = nullptr;
        // Clip lengths run from 100 to 106, and each clip points at the master mob's track 1 at
        // position i.
        ASSERT_EQ(omfiSourceClipNew(f, sound, 100 + i % 7, omfSourceRef_t{id, 1, i}, &clip),
                  OM_ERR_NONE);
        ASSERT_EQ(omfiSequenceAppendCpnt(f, track->sequence, clip), OM_ERR_NONE);
        expected += 100 + i % 7;
    }
    ASSERT_EQ(omfcSimpleTrackClose(track), OM_ERR_NONE);
    const auto read = CloseAndRead(f, "scale.omf");
    ASSERT_TRUE(read);

    // Index 1 is the composition mob, the second mob created; its first slot's segment is the
    // top-level sequence.
    const omfread::Object top =
        read->Mobs().at(1).GetRefArray("OMFI:MOBJ:Slots").at(0).GetRef("OMFI:MSLT:Segment");
    EXPECT_EQ(top.GetInt("OMFI:CPNT:Length"), expected);
    const auto chunks = top.GetRefArray("OMFI:SEQU:Components");
    // Two chunks of at most 65,535 hold 131,070, fewer than 133,333, so three are needed.
    ASSERT_EQ(chunks.size(), 3u); // 133,333 components
    size_t clips = 0;
    size_t trans = 0;
    int64_t sum = 0;
    for (const omfread::Object& chunk : chunks) {
        ASSERT_EQ(chunk.ClassId(), "SEQU");
        const auto parts = chunk.GetRefArray("OMFI:SEQU:Components");
        ASSERT_LE(parts.size(), 65535u);
        // A chunk boundary must fall between two segments, never beside a transition.
        EXPECT_NE(parts.front().ClassId(), "TRAN");
        EXPECT_NE(parts.back().ClassId(), "TRAN");
        int64_t length = 0;
        for (const omfread::Object& part : parts) {
            // A missing length reads as -1, which throws the sums off so the checks below fail.
            const int64_t l = part.GetInt("OMFI:CPNT:Length").value_or(-1);
            if (part.ClassId() == "TRAN") {
                ++trans;
                length -= l;
            } else {
                ++clips;
                length += l;
            }
        }
        // Each nested sequence records its own length, clips minus overlaps, and the three add up
        // to the top-level length.
        EXPECT_EQ(chunk.GetInt("OMFI:CPNT:Length"), length);
        sum += length;
    }
    EXPECT_EQ(clips, static_cast<size_t>(kClips));
    EXPECT_EQ(trans, static_cast<size_t>(transitions));
    EXPECT_EQ(sum, expected);
}

} // namespace
} // namespace omfx::toolkit_test
