/*
 * Every helper here first checks for a null progress object, and most of them wrap the progress
 * calls a run makes. The rest decide what the host's abort callback reaches: a writer's abort flag
 * through WriterAbortCallback, or the library-lifetime stop flag through StopRequestCallback.
 * BindStopRequest and UnbindWriter switch between the two, and TakeStopRequest reads and resets
 * the stop flag.
 */
#include "writer/run_progress.h"

#include "timeline/progress_dlg.h"
#include "writer/omf_format.h"

namespace omfx {

// The host passes ParentObj here as `parent`, so that field must point at a live COMFFormat
// whenever this callback is installed.
void WriterAbortCallback(void* parent) {
    if (parent != nullptr) {
        static_cast<COMFFormat*>(parent)->SetAborted(1);
    }
}

namespace {

struct StopRequest {
    // Volatile, so every read fetches the value the callback stored rather than a cached one.
    volatile uint32_t requested = 0;
};

// Has static storage, so a progress object bound to it never holds a dangling parent.
StopRequest g_stopRequest;

void StopRequestCallback(void* parent) {
    if (parent != nullptr) {
        static_cast<StopRequest*>(parent)->requested = 1;
    }
}

} // namespace

void BindStopRequest(CProgressDlg* progress) {
    if (progress == nullptr) {
        return;
    }
    progress->ParentObj = &g_stopRequest;
    // The cast drops the parameter; the host still calls it with ParentObj, which is g_stopRequest
    // here.
    progress->AbortCallback = reinterpret_cast<void (*)(void)>(&StopRequestCallback);
}

void UnbindWriter(CProgressDlg* progress, const COMFFormat* writer) {
    if (progress == nullptr) {
        return;
    }
    const auto writerCallback = reinterpret_cast<void (*)(void)>(&WriterAbortCallback);
    // Either match is enough to rebind both fields, so neither the writer pointer nor the writer's
    // callback stays installed once the writer goes.
    if (progress->ParentObj == writer || progress->AbortCallback == writerCallback) {
        BindStopRequest(progress);
    }
}

void ClearStopRequest() {
    g_stopRequest.requested = 0;
}

bool TakeStopRequest(const CProgressDlg* progress) {
    // A request counts only while ParentObj is still the flag; once a writer has been bound, an
    // old request is not reported.
    const bool requested = g_stopRequest.requested != 0 && progress != nullptr &&
                           progress->ParentObj == &g_stopRequest;
    // Reset whatever the outcome, so each request is reported at most once.
    g_stopRequest.requested = 0;
    return requested;
}

void InstallAbortCallback(CProgressDlg* progress) {
    if (progress == nullptr) {
        return;
    }
    // The field is declared without parameters; the host calls it back with ParentObj.
    progress->AbortCallback = reinterpret_cast<void (*)(void)>(&WriterAbortCallback);
}

void ReportStep(CProgressDlg* progress, bool stepItem) {
    if (progress == nullptr) {
        return;
    }
    if (stepItem) {
        progress->StepItem();
    }
    progress->StepBytes(1);
    progress->Refresh(0);
    progress->Update(0);
}

void BeginStage(CProgressDlg* progress) {
    if (progress == nullptr) {
        return;
    }
    progress->StartStage(1);
    // Installed again at every stage, after StartStage and before the refresh.
    InstallAbortCallback(progress);
    progress->Refresh(0);
    progress->Update(1);
}

void AddLine(CProgressDlg* progress, const char* text, int number) {
    if (progress == nullptr) {
        return;
    }
    progress->AddMessage(text, number);
    // The second message ends the line, so successive AddLine calls never run together.
    progress->AddMessage("\n", 0);
}

} // namespace omfx
