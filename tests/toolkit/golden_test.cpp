// With the clock and mob IDs fixed, the same calls write the same bytes, and a small composition
// reads back exactly as the committed dump says. Set OMFX_UPDATE_GOLDEN=1 to rewrite the dump
// after an intended change.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "composition_builder.h"
#include "omfread/omf_json.h"
#include "omfread/omf_text.h"
#include "toolkit/omf_determinism.h"
#include "toolkit_fixture.h"

namespace omfx::toolkit_test {
namespace {

// Each build resets the clock and the mob ID counter first, so two builds made with the same calls
// are expected to match byte for byte.
class ToolkitGolden : public ToolkitTest {
  protected:
    // A small composition with no path of the test machine in it.
    void BuildSmall(const std::string& name) {
        // Mob IDs take their major part from this clock and their minor part from this counter, as
        // the model tests check. Both are set before Create so that every mob, and every
        // timestamp, comes out the same in each build.
        omfx::toolkit::SetFixedClock(kFixedTime);
        omfx::toolkit::SetNextMobIdMinor(kFirstMinor);
        omfHdl_t f = Create(name);
        const omfRational_t audio{44100, 1};
        std::vector<int16_t> samples(40);
        for (size_t i = 0; i < samples.size(); ++i) {
            // The samples form a ramp in steps of 1000: index 0 gives -20000 and index 39 gives
            // 19000, so every value fits in int16_t.
            samples[i] = static_cast<int16_t>(1000 * static_cast<int>(i) - 20000);
        }
        omfMobObj_t master = MakeEmbeddedMedia(f, "Golden clip", samples, audio);
        omfMobObj_t comp = nullptr;
        ASSERT_EQ(omfiCompMobNew(f, "Golden", true, &comp), OM_ERR_NONE);
        omfTrackHdl_t tc = nullptr;
        // The timecode track runs at an edit rate of 30000/1001. Its timecode starts at 107892, is
        // drop frame and counts 30 frames per second.
        ASSERT_EQ(omfcSimpleTimecodeTrackNew(f, comp, 1, "Time Code Track", {30000, 1001}, 3,
                                             {107892, kTcDrop, 30}, &tc),
                  OM_ERR_NONE);
        ASSERT_EQ(omfcSimpleTrackClose(tc), OM_ERR_NONE);
        omfTrackHdl_t a1 = nullptr;
        ASSERT_EQ(omfcSimpleTrackNew(f, comp, 2, "A1", audio, "omfi:data:Sound", &a1), OM_ERR_NONE);
        omfSegObj_t clip = ClipOf(f, master, 30, 0);
        AddUserAttributes(f, clip, {{"OrigMediaPath", "golden.aif"}, {"ClipID", "42"}});
        ASSERT_EQ(omfiSequenceAppendCpnt(f, a1->sequence, clip), OM_ERR_NONE);
        AppendDissolve(a1, 10);
        // Both gain values are 2^29 (536870912).
        AppendGainScope(a1, ClipOf(f, master, 20, 10), 20, {536870912, 536870912});
        ASSERT_EQ(omfcSimpleTrackClose(a1), OM_ERR_NONE);
        ASSERT_EQ(omfsCloseFile(f), OM_ERR_NONE);
    }
};

TEST_F(ToolkitGolden, SameCallsWriteTheSameBytes) {
    BuildSmall("one.omf");
    BuildSmall("two.omf");
    const auto one = ReadAll(PathOf("one.omf"));
    const auto two = ReadAll(PathOf("two.omf"));
    // Without a minimum size, two empty or truncated files would still compare equal.
    ASSERT_GT(one.size(), 1000u);
    // The files are compared as whole byte vectors, so a failure reports only false and not where
    // the bytes differ.
    EXPECT_TRUE(one == two);
}

TEST_F(ToolkitGolden, SmallCompositionMatchesTheCommittedDump) {
    BuildSmall("golden.omf");
    std::string error;
    const auto file = omfread::OmfFile::Open(PathOf("golden.omf").c_str(), &error);
    ASSERT_TRUE(file) << error;
    const std::string dump = omfread::ToText(omfread::ToJson(*file));
    const std::string goldenPath = std::string(OMFX_TOOLKIT_GOLDEN_DIR) + "/small_composition.txt";
    // With the variable set to 1, the dump is written before it is read back, so that run compares
    // the dump with itself and passes.
    if (const char* update = std::getenv("OMFX_UPDATE_GOLDEN"); update && *update == '1') {
        // The temporary stream is flushed and closed at the end of this statement, before the
        // ifstream below opens the same file.
        std::ofstream(goldenPath, std::ios::binary) << dump;
    }
    std::ifstream in(goldenPath, std::ios::binary);
    ASSERT_TRUE(in) << goldenPath << " is missing (run with OMFX_UPDATE_GOLDEN=1)";
    // The whole file is read in binary mode, so line endings are compared byte for byte with the
    // dump.
    const std::string golden((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(dump, golden);
}

} // namespace
} // namespace omfx::toolkit_test
