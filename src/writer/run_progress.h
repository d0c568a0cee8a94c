#pragma once
// The reports the run makes to the host's progress object, and the abort callback it installs.
// Every helper does nothing when there is no progress object.
#include <cstdint>

class CProgressDlg;
class COMFFormat;

namespace omfx {

// The function the host calls, with the progress object's parent object, when the user asks to
// stop; it sets the abort flag of that writer.
void WriterAbortCallback(void* parent);

// Stores WriterAbortCallback in the progress object's abort-callback field.
void InstallAbortCallback(CProgressDlg* progress);

// Stop requests made while no writer's callback is installed: before a run has installed its
// own, and after its writer has gone. BindStopRequest points the progress object's parent object
// at a request flag that lives as long as the library and its abort callback at the function
// that sets that flag, so a Stop pressed at any time reaches something alive. A make clears the
// flag before its first call to the host; the run takes it over when it installs its own
// callback (TakeStopRequest).
void BindStopRequest(CProgressDlg* progress);
// Rebinds `progress` to the stop request when it still points at `writer` (the writer is going).
void UnbindWriter(CProgressDlg* progress, const COMFFormat* writer);
void ClearStopRequest();
// Whether a Stop was requested through `progress` while it was bound to the stop request (since
// the last clear); clears the request.
bool TakeStopRequest(const CProgressDlg* progress);

// One processed item: StepItem (when `stepItem`), StepBytes(1), Refresh(0), Update(0).
void ReportStep(CProgressDlg* progress, bool stepItem);

// A stage's last three calls: StartStage(1), the abort callback, Refresh(0), Update(1).
void BeginStage(CProgressDlg* progress);

// AddMessage(text, number) followed by AddMessage("\n", 0).
void AddLine(CProgressDlg* progress, const char* text, int number);

} // namespace omfx
