#pragma once
// Track and clip gains as rationals over the fixed denominator 2^29.
#include <cstdint>

struct GainRational {
    int32_t numerator;
    int32_t denominator;
};

namespace omfx {

inline constexpr int32_t kGainDenominator = 536870912; // 2^29

// numerator = m * 2^29 in single precision, truncated toward zero. Multipliers whose numerator
// does not fit 32 bits (|m| >= 4.0) saturate at INT32_MAX / INT32_MIN; NaN gives 0.
// `clamped`, when given, is set to whether the value had to be saturated or replaced.
GainRational GainToRational(float multiplier, bool* clamped = nullptr);

} // namespace omfx
