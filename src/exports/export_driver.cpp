#include "exports/export_driver.h"

#include <cstdio>

#include "timeline/progress_dlg.h"
#include "timeline/session.h"
#include "timeline/wf_omf.h"
#include "timeline/wf_omf_track.h"
#include "timeline/wf_omf_track_list.h"

namespace omfx {
namespace {

const char kFailedRun[] = "There was a failure indicated in the export!\n";
constexpr int kFailedRunNumber = 21;

class OmfWriter final : public ExportWriter {
  public:
    OmfWriter() : writer_(new COMFFormat) {}
    ~OmfWriter() override {
        // Only reached without Finish when the run was left by an exception: the writer still
        // has to go, and a failure code from its end has nowhere left to be reported.
        try {
            delete writer_;
        } catch (...) {
        }
    }
    void Attach(CWfOmf* root, CProgressDlg* progress) override {
        writer_->SetSession(root);
        writer_->SetProgress(progress);
    }
    int32_t Convert(const char* compositionName, const char* outputPath,
                    TrackGroupList* trackLists) override {
        return writer_->Convert(compositionName, outputPath, trackLists);
    }
    void Finish() override {
        COMFFormat* writer = writer_;
        writer_ = nullptr;
        delete writer;
    }

  private:
    COMFFormat* writer_;
};

void ReportThrown(CProgressDlg* progress, int code) {
    if (progress == nullptr) {
        return;
    }
    // A code thrown through the driver carries no clip: it is reported as clip 0.
    char line[64];
    std::snprintf(line, sizeof line, "OMF_FAILURE %d (clip %d)\n", code, 0);
    progress->AddMessage(line, 0);
}

// Ends a writer after its run was left by an exception; a failure code from that end is reported
// as well, anything else is dropped.
void FinishAfterFailure(std::unique_ptr<ExportWriter>& writer, CProgressDlg* progress) {
    if (!writer) {
        return;
    }
    try {
        writer->Finish();
    } catch (int code) {
        ReportThrown(progress, code);
    } catch (...) {
    }
    writer.reset();
}

void DestroyTimeline(COMFbase& session) {
    delete session.root;
    session.root = nullptr;
    // Finished tracks were owned by the root and are gone; the current-track entries must not
    // be used again. Tracks never finished still belong to the session.
    for (int k = session.pendingTrackCount; k < kMaxChannels; ++k) {
        session.currentTracks[k] = nullptr;
    }
    session.currentTrackCount = session.pendingTrackCount;
}

} // namespace

std::unique_ptr<ExportWriter> MakeOmfWriter() {
    return std::make_unique<OmfWriter>();
}

void RunExportDriver(COMFbase& session, int itemCount, const ExportWriterFactory& makeWriter) {
    CProgressDlg* const progress = session.progress;
    CWfOmf* const root = session.root;
    if (root == nullptr) {
        session.Report("The OMF export of this session has already run; nothing was written.\n");
        return;
    }
    // Hand the declared tracks to the root.
    if (session.trackList != nullptr && session.trackList->tracks != nullptr) {
        CTList<CWfOmfTrack*>* tracks = session.trackList->tracks;
        session.trackList->tracks = nullptr;
        try {
            root->trackLists->Append(tracks);
        } catch (...) {
            DestroyTrackGroup(tracks);
            throw;
        }
    }
    if (!session.refusal.empty()) {
        session.Report(session.refusal.c_str());
        if (progress != nullptr) {
            progress->AddMessage(kFailedRun, kFailedRunNumber);
        }
        DestroyTimeline(session);
        return;
    }
    root->progress = progress;
    root->mediaPrefix = session.mediaFolder;
    root->itemCount = itemCount;

    std::unique_ptr<ExportWriter> writer;
    try {
        writer = makeWriter();
        writer->Attach(root, root->progress);
        const int32_t result =
            writer->Convert(root->compositionName, root->outputPath, root->trackLists);
        std::unique_ptr<ExportWriter> done = std::move(writer);
        done->Finish();
        if (result == 0 && progress != nullptr) {
            progress->AddMessage(kFailedRun, kFailedRunNumber);
        }
    } catch (int code) {
        ReportThrown(progress, code);
        FinishAfterFailure(writer, progress);
    } catch (...) {
        // Not a failure code of the writer (out of memory, for one): still a failed export.
        FinishAfterFailure(writer, progress);
        if (progress != nullptr) {
            progress->AddMessage(kFailedRun, kFailedRunNumber);
        }
    }
    DestroyTimeline(session);
}

} // namespace omfx
