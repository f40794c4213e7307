// TwFix32.cpp - TWAIN fixed-point values: rounding a floating value into a
// TW_FIX32 and reading one back.
//
// Entry points: FloatToFix32, Fix32ToDouble.

#include "TwFix32.h"

#include <cmath>
#include <cstring>

void FloatToFix32(double value, TW_FIX32 *out) {
    if (!out) return;
    std::memset(out, 0, sizeof(*out));
    const double v = static_cast<float>(value);
    double scaled = v >= 0 ? v * 65536.0 + 0.5 : v * 65536.0 - 0.5;
    // A value beyond 64 bits (or not a number) has no meaningful fixed-point
    // form; it is saturated rather than converted with undefined result.
    if (std::isnan(scaled)) scaled = 0;
    if (scaled >= 9.2e18) scaled = 9.2e18;
    if (scaled <= -9.2e18) scaled = -9.2e18;
    const int64_t n = static_cast<int64_t>(scaled);
    out->Whole = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(n >> 16) & 0xFFFFu));
    out->Frac = static_cast<uint16_t>(static_cast<uint64_t>(n) & 0xFFFFu);
}

double Fix32ToDouble(const TW_FIX32 &fix) { return fix.Whole + fix.Frac / 65536.0; }
