// The host's entry points. Each is a thin shell over the session operations; none lets an
// exception reach the host, and a handle that does not name a live session is ignored.
#include "exports/omf_exports.h"

#include <memory>

#include "exports/export_driver.h"
#include "exports/session_registry.h"
#include "timeline/host_records.h"
#include "timeline/progress_dlg.h"
#include "timeline/session.h"
#include "timeline/session_ops.h"
#include "writer/run_progress.h"

namespace {

// Every entry point returns this whatever happened, even when an exception was swallowed, so the
// value never tells the host whether the step worked.
constexpr int kDone = 42;
// Only makeOMFFile returns this, and only when the host's QueryCancel answers 1 before the run
// starts.
constexpr int kDeclined = 1;

// The message opening a session is shown both as the item text and as a message, with the same
// number.
const char kInitializing[] = "Initializing OMF Export!";
constexpr int kInitializingNumber = 20;

// This has the same text and number as the driver's failed-run message, so a make that never
// reaches the driver reads the same to the user.
const char kFailure[] = "There was a failure indicated in the export!\n";
constexpr int kFailureNumber = 21;

// A make that cannot run still tells the user that no file was written.
void ReportNoExport(CProgressDlg* progress) {
    if (progress != nullptr) {
        progress->AddMessage(kFailure, kFailureNumber);
    }
}

} // namespace

int initializeOMFexport(char* compositionName, char* outputPath, char* mediaFolder, int frameRate,
                        int sampleRate, bool dropFrame, bool embedAudio, bool gainOption,
                        bool spareFlag, void** handle, unsigned int timecodeStart,
                        CProgressDlg* progress) {
    try {
        // With nowhere to store the handle, no session is created, so nothing is left without an
        // owner.
        if (handle == nullptr) {
            return kDone;
        }
        if (progress != nullptr) {
            progress->SetItemText(kInitializing, kInitializingNumber);
            progress->AddMessage(kInitializing, kInitializingNumber);
        }
        omfx::ExportSettings settings;
        settings.compositionName = compositionName;
        settings.outputPath = outputPath;
        settings.mediaFolder = mediaFolder;
        settings.frameRate = frameRate;
        settings.sampleRate = sampleRate;
        settings.dropFrame = dropFrame;
        settings.embedAudio = embedAudio;
        settings.gainOption = gainOption;
        settings.spareFlag = spareFlag;
        settings.timecodeStart = timecodeStart;
        settings.progress = progress;
        auto session = std::make_unique<COMFbase>(settings);
        // The pointer is read before ownership passes to the registry. The handle is written only
        // after OpenSession returns, so a failed open leaves *handle as the host passed it, and
        // OpenSession frees the session.
        COMFbase* opened = session.get();
        omfx::OpenSession(session.release());
        *handle = opened;
    } catch (...) {
    }
    return kDone;
}

int initializeOMFreels(void** handle) {
    try {
        if (COMFbase* session = omfx::FindSession(handle)) {
            session->ResetReels();
        }
    } catch (...) {
    }
    return kDone;
}

int createOMFTimelineTrack(char* name, short firstChannel, short channelCount, float gain,
                           float pan, void** handle) {
    try {
        if (COMFbase* session = omfx::FindSession(handle)) {
            omfx::CreateTimelineTrack(*session, name, firstChannel, channelCount, gain, pan);
        }
    } catch (...) {
    }
    return kDone;
}

int addReelClip(OMFEvent_tCS7* event, float pan, channelFileNameArray* files, void** handle) {
    try {
        COMFbase* session = omfx::FindSession(handle);
        if (session == nullptr) {
            return kDone;
        }
        // A missing record is reported on the session and the clip is skipped; the session itself
        // stays usable.
        if (event == nullptr || files == nullptr) {
            session->Report("A clip was passed without its event record or file table and was "
                            "left out.\n");
            return kDone;
        }
        omfx::AddReelClip(*session, *event, pan, *files);
    } catch (...) {
    }
    return kDone;
}

int finishThisOMFTimelineTrack(void** handle) {
    try {
        if (COMFbase* session = omfx::FindSession(handle)) {
            omfx::FinishTimelineTrack(*session);
        }
    } catch (...) {
    }
    return kDone;
}

int makeOMFFile(CProgressDlg* progress, int itemCount, void** handle) {
    try {
        COMFbase* session = omfx::FindSession(handle);
        // An unknown or already released handle still produces the failed-run message, so the user
        // learns that no file was written.
        if (session == nullptr) {
            ReportNoExport(progress);
            return kDone;
        }
        // From here on a Stop reaches a flag the run takes over; a Stop pressed before this make
        // belongs to no export and is forgotten.
        omfx::ClearStopRequest();
        omfx::BindStopRequest(progress);
        omfx::BindStopRequest(session->progress);
        if (progress != nullptr) {
            progress->SetItemText("Starting OMF export.", 0);
            progress->SetStageText("", 0);
            // The progress counters are set afresh for this run before the host is asked whether
            // to go on.
            progress->TotalItems = 60;
            progress->ItemCount = 0;
            progress->TotalBytes = 6;
            progress->ByteCount = 0;
            // Declining returns before MarkSessionFinished, so the handle still names a live
            // session and a later make can run it.
            if (progress->QueryCancel() == 1) {
                return kDeclined; // the session stays as it is
            }
        }
        // The session is marked before the run, so even a run that throws leaves it to be released
        // at the next OpenSession. Until then, a second make on the same handle reaches the
        // driver, which finds no root and says the export already ran.
        omfx::MarkSessionFinished(session);
        omfx::RunExportDriver(*session, itemCount);
    } catch (...) {
        // Reporting goes through the host's object and may itself throw; this inner guard keeps
        // that inside the library.
        try {
            ReportNoExport(progress);
        } catch (...) {
        }
    }
    return kDone;
}
