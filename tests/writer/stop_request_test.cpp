// Stop, as the host presses it: the host calls the progress object's AbortCallback with its
// ParentObj at any moment, also after an export has finished and before the next one has
// installed its own callback.
#include <gtest/gtest.h>

#include <string>

#include "exports/omf_exports.h"
#include "support/scratch_dir.h"
#include "writer/host_export.h"
#include "writer/writer_fixture.h"

namespace {

using host_export::ClipPlan;
using host_export::ExportPlan;

void PressStop(CProgressDlg& progress) {
    ASSERT_NE(progress.AbortCallback, nullptr);
    reinterpret_cast<void (*)(void*)>(progress.AbortCallback)(progress.ParentObj);
}

ExportPlan OneClip(const ScratchDir& dir, const std::string& output) {
    writer_test::WriteAifc(dir.File("tone.aif"), 48000, 16, 12000,
                           writer_test::ToneSamples(12000, 440, 48000));
    return ExportPlan{dir.File(output), dir.path(), true, {ClipPlan{"tone.aif"}}};
}

// After a run its writer is gone: a Stop then must reach nothing destroyed (under the sanitizers
// a use after free fails this test), and it is no Stop of the next export.
TEST(StopRequest, StopAfterAFinishedExportReachesNothingDestroyed) {
    ScratchDir dir;
    RecordingProgress progress;
    host_export::Export(OneClip(dir, "first.omf"), &progress);
    ASSERT_TRUE(host_export::Completed(progress)) << progress.MessageLog();
    PressStop(progress);
    PressStop(progress);

    progress.Clear();
    host_export::Export(OneClip(dir, "second.omf"), &progress);
    EXPECT_TRUE(host_export::Completed(progress)) << progress.MessageLog();
    EXPECT_TRUE(writer_test::FileExists(dir.File("second.omf")));
    PressStop(progress);
}

// A Stop pressed in the make's first calls, before the run has installed its own callback, stops
// the run before it has created anything: the abort's closing reports, no file. The dialog is the
// one of an earlier export, as a host keeps it.
TEST(StopRequest, StopBeforeTheRunsCallbackStopsTheRun) {
    struct Case {
        const char* op;
        int n; // the n-th call of op in makeOMFFile
        const char* what;
    };
    const Case cases[] = {
        {"SetItemText", 1, "Starting OMF export."},
        {"QueryCancel", 1, "QueryCancel"},
        {"BeginRun", 1, "BeginRun"},
        {"AddMessage", 1, "the build date line"},
        {"SetStageText", 2, "Converting OMF File"},
        {"Update", 1, "the first stage's Update"},
    };
    for (const Case& c : cases) {
        for (const bool usedBefore : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (usedBefore ? " (dialog used before)" : ""));
            ScratchDir dir;
            RecordingProgress progress;
            if (usedBefore) {
                host_export::Export(OneClip(dir, "earlier.omf"), &progress);
                ASSERT_TRUE(host_export::Completed(progress));
            }
            const ExportPlan plan = OneClip(dir, "out.omf");
            void* handle = host_export::Declare(plan, &progress);
            progress.Clear();
            progress.AbortAfter(c.op, c.n);
            makeOMFFile(&progress, 4, &handle);

            EXPECT_TRUE(progress.abortFired());
            const std::string log = progress.MessageLog();
            EXPECT_NE(log.find("Exiting OMF Export."), std::string::npos) << log;
            EXPECT_NE(log.find("There was a failure indicated in the export!\n"), std::string::npos)
                << log;
            EXPECT_EQ(progress.Count("EndRun"), 1);
            EXPECT_FALSE(writer_test::FileExists(plan.output));
            PressStop(progress);
        }
    }
}

} // namespace
