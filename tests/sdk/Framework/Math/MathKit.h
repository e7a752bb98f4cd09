/*
 * Shared helpers for the math tests: comparisons of vectors, quaternions and matrices within a
 * tolerance, and random unit values to feed them. The comparisons return gtest results, so a
 * failed EXPECT_TRUE prints the values that differ. The random helpers draw from the caller's
 * generator, which moves on with every call.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "Math/Matrix.h"
#include "Math/Quat.h"
#include "Math/Vector3.h"

namespace mathtest {

// Gives the exact bit pattern, for comparisons where == is too loose: 0.0f and -0.0f are equal as
// floats but differ here. The memcpy avoids the undefined behaviour of reading a float through an
// integer pointer.
inline uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline ::testing::AssertionResult VecNear(const Vector3 &a, const Vector3 &b, float tol) {
    if (a.IsNear(b, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult QuatNear(const Quat &a, const Quat &b, float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
        std::fabs(a.w - b.w) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// Same rotation: q or -q.
inline ::testing::AssertionResult SameRotation(const Quat &a, const Quat &b, float tol) {
    if (QuatNear(a, b, tol)) return ::testing::AssertionSuccess();
    // If this comparison fails as well, the message prints `b` with its signs flipped.
    return QuatNear(a, Quat(-b.x, -b.y, -b.z, -b.w), tol);
}

inline ::testing::AssertionResult MatNear(const Matrix &a, const Matrix &b, float tol) {
    for (int i = 0; i < 16; i++) {
        // Written as a negated <= so that a NaN element fails; testing for > would let it pass.
        if (!(std::fabs(a.m[i] - b.m[i]) <= tol))
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
    }
    return ::testing::AssertionSuccess();
}

inline Quat RandomUnitQuat(std::mt19937 &rng) {
    std::normal_distribution<float> n;
    // Normally distributed components, once scaled to length 1, favour no direction; uniform ones
    // would crowd towards the corners of the cube.
    Quat q(n(rng), n(rng), n(rng), n(rng));
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return Quat(q.x / len, q.y / len, q.z / len, q.w / len);
}

inline Vector3 RandomUnitVector(std::mt19937 &rng) {
    std::normal_distribution<float> n;
    Vector3 v(n(rng), n(rng), n(rng));
    v.Normalize();
    return v;
}

}  // namespace mathtest
