/*
 * Switches the progress object into a per-point stage for the gain control-point loops and back
 * again. Begin saves the composition stage's byte counters on its first call per object and makes
 * the loop's point count the new total. Step advances one unit and shows the index, and End
 * restores the saved counters and the stage text. Step and End still check for abort when there is
 * no progress object.
 */
#include "effects/point_progress.h"

#include <cstdio>

#include "timeline/progress_dlg.h"

namespace omfx {

void PointLoopProgress::Begin(uint32_t points) {
    CProgressDlg* p = ctx_.progress;
    if (p == nullptr) {
        return;
    }
    // Saved once per clip, so that a second loop does not save the first loop's counters.
    if (!saved_) {
        savedTotalBytes_ = p->TotalBytes;
        savedByteCount_ = p->ByteCount;
        saved_ = true;
    }
    p->ByteCount = 0;
    p->TotalBytes = points;
    p->SetStageText("Making Gain Control Points", 10);
    p->SetItemText("0", 0);
    p->StartStage(1);
    p->Refresh(0);
}

bool PointLoopProgress::Step(int32_t index) {
    if (CProgressDlg* p = ctx_.progress) {
        p->StepBytes(1);
        p->Update(0);
        char text[16];
        std::snprintf(text, sizeof text, "%d", index);
        p->SetItemText(text, 0);
    }
    return ctx_.Aborted();
}

bool PointLoopProgress::End(const std::string& itemText) {
    if (CProgressDlg* p = ctx_.progress) {
        p->SetItemText(itemText.c_str(), 0);
        p->SetStageText("Making Composition Tracks", 8);
        if (saved_) {
            p->TotalBytes = savedTotalBytes_;
            p->ByteCount = savedByteCount_;
        }
        p->Refresh(0);
        p->Update(0);
    }
    return ctx_.Aborted();
}

} // namespace omfx
