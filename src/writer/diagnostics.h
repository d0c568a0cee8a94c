#pragma once
// Diagnostic log lines for toolkit calls that failed while media references were looked up or
// made: "<call> error=<status>  [<expanded error text>]".
#include <string>

#include "toolkit/omf_toolkit.h"

namespace omfx {

// The toolkit's expanded error text for `status` on `file` (at most 255 characters).
std::string ExpandedErrorText(omfHdl_t file, omfErr_t status);

// Writes "<call> error=%d  [%s]\n" to the diagnostic log.
void LogToolkitFailure(omfHdl_t file, const char* call, omfErr_t status);

} // namespace omfx
