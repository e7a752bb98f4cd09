#pragma once
#include <climits>

// Script numbers arrive as floats; where one stands for a whole number it is
// truncated toward zero. Out-of-range values saturate instead of wrapping
// (the plain conversion is undefined there), and NaN gives 0.

inline int TruncateToInt(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return int(value);
}

// A count: as above, with everything below 0 giving 0.
inline unsigned int TruncateToCount(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967296.0f) return UINT_MAX;
    return static_cast<unsigned int>(value);
}

// A wide whole number narrowed to an int, saturating at its limits.
inline int SaturateToInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}
