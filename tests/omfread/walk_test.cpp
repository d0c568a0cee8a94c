// The C++ walk over a mob's objects and the lookups that follow a source-clip chain.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mini_omf.h"
#include "omfread/omf_walk.h"
#include "support/reference_files.h"
#include "test_util.h"

namespace omfread::test {
namespace {

// Returns the first mob with this name, or a default Object that is not valid when none matches.
Object FirstMobNamed(const OmfFile& file, const std::string& name) {
    for (const Object& mob : file.Mobs())
        if (mob.GetString("OMFI:MOBJ:Name") == name)
            return mob;
    return Object();
}

TEST(Walk, VisitsEveryOwnedObjectOfAComposition) {
    OMFX_REQUIRE_REFERENCE_FILES();
    const auto file = OpenReference("SimpFX2x.omf");
    ASSERT_NE(file, nullptr);
    const Object cmob = FirstMobNamed(*file, "Simple Composition");
    std::map<std::string, int> counts;
    int maxDepth = 0;
    const WalkResult r = Walk(cmob, [&](const WalkStep& s) {
        // operator[] starts an unseen class at 0, which also lets the later checks read counts of
        // classes never visited.
        ++counts[std::string(s.object.ClassId())];
        maxDepth = std::max(maxDepth, s.depth);
        // A step has a parent exactly when its depth is above 0.
        EXPECT_EQ(s.parent.valid(), s.depth > 0);
        return true;
    });
    int total = 0;
    for (const auto& [cls, n] : counts)
        total += n;
    EXPECT_EQ(r.visited, uint64_t(total));
    EXPECT_EQ(counts["CMOB"], 1);
    EXPECT_EQ(counts["MSLT"], 3);
    EXPECT_EQ(counts["TRKD"], 3);
    EXPECT_EQ(counts["SEQU"], 2);
    EXPECT_EQ(counts["TCCP"], 1);
    EXPECT_EQ(counts["DDEF"], 0); // shared definitions are not entered
    EXPECT_EQ(counts["EDEF"], 0);
    EXPECT_GT(counts["ESLT"], 0);
    // An intact composition trips none of the damage counters.
    EXPECT_EQ(r.cycles + r.missing + r.depthLimited + r.budgetLimited, 0u);
    // CMOB -> MSLT -> SEQU -> EFFE -> ESLT -> CVAL
    EXPECT_GE(maxDepth, 5);
}

TEST(Walk, StopsOnRequestAndCountsDamage) {
    MiniOmf m;
    const bento::ObjectId fill = m.Component("FILL", "omfi:data:Sound", 1);
    const bento::ObjectId seq = m.Component("SEQU", "omfi:data:Sound", 1);
    // Three references are stored: the fill, the sequence itself and an id that no object has.
    m.RawRefs(seq, "OMFI:SEQU:Components", 3, {fill, seq, 0x7FFF0});
    const bento::ObjectId nest = m.Component("NEST", "omfi:data:Sound", 1);
    m.Refs(nest, "OMFI:NEST:Slots", {seq});
    std::string error;
    const auto file = OmfFile::OpenMemory(m.Finish(), &error);
    ASSERT_NE(file, nullptr) << error;

    std::vector<std::string> vias;
    const WalkResult all = Walk(file->Get(nest), [&](const WalkStep& s) {
        vias.push_back(std::string(s.via));
        return true;
    });
    // The nest, the sequence and the fill are visited; the self reference counts as a cycle and
    // the absent id as missing, neither as a visit.
    EXPECT_EQ(all.visited, 3u);
    EXPECT_EQ(all.cycles, 1u);
    EXPECT_EQ(all.missing, 1u);
    // The root has no via; every other step names the property it was reached through.
    EXPECT_EQ(vias, (std::vector<std::string>{"", "OMFI:NEST:Slots", "OMFI:SEQU:Components"}));

    // A depth limit of 1 keeps the nest and the sequence; the sequence's components, at depth 2,
    // count as depth-limited.
    const WalkResult shallow = Walk(
        file->Get(nest), [](const WalkStep&) { return true; }, 1);
    EXPECT_EQ(shallow.visited, 2u);
    EXPECT_EQ(shallow.depthLimited, 1u);

    // The callback returns false at depth 1, so the walk ends at the sequence; the step that asked
    // to stop is still counted.
    const WalkResult stopped = Walk(file->Get(nest), [](const WalkStep& s) { return s.depth < 1; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.visited, 2u);
}

TEST(Walk, FollowsASourceClipChainToTheSamples) {
    OMFX_REQUIRE_REFERENCE_FILES();
    // Composition clip -> master mob track -> file mob -> embedded stream.
    const auto file = OpenReference("Complx2x.omf");
    ASSERT_NE(file, nullptr);
    const Object cmob = FirstMobNamed(*file, "Lisa Mob");
    Object clip;
    Walk(cmob, [&](const WalkStep& s) {
        if (s.object.IsA("SCLP") && s.object.GetInt("OMFI:SCLP:StartTime") == 8)
            clip = s.object;
        // Returning false once the clip is found ends the walk early.
        return !clip.valid();
    });
    ASSERT_TRUE(clip.valid());

    // The clip's source id finds the master mob, and its source track id picks the master slot.
    const Object master = file->FindMob(*clip.GetMobId("OMFI:SCLP:SourceID"));
    ASSERT_TRUE(master.IsA("MMOB"));
    const Object masterSlot =
        FindSlot(master, static_cast<uint32_t>(*clip.GetInt("OMFI:SCLP:SourceTrackID")));
    ASSERT_TRUE(masterSlot.valid());
    const Object masterClip = masterSlot.GetRef("OMFI:MSLT:Segment");
    ASSERT_TRUE(masterClip.valid());
    // The master slot may wrap its clip in a sequence.
    const Object toFile = masterClip.IsA("SEQU")
                              ? masterClip.GetRefArray("OMFI:SEQU:Components").front()
                              : masterClip;
    // The clip inside the master slot names the file mob, whose id then finds the stored media
    // data.
    const Object fileMob = file->FindMob(*toFile.GetMobId("OMFI:SCLP:SourceID"));
    ASSERT_TRUE(fileMob.IsA("SMOB"));
    EXPECT_TRUE(fileMob.GetRef("OMFI:SMOB:MediaDescription").IsA("AIFD"));
    const MediaDataInfo* media = file->FindMediaData(*fileMob.GetMobId("OMFI:MOBJ:MobID"));
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->mob, fileMob);
    EXPECT_EQ(media->extent.size, 58932u);
    // A track id the master lacks gives an invalid slot.
    EXPECT_FALSE(FindSlot(master, 99).valid());
}

} // namespace
} // namespace omfread::test
