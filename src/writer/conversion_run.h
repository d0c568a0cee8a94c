#pragma once
// One conversion run: set-up, the walks, the composition and the way the run ends.
#include <cstdint>
#include <string>

#include "writer/omf_format.h"
#include "writer/run_flow.h"
#include "writer/run_state.h"

class CWfOmf;
class CProgressDlg;
class COMFFormatPrivate;

namespace omfx {

// "   18 4 19": the year, month and day of the constant build date.
std::string BuildDateLine();

class ConversionRun {
  public:
    ConversionRun(COMFFormat& writer, CWfOmf& session, CProgressDlg* progress,
                  COMFFormatPrivate& priv);
    ConversionRun(const ConversionRun&) = delete;
    ConversionRun& operator=(const ConversionRun&) = delete;

    // Returns 1 (completed), 0 (aborted, or stopped before the file was complete) or a failure
    // code. An int thrown by a toolkit operation leaves it after the output file was closed and
    // removed.
    int32_t Execute(const char* compositionName, const char* outputPath,
                    TrackGroupList* trackLists);

  private:
    Flow SetUp(const char* compositionName, const char* outputPath, TrackGroupList* trackLists);
    Flow RunPhases(const char* compositionName, const char* outputPath, TrackGroupList* trackLists);
    int32_t Finish(const Flow& flow);
    int32_t NormalEnd();
    int32_t StopExit(bool complete);
    int32_t FailureExit(int32_t status);
    int32_t EndOfSession();
    // Closes the output file when it is open (channel track contexts first); removes it when
    // `discard` and the run created it. False when the close failed.
    bool CloseOutput(bool discard);
    // Removes the file the run is writing, if it has one.
    void DiscardOutput();
    // Puts the file of a stopped run where it is kept (see KeepStoppedOutput).
    void KeepStoppedFile();

    RunState run_;
    std::string tempPath_;       // the name the file is written under until it is in place
    bool createdOutput_ = false; // a file under tempPath_ is the run's to move or remove
};

} // namespace omfx
