#pragma once
// Where a run's OMF file goes. The file is written under a temporary name beside the output path
// and moved into place only when the run completes, so a run that fails or is stopped never
// damages a file already at the output path. An output path that names one of the session's
// media files is refused before anything is written.
#include <string>

#include "writer/run_flow.h"

namespace omfx {

struct RunState;

// Whether the output path names the media file of an event: the same text, or (when the output
// exists) the same file reached by another path. Reports the refusal; the flow is then the failure
// exit with OM_ERR_BADOPEN.
Flow RefuseOutputOverMedia(RunState& run);

// A free name beside `outputPath` to write under ("<output>.writing", then "<output>.writing-2"
// and on); empty when none of them is free.
std::string TemporaryOutputName(const std::string& outputPath);

// Moves the completed file at `temporary` to `outputPath`, replacing what is there.
bool MoveIntoPlace(const std::string& temporary, const std::string& outputPath);

// Keeps the file of a stopped run: at the output path when nothing is there, else beside it as
// "<name> (stopped).<ext>" (or "(stopped 2)" and on) so the earlier file stays as it was. Returns
// the name it was kept under (the temporary name when no other could be had).
std::string KeepStoppedOutput(const std::string& temporary, const std::string& outputPath);

} // namespace omfx
