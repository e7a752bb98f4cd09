/*
 * Checks the vector types: size and constants, arithmetic, blending, and conversion to angles,
 * polar coordinates and a matrix. Exact comparison is used where the result must come out exactly,
 * and a tolerance where roots or trigonometry round. The angle tests build on each other: ToYaw
 * and ToPitch give degrees from 0 up to 360, while ToAngles and ToPolar carry the pitch with its
 * sign reversed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "xo/xoAngles.h"
#include "xo/xoMatrix.h"
#include "xo/xoVec.h"

#include "XoExpect.h"

using namespace vesk;

namespace {

// Sets up the math library before each test, since Normalize takes its root from a table.
class XoVec : public ::testing::Test {
protected:
    void SetUp() override { xoMath::Init(); }
};

TEST_F(XoVec, LayoutAndConstants) {
    // The vectors hold their floats and nothing else, without padding.
    EXPECT_EQ(sizeof(xoVec2), 2 * sizeof(float));
    EXPECT_EQ(sizeof(xoVec3), 3 * sizeof(float));
    EXPECT_EQ(sizeof(xoVec4), 4 * sizeof(float));
    EXPECT_EQ(sizeof(xoVec5), 5 * sizeof(float));
    EXPECT_EQ(sizeof(xoVec6), 6 * sizeof(float));
    EXPECT_EQ(sizeof(xoPolarCoords), 3 * sizeof(float));
    EXPECT_TRUE(vec3_origin.Compare(xoVec3(0, 0, 0)));
    EXPECT_TRUE(vec5_origin.Compare(xoVec5(0, 0, 0, 0, 0)));
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(vec6_origin[i], 0.0f);
        // The "infinity" is a large finite number, so arithmetic on it does not produce a real
        // infinity by itself.
        EXPECT_EQ(vec6_infinity[i], 1e30f);
    }
    xoVec5 v(1, 2, 3, 4, 5);
    EXPECT_EQ(v[3], 4.0f);
    EXPECT_EQ(v[4], 5.0f);
}

TEST_F(XoVec, InlineArithmetic) {
    const xoVec3 a(1, 2, 3), b(4, -5, 6);
    // Between two vectors * is the dot product: 4 - 10 + 18 = 12.
    EXPECT_EQ(a * b, 12.0f);
    EXPECT_TRUE(a.Cross(b).Compare(xoVec3(27, 6, -13)));
    EXPECT_TRUE((a + b).Compare(xoVec3(5, -3, 9)));
    EXPECT_TRUE((2.0f * a - b).Compare(xoVec3(-2, 9, 0)));
    xoVec3 n(3, 0, 4);
    // Normalize scales the vector in place and returns the length it had before, here 5 for (3, 0,
    // 4).
    EXPECT_NEAR(n.Normalize(), 5.0f, 1e-6f);
    ExpectVec(n, xoVec3(0.6f, 0, 0.8f), 1e-7f);
    xoVec3 zero(0, 0, 0);
    EXPECT_EQ(zero.Normalize(), 0.0f);  // table root of 0 is 0, no NaN
    EXPECT_TRUE(zero.Compare(vec3_origin));
}

TEST_F(XoVec, LerpClampsAndInterpolatesEverySize) {
    const float ls[] = {-1.0f, 0.0f, 0.25f, 1.0f, 2.0f};
    for (float l : ls) {
        // Repeats the expected clamping: -1 acts as 0 and 2 acts as 1. At 0.25 the first component
        // is 1 + 4 * 0.25 = 2; the inputs are exact in binary, so Compare needs no tolerance.
        const float k = l <= 0 ? 0 : l >= 1 ? 1 : l;
        xoVec2 v2;
        v2.Lerp(xoVec2(1, 2), xoVec2(5, -2), l);
        EXPECT_TRUE(v2.Compare(xoVec2(1 + 4 * k, 2 - 4 * k))) << l;
        xoVec3 v3;
        v3.Lerp(xoVec3(1, 2, 3), xoVec3(5, -2, 7), l);
        EXPECT_TRUE(v3.Compare(xoVec3(1 + 4 * k, 2 - 4 * k, 3 + 4 * k))) << l;
        xoVec4 v4;
        v4.Lerp(xoVec4(0, 0, 0, 1), xoVec4(4, 4, 4, 5), l);
        EXPECT_TRUE(v4.Compare(xoVec4(4 * k, 4 * k, 4 * k, 1 + 4 * k))) << l;
        xoVec5 v5;
        v5.Lerp(xoVec5(0, 0, 0, 0, 1), xoVec5(4, 4, 4, 4, 5), l);
        EXPECT_TRUE(v5.Compare(xoVec5(4 * k, 4 * k, 4 * k, 4 * k, 1 + 4 * k))) << l;
    }
}

TEST_F(XoVec, SLerp) {
    const xoVec3 x(1, 0, 0), y(0, 1, 0);
    xoVec3 v;
    v.SLerp(x, y, -0.5f);
    EXPECT_TRUE(v.Compare(x));
    v.SLerp(x, y, 1.5f);
    EXPECT_TRUE(v.Compare(y));
    v.SLerp(x, y, 0.5f);
    ExpectVec(v, xoVec3(0.70710678f, 0.70710678f, 0), 1e-6f);
    // A third of the right angle is 30 degrees, which a straight blend would miss.
    v.SLerp(x, y, 1.0f / 3.0f);
    ExpectVec(v, xoVec3(std::cos(M_PI / 6), std::sin(M_PI / 6), 0), 1e-6f);
    // Opposite directions turn through a perpendicular instead of exploding.
    const xoVec3 dirs[] = {x, xoVec3(0, 0, 1), xoVec3(0.6f, -0.8f, 0)};
    for (const xoVec3 &d : dirs) {
        v.SLerp(d, -d, 0.5f);
        EXPECT_NEAR(v.Length(), 1.0f, 1e-5f);
        // Half of a 180 degree turn is 90 degrees, so the dot is 0, and a quarter is 45 degrees.
        // The dot is checked instead of the components because many perpendicular directions would
        // serve equally well.
        EXPECT_NEAR(v * d, 0.0f, 1e-6f);
        v.SLerp(d, -d, 0.25f);
        EXPECT_NEAR(v * d, std::cos(M_PI / 4), 1e-6f);
    }
    // Nearly opposite inputs follow the formula and turn toward to's side,
    // also when the dot of the two rounds to -1 (the second pair).
    for (float side : {0.01f, -0.01f, 1e-4f, -1e-4f}) {
        xoVec3 to(-1, side, 0);
        to.Normalize();
        v.SLerp(x, to, 0.5f);
        EXPECT_NEAR(v.Length(), 1.0f, 1e-3f) << side;
        // A positive product means that v.y has the sign of side. For 1e-4 the dot is about -1 +
        // 5e-9, too close to -1 for a float to keep the difference, so the side has to come from
        // the vectors themselves.
        EXPECT_GT(v.y * side, 0.0f) << side;
        EXPECT_NEAR(std::fabs(v.y), 1.0f, 1e-3f) << side;
    }
    // Nearly equal inputs fall back to the straight blend.
    const xoVec3 near(1, 1e-4f, 0);
    v.SLerp(x, near, 0.5f);
    ExpectVec(v, xoVec3(1, 0.5e-4f, 0), 1e-7f);
}

TEST_F(XoVec, YawAndPitch) {
    struct Row {
        xoVec3 v;
        float yaw, pitch;
    };
    // Negative angles are moved up by 360: (1, 0, -1) has pitch -45 and gives 315. Straight up and
    // down have no yaw of their own and give 0, and the zero vector is treated like straight down,
    // pitch 270.
    const Row rows[] = {
        {xoVec3(1, 0, 0), 0, 0},        {xoVec3(0, 1, 0), 90, 0},    {xoVec3(-1, 0, 0), 180, 0},
        {xoVec3(0, -1, 0), 270, 0},     {xoVec3(0, 0, 1), 0, 90},    {xoVec3(0, 0, -1), 0, 270},
        {xoVec3(0, 0, 0), 0, 270},      {xoVec3(1, 1, 0), 45, 0},    {xoVec3(1, 0, 1), 0, 45},
        {xoVec3(1, 0, -1), 0, 315},     {xoVec3(-1, -1, 0), 225, 0},
    };
    for (const Row &r : rows) {
        EXPECT_NEAR(r.v.ToYaw(), r.yaw, 1e-4f) << r.v.x << "," << r.v.y << "," << r.v.z;
        EXPECT_NEAR(r.v.ToPitch(), r.pitch, 1e-4f) << r.v.x << "," << r.v.y << "," << r.v.z;
    }
    // On the axes the results must be exact, which the tolerance above would not show.
    EXPECT_EQ(xoVec3(0, 1, 0).ToYaw(), 90.0f);
    EXPECT_EQ(xoVec3(-1, 0, 0).ToYaw(), 180.0f);
    EXPECT_EQ(xoVec3(0, -1, 0).ToYaw(), 270.0f);
    EXPECT_EQ(xoVec3(0, 0, 1).ToPitch(), 90.0f);
}

TEST_F(XoVec, ToAnglesUsesNegativePitch) {
    const xoAngles flat = xoVec3(1, 0, 0).ToAngles();
    EXPECT_EQ(flat.pitch, 0.0f);
    // EXPECT_EQ treats -0 and 0 as equal, so the sign left by negating a zero pitch needs its own
    // check.
    EXPECT_TRUE(std::signbit(flat.pitch));  // -0
    EXPECT_EQ(flat.yaw, 0.0f);
    EXPECT_EQ(flat.roll, 0.0f);
    EXPECT_NEAR(xoVec3(1, 0, 1).ToAngles().pitch, -45.0f, 1e-4f);
    EXPECT_NEAR(xoVec3(1, 0, -1).ToAngles().pitch, -315.0f, 1e-4f);
    EXPECT_TRUE(xoVec3(0, 0, 0).ToAngles().Compare(xoAngles(-270, 0, 0)));
    EXPECT_TRUE(xoVec3(0, 0, 5).ToAngles().Compare(xoAngles(-90, 0, 0)));
    const xoAngles a = xoVec3(-2, 2, 0).ToAngles();
    EXPECT_NEAR(a.yaw, 135.0f, 1e-4f);

    // Back to a direction: ToForward of the angles points the same way.
    const xoVec3 dirs[] = {xoVec3(1, 2, 3), xoVec3(-1, 0.5f, -2), xoVec3(0.3f, -4, 0.1f)};
    // Taken by value because d is normalized below; ToForward returns a unit vector, so only the
    // direction can be compared.
    for (xoVec3 d : dirs) {
        const xoVec3 f = d.ToAngles().ToForward();
        d.Normalize();
        ExpectVec(f, d, 1e-5f);
    }
}

TEST_F(XoVec, ToPolar) {
    xoPolarCoords p = xoVec3(3, 4, 0).ToPolar();
    EXPECT_NEAR(p.radius, 5.0f, 1e-5f);
    // The yaw is the arc tangent of 4/3 in degrees.
    EXPECT_NEAR(p.yaw, 53.130102f, 1e-4f);
    EXPECT_EQ(p.pitch, -0.0f);
    p = xoVec3(0, 0, 2).ToPolar();
    EXPECT_NEAR(p.radius, 2.0f, 1e-6f);
    EXPECT_EQ(p.yaw, 0.0f);
    EXPECT_EQ(p.pitch, -90.0f);
    p = xoVec3(0, 0, 0).ToPolar();
    EXPECT_EQ(p.radius, 0.0f);
    EXPECT_EQ(p.pitch, -270.0f);
}

TEST_F(XoVec, ToMat3BuildsABasis) {
    // A vertical vector has no horizontal part from which to derive a perpendicular, so the second
    // row is fixed to the x axis.
    const xoMat3 up = xoVec3(0, 0, 1).ToMat3();
    EXPECT_TRUE(up[0].Compare(xoVec3(0, 0, 1)));
    EXPECT_TRUE(up[1].Compare(xoVec3(1, 0, 0)));
    EXPECT_TRUE(up[2].Compare(xoVec3(0, 1, 0)));

    const xoVec3 v(2, 3, -1);
    const xoMat3 m = v.ToMat3();
    // The first row keeps the length of v, while the second is a horizontal unit vector. Callers
    // that need a pure rotation must normalize v beforehand.
    EXPECT_TRUE(m[0].Compare(v));  // not normalised
    EXPECT_NEAR(m[1].Length(), 1.0f, 1e-6f);
    EXPECT_EQ(m[1].z, 0.0f);
    EXPECT_NEAR(m[0] * m[1], 0.0f, 1e-6f);
    EXPECT_NEAR(m[0] * m[2], 0.0f, 1e-5f);
    EXPECT_NEAR(m[1] * m[2], 0.0f, 1e-5f);
}

TEST_F(XoVec, ProjectSelfOntoSphere) {
    xoVec3 inside(1, 0, 0);
    inside.ProjectSelfOntoSphere(2.0f);  // length 1 < 4/2
    EXPECT_EQ(inside.x, 1.0f);
    // The point is lifted onto the sphere above x = 1: the root of 4 - 1.
    EXPECT_NEAR(inside.z, std::sqrt(3.0f), 1e-6f);
    xoVec3 outside(3, 0, 0);
    outside.ProjectSelfOntoSphere(2.0f);  // length 3 >= 2: hyperbolic sheet
    // Here z is 4 / (2 * 1.732), about 1.155.
    EXPECT_NEAR(outside.z, 4.0 / (2.0 * std::sqrt(3.0)), 1e-6);
}

TEST_F(XoVec, SnapToAxis) {
    struct Row {
        xoVec3 in, out;
    };
    // A vector along one axis becomes a unit vector with its sign kept. The zero vector ends up at
    // -z, since its z is not positive. Tiny components are dropped only when another one is
    // exactly 1 or -1, and a general direction such as (0.6, 0.8, 0) stays as it is.
    const Row rows[] = {
        {xoVec3(0.5f, 0, 0), xoVec3(1, 0, 0)},
        {xoVec3(0, -0.2f, 0), xoVec3(0, -1, 0)},
        {xoVec3(0, 0, 3), xoVec3(0, 0, 1)},
        {xoVec3(0, 0, 0), xoVec3(0, 0, -1)},
        {xoVec3(1, 1e-9f, -1e-9f), xoVec3(1, 0, 0)},
        {xoVec3(1e-9f, -1, 0), xoVec3(0, -1, 0)},
        {xoVec3(1e-9f, 1e-9f, -1), xoVec3(0, 0, -1)},
        {xoVec3(0.6f, 0.8f, 0), xoVec3(0.6f, 0.8f, 0)},
        {xoVec3(0.99999994f, 1e-4f, 0), xoVec3(0.99999994f, 1e-4f, 0)},  // not exactly 1
    };
    for (const Row &r : rows) {
        // SnapToAxis changes the vector in place, so it works on a copy and r.in stays available
        // for the message.
        xoVec3 v = r.in;
        v.SnapToAxis();
        EXPECT_TRUE(v.Compare(r.out)) << r.in.x << "," << r.in.y << "," << r.in.z;
    }
}

}  // namespace
