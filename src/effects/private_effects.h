#pragma once
// The host's reverb, EQ and dynamics settings as a private effect around a clip.
#include "effects/build_context.h"
#include "toolkit/omf_toolkit.h"

namespace omfx {

// Builds a nested scope of the current clip length: slot 1 the source clip `*clip`, slot 2 a
// "omfi:effect:Zivur100private" effect rendered by that clip, whose arguments are the current
// event's EQ (3), reverb (4) and dynamics (5) settings as string constants (the terminating zero
// stored), and which carries the three settings as string attributes. The scope is returned
// through `*scope` (null when it could not be made). Nothing is appended to the track.
// Returns the first failing toolkit status, or 0.
omfErr_t AddPrivateAudioEffects(const BuildContext& ctx, omfTrackHdl_t track, omfSegObj_t* scope,
                                omfSegObj_t* clip);

} // namespace omfx
