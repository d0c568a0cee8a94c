// IEEE 754 80-bit extended values: sign and 15-bit exponent (bias 16383), then a 64-bit mantissa
// with an explicit integer bit, big-endian.
#include <cmath>

#include "audio/aiff_format.h"
#include "audio/byte_order.h"

// frexp splits value into a fraction in [0.5, 1) and an exponent e. The stored exponent is e +
// 16382, and the fraction fills the 64 mantissa bits, so its top bit is the explicit integer bit.
// Example: 44100 gives exponent 16398 (0x400E), high 0xAC440000 and low 0.
void DoubleToExtended80(double value, uint8_t out[10]) {
    uint32_t sign = 0;
    if (value < 0) {
        sign = 0x8000;
        value = -value;
    }
    uint32_t exponent = 0;
    uint32_t high = 0;
    uint32_t low = 0;
    if (value != 0) {
        int e = 0;
        double fraction = std::frexp(value, &e);
        // frexp returns infinity and NaN unchanged, so !(fraction < 1) catches both.
        if (e > 16384 || !(fraction < 1)) {
            exponent = sign | 0x7FFF; // infinity or not a number
        } else {
            e += 16382;
            if (e < 0) {
                fraction = std::ldexp(fraction, e); // denormal
                e = 0;
            }
            exponent = static_cast<uint32_t>(e) | sign;
            fraction = std::ldexp(fraction, 32);
            const double highPart = std::floor(fraction);
            high = static_cast<uint32_t>(highPart);
            fraction = std::ldexp(fraction - highPart, 32);
            low = static_cast<uint32_t>(std::floor(fraction)); // lower bits are dropped
        }
    } else {
        exponent = sign;
    }
    omfx::StoreBE16(out, static_cast<uint16_t>(exponent));
    omfx::StoreBE32(out + 2, high);
    omfx::StoreBE32(out + 6, low);
}

// This is the inverse of the writer: exponent 0x400E with high 0xAC440000 gives 0xAC440000 x
// 2^(16398-16414) = 44100. Exponent 0x7FFF becomes HUGE_VAL whatever the mantissa, and the sign
// bit is applied last.
double Extended80ToDouble(const uint8_t in[10]) {
    const int exponent = omfx::LoadBE16(in) & 0x7FFF;
    const uint32_t high = omfx::LoadBE32(in + 2);
    const uint32_t low = omfx::LoadBE32(in + 6);
    double value;
    if (exponent == 0 && high == 0 && low == 0)
        value = 0;
    else if (exponent == 0x7FFF)
        value = HUGE_VAL;
    else
        value = std::ldexp(static_cast<double>(high), exponent - 16383 - 31) +
                std::ldexp(static_cast<double>(low), exponent - 16383 - 63);
    return (in[0] & 0x80) != 0 ? -value : value;
}
