#pragma once
// A picture of a composition the way an editor shows it, as a standalone SVG document: a title,
// a timecode ruler, one lane per sound track with its name, clips as labelled boxes at their
// places, fades and crossfades as ramps, gain as a line across each clip (its envelope when it
// has one), and segments that are not clips or fillers as dashed outlines with their note.
//
// Clip boxes span the clip's audible part: a clip that fades in from silence starts where the
// fade starts; two clips that cross-fade meet at the transition's cut point and the crossfade
// is drawn over both. Texts are escaped for XML and made valid UTF-8.
#include <string>

#include "omfread/timeline_view.h"

namespace omfdump {

struct SvgOptions {
    int width = 1400;      // pixels
    int laneHeight = 64;   // pixels per track
    int headerWidth = 170; // the column of track names
};

std::string TimelineToSvg(const omfread::TimelineView& view, const SvgOptions& options = {});

// "HH:MM:SS:FF" (";" before the frames when drop-frame) for a frame count at `fps` whole frames
// per second; drop-frame numbering skips frames 0 and 1 of every minute except each tenth.
std::string TimecodeText(int64_t frames, uint32_t fps, bool drop);

} // namespace omfdump
