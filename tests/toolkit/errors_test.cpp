// Refused handles and arguments, status texts, and files whose writing fails: a failed close
// reports it and leaves no file that could pass for a finished one.
#include <cstring>
#include <filesystem>

#include "bento/byte_io.h"
#include "toolkit/omf_test_hooks.h"
#include "toolkit_fixture.h"

namespace omfx::toolkit_test {
namespace {

// Uses the shared fixture's session_, Create, PathOf and CloseAndRead with no extra state.
class ToolkitErrors : public ToolkitTest {};

TEST_F(ToolkitErrors, SessionsAndFilesRefuseBadHandlesAndArguments) {
    omfHdl_t file = nullptr;
    int junk = 0;
    // Both bogus handles point at a plain int, so the calls must tell them from real handles.
    auto* bogusSession = reinterpret_cast<omfSessionHdl_t>(&junk);
    auto* bogusFile = reinterpret_cast<omfHdl_t>(&junk);
    EXPECT_EQ(omfsBeginSession(&TestIdentification(), nullptr), OM_ERR_NULL_PARAM);
    EXPECT_EQ(omfsEndSession(bogusSession), OM_ERR_BADSESSION);
    EXPECT_EQ(omfmInit(nullptr), OM_ERR_BADSESSION);
    EXPECT_EQ(omfsCreateFile(PathOf("a.omf").c_str(), bogusSession, kOmfRev2x, &file),
              OM_ERR_BADSESSION);
    EXPECT_EQ(omfsCreateFile(PathOf("a.omf").c_str(), session_, kOmfRev1x, &file), OM_ERR_FILE_REV);
    EXPECT_EQ(omfsCreateFile(nullptr, session_, kOmfRev2x, &file), OM_ERR_NULL_PARAM);
    EXPECT_EQ(omfsCreateFile(PathOf("no/such/dir/a.omf").c_str(), session_, kOmfRev2x, &file),
              OM_ERR_BADOPEN);
    // None of the failed creates wrote to the out argument.
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(omfsCloseFile(nullptr), OM_ERR_BAD_FHDL);
    // A handle that was never a file gets the same status as null.
    EXPECT_EQ(omfsCloseFile(bogusFile), OM_ERR_BAD_FHDL);
    omfFileRev_t rev = kOmfRev1x;
    EXPECT_EQ(omfsFileGetRev(bogusFile, &rev), OM_ERR_BAD_FHDL);

    file = Create("a.omf");
    ASSERT_EQ(omfsFileGetRev(file, &rev), OM_ERR_NONE);
    EXPECT_EQ(rev, kOmfRev2x);
    ASSERT_EQ(omfsCloseFile(file), OM_ERR_NONE);
    // A closed file's handle is refused, without being looked at.
    EXPECT_EQ(omfsCloseFile(file), OM_ERR_BAD_FHDL);
    omfMobObj_t mob = nullptr;
    EXPECT_EQ(omfiCompMobNew(file, "x", true, &mob), OM_ERR_BAD_FHDL);

    // A session without an identification works too.
    omfSessionHdl_t anonymous = nullptr;
    ASSERT_EQ(omfsBeginSession(nullptr, &anonymous), OM_ERR_NONE);
    EXPECT_EQ(omfsEndSession(anonymous), OM_ERR_NONE);
    // A session can be ended only once.
    EXPECT_EQ(omfsEndSession(anonymous), OM_ERR_BADSESSION);
}

TEST_F(ToolkitErrors, ObjectsAreCheckedForFileAndClass) {
    // Two open files let the calls be tested with objects that belong to the other file.
    omfHdl_t a = Create("a.omf");
    omfHdl_t b = Create("b.omf");
    omfDDefObj_t sound = Kind(a, "omfi:data:Sound");
    omfSegObj_t filler = nullptr;
    ASSERT_EQ(omfiFillerNew(a, sound, 10, &filler), OM_ERR_NONE);
    omfMobObj_t mob = nullptr;
    ASSERT_EQ(omfiCompMobNew(a, "Comp", true, &mob), OM_ERR_NONE);
    omfSegObj_t seq = nullptr;
    ASSERT_EQ(omfiSequenceNew(a, sound, &seq), OM_ERR_NONE);
    int junk[8] = {};
    auto* bogus = reinterpret_cast<omfObject_t>(&junk[1]);

    // Another file's objects, pointers that are no objects, and null.
    EXPECT_EQ(omfiSequenceAppendCpnt(b, seq, filler), OM_ERR_INVALID_OBJ);
    EXPECT_EQ(omfiSequenceAppendCpnt(a, seq, bogus), OM_ERR_INVALID_OBJ);
    EXPECT_EQ(omfiSequenceAppendCpnt(a, nullptr, filler), OM_ERR_NULLOBJECT);
    omfSegObj_t other = nullptr;
    // A data kind from file a is refused in file b with the data-kind status, not the object
    // status.
    EXPECT_EQ(omfiFillerNew(b, sound, 10, &other), OM_ERR_INVALID_DATAKIND);
    // Objects of the wrong class.
    EXPECT_EQ(omfiSequenceAppendCpnt(a, filler, seq), OM_ERR_INVALID_OBJ);
    EXPECT_EQ(omfiTrackSetPhysicalNum(a, mob, 1), OM_ERR_INVALID_OBJ);
    EXPECT_EQ(omfiNestedScopeAppendSlot(a, filler, seq), OM_ERR_INVALID_OBJ);
    // A filler passed where a data kind is expected is refused the same way as null.
    EXPECT_EQ(omfiFillerNew(a, filler, 10, &other), OM_ERR_INVALID_DATAKIND);
    EXPECT_EQ(omfiFillerNew(a, nullptr, 10, &other), OM_ERR_INVALID_DATAKIND);
    omfEffObj_t effect = nullptr;
    EXPECT_EQ(omfiEffectNew(a, sound, 10, filler, &effect), OM_ERR_INVALID_OBJ);
    EXPECT_EQ(omfmMobAddMacLocator(a, mob, 1, "M-2", 757, "f"), OM_ERR_INVALID_OBJ);
    omfMSlotObj_t track = nullptr;
    EXPECT_EQ(omfiMobAppendNewTrack(a, filler, {25, 1}, seq, 0, 1, nullptr, &track),
              OM_ERR_INVALID_OBJ);
    omfTrackHdl_t ctx = nullptr;
    EXPECT_EQ(omfcSimpleTrackNew(a, mob, 1, "x", {48000, 1}, "omfi:data:Noise", &ctx),
              OM_ERR_INVALID_DATAKIND);
    // A negative length is rejected before any object is made.
    EXPECT_EQ(omfiFillerNew(a, sound, -1, &other), OM_ERR_BAD_LENGTH);
    EXPECT_EQ(other, nullptr); // out arguments untouched on failure

    // Contexts and iterators are checked without being dereferenced.
    auto* bogusContext = reinterpret_cast<omfTrackHdl_t>(&junk[0]);
    EXPECT_EQ(omfcSimpleTrackClose(bogusContext), OM_ERR_NULL_PARAM);
    ASSERT_EQ(omfcSimpleTrackNew(a, mob, 2, "A1", {48000, 1}, "omfi:data:Sound", &ctx),
              OM_ERR_NONE);
    // A live track context carries kOmfcTrackCookie, the value the close checks for.
    EXPECT_EQ(ctx->cookie, kOmfcTrackCookie);
    EXPECT_EQ(omfcSimpleTrackClose(ctx), OM_ERR_NONE);
    // A context that has already been closed is refused like a bogus one.
    EXPECT_EQ(omfcSimpleTrackClose(ctx), OM_ERR_NULL_PARAM);
    omfMSlotObj_t next = nullptr;
    EXPECT_EQ(omfiMobGetNextTrack(reinterpret_cast<omfIterHdl_t>(&junk[0]), mob, nullptr, &next),
              OM_ERR_NULL_PARAM);

    // Objects of a closed file are foreign to every open one.
    ASSERT_EQ(omfsCloseFile(a), OM_ERR_NONE);
    omfHdl_t c = Create("c.omf");
    EXPECT_EQ(omfiSequenceAppendCpnt(c, seq, filler), OM_ERR_INVALID_OBJ);
    EXPECT_EQ(omfsCloseFile(c), OM_ERR_NONE);
    EXPECT_EQ(omfsCloseFile(b), OM_ERR_NONE);
}

TEST_F(ToolkitErrors, StatusTextsAreBoundedAndCarryTheFilesState) {
    // Each listed status, chosen from across the range, has a text of its own.
    for (omfErr_t s : {OM_ERR_NONE, OM_ERR_BAD_FHDL, OM_ERR_INTERNAL_CORRUPTVINFO,
                       OM_ERR_FILE_TOO_LARGE, OM_ERR_NO_MORE_OBJECTS, OM_ERR_BAD_SEQUENCE,
                       OM_ERR_INTERNAL, OM_ERR_USER_ABORT, OM_ERR_MEDIA_FORMAT}) {
        EXPECT_STRNE(omfsGetErrorString(s), "Unknown error") << s;
    }
    // Any code without a text gives "Unknown error".
    EXPECT_STREQ(omfsGetErrorString(9999), "Unknown error");

    omfHdl_t file = Create("a.omf");
    char small[8];
    std::memset(small, 'x', sizeof small);
    // With an 8-byte buffer the text is cut to 7 characters plus the terminator. The 'x' fill
    // shows that the terminator was really written.
    ASSERT_EQ(omfsGetExpandedErrorString(file, OM_ERR_MOB_NOT_FOUND, sizeof small, small),
              OM_ERR_NONE);
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
    char buf[256];
    // Registers a status on the file so that the expanded text describes the file's state.
    omfRegErr(file, OM_ERR_BAD_SEQUENCE);
    ASSERT_EQ(omfsGetExpandedErrorString(file, OM_ERR_MOB_NOT_FOUND, sizeof buf, buf), OM_ERR_NONE);
    EXPECT_NE(std::strstr(buf, omfsGetErrorString(OM_ERR_MOB_NOT_FOUND)), nullptr) << buf;
    // The expanded text names the file the status came from.
    EXPECT_NE(std::strstr(buf, "a.omf"), nullptr) << buf;
    EXPECT_NE(std::strstr(buf, "169"), nullptr) << buf;
    // A zero size and a null buffer are both refused.
    EXPECT_EQ(omfsGetExpandedErrorString(file, OM_ERR_NONE, 0, buf), OM_ERR_NULL_PARAM);
    EXPECT_EQ(omfsGetExpandedErrorString(file, OM_ERR_NONE, 16, nullptr), OM_ERR_NULL_PARAM);
    EXPECT_EQ(omfsCloseFile(file), OM_ERR_NONE);
    // Without a file the plain text is given.
    EXPECT_EQ(omfsGetExpandedErrorString(file, OM_ERR_MOB_NOT_FOUND, sizeof buf, buf),
              OM_ERR_BAD_FHDL);
    // After the close, the file handle is refused, but the buffer still receives the plain text.
    EXPECT_STREQ(buf, omfsGetErrorString(OM_ERR_MOB_NOT_FOUND));
    omfRegErr(nullptr, OM_ERR_INTERNAL); // ignored

    // The toolkit allocator must give back usable memory that omfsFree releases.
    void* p = omfsMalloc(10080);
    ASSERT_NE(p, nullptr);
    omfsFree(p);
    EXPECT_EQ(CMReleaseObject(nullptr), OM_ERR_NULLOBJECT);
}

// Builds a file with an embedded stream of `firstBytes`, then tries `secondBytes` more.
omfErr_t EmbedTwice(omfHdl_t file, uint32_t firstBytes, uint32_t secondBytes, omfErr_t* second,
                    omfErr_t expectedMediaClose = OM_ERR_NONE) {
    // Makes a master and file mob and opens a 16-bit mono AIFF-C stream with no codec, so the
    // sample count is always the byte count divided by 2.
    omfMobObj_t master = nullptr;
    omfMobObj_t fileMob = nullptr;
    EXPECT_EQ(omfmMasterMobNew(file, "M", true, &master), OM_ERR_NONE);
    EXPECT_EQ(omfmFileMobNew(file, "F", {48000, 1}, "AIFC", &fileMob), OM_ERR_NONE);
    omfMediaHdl_t media = nullptr;
    EXPECT_EQ(
        omfmAudioMediaCreate(file, master, 1, fileMob, {48000, 1}, kOmfCodecNone, 16, 1, &media),
        OM_ERR_NONE);
    // One buffer sized to the larger count serves both writes. The 0x11 fill only has to be
    // non-empty data.
    const std::vector<uint8_t> samples(std::max(firstBytes, secondBytes), 0x11);
    // A second count of 0 writes no samples, which the failing-sink cases rely on.
    const omfErr_t first = omfmWriteDataSamples(media, firstBytes / 2, samples.data(), firstBytes);
    *second = omfmWriteDataSamples(media, secondBytes / 2, samples.data(), secondBytes);
    // The media close must report the given status, which is the write failure in the disk-full
    // case.
    EXPECT_EQ(omfmMediaClose(media), expectedMediaClose);
    return first;
}

TEST_F(ToolkitErrors, SamplesThatWouldPassTheSizeLimitAreRefusedAndTheFileStaysWhole) {
    // With a 60000-byte limit, the first 20000 bytes fit and another 40000 would pass the limit.
    omfx::toolkit::SetContainerSizeLimit(60000);
    omfHdl_t file = Create("limit.omf");
    omfErr_t second = OM_ERR_NONE;
    EXPECT_EQ(EmbedTwice(file, 20000, 40000, &second), OM_ERR_NONE);
    // The refused write leaves the stream as it was, so the file still closes and reads back.
    EXPECT_EQ(second, OM_ERR_FILE_TOO_LARGE);
    const auto read = CloseAndRead(file, "limit.omf");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->MediaData().size(), 1u);
    // Only the first write's bytes and the 74-byte header reached the stream.
    EXPECT_EQ(read->MediaData()[0].extent.size, 74u + 20000u);
    // The finished file is still within the limit.
    EXPECT_LE(std::filesystem::file_size(PathOf("limit.omf")), 60000u);
}

TEST_F(ToolkitErrors, AFileThatDoesNotFitAtCloseIsRemoved) {
    // This time 74 + 55000 stream bytes fit under 60000, but what the close adds does not.
    omfx::toolkit::SetContainerSizeLimit(60000);
    omfHdl_t file = Create("big.omf");
    omfErr_t second = OM_ERR_NONE;
    EXPECT_EQ(EmbedTwice(file, 20000, 35000, &second), OM_ERR_NONE);
    EXPECT_EQ(second, OM_ERR_NONE); // the samples fit; the names and TOC do not
    // A close that would pass the limit fails and removes the file.
    EXPECT_EQ(omfsCloseFile(file), OM_ERR_FILE_TOO_LARGE);
    EXPECT_FALSE(std::filesystem::exists(PathOf("big.omf")));
    // The failed close still ends the handle.
    EXPECT_EQ(omfsCloseFile(file), OM_ERR_BAD_FHDL);
}

// A sink that accepts `budget` bytes and then fails every write (or only its close).
struct FailingSink final : bento::ByteSink {
    // Writes ending at or before budget succeed without being stored. For example, with budget
    // 10000, 1000 bytes at offset 9000 pass and 1001 bytes fail.
    explicit FailingSink(uint64_t budget, bool failFinish)
        : budget(budget), failFinish(failFinish) {}
    bento::Status WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
        if (offset + bytes.size() > budget) {
            return bento::Status::IoError;
        }
        return bento::Status::Ok;
    }
    bento::Status Finish() override {
        // Finish fails only when asked to, which lets a case fail just the final close.
        return failFinish ? bento::Status::IoError : bento::Status::Ok;
    }
    uint64_t budget;
    bool failFinish;
};

