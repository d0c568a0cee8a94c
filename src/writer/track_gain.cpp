/*
 * Returns a track's gain as a rational, kept only when its denominator is 2^29; any other
 * denominator gives unity (2^29/2^29).
 */
#include "writer/track_gain.h"

#include "timeline/wf_omf_track.h"

namespace omfx {

omfRational_t TrackGainOf(const CWfOmfTrack& track) {
    constexpr int32_t kUnity = 536870912; // 2^29
    if (track.gain.denominator != kUnity) {
        return omfRational_t{kUnity, kUnity};
    }
    return omfRational_t{track.gain.numerator, track.gain.denominator};
}

} // namespace omfx
