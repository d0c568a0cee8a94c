#include "writer/omf_format.h"

#include <exception>
#include <memory>

#include "audio/diag_log.h"
#include "timeline/progress_dlg.h"
#include "writer/conversion_run.h"
#include "writer/format_private.h"
#include "writer/run_progress.h"
#include "writer/text_format.h"
#include "writer/toolkit_session.h"

COMFFormat::COMFFormat() {
    auto state = std::make_unique<COMFFormatPrivate>();
    const omfErr_t status = omfx::AcquireToolkitSession();
    if (status != OM_ERR_NONE) {
        throw static_cast<int>(status);
    }
    state->fileRevision = kOmfRev2x;
    state->file = nullptr;
    private_ = state.release();
    progress_ = nullptr;
    abortFlag_ = 0;
    (void)signature_;
}

COMFFormat::~COMFFormat() noexcept(false) {
    // The host may press Stop at any time after this: its callback must not reach this writer.
    omfx::UnbindWriter(progress_, this);
    if (private_ == nullptr) {
        return;
    }
    const omfErr_t status = omfx::ReleaseToolkitSession();
    delete private_;
    private_ = nullptr;
    if (status == OM_ERR_NONE) {
        return;
    }
    if (std::uncaught_exceptions() == 0) {
        throw static_cast<int>(status);
    }
    // Already unwinding: a second exception would end the process.
    WriteLogf("omfsEndSession error=%d while unwinding\n", status);
}

int32_t COMFFormat::Convert(const char* compositionName, const char* outputPath,
                            TrackGroupList* trackLists) {
    if (private_ == nullptr || session_ == nullptr) {
        // Nothing to convert: reported like any failure before the first event.
        if (progress_ != nullptr) {
            progress_->AddMessage(
                omfx::FormatText("OMF_FAILURE %d (clip %d)\n", OM_ERR_NULL_PARAM, 0).c_str(), 0);
        }
        return OM_ERR_NULL_PARAM;
    }
    omfx::ConversionRun run(*this, *session_, progress_, *private_);
    return run.Execute(compositionName, outputPath, trackLists);
}
