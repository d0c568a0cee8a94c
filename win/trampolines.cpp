// The DLL's boundary. Every export of omfexport.dll is one of these extern "C" functions;
// omfexport.def binds the decorated names the host links against to them.
//
// Why trampolines instead of exporting the C++ functions themselves: this DLL is built with g++,
// whose name decoration and exception machinery differ from the host compiler's. The trampolines
// have plain C names that the .def can refer to, and they make sure no exception ever unwinds
// into host frames.
//
// The accessors are members of the host's progress object. On x64 Windows a non-virtual member
// that takes and returns scalars is called exactly like a free function whose first argument is
// `this`, so each accessor trampoline is a free function taking the object first.
#include "exports/omf_exports.h"
#include "timeline/progress_dlg.h"
#include "win/test_hooks.h"

namespace {

// Returned by an entry point when something inside failed in a way that was not reported through
// the progress object: never 42 (done) or 1 (declined by the host), so it cannot be taken for
// success.
constexpr int kBoundaryFailure = -1;

// Tells the user that the export failed, when a progress object is at hand. The text and number
// are the ones the export run uses for a failed export.
void ReportFailure(CProgressDlg* progress) noexcept {
    if (progress == nullptr) {
        return;
    }
    try {
        progress->AddMessage("There was a failure indicated in the export!\n", 21);
    } catch (...) {
    }
}

} // namespace

extern "C" {

int omfx_initializeOMFexport(char* compositionName, char* outputPath, char* mediaFolder,
                             int frameRate, int sampleRate, bool dropFrame, bool embedAudio,
                             bool gainOption, bool spareFlag, void** handle,
                             unsigned int timecodeStart, CProgressDlg* progress) noexcept {
    try {
        return initializeOMFexport(compositionName, outputPath, mediaFolder, frameRate, sampleRate,
                                   dropFrame, embedAudio, gainOption, spareFlag, handle,
                                   timecodeStart, progress);
    } catch (...) {
        ReportFailure(progress);
        return kBoundaryFailure;
    }
}

int omfx_initializeOMFreels(void** handle) noexcept {
    try {
        return initializeOMFreels(handle);
    } catch (...) {
        return kBoundaryFailure;
    }
}

int omfx_createOMFTimelineTrack(char* name, short firstChannel, short channelCount, float gain,
                                float pan, void** handle) noexcept {
    try {
        return createOMFTimelineTrack(name, firstChannel, channelCount, gain, pan, handle);
    } catch (...) {
        return kBoundaryFailure;
    }
}

int omfx_addReelClip(OMFEvent_tCS7* event, float pan, channelFileNameArray* files,
                     void** handle) noexcept {
    try {
        return addReelClip(event, pan, files, handle);
    } catch (...) {
        return kBoundaryFailure;
    }
}

int omfx_finishThisOMFTimelineTrack(void** handle) noexcept {
    try {
        return finishThisOMFTimelineTrack(handle);
    } catch (...) {
        return kBoundaryFailure;
    }
}

int omfx_makeOMFFile(CProgressDlg* progress, int itemCount, void** handle) noexcept {
    try {
        return makeOMFFile(progress, itemCount, handle);
    } catch (...) {
        ReportFailure(progress);
        return kBoundaryFailure;
    }
}

// Test only (see win/test_hooks.h).
void omfx_SetDeterministicForTesting(int enable) noexcept {
    try {
        omfx::win::SetDeterministicForTesting(enable != 0);
    } catch (...) {
    }
}

// Accessors of the host's progress object; each reads or writes one field.
void* omfx_GetParentObj(CProgressDlg* self) noexcept {
    return self->GetParentObj();
}
void omfx_SetParentObj(CProgressDlg* self, void* parent) noexcept {
    self->SetParentObj(parent);
}
void omfx_SetTotalItems(CProgressDlg* self, host_ulong n) noexcept {
    self->SetTotalItems(n);
}
void omfx_SetItemCount(CProgressDlg* self, host_ulong n) noexcept {
    self->SetItemCount(n);
}
void omfx_SetTotalBytes(CProgressDlg* self, host_ulong n) noexcept {
    self->SetTotalBytes(n);
}
host_ulong omfx_GetTotalBytes(CProgressDlg* self) noexcept {
    return self->GetTotalBytes();
}
void omfx_SetByteCount(CProgressDlg* self, host_ulong n) noexcept {
    self->SetByteCount(n);
}
host_ulong omfx_GetByteCount(CProgressDlg* self) noexcept {
    return self->GetByteCount();
}
void omfx_SetAbortCallback(CProgressDlg* self, void (*callback)(void)) noexcept {
    self->SetAbortCallback(callback);
}
void (*omfx_GetAbortCallback(CProgressDlg* self) noexcept)(void) {
    return self->GetAbortCallback();
}

} // extern "C"
