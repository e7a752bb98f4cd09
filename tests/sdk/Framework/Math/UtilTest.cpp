/*
 * Checks the math helpers for random numbers, angle wrapping, and conversion between angles,
 * directions, quaternions and matrices. The random helpers draw from std::rand(), whose state is
 * global, so the tests either seed it, peek at the next value and recompute the result, or count
 * outcomes over many draws. The conversion tests take pitch, yaw and roll in degrees and follow
 * one rotation through quaternions, axis vectors and matrices, expecting the same directions at
 * each stage.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "Math/Util.h"
#include "MathKit.h"

using mathtest::Bits;
using mathtest::QuatNear;
using mathtest::SameRotation;
using mathtest::VecNear;

namespace {
// The value rand() will return next, without consuming it for the caller.
int PeekRand(unsigned seed) {
    // The second srand restarts the sequence, so the next draw made by the code under test yields
    // this same r.
    std::srand(seed);
    int r = std::rand();
    std::srand(seed);
    return r;
}
}  // namespace

TEST(EngineRandom, RandomFloatFormula) {
    for (unsigned seed : {1u, 17u, 12345u}) {
        int r = PeekRand(seed);
        // The factor 2^-31 maps r to a fraction: r = 2^30 gives 2 + 0.5 * 5 = 4.5. Where RAND_MAX
        // is 2^31 - 1, the largest r rounds up to 2^31 as a float and the fraction is exactly 1,
        // so the upper bound can be reached.
        float expect = 2.0f + static_cast<float>(r) * 0x1p-31f * (7.0f - 2.0f);
        EXPECT_EQ(RandomFloat(2.0f, 7.0f), expect);
    }
    std::srand(99);
    for (int i = 0; i < 1000; i++) {
        float v = RandomFloat(-3.0f, 5.0f);
        EXPECT_GE(v, -3.0f);
        EXPECT_LE(v, 5.0f);
        float rev = RandomFloat(5.0f, -3.0f);  // reversed bounds still stay between them
        EXPECT_GE(rev, -3.0f);
        EXPECT_LE(rev, 5.0f);
    }
}

TEST(EngineRandom, RandomIntBoundsAndShortcuts) {
    // a >= b returns a without drawing a number.
    for (auto ab : {std::pair<int, int>{5, 5}, {7, 3}, {INT_MAX, INT_MIN}}) {
        // If rand() still returns the peeked value after the call, RandomInt drew nothing.
        int next = PeekRand(42);
        EXPECT_EQ(RandomInt(ab.first, ab.second), ab.first);
        EXPECT_EQ(std::rand(), next);
    }
    EXPECT_EQ(Bits(0.999f), 0x3F7FBE77u);

    std::srand(5);
    int counts[2] = {0, 0};
    for (int i = 0; i < 20000; i++) {
        int v = RandomInt(0, 1);
        ASSERT_TRUE(v == 0 || v == 1);
        counts[v]++;
    }
    // The standard deviation here is about 71, so a margin of 600 catches a real bias and not
    // chance.
    EXPECT_NEAR(counts[0], 10000, 600);
    EXPECT_NEAR(counts[1], 10000, 600);

    // Negative ranges are as even as positive ones: each of -3..3 gets its share.
    int spread[7] = {};
    // Rounding must go down and not towards zero: a draw of -0.5 has to become -1. Truncation
    // would send everything between -1 and 1 to 0 and give it a double share.
    for (int i = 0; i < 14000; i++) {
        int v = RandomInt(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        spread[v + 3]++;
    }
    for (int c : spread) EXPECT_NEAR(c, 2000, 250);
    int sign[3] = {};
    for (int i = 0; i < 6000; i++) sign[RandomInt(-1, 1) + 1]++;
    for (int c : sign) EXPECT_NEAR(c, 2000, 250);

    // The draw: v = a + r * ((b + 0.999) - a), rounded down.
    for (unsigned seed : {3u, 77u, 2024u}) {
        int r = PeekRand(seed);
        // With r = 2^30 this is 10 + 0.5 * 10.999 = 15.4995, so 15. The cast may stand in for
        // rounding down because v is positive.
        float v = 10.0f + static_cast<float>(r) * 0x1p-31f * ((20.0f + 0.999f) - 10.0f);
        EXPECT_EQ(RandomInt(10, 20), static_cast<int>(v));
    }

    // The full int range must stay in range without overflowing the conversion.
    for (int i = 0; i < 2000; i++) {
        // Any int is a valid result, so there is nothing to compare. INT_MAX rounds up to 2^31 as
        // a float, which does not fit in an int, so the conversion has to be limited first.
        int v = RandomInt(INT_MIN, INT_MAX);
        (void)v;
    }
    for (int i = 0; i < 200; i++) {
        // Floats just below 2^31 are 128 apart, so both bounds round to 2^31 and the result has to
        // be brought back into range. No int exceeds INT_MAX, so the lower bound is the one to
        // check.
        int v = RandomInt(INT_MAX - 2, INT_MAX);
        EXPECT_GE(v, INT_MAX - 2);
    }
}

TEST(EngineRandom, RandomArrayIndex) {
    for (int n : {0, 1, -4}) {
        int next = PeekRand(8);
        // A count of 0 also yields index 0, which is no valid element, so callers have to handle
        // an empty array themselves.
        EXPECT_EQ(RandomArrayIndex(n), 0);
        EXPECT_EQ(std::rand(), next);
    }
    std::srand(6);
    int counts[3] = {};
    for (int i = 0; i < 3000; i++) {
        int v = RandomArrayIndex(3);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 2);
        counts[v]++;
    }
    for (int c : counts) EXPECT_GT(c, 800);
    for (int i = 0; i < 200; i++) {
        int v = RandomArrayIndex(INT_MAX);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, INT_MAX - 1);
    }
}

TEST(EngineAngles, WrapDegreesTable) {
    // w360 is the expected angle in [0, 360) and w180 the one in (-180, 180]. Thus -90 gives 270
    // and -90, while -180 gives +180 in both.
    struct Case {
        float in, w360, w180;
    } cases[] = {
        {0, 0, 0},           {360, 0, 0},         {720.5f, 0.5f, 0.5f}, {-90, 270, -90},
        {-360, 0, 0},        {359.9f, 359.9f, -0.1f}, {180, 180, 180},   {181, 181, -179},
        {-180, 180, 180},    {-181, 179, 179},    {540, 180, 180},      {-1e-6f, 0, 0},
        {1e10f, 280, -80},   {-1e10f, 80, 80},    {36000, 0, 0},        {35999, 359, -1},
        {-36001, 359, -1},
    };
    // The tolerance is just above the rounding error of a float near 360, about 1.5e-5. It also
    // rejects 360 for the input -1e-6, where adding 360 rounds to exactly 360 and the result must
    // become 0.
    for (const Case &c : cases) {
        EXPECT_NEAR(WrapDegrees360(c.in), c.w360, 2e-5) << c.in;
        EXPECT_NEAR(WrapDegrees180(c.in), c.w180, 2e-5) << c.in;
    }
    // Exact in the normal range: 359.9 stays bit for bit, 181 - 360 exactly.
    EXPECT_EQ(WrapDegrees360(359.9f), 359.9f);
    EXPECT_EQ(WrapDegrees180(181.0f), -179.0f);
}

// Both wraps of x land in their ranges, [0, 360) and (-180, 180], the first
// on x's own angle (to a thousandth of a degree).
::testing::AssertionResult Wrapped(float x) {
    const float w = WrapDegrees360(x), h = WrapDegrees180(x);
    // The reference is computed in double. fmod keeps the sign of x, so for -90 it gives -90
    // against w = 270; the outer remainder removes that whole turn and leaves 0.
    const double off = std::remainder(double(w) - std::fmod(double(x), 360.0), 360.0);
    if (w >= 0.0f && w < 360.0f && std::fabs(off) <= 1e-3 && h > -180.0f && h <= 180.0f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << x << " wraps to " << w << " (off by " << off << ") and " << h;
}

// Non-finite and huge angles used to loop for ever.
TEST(EngineAngles, WrapDegreesNonFiniteAndHuge) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float x : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(WrapDegrees360(x))) << x;
        EXPECT_TRUE(std::isnan(WrapDegrees180(x))) << x;
    }
    // From 2^33, about 8.59e9, neighbouring floats are 1024 apart, so x - 360 rounds back to x and
    // repeated subtraction would make no progress.
    for (float x : {8.6e9f, -8.6e9f, 3.4e38f, -3.4e38f, 1e20f, 123456.7f}) EXPECT_TRUE(Wrapped(x));
}

TEST(EngineAngles, WrapDegreesSweep) {
    for (float x = -1000.0f; x <= 1000.0f; x += 0.37f) ASSERT_TRUE(Wrapped(x));
}

TEST(EngineAngles, AxisAngleToQuat) {
    Quat q;
    // The axis has length 2 and is normalised, so y is sin(h) and not twice that. The quaternion
    // holds half the angle.
    AxisAngleToQuat(Vector3(0, 2, 0), TOLVANE_PI, q);
    float h = TOLVANE_PI * 0.5f;
    EXPECT_EQ(q.x, 0); EXPECT_EQ(q.z, 0);
    EXPECT_EQ(q.y, std::sin(h));
    EXPECT_EQ(q.w, std::cos(h));
    // A tiny axis is used as it is.
    AxisAngleToQuat(Vector3(0.001f, 0, 0), TOLVANE_PI, q);
    // Without normalisation the short axis scales the vector part, so this result is not of unit
    // length.
    EXPECT_EQ(q.x, 0.001f * std::sin(h));
    AxisAngleToQuat(Vector3(3, 0, 4), 0.0f, q);
    EXPECT_TRUE(QuatNear(q, Quat(0, 0, 0, 1), 0.0f));
}

TEST(EngineAngles, AngleVectors) {
    Vector3 f, u, r;
    AngleVectors(Vector3(0, 0, 0), &f, &u, &r);
    EXPECT_TRUE(VecNear(f, Vector3(0, 0, 1), 1e-7f));
    EXPECT_TRUE(VecNear(u, Vector3(0, 1, 0), 1e-7f));
    EXPECT_TRUE(VecNear(r, Vector3(1, 0, 0), 1e-7f));

    // A yaw of 90 degrees turns forward from +Z to +X and right from +X to -Z, leaving up alone.
    AngleVectors(Vector3(0, 90, 0), &f, &u, &r);
    EXPECT_TRUE(VecNear(f, Vector3(1, 0, 0), 1e-6f));
    EXPECT_TRUE(VecNear(u, Vector3(0, 1, 0), 1e-6f));
    EXPECT_TRUE(VecNear(r, Vector3(0, 0, -1), 1e-6f));

    // Positive pitch looks down.
    AngleVectors(Vector3(30, 0, 0), &f, nullptr, nullptr);
    EXPECT_TRUE(VecNear(f, Vector3(0, -0.5f, 0.8660254f), 1e-6f));

    // Null outputs are skipped.
    Vector3 only(9, 9, 9);
    // The start value is not of unit length, so it cannot be mistaken for a result.
    AngleVectors(Vector3(10, 20, 30), nullptr, &only, nullptr);
    EXPECT_NE(only, Vector3(9, 9, 9));
    AngleVectors(Vector3(10, 20, 30), nullptr, nullptr, nullptr);

    // Closed form.
    const Vector3 angles[] = {{10, 20, 30}, {-45, 135, 0}, {80, -170, -60}, {330, 400, 5}};
    for (const Vector3 &a : angles) {
        float P = a.x * TOLVANE_M_DEG2RAD, Y = a.y * TOLVANE_M_DEG2RAD, R = a.z * TOLVANE_M_DEG2RAD;
        float cp = std::cos(P), sp = std::sin(P), cy = std::cos(Y), sy = std::sin(Y), cr = std::cos(R),
              sr = std::sin(R);
        AngleVectors(a, &f, &u, &r);
        // This is +Z turned by pitch about X, then yaw about Y, then roll about Z; the next two
        // lines do the same for +Y and +X.
        EXPECT_TRUE(VecNear(f, Vector3(cr * sy * cp + sr * sp, sr * sy * cp - cr * sp, cy * cp), 1e-5f));
        EXPECT_TRUE(VecNear(u, Vector3(cr * sy * sp - sr * cp, sr * sy * sp + cr * cp, cy * sp), 1e-5f));
        EXPECT_TRUE(VecNear(r, Vector3(cr * cy, sr * cy, -sy), 1e-5f));
    }
}

// Direction -> (pitch, yaw) -> direction.
TEST(EngineAngles, ToAnglesAndBack) {
    std::mt19937 rng(2);
    for (int n = 0; n < 100; n++) {
        // The length of 4 shows that ToAngles does not need a unit vector. AngleVectors returns a
        // unit one, so d is normalised before the comparison.
        Vector3 d = mathtest::RandomUnitVector(rng) * 4.0f;
        float pitch, yaw;
        d.ToAngles(pitch, yaw);
        Vector3 f;
        AngleVectors(Vector3(pitch, yaw, 0), &f, nullptr, nullptr);
        d.Normalize();
        EXPECT_TRUE(VecNear(f, d, 1e-5f)) << "case " << n;
    }
}

// Angles -> quaternion (composed about the axes) -> matrix -> quaternion, with
// every stage checked against AngleVectors and the axis rotations.
TEST(EngineAngles, QuaternionMatrixAngleRoundTrip) {
    const Vector3 angles[] = {{0, 0, 0}, {10, 20, 30}, {-45, 135, 0}, {80, -170, -60}, {0, 180, 0}, {90, 0, 0}};
    for (const Vector3 &a : angles) {
        Quat qx, qy, qz;
        AxisAngleToQuat(Vector3(1, 0, 0), a.x * TOLVANE_M_DEG2RAD, qx);
        AxisAngleToQuat(Vector3(0, 1, 0), a.y * TOLVANE_M_DEG2RAD, qy);
        AxisAngleToQuat(Vector3(0, 0, 1), a.z * TOLVANE_M_DEG2RAD, qz);
        // The order matters: pitch, then yaw, then roll, each about a fixed axis, as in
        // AngleVectors. The point is taken by value, so the caller's copy is not changed.
        auto rotate = [&](Vector3 p) {
            qx.RotatePoint(p);
            qy.RotatePoint(p);
            qz.RotatePoint(p);
            return p;
        };
        Vector3 f, u, r;
        AngleVectors(a, &f, &u, &r);
        EXPECT_TRUE(VecNear(rotate(Vector3(0, 0, 1)), f, 1e-5f));
        EXPECT_TRUE(VecNear(rotate(Vector3(0, 1, 0)), u, 1e-5f));
        EXPECT_TRUE(VecNear(rotate(Vector3(1, 0, 0)), r, 1e-5f));

        // The matrix that QuatToMatrix writes has the images of the axes as rows,
        // so MatrixToQuat of those rows recovers the composed rotation.
        Matrix m;
        m.SetRight(r);
        m.SetUp(u);
        m.SetForward(f);
        Quat q;
        MatrixToQuat(m, q);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-5);
        for (Vector3 p : {Vector3(1, 2, 3), Vector3(-4, 0, 1)}) {
            Vector3 viaQuat = p;
            q.RotatePoint(viaQuat);
            EXPECT_TRUE(VecNear(viaQuat, rotate(p), 1e-4f));
        }
        Matrix back;
        QuatToMatrix(q, back);
        EXPECT_TRUE(mathtest::MatNear(back, m, 1e-5f));
    }
}

TEST(EngineAngles, QuatToMatrixMatchesAxisRotations) {
    // The rows hold the images of the axes: the transpose of the column-vector rotation.
    struct Case {
        Vector3 axis;
        void (*make)(Matrix &, float);
    } cases[] = {{{1, 0, 0}, MatrixRotateX}, {{0, 1, 0}, MatrixRotateY}, {{0, 0, 1}, MatrixRotateZ}};
    for (const Case &c : cases) {
        for (float deg : {30.0f, -75.0f, 170.0f}) {
            Quat q;
            AxisAngleToQuat(c.axis, deg * TOLVANE_M_DEG2RAD, q);
            Matrix fromQuat, rot;
            QuatToMatrix(q, fromQuat);
            c.make(rot, deg);
            // The axis functions build matrices for column vectors, with the axis images in the
            // columns, so they are transposed to match the rows of QuatToMatrix.
            rot.Transpose();
            EXPECT_TRUE(mathtest::MatNear(fromQuat, rot, 1e-6f)) << deg;
        }
    }
}

TEST(EngineAngles, QuatToMatrixKeepsTheRest) {
    Matrix m(0, 0, 0, 7,
             0, 0, 0, 8,
             0, 0, 0, 9,
             1, 2, 3, 4);
    // Only the upper-left 3x3 block is written. A caller that wants a pure rotation has to start
    // from an identity matrix.
    QuatToMatrix(Quat(0, 0, 0, 1), m);
    EXPECT_EQ(m, Matrix(1, 0, 0, 7,
                        0, 1, 0, 8,
                        0, 0, 1, 9,
                        1, 2, 3, 4));
}

TEST(EngineAngles, MatrixToQuatRoundTrip) {
    std::vector<Quat> qs = {
        {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},  // trace -1: every pivot of the second branch
        {0.5f, 0.5f, 0.5f, 0.5f}, {0.70710678f, 0.70710678f, 0, 0}, {0, 0.6f, 0.8f, 0},
    };
    std::mt19937 rng(1);
    for (int i = 0; i < 200; i++) qs.push_back(mathtest::RandomUnitQuat(rng));
    int negativeTrace = 0;
    for (const Quat &q : qs) {
        Matrix m;
        QuatToMatrix(q, m);
        // For a unit quaternion the trace is 4 * w * w - 1, so it is zero or negative when |w| is
        // at most 0.5: w = 0 gives -1 and w = 0.5 gives 0.
        if (m.m[0] + m.m[5] + m.m[10] <= 0) negativeTrace++;
        Quat back;
        MatrixToQuat(m, back);
        // q and -q describe the same rotation and MatrixToQuat may return either, so the
        // components are not compared directly.
        EXPECT_TRUE(SameRotation(back, q, 1e-5f)) << q.x << "," << q.y << "," << q.z << "," << q.w;
    }
    EXPECT_GT(negativeTrace, 20);  // both branches exercised
}
