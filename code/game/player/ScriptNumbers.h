#pragma once
#include <climits>
#include <cmath>

// An unsigned amount from a script number: truncated toward zero; negative
// and NaN give 0, values past the range the largest amount.
inline unsigned int ScriptAmountFromNumber(float value) {
    if (!(value > 0.0f)) return 0u;
    if (value >= float(UINT_MAX)) return UINT_MAX;
    return static_cast<unsigned int>(value);
}
