// The process-wide toolkit session across writers, and the two mob operations of clip placement.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "writer/omf_format.h"
#include "writer/toolkit_session.h"
#include "writer/track_ops.h"
#include "writer/writer_fixture.h"

namespace {

// Runs two rounds, so a session ended by deleting the only writer must open again for the next
// one. In each round, one live writer means a non-null toolkit session and zero writers mean null,
// and the abort flag starts at 0 and reads back what SetAborted stored.
TEST(WriterSession, EachWriterInTurnOpensAndEndsTheSession) {
    // The product identification is checked field by field before the loop creates any writer.
    const omfProductIdentification_t& product = omfx::WriterProductIdentification();
    EXPECT_STREQ(product.companyName, "Kestrane");
    EXPECT_STREQ(product.productName, "ZUvid ADI Zorozudud");
    EXPECT_STREQ(product.productVersionString, "1.0");
    EXPECT_EQ(product.productID, 551);
    EXPECT_STREQ(product.platform, "Pc");
    EXPECT_EQ(product.productVersion.major, 7);
    EXPECT_EQ(product.productVersion.minor, 1);
    EXPECT_EQ(product.productVersion.tertiary, 0);
    EXPECT_EQ(product.productVersion.patchLevel, 1);
    EXPECT_EQ(product.productVersion.type, 2);

    for (int round = 0; round < 2; ++round) {
        auto* writer = new COMFFormat;
        EXPECT_EQ(omfx::LiveWriterCount(), 1u);
        EXPECT_NE(omfx::ToolkitSession(), nullptr);
        EXPECT_EQ(writer->IsAborted(), 0u);
        writer->SetAborted(1);
        EXPECT_EQ(writer->IsAborted(), 1u);
        delete writer;
        EXPECT_EQ(omfx::LiveWriterCount(), 0u);
        EXPECT_EQ(omfx::ToolkitSession(), nullptr);
    }
}

// The output is pointed into a folder that does not exist, so Convert fails. Setting the abort
// flag beforehand must not turn that into 0 or 1, and the session must stay open until the writer
// is deleted.
TEST(WriterSession, SessionLeftOpenByAFailedRunEndsWithItsWriterEvenAfterAnAbort) {
    writer_test::ScratchDir dir;
    writer_test::Session session(dir);
    std::snprintf(session.root().outputPath, sizeof session.root().outputPath, "%s",
                  dir.File("missing/out.omf").c_str());
    auto* writer = new COMFFormat;
    writer->SetSession(&session.root());
    writer->SetAborted(1); // the user asked to stop before the failure
    const int32_t result = writer->Convert(session.root().compositionName,
                                           session.root().outputPath, session.root().trackLists);
    EXPECT_NE(result, 0);
    EXPECT_NE(result, 1);
    EXPECT_NE(omfx::ToolkitSession(), nullptr); // the failure exit leaves it to the writer
    delete writer;
    EXPECT_EQ(omfx::ToolkitSession(), nullptr);
    EXPECT_EQ(omfx::LiveWriterCount(), 0u);
}

// A writer with no session and a null track list must return OM_ERR_NULL_PARAM and report through
// its progress object instead of crashing.
TEST(WriterSession, ConvertWithoutSessionIsAFailureNotACrash) {
    RecordingProgress progress;
    auto* writer = new COMFFormat;
    writer->SetProgress(&progress);
    EXPECT_EQ(writer->Convert("x", "y", nullptr), OM_ERR_NULL_PARAM);
    // Only the last message is compared, so any messages logged before the failure report do not
    // matter.
    EXPECT_EQ(progress.Texts("AddMessage").back(), "OMF_FAILURE 13 (clip 0)\n");
    delete writer;
}

// A file with a master mob (one track referencing a file mob) and an empty master mob.
class TrackOpsTest : public ::testing::Test {
  protected:
    // The writer is created first because the file is opened on omfx::ToolkitSession(), which is
    // null while no writer is alive.
    void SetUp() override {
        writer_ = new COMFFormat;
        ASSERT_EQ(omfsCreateFile(path_.c_str(), omfx::ToolkitSession(), kOmfRev2x, &file_), 0);
        omfErr_t status = 0;
        omfiDatakindLookup(file_, "omfi:data:Sound", &sound_, &status);
        const omfRational_t rate{48000, 1};
        ASSERT_EQ(omfmFileMobNew(file_, "media", rate, "AIFC", &fileMob_), 0);
        // The file mob gets a nil-reference track, so the master track added next has a source mob
        // to point at.
        ASSERT_EQ(omfmMobAddNilReference(file_, fileMob_, 1, 1000, sound_, rate), 0);
        ASSERT_EQ(omfmMasterMobNew(file_, "master", true, &master_), 0);
        ASSERT_EQ(omfmMobAddMasterTrack(file_, master_, sound_, 1, 1, "Master Track", fileMob_), 0);
        // This second master mob gets no track, which gives the empty-mob cases below.
        ASSERT_EQ(omfmMasterMobNew(file_, "bare", true, &bare_), 0);
    }
    void TearDown() override {
        // A test may close the file itself and clear file_. The writer is deleted only after the
        // file closes, since the file was opened on its session.
        if (file_ != nullptr) {
            omfsCloseFile(file_);
        }
        delete writer_;
    }
    writer_test::ScratchDir dir_;
    std::string path_ = dir_.File("ops.omf");
    COMFFormat* writer_ = nullptr;
    omfHdl_t file_ = nullptr;
    omfDDefObj_t sound_ = nullptr;
    omfMobObj_t fileMob_ = nullptr;
    omfMobObj_t master_ = nullptr;
    omfMobObj_t bare_ = nullptr;
};

// The file is closed and read back as JSON, so the check sees the length as stored; track 1 of the
// master mob must carry 777.
TEST_F(TrackOpsTest, PatchTrackLengthWritesTheLengthOfEachTrack) {
    EXPECT_EQ(omfx::PatchTrackLength(file_, master_, 777), 0);
    EXPECT_EQ(omfx::PatchTrackLength(file_, bare_, 5), 0); // no tracks: nothing to write
    ASSERT_EQ(omfsCloseFile(file_), 0);
    file_ = nullptr;
    const nlohmann::json omf = writer_test::ReadOmf(path_);
    const nlohmann::json* master = writer_test::MobByName(omf, "master", "master");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(writer_test::SlotByTrackId(*master, 1)->at("segment").value("length", 0), 777);
}

// The master mob's first track resolves to the file mob with result 1, while the bare mob gives 0
// and leaves the out pointer null.
TEST_F(TrackOpsTest, ResolveFirstTrackSource) {
    omfMobObj_t referenced = nullptr;
    EXPECT_EQ(omfx::ResolveFirstTrackSource(file_, master_, &referenced), 1);
    EXPECT_EQ(referenced, fileMob_);
    omfMobObj_t none = nullptr;
    EXPECT_EQ(omfx::ResolveFirstTrackSource(file_, bare_, &none), 0); // no track, no throw
    EXPECT_EQ(none, nullptr);
}

} // namespace
