// Sweeps over one whole embedded export: every file call of each kind failed in turn, and Stop
// pressed at every call to the progress object. Each run ends either complete with a file equal
// to the undisturbed one, or failed/stopped with the earlier file at the output path as it was
// and nothing left over; never complete with samples missing, never a crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exports/omf_exports.h"
#include "platform/win32_file.h"
#include "support/scratch_dir.h"
#include "writer/host_export.h"
#include "writer/writer_fixture.h"

namespace {

using host_export::ClipPlan;
using host_export::ExportPlan;

const std::vector<uint8_t> kEarlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
const char* const kCallNames[] = {"open", "read", "write", "seek", "close", "move"};

class FaultSweep : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"a.aif", "b.aif"}) {
            writer_test::WriteAifc(dir_.File(name), 48000, 16, 6000,
                                   writer_test::ToneSamples(6000, 440, 48000));
        }
        ClipPlan a{"a.aif", 0, 6000, 6000, 6000};
        ClipPlan b{"b.aif", 9000, 5000, 6000, 6000};
        spec_ = ExportPlan{dir_.File("out.omf"), dir_.path(), true, {a, b}};
    }
    void TearDown() override { omfxResetFileFaults(); }

    // One export over the earlier file (when `earlier`); `disturb` is called with the progress
    // object before makeOMFFile.
    template <class Disturb> RecordingProgress Run(bool earlier, Disturb&& disturb) {
        if (earlier) {
            host_export::WriteBytes(spec_.output, kEarlier);
        }
        RecordingProgress progress;
        host_export::MakeRepeatable();
        void* handle = host_export::Declare(spec_, &progress);
        progress.Clear();
        disturb(progress);
        makeOMFFile(&progress, 4, &handle);
        omfxFailNthFileCall(OmfxFileCall::Open, 0); // disarmed; the counts stay
        return progress;
    }

    // The outcome is one of the allowed ones; clears the folder of the run's output.
    void CheckOutcome(const RecordingProgress& progress, bool earlier,
                      const std::vector<uint8_t>& reference) {
        const std::string log = progress.MessageLog();
        const std::string stopped = dir_.File("out (stopped).omf");
        if (host_export::Completed(progress)) {
            EXPECT_EQ(writer_test::ReadFileBytes(spec_.output), reference) << log;
            return CheckNothingLeftOver(log);
        }
        EXPECT_TRUE(log.find("OMF_FAILURE") != std::string::npos ||
                    log.find("There was a failure indicated in the export!\n") != std::string::npos)
            << log;
        if (earlier) {
            EXPECT_EQ(writer_test::ReadFileBytes(spec_.output), kEarlier) << log;
        } else if (writer_test::FileExists(spec_.output)) {
            // Only a stopped run leaves its file, closed and readable.
            EXPECT_NE(log.find("Exiting OMF Export."), std::string::npos) << log;
            EXPECT_FALSE(writer_test::ReadOmf(spec_.output).contains("error")) << log;
        }
        if (writer_test::FileExists(stopped)) {
            EXPECT_TRUE(earlier);
            EXPECT_FALSE(writer_test::ReadOmf(stopped).contains("error")) << log;
            std::filesystem::remove(stopped);
        }
        CheckNothingLeftOver(log);
    }

    // Only the media are left once the output is removed.
    void CheckNothingLeftOver(const std::string& log) {
        std::filesystem::remove(spec_.output);
        EXPECT_EQ(host_export::FolderNames(dir_.Folder()),
                  (std::vector<std::string>{"a.aif", "b.aif"}))
            << log;
    }

    ScratchDir dir_;
    ExportPlan spec_;
};

TEST_F(FaultSweep, EveryFileCallFailedInTurn) {
    if (!omfxFileFaultsSupported()) {
        GTEST_SKIP() << "no injected file faults on this platform";
    }
    uint64_t counts[kOmfxFileCallKinds] = {};
    const RecordingProgress clean = Run(true, [](RecordingProgress&) { omfxResetFileFaults(); });
    for (int k = 0; k < kOmfxFileCallKinds; ++k) {
        counts[k] = omfxFileCallCount(static_cast<OmfxFileCall>(k));
    }
    ASSERT_TRUE(host_export::Completed(clean)) << clean.MessageLog();
    const std::vector<uint8_t> reference = writer_test::ReadFileBytes(spec_.output);
    ASSERT_EQ(host_export::EmbeddedSamples(spec_.output).size(), 2u);
    std::filesystem::remove(spec_.output);
    ASSERT_GT(counts[static_cast<int>(OmfxFileCall::Read)], 4u);
    ASSERT_GT(counts[static_cast<int>(OmfxFileCall::Write)], 0u);
    ASSERT_EQ(counts[static_cast<int>(OmfxFileCall::Move)], 1u);

    int failed = 0;
    for (int k = 0; k < kOmfxFileCallKinds; ++k) {
        for (uint64_t n = 1; n <= counts[k]; ++n) {
            SCOPED_TRACE(std::string(kCallNames[k]) + " #" + std::to_string(n));
            const RecordingProgress progress = Run(true, [&](RecordingProgress&) {
                omfxResetFileFaults();
                omfxFailNthFileCall(static_cast<OmfxFileCall>(k), n);
            });
            failed += host_export::Completed(progress) ? 0 : 1;
            CheckOutcome(progress, true, reference);
        }
    }
    EXPECT_GT(failed, 0);
}

TEST_F(FaultSweep, StopAtEveryProgressCall) {
    const RecordingProgress clean = Run(false, [](RecordingProgress&) {});
    ASSERT_TRUE(host_export::Completed(clean)) << clean.MessageLog();
    const std::vector<uint8_t> reference = writer_test::ReadFileBytes(spec_.output);
    std::filesystem::remove(spec_.output);
    const size_t calls = clean.calls.size();
    ASSERT_GT(calls, 50u);

    for (const bool earlier : {true, false}) {
        for (size_t at = 1; at <= calls; ++at) {
            SCOPED_TRACE((earlier ? "over an earlier file, Stop at call " : "Stop at call ") +
                         std::to_string(at));
            const RecordingProgress progress = Run(earlier, [&](RecordingProgress& p) {
                p.onCall = [&p, at](const ProgressCall&) {
                    if (p.calls.size() == at) {
                        reinterpret_cast<void (*)(void*)>(p.AbortCallback)(p.ParentObj);
                    }
                };
            });
            CheckOutcome(progress, earlier, reference);
        }
    }
}

} // namespace
