#pragma once
// Effect notes: the host's reverb, EQ and dynamics settings of a clip as an attribute list on the
// placed component, and as instructions to the user for every setting that is switched on.
#include <string>

#include "effects/build_context.h"
#include "toolkit/omf_toolkit.h"

namespace omfx {

// Hangs the list Reverb, AudioEQ, AudioDynamics, ClipID of the current event on `*component`,
// and for each setting other than "None" (in that order) sends the progress object, when there
// is one, the line
//   At time <start timecode> in track "<track>" apply Audio <Reverb|EQ|Dynamics> of type
//   "<setting>" to the clip named "<clip>"
// The start timecode is the clip's placement start in frames of the video edit rate.
void AddEffectNotes(const BuildContext& ctx, omfTrackHdl_t track, omfObject_t* component);

// The timecode text ("hh:mm:ss:ff", ';' separators with drop-frame) of the clip's placement start.
std::string EffectNoteTimecode(const BuildContext& ctx);

} // namespace omfx
