#pragma once
// Exact time arithmetic for timeline conversion: times are kept as reduced fractions of a second
// (128-bit numerator and denominator) and become sample counts only at the end, with one rounding
// rule for every time.
#include <cstdint>
#include <optional>
#include <string>

namespace omfexport {

using Int128 = __int128;

// A fraction num/den with den > 0, always reduced.
struct Rat {
    Int128 num = 0;
    Int128 den = 1;

    static Rat Of(Int128 n, Int128 d = 1);
    friend Rat operator+(const Rat& a, const Rat& b);
    friend Rat operator-(const Rat& a, const Rat& b);
    friend Rat operator*(const Rat& a, const Rat& b);
    friend Rat operator/(const Rat& a, const Rat& b); // b must not be zero
    friend bool operator==(const Rat& a, const Rat& b) { return a.num == b.num && a.den == b.den; }
    friend bool operator<(const Rat& a, const Rat& b);
    friend bool operator<=(const Rat& a, const Rat& b) { return !(b < a); }
    friend bool operator>(const Rat& a, const Rat& b) { return b < a; }
    friend bool operator>=(const Rat& a, const Rat& b) { return !(a < b); }
    bool IsZero() const { return num == 0; }
    bool IsNegative() const { return num < 0; }
    bool IsWhole() const { return den == 1; }
    double ToDouble() const;
};

Rat Min(const Rat& a, const Rat& b);
Rat Max(const Rat& a, const Rat& b);

// The exact value of a finite double (every double is a fraction with a power-of-two denominator).
Rat RatFromDouble(double value);

// A time rate as written in a file. Rates within 0.001 of a whole number are that number; rates
// within 0.001 of N*1000/1001 (23.976, 29.97, 59.94 ...) are that fraction; any other rate is
// taken exactly as written. Returns nothing for a rate that is not positive and finite.
std::optional<Rat> RateFromDouble(double rate);

// A time value in units of its rate. Values within 1e-6 of a whole number are whole.
struct TimeValue {
    Rat seconds;
    bool whole = true; // the value is a whole number of its units (frames, samples ...)
};
std::optional<TimeValue> TimeFromValueAndRate(double value, double rate);

// Samples at `sampleRate` for `seconds`, rounded to the nearest sample, halves away from zero.
Int128 RoundToSamples(const Rat& seconds, uint32_t sampleRate);
// True when `seconds` falls exactly on a sample at `sampleRate`.
bool IsOnSample(const Rat& seconds, uint32_t sampleRate);

// Seconds as text with up to six decimals ("1.5", "0.041708"); for messages.
std::string SecondsText(const Rat& seconds);

} // namespace omfexport
