// What a new file holds from the start, and what is written when it is closed.
#pragma once

#include "toolkit/tk_model.h"

namespace omfx::tk {

// The name registry, the header, the standard data definitions and the identification.
omfErr_t SetUpNewFile(omfFile& file);
// Finishes open media, writes every changed object-reference array (splitting sequences too long
// for one array into nested sequences) and the header's last-modified time. Returns the first
// failure, including an earlier failure of the container writer.
omfErr_t FinishFile(omfFile& file);

} // namespace omfx::tk
