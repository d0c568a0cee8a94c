// Embedded media being written.
#pragma once

#include "toolkit/tk_model.h"

namespace omfx::tk {

// Completes an embedded stream: pads it to an even size, patches its header sizes and frame count,
// ends it, and sets the media length on the descriptor and on every source clip that stands for
// the media. The media stays owned by its file.
omfErr_t FinishMedia(omfMedia& media);

} // namespace omfx::tk
