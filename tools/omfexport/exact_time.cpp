/*
 * Exact rational time in 128-bit integers. Rat::Of keeps every value reduced with a positive
 * denominator, and the arithmetic operators build on it. The converters turn timeline doubles into
 * Rats, recognising whole and 1000/1001 frame rates, and RoundToSamples and IsOnSample then map
 * seconds onto a sample grid.
 */
#include "exact_time.h"

#include <cmath>
#include <cstdio>

namespace omfexport {
namespace {

Int128 Abs(Int128 v) {
    return v < 0 ? -v : v;
}

Int128 Gcd(Int128 a, Int128 b) {
    a = Abs(a);
    b = Abs(b);
    while (b != 0) {
        const Int128 t = a % b;
        a = b;
        b = t;
    }
    return a == 0 ? 1 : a;
}

} // namespace

// Example: Of(6, −4) moves the sign up to −6/4, then divides by 2 to give −3/2; a zero numerator
// over d reduces to 0/1 because Gcd(0, d) is |d|.
Rat Rat::Of(Int128 n, Int128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const Int128 g = Gcd(n, d);
    return Rat{n / g, d / g};
}

Rat operator+(const Rat& a, const Rat& b) {
    // Dividing by the denominators' gcd keeps products small: 1/6 + 1/4 uses g = 2, giving (2 +
    // 3)/12 = 5/12.
    const Int128 g = Gcd(a.den, b.den);
    return Rat::Of(a.num * (b.den / g) + b.num * (a.den / g), a.den / g * b.den);
}

Rat operator-(const Rat& a, const Rat& b) {
    return a + Rat{-b.num, b.den};
}

Rat operator*(const Rat& a, const Rat& b) {
    // Cross-reducing before multiplying keeps the intermediate products smaller than multiplying
    // first.
    const Int128 g1 = Gcd(a.num, b.den);
    const Int128 g2 = Gcd(b.num, a.den);
    return Rat::Of((a.num / g1) * (b.num / g2), (a.den / g2) * (b.den / g1));
}

Rat operator/(const Rat& a, const Rat& b) {
    return a * Rat::Of(b.den, b.num);
}

bool operator<(const Rat& a, const Rat& b) {
    // Relies on the positive-denominator invariant, so the numerator's sign is the sign of the
    // difference.
    return (a - b).num < 0;
}

double Rat::ToDouble() const {
    return static_cast<double>(num) / static_cast<double>(den);
}

Rat Min(const Rat& a, const Rat& b) {
    return b < a ? b : a;
}
Rat Max(const Rat& a, const Rat& b) {
    return a < b ? b : a;
}

Rat RatFromDouble(double value) {
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent); // value = mantissa * 2^exponent
    // 53 bits of mantissa as an integer; the remaining power of two goes to the fraction. Values
    // outside what the 128-bit fraction can hold are not times any file means; they saturate.
    const auto digits = static_cast<Int128>(std::ldexp(mantissa, 53));
    int shift = exponent - 53;
    if (shift > 60) {
        shift = 60;
    }
    if (shift >= 0) {
        return Rat::Of(digits * (static_cast<Int128>(1) << shift));
    }
    if (shift < -120) {
        return Rat::Of(0);
    }
    return Rat::Of(digits, static_cast<Int128>(1) << -shift);
}

std::optional<Rat> RateFromDouble(double rate) {
    if (!std::isfinite(rate) || rate <= 0 || rate > 1e9) {
        return std::nullopt;
    }
    const double whole = std::round(rate);
    if (whole >= 1 && std::fabs(rate - whole) < 0.001) {
        return Rat::Of(static_cast<Int128>(whole));
    }
    // Example: 29.97 is 0.03 from 30, so not whole; 29.97 × 1.001 rounds to 30, and 30000/1001 ≈
    // 29.97003 lies within 0.001, giving 30000/1001.
    const double ntsc = std::round(rate * 1.001);
    if (ntsc >= 1 && std::fabs(rate - ntsc * 1000.0 / 1001.0) < 0.001) {
        return Rat::Of(static_cast<Int128>(ntsc) * 1000, 1001);
    }
    return RatFromDouble(rate);
}

std::optional<TimeValue> TimeFromValueAndRate(double value, double rate) {
    const std::optional<Rat> r = RateFromDouble(rate);
    if (!r || !std::isfinite(value) || std::fabs(value) > 1e15) {
        return std::nullopt;
    }
    const double whole = std::round(value);
    // The flag records whether value was a whole count: 48 at rate 25 gives exactly 48/25 s and
    // true, while 48.5 goes through RatFromDouble and gives false.
    if (std::fabs(value - whole) < 1e-6) {
        return TimeValue{Rat::Of(static_cast<Int128>(whole)) / *r, true};
    }
    return TimeValue{RatFromDouble(value) / *r, false};
}

Int128 RoundToSamples(const Rat& seconds, uint32_t sampleRate) {
    const Rat samples = seconds * Rat::Of(sampleRate);
    // Example: 1/96000 s at 48000 is 1/2 sample; twice = 2 + 2 = 4 and 4 / 4 = 1, while −1/2 gives
    // −4 / 4 = −1.
    const Int128 twice = 2 * samples.num + (samples.num < 0 ? -samples.den : samples.den);
    return twice / (2 * samples.den); // (2n ± d) / 2d truncated: nearest, halves away from zero
}

bool IsOnSample(const Rat& seconds, uint32_t sampleRate) {
    return (seconds * Rat::Of(sampleRate)).IsWhole();
}

std::string SecondsText(const Rat& seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", seconds.ToDouble());
    std::string s = text;
    // Example: "1.500000" becomes "1.5" and "2.000000" becomes "2".
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s;
}

} // namespace omfexport
