#include "writer/conversion_run.h"

#include <new>

#include "timeline/progress_dlg.h"
#include "timeline/wf_omf.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"
#include "writer/composition.h"
#include "writer/file_removal.h"
#include "writer/format_private.h"
#include "writer/media_walk.h"
#include "writer/output_file.h"
#include "writer/run_progress.h"
#include "writer/text_format.h"
#include "writer/toolkit_session.h"
#include "writer/walks.h"

namespace omfx {
namespace {

uint32_t CountEvents(TrackGroupList* trackLists) {
    uint32_t count = 0;
    ForEachEntry(trackLists, [&count](CTList<CWfOmfTrack*>& group) {
        return ForEachEntry(&group, [&count](CWfOmfTrack& track) {
            return ForEachEntry(&track.events, [&count](CWfOmfEvent&) {
                ++count;
                return Flow::Go();
            });
        });
    });
    return count;
}

void CloseTrackContext(omfTrackHdl_t& track) {
    if (track != nullptr && track->cookie == kOmfcTrackCookie) {
        omfcSimpleTrackClose(track);
    }
    track = nullptr;
}

} // namespace

ConversionRun::ConversionRun(COMFFormat& writer, CWfOmf& session, CProgressDlg* progress,
                             COMFFormatPrivate& priv) {
    run_.writer = &writer;
    run_.session = &session;
    run_.progress = progress;
    run_.priv = &priv;
}

int32_t ConversionRun::Execute(const char* compositionName, const char* outputPath,
                               TrackGroupList* trackLists) {
    try {
        return Finish(RunPhases(compositionName, outputPath, trackLists));
    } catch (int) {
        // A toolkit failure thrown through the run: the driver reports it; the half-built file
        // must not stay behind looking like an export.
        CloseOutput(true);
        throw;
    } catch (const std::bad_alloc&) {
        return FailureExit(OM_ERR_NOMEMORY);
    }
}

Flow ConversionRun::RunPhases(const char* compositionName, const char* outputPath,
                              TrackGroupList* trackLists) {
    Flow flow = SetUp(compositionName, outputPath, trackLists);
    if (flow.go()) {
        flow = RunMediaCheckWalk(run_);
    }
    if (flow.go()) {
        flow = RunReelWalk(run_);
    }
    if (flow.go()) {
        flow = RunMediaWalk(run_);
    }
    if (flow.go()) {
        flow = RunComposition(run_);
    }
    return flow;
}

Flow ConversionRun::SetUp(const char* compositionName, const char* outputPath,
                          TrackGroupList* trackLists) {
    run_.compositionName = compositionName != nullptr ? compositionName : "";
    run_.outputPath = outputPath != nullptr ? outputPath : "";
    run_.trackLists = trackLists;
    const CWfOmf& session = *run_.session;
    run_.videoRate = omfRational_t{session.editRateNum, session.editRateDen};
    run_.audioRate = omfRational_t{static_cast<int32_t>(session.sampleRateNum), 1};

    CProgressDlg* const progress = run_.progress;
    if (progress != nullptr) {
        progress->BeginRun();
    }
    run_.eventCount = CountEvents(trackLists);
    if (progress != nullptr) {
        progress->AddMessage(BuildDateLine().c_str(), 0);
        progress->ByteCount = 0;
        progress->TotalItems =
            run_.eventCount * 4u + 16u * static_cast<uint32_t>(session.itemCount);
        progress->TotalBytes = run_.eventCount;
        progress->SetStageText("Converting OMF File", 7);
        progress->SetItemText(run_.outputPath.c_str(), 0);
        progress->StartStage(1);
        // A Stop pressed before this run's own callback was in place counts as pressed now.
        if (TakeStopRequest(progress)) {
            run_.writer->SetAborted(1);
        }
        progress->ParentObj = run_.writer;
        InstallAbortCallback(progress);
        progress->Refresh(0);
        progress->Update(1);
        if (run_.Aborted()) {
            return Flow::Abort(); // stopped before anything was created: there is nothing to keep
        }
    }

    omfiConvertEditRate(run_.videoRate, 1, run_.audioRate, kRoundCeiling, &run_.samplesPerFrame);

    Flow refused = RefuseOutputOverMedia(run_);
    if (!refused.go()) {
        return refused;
    }
    // The file is written under a name of its own beside the output path; only a completed run
    // puts it in place.
    tempPath_ = TemporaryOutputName(run_.outputPath);
    if (tempPath_.empty()) {
        return Flow::Failure(OM_ERR_BADOPEN);
    }
    omfHdl_t file = nullptr;
    omfErr_t status = omfsCreateFile(tempPath_.c_str(), ToolkitSession(), kOmfRev2x, &file);
    if (status != OM_ERR_NONE) {
        return Flow::Failure(status);
    }
    run_.priv->file = file;
    createdOutput_ = true;

    omfiDatakindLookup(file, "omfi:data:Picture", &run_.pictureKind, &status);
    omfiDatakindLookup(file, "omfi:data:PictureWithMatte", &run_.pictureMatteKind, &status);
    omfiDatakindLookup(file, "omfi:data:Sound", &run_.soundKind, &status);
    status = OM_ERR_NONE;
    omfiDatakindLookup(file, "omfi:data:Sound", &ProcessSoundDataKind(), &status);
    if (status != OM_ERR_NONE) {
        return Flow::Failure(status);
    }
    return Flow::Go();
}

int32_t ConversionRun::Finish(const Flow& flow) {
    switch (flow.kind) {
    case Flow::kGo:
        return NormalEnd();
    case Flow::kAbort:
        return StopExit(true);
    case Flow::kFailedStop:
        return StopExit(false);
    case Flow::kFailure:
        return FailureExit(flow.code);
    case Flow::kDiskStop:
        CloseOutput(true);
        return 0;
    case Flow::kEarly:
        CloseOutput(true);
        return flow.code;
    }
    return FailureExit(OM_ERR_INTERNAL);
}

int32_t ConversionRun::NormalEnd() {
    if (CProgressDlg* progress = run_.progress) {
        progress->SetItemText("Writing Data and Closing Files", 13);
        progress->Refresh(0);
        progress->Update(0);
    }
    const omfHdl_t file = run_.priv->file;
    run_.priv->file = nullptr; // the handle is gone after the close, whatever its status
    const omfErr_t status = omfsCloseFile(file);
    if (status != OM_ERR_NONE) {
        DiscardOutput(); // the toolkit removes a file it could not close; make sure of it
        return FailureExit(status);
    }
    if (run_.Aborted()) {
        KeepStoppedFile(); // Stop pressed while the file was being finished
    } else if (createdOutput_) {
        if (!MoveIntoPlace(tempPath_, run_.outputPath)) {
            AddLine(run_.progress, "The finished file could not be put in place:  ", 0);
            AddLine(run_.progress, run_.outputPath.c_str(), 0);
            return FailureExit(OM_ERR_BADCLOSE);
        }
        createdOutput_ = false;
    }
    return EndOfSession();
}

int32_t ConversionRun::StopExit(bool complete) {
    // An aborted run keeps what it wrote, closed; a run that could not write what it had to is
    // not an export at all.
    const bool closed = CloseOutput(!complete);
    if (complete && closed) {
        KeepStoppedFile();
    }
    DiscardOutput(); // a stopped file that could not be closed is no file
    const int32_t result = EndOfSession();
    return complete ? result : 0;
}

void ConversionRun::KeepStoppedFile() {
    if (!createdOutput_) {
        return;
    }
    createdOutput_ = false;
    const std::string kept = KeepStoppedOutput(tempPath_, run_.outputPath);
    if (kept != run_.outputPath) {
        // The file already at the output path stays; the user learns where the stopped one went.
        AddLine(run_.progress, "The stopped export was kept beside the earlier file as:  ", 0);
        AddLine(run_.progress, kept.c_str(), 0);
    }
}

int32_t ConversionRun::FailureExit(int32_t status) {
    const int32_t clip =
        run_.current != nullptr ? static_cast<int32_t>(run_.current->record.clipID) : 0;
    if (CProgressDlg* progress = run_.progress) {
        progress->AddMessage(FormatText("OMF_FAILURE %d (clip %d)\n", status, clip).c_str(), 0);
    }
    CloseOutput(true);
    return status;
}

int32_t ConversionRun::EndOfSession() {
    // The result is settled with the file: a Stop pressed during the closing reports below comes
    // too late to stop anything.
    const int32_t result = run_.Aborted() ? 0 : 1;
    EndToolkitSession();
    if (CProgressDlg* progress = run_.progress) {
        progress->EndRun();
        progress->AddMessage("\n", 0);
        progress->AddMessage("Exiting OMF Export.", 7);
        progress->AddMessage("\n", 0);
    }
    return result;
}

bool ConversionRun::CloseOutput(bool discard) {
    CloseTrackContext(run_.mainTrack);
    CloseTrackContext(run_.overlapTrack);
    const omfHdl_t file = run_.priv->file;
    run_.priv->file = nullptr;
    bool closed = true;
    if (file != nullptr) {
        closed = omfsCloseFile(file) == OM_ERR_NONE;
    }
    if (discard) {
        DiscardOutput();
    }
    return closed;
}

void ConversionRun::DiscardOutput() {
    if (createdOutput_) {
        RemoveFileUtf8(tempPath_.c_str());
        createdOutput_ = false;
    }
}

} // namespace omfx
