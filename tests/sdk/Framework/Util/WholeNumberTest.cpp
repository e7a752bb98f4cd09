/*
 * Runs one table of floats through both conversions: fractions drop toward zero, out-of-range
 * input clamps, and NaN gives 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "Util/WholeNumber.h"

TEST(WholeNumber, TruncatesTowardZeroAndSaturates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The columns part where the ranges differ: 3e9 clamps to INT_MAX but fits an unsigned, and -5
    // counts as 0.
    struct Case {
        float in;
        int asInt;
        unsigned int asCount;
    } cases[] = {
        {57.9f, 57, 57u},          {50.7f, 50, 50u},
        {-5.0f, -5, 0u},           {-0.9f, 0, 0u},
        {0.0f, 0, 0u},             {2.9f, 2, 2u},
        {nan, 0, 0u},              {inf, INT_MAX, UINT_MAX},
        {-inf, INT_MIN, 0u},       {3e9f, INT_MAX, 3000000000u},
        {1e20f, INT_MAX, UINT_MAX}, {-3e9f, INT_MIN, 0u},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TruncateToInt(c.in), c.asInt) << c.in;
        EXPECT_EQ(TruncateToCount(c.in), c.asCount) << c.in;
    }
}
