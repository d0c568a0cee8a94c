#pragma once
// A track's gain as the run takes it over: a gain not over 2^29 is taken as unity.
#include "toolkit/omf_toolkit.h"

class CWfOmfTrack;

namespace omfx {

omfRational_t TrackGainOf(const CWfOmfTrack& track);

} // namespace omfx
