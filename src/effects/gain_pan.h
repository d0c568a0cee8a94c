#pragma once
// Level and stereo position of a placed clip: the clip wrapped in a nested scope whose result is
// a mono audio gain effect, fed by a mono audio pan effect when the clip has pan automation.
#include <cstdint>

#include "effects/build_context.h"
#include "toolkit/omf_toolkit.h"

namespace omfx {

// Status returned when the user asked to stop during a control-point loop.
inline constexpr omfErr_t kGainPanAborted = OM_ERR_USER_ABORT;

// Appends `*clip` to the track's sequence, wrapped as
//   NEST[ clip, GAIN(-1: SREF(0,1), [-1: PAN(-1: SREF(0,1), 1: pan)], 1: gain, [2: envelope]) ]
// when the clip is a sound source clip; any other component (a picture clip, a filler standing
// for a clip without media) is appended unchanged and 0 is returned.
//
// The constant gain starts from the track gain (the event's channel gain over 2^29). With
// `gainOption` set, the clip's start and end gains (or its loudest gain point) are folded into
// it, the event's start and end gains are rewritten to the folded value, and gain values are
// written with size 4, the numerator alone (8 otherwise). An envelope is added when the event has
// gain points or its start and end gains differ. The pan position is always written as a full
// rational over 32768.
// `*gain` receives the constant gain written.
//
// Returns 0, kGainPanAborted when the user asked to stop during a control-point loop (nothing
// is made or appended for the clip then), or the failing status when the wrapping could not be
// made (the clip is then appended unwrapped).
omfErr_t MakeGainAndPan(BuildContext& ctx, omfTrackHdl_t track, omfRational_t* gain,
                        int32_t gainOption, omfSegObj_t* clip, int64_t length);

} // namespace omfx