// The budget and finish behaviour handed to MakeFailingSink through the factory's context pointer.
struct SinkPlan {
    uint64_t budget;
    bool failFinish;
};

// The path is ignored and every file gets a sink built from the plan that the context points at.
bento::Status MakeFailingSink(const char*, void* context, std::unique_ptr<bento::ByteSink>* out) {
    const auto* plan = static_cast<const SinkPlan*>(context);
    *out = std::make_unique<FailingSink>(plan->budget, plan->failFinish);
    return bento::Status::Ok;
}

TEST_F(ToolkitErrors, WriteFailuresReachTheCallerAndTheClose) {
    struct Case {
        SinkPlan plan;
        uint32_t sampleBytes;
        omfErr_t write;
        omfErr_t close;
    };
    // Each case gives the status the sample write should return and the status the file close
    // should return.
    const Case cases[] = {
        // the disk fills while the TOC is written
        {{10000, false}, 1000, OM_ERR_NONE, OM_ERR_BADCLOSE},
        // the file cannot be closed
        {{UINT64_MAX, true}, 1000, OM_ERR_NONE, OM_ERR_BADCLOSE},
        // the disk fills while samples stream in (past the writer's buffer)
        {{100000, false}, 3000000, OM_ERR_BAD_WRITE, OM_ERR_BAD_WRITE},
    };
    for (const Case& c : cases) {
        // A copy local to this iteration whose address is given to the factory. It stays alive
        // while Create uses it.
        SinkPlan plan = c.plan;
        // Set before Create so the new file writes into the failing sink.
        omfx::toolkit::SetSinkFactory(MakeFailingSink, &plan);
        omfHdl_t file = Create("fail.omf");
        ASSERT_NE(file, nullptr);
        omfErr_t second = OM_ERR_NONE;
        // With 1000 bytes the samples stay in the writer's buffer, so the first two cases fail
        // only at close.
        EXPECT_EQ(EmbedTwice(file, c.sampleBytes, 0, &second, c.write), c.write);
        if (c.write != OM_ERR_NONE) {
            // Later calls report the failure too.
            omfMobObj_t mob = nullptr;
            // Once a write has failed, the file keeps returning that status to unrelated calls.
            EXPECT_EQ(omfiCompMobNew(file, "after", true, &mob), c.write);
        }
        // The close reports the earlier write failure rather than a new status.
        EXPECT_EQ(omfsCloseFile(file), c.close);
    }
}

TEST_F(ToolkitErrors, EndingASessionAbandonsItsOpenFiles) {
    omfHdl_t file = Create("open.omf");
    omfMobObj_t mob = nullptr;
    ASSERT_EQ(omfiCompMobNew(file, "Comp", true, &mob), OM_ERR_NONE);
    ASSERT_TRUE(std::filesystem::exists(PathOf("open.omf")));
    // Ending the session with the file still open must drop the file, not finish it.
    ASSERT_EQ(omfsEndSession(session_), OM_ERR_NONE);
    session_ = nullptr;
    // The abandoned file is removed, and its handle is then refused.
    EXPECT_FALSE(std::filesystem::exists(PathOf("open.omf")));
    EXPECT_EQ(omfsCloseFile(file), OM_ERR_BAD_FHDL);
}

} // namespace
} // namespace omfx::toolkit_test
