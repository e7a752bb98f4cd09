#pragma once
#include <gtest/gtest.h>

#include "xo/xoVec.h"

// Component-wise comparison of two xo vectors within eps.
inline void ExpectVec(const vesk::xoVec3 &got, const vesk::xoVec3 &want, float eps, const char *what = "") {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}
