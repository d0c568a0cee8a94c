#pragma once
// The composition mob: a timecode track and, per mono track with clips, a sound track (and an
// overlap track where its clips overlap), each ending at the timeline end.
#include <cstdint>

#include "toolkit/omf_toolkit.h"
#include "writer/run_flow.h"

class CWfOmfTrack;
class CWfOmfEvent;

namespace omfx {

struct RunState;

// Result of the failure exit when the video edit rate has no whole timecode frame rate.
inline constexpr int32_t kNoTimecodeRate = 134;
// Results of the early return for a broken track context.
inline constexpr int32_t kBadTrackContext = 168;
inline constexpr int32_t kTrackWithoutSequence = 169;

Flow RunComposition(RunState& run);

// Physical track number of a channel track: the number after a leading "Track ", else the
// track ID - 1.
uint32_t ChannelPhysicalNumber(const char* trackName, omfTrackID_t trackID);

// --- clip placement (clip_placement.cpp, clip_gain.cpp, clip_master_mob.cpp) ---

// Places one clip event on the channel being built.
Flow PlaceClip(RunState& run, CWfOmfEvent& event);

// Appends a gap filler of `length` to the main track, preceded by a dissolve of the pending
// ramp-down when there is one. Returns 1.
int AppendGapFiller(RunState& run, uint32_t length);

// 0 when the context can take components; 168 or 169 (registered on its file) when not.
int32_t CheckTrackContext(omfTrackHdl_t track);

// The clip's component of `length`: a source clip with the run's source reference, or a filler
// when the clip has no media (mob ID prefix 0). Sets run.clipComponent.
omfErr_t MakeClipComponent(RunState& run, omfTrackHdl_t track, int64_t length);

omfErr_t HandleGainWithRampUp(RunState& run, omfTrackHdl_t track);
omfErr_t HandleGain(RunState& run, omfTrackHdl_t track);
omfErr_t HandleConstantGain(RunState& run, omfTrackHdl_t track, int64_t length,
                            omfRational_t* gain);

// Gives a tape-media clip a master mob of its own name when the master mob of its media is
// named otherwise; the source reference then points at the new mob.
void MakeClipMasterMob(RunState& run);

// Master mob of a clip on the effects track, named with the clip's effect name and referencing
// the media's master mob.
void MakeEffectsTrackMasterMob(RunState& run, int64_t length);

// --- reports (media_report.cpp) ---

// The insufficient-media report of an in-line clip whose media is shorter than it needs.
void ReportInsufficientMedia(RunState& run);
// The messages about a source clip that could not be made.
void ReportSourceClipFailure(RunState& run, omfErr_t status);

} // namespace omfx
