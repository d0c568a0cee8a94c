#include "timeline/gain_rational.h"

#include <cmath>
#include <limits>

namespace omfx {

GainRational GainToRational(float multiplier, bool* clamped) {
    // The product is taken in single precision, as the gains are everywhere in the timeline.
    const float scaled = multiplier * static_cast<float>(kGainDenominator);
    int32_t numerator = 0;
    bool saturated = false;
    if (std::isnan(scaled)) {
        saturated = true;
    } else if (scaled >= 2147483648.0f) {
        numerator = std::numeric_limits<int32_t>::max();
        saturated = true;
    } else if (scaled < -2147483648.0f) {
        numerator = std::numeric_limits<int32_t>::min();
        saturated = true;
    } else {
        numerator = static_cast<int32_t>(scaled); // truncates toward zero
    }
    if (clamped != nullptr) {
        *clamped = saturated;
    }
    return GainRational{numerator, kGainDenominator};
}

} // namespace omfx
