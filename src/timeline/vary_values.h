#pragma once
// One automation point as the host hands it over and as the timeline keeps it.
#include <cstdint>

struct varyValues {
    int32_t time; // sample frames from the start of the clip
    float value;  // gain: multiplier, 1.0 = unity; pan: 0.0 left, 0.5 centre, 1.0 right
};
static_assert(sizeof(varyValues) == 8, "a point is 8 bytes in the host's point blocks");
