#pragma once
#include <climits>
#include <cmath>

// A count from a script number: truncated toward zero and kept within
// -INT_MAX..INT_MAX, so no value is undefined and one step down cannot overflow.
inline int ScriptCountFromNumber(float value) {
    if (std::isnan(value)) return 0;
    if (value >= float(INT_MAX)) return INT_MAX;
    if (value <= -float(INT_MAX)) return -INT_MAX;
    return static_cast<int>(value);
}
