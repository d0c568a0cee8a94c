#pragma once
// Whole-export checks of a host session: its media files are written, the six entry points are
// called as a host calls them, and the OMF file is read back with our reader and checked: every
// clip at its declared position and ending where declared, every track ending at the timeline
// end, no transition longer than the segments around it, no two transitions on one segment
// overlapping, every source clip resolving through its master mob to the file mob of its
// medium, every embedded medium byte-identical to its source.
#include <string>
#include <vector>

#include "writer/random_session.h"

namespace session_fuzz {

// Exports the session in a scratch folder of its own and returns what is wrong with the result,
// one line per fault; empty when the export is sound.
std::vector<std::string> ExportAndCheck(const Session& session);

} // namespace session_fuzz
