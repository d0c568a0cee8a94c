#pragma once
// The first two walks over the timeline: the media check (progress only) and the reel walk,
// which makes one tape mob per reel name of tape media.
#include "writer/run_flow.h"

namespace omfx {

struct RunState;

Flow RunMediaCheckWalk(RunState& run);
Flow RunReelWalk(RunState& run);

// Whether the reel walk passes over a track of this name (effects and video tracks).
bool IsTrackWithoutReels(const char* trackName);

} // namespace omfx
