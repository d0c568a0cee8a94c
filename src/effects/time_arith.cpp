// Edit-rate and timecode arithmetic. Several steps are done in single precision on purpose: the
// numbers they produce are the ones written into files, and must not change with the precision.
#include "effects/time_arith.h"

#include <cmath>
#include <cstdlib>

namespace {

// Truncates toward zero into 32 bits, saturating out-of-range values; NaN gives 0.
int32_t TruncateToInt32(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

int64_t TruncateToInt64(float v) {
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0f)
        return INT64_MAX;
    if (v <= -9223372036854775808.0f)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

} // namespace

omfRational_t RationalFromDouble(double value) {
    if (std::fabs(value - 29.97) < 0.01)
        return {2997, 100};
    double x = value;
    double fraction = x - std::floor(x);
    int places = 0;
    int32_t scale = 1;
    while (places < 4 && fraction > 0.001) {
        x *= 10;
        fraction = x - std::floor(x);
        ++places;
        scale *= 10;
    }
    const int32_t digits = TruncateToInt32(x);
    const float scaled = static_cast<float>(digits) * 536870912.0f / static_cast<float>(scale);
    int32_t numerator;
    if (scaled > static_cast<float>(kRationalGainNumeratorMax))
        numerator = kRationalGainNumeratorMax;
    else
        numerator = TruncateToInt32(scaled);
    return {numerator, kRationalGainDenominator};
}

uint16_t NominalFramesPerSecond(omfRational_t editRate) {
    const double value = editRate.denominator == 0
                             ? 0.0
                             : static_cast<double>(editRate.numerator) / editRate.denominator;
    const double whole = std::ceil(value);
    if (whole == 15 || whole == 30 || whole == 60)
        return 30;
    if (whole == 24)
        return 24;
    if (whole == 25 || whole == 50)
        return 25;
    return 0;
}

int64_t SamplesToEditUnits(omfRational_t target, omfRational_t source, bool minimumTwo,
                           uint32_t position) {
    const float a = static_cast<float>(target.numerator) * static_cast<float>(position) *
                    static_cast<float>(source.denominator);
    const float b = static_cast<float>(source.numerator) * static_cast<float>(target.denominator);
    float result = 0.0f;
    float units = 0.0f;
    if (b != 0.0f) {
        units = a / b;
        const float fraction = std::fmod(a, b) / b;
        result = fraction > 0.499f ? std::ceil(units) : std::floor(units);
        if (units < 1.0f && fraction > 0.1f)
            result = 1.0f;
    }
    // A zero rate has no conversion: the position counts as empty.
    if (units < 2.0f && minimumTwo)
        result = 2.0f;
    return TruncateToInt64(result);
}

void FramesToTimecode(int32_t count, uint16_t fps, bool dropFrame, TimecodeFields* tc) {
    if (tc == nullptr)
        return;
    if (!dropFrame) {
        if (fps == 0)
            return;
        int32_t seconds = count / fps;
        const int32_t frames = count - seconds * fps;
        int32_t minutes = seconds / 60;
        seconds -= minutes * 60;
        const int32_t hours = minutes / 60;
        minutes -= hours * 60;
        tc->hours = static_cast<int16_t>(hours);
        tc->minutes = static_cast<int16_t>(minutes);
        tc->seconds = static_cast<int16_t>(seconds);
        tc->frames = static_cast<int16_t>(frames);
        return;
    }
    // 29.97 drop-frame: 17982 frames per ten minutes; two frame numbers are skipped at the start
    // of every minute except each tenth.
    const int32_t blocks = count / 17982;
    const int32_t hours = blocks / 6;
    int32_t minutes = (blocks - hours * 6) * 10;
    int32_t r = count - blocks * 17982;
    if (r >= 1800)
        r = r + 2 + 2 * ((r - 1800) / 1798);
    const int32_t s = r / 30;
    const int32_t frames = r - s * 30;
    minutes += s / 60;
    const int32_t seconds = s - (s / 60) * 60;
    tc->hours = static_cast<int16_t>(hours);
    tc->minutes = static_cast<int16_t>(minutes);
    tc->seconds = static_cast<int16_t>(seconds);
    tc->frames = static_cast<int16_t>(frames);
}

void TimecodeDigits(const TimecodeFields& tc, char text[12]) {
    if (text == nullptr)
        return;
    const int16_t fields[4] = {tc.hours, tc.minutes, tc.seconds, tc.frames};
    for (int i = 0; i < 4; ++i) {
        // Two decimal digits; a field outside 0..99 (which the callers never produce) keeps its
        // last two digits rather than turning into non-digit characters.
        const int value = std::abs(static_cast<int>(fields[i])) % 100;
        const int tens = value / 10;
        const int units = value - tens * 10;
        text[i * 3] = static_cast<char>('0' + tens);
        text[i * 3 + 1] = static_cast<char>('0' + units);
    }
}
