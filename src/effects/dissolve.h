#pragma once
// Fades and crossfades: one linear mono audio dissolve transition appended to a track's sequence.
#include <cstdint>

#include "effects/build_context.h"
#include "toolkit/omf_toolkit.h"

namespace omfx {

// Appends a transition of `length` edit units to the track's sequence, cut in the middle
// (length / 2, toward zero). Its effect is a "omfi:effect:SimpleMonoAudioDissolve" whose level
// runs linearly from 0 to 1; when the current event's format code is 4, the effect also carries
// the event's transition note as a "_USER" string attribute.
// Returns the status of that attribute's append when a note is written, else 0; when the
// effect cannot be made nothing is appended and its status is returned.
omfErr_t MakeAudioDissolve(const BuildContext& ctx, omfTrackHdl_t track, int64_t length);

} // namespace omfx
