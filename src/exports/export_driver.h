#pragma once
// The export run behind makeOMFFile: hands the timeline to its root, runs one OMF writer over it,
// reports a failed run to the host and destroys the timeline.
#include <cstdint>
#include <functional>
#include <memory>

#include "writer/omf_format.h"

class COMFbase;
class CWfOmf;
class CProgressDlg;

namespace omfx {

// The driver's view of one writer. Any operation may throw an int failure code.
class ExportWriter {
  public:
    virtual ~ExportWriter() = default;
    virtual void Attach(CWfOmf* root, CProgressDlg* progress) = 0;
    // 1 completed, 0 stopped (host abort, disk space), anything else a failure code.
    virtual int32_t Convert(const char* compositionName, const char* outputPath,
                            TrackGroupList* trackLists) = 0;
    // Destroys the underlying writer (which may end the toolkit session).
    virtual void Finish() = 0;
};

// Constructs a writer; may throw an int failure code.
using ExportWriterFactory = std::function<std::unique_ptr<ExportWriter>()>;

// The OMF writer (COMFFormat).
std::unique_ptr<ExportWriter> MakeOmfWriter();

// Runs the export of `session` with the host's item count and leaves the session without a
// timeline. A failure code thrown by the writer is reported as "OMF_FAILURE <code> (clip 0)";
// any other exception of the run is reported as a failed export. Either way the writer is ended
// and the timeline destroyed. A refused session or one whose export already ran writes nothing
// and says why.
void RunExportDriver(COMFbase& session, int itemCount,
                     const ExportWriterFactory& makeWriter = MakeOmfWriter);

} // namespace omfx
