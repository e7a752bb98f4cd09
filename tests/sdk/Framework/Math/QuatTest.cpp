#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Math/Quat.h"
#include "Math/Util.h"
#include "MathKit.h"
#include "xo/xoQuat.h"

using mathtest::Bits;
using mathtest::QuatNear;
using mathtest::VecNear;

namespace {
const float kHalf = 0.70710678f;

Quat Neg(const Quat &q) { return Quat(-q.x, -q.y, -q.z, -q.w); }

float Norm2(const Quat &q) { return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w; }

bool BitEqual(const Quat &a, const Quat &b) {
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z) && Bits(a.w) == Bits(b.w);
}
}  // namespace

TEST(EngineQuat, LayoutAndConstant) {
    EXPECT_EQ(Bits(kQuatEpsilon), 0x38D1B717u);
    EXPECT_EQ(sizeof(Quat), 4 * sizeof(float));
    Quat q(1, 2, 3, 4);
    const float *f = &q.x;
    EXPECT_EQ(f[0], 1); EXPECT_EQ(f[3], 4);  // vector part first, w last
    Quat id;
    EXPECT_TRUE(BitEqual(id, Quat(0, 0, 0, 1)));
}

TEST(EngineQuat, RotationFromDirToDirKnownCases) {
    Quat q;
    q.RotationFromDirToDir(Vector3(0, 0, 1), Vector3(1, 0, 0));
    EXPECT_TRUE(QuatNear(q, Quat(0, kHalf, 0, kHalf), 1e-7f));

    q.RotationFromDirToDir(Vector3(0, 1, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(BitEqual(q, Quat(0, 0, 0, 1)));

    // Exactly opposite horizontal vectors: the half turn about +Y made by AxisAngleToQuat.
    Quat half;
    AxisAngleToQuat(Vector3(0, 1, 0), 180.0f * TOLVANE_M_DEG2RAD, half);
    q.RotationFromDirToDir(Vector3(1, 0, 0), Vector3(-1, 0, 0));
    EXPECT_TRUE(BitEqual(q, half));
    EXPECT_EQ(q.x, 0); EXPECT_EQ(q.y, 1); EXPECT_EQ(q.z, 0);
    EXPECT_NEAR(q.w, 0, 1e-6);
}

TEST(EngineQuat, RotationFromDirToDirTakesFromOntoTo) {
    std::mt19937 rng(3);
    for (int n = 0; n < 200; n++) {
        Vector3 from = mathtest::RandomUnitVector(rng), to = mathtest::RandomUnitVector(rng);
        Quat q;
        q.RotationFromDirToDir(from, to);
        EXPECT_NEAR(Norm2(q), 1, 1e-5);
        Vector3 p = from;
        q.RotatePoint(p);
        EXPECT_TRUE(VecNear(p, to, 1e-4f)) << "case " << n;
        // Shortest arc: the axis is perpendicular to both directions.
        Vector3 axis(q.x, q.y, q.z);
        EXPECT_NEAR(axis.Dot(from), 0, 1e-4);
        EXPECT_NEAR(axis.Dot(to), 0, 1e-4);
    }
}

// Normalised opposite vectors whose dot product rounds below -1 used to give a
// NaN quaternion; those whose dot rounds just above -1 gave the identity.
TEST(EngineQuat, RotationFromDirToDirOppositeUnderRounding) {
    bool sawBelow = false, sawAbove = false;
    for (int i = 1; i <= 40 && !(sawBelow && sawAbove); i++) {
        for (int j = 0; j <= 40; j++) {
            Vector3 from(float(i), float(j) * 0.37f, float(i + j) * 0.11f);
            from.Normalize();
            Vector3 to = -from;
            float d = from.Dot(to);
            if (d == -1.0f) continue;
            (d < -1.0f ? sawBelow : sawAbove) = true;
            Quat q;
            q.RotationFromDirToDir(from, to);
            ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
                << "dot " << d;
            EXPECT_NEAR(Norm2(q), 1, 1e-5);
            Vector3 p = from;
            q.RotatePoint(p);
            EXPECT_TRUE(VecNear(p, to, 1e-4f)) << "dot " << d;
        }
    }
    EXPECT_TRUE(sawBelow);
    EXPECT_TRUE(sawAbove);
}

// A half turn about +Y leaves the vertical component alone, so directions off
// the horizontal plane turn about the part of +Y perpendicular to them.
TEST(EngineQuat, RotationFromDirToDirOppositeOffHorizontal) {
    const Vector3 dirs[] = {{0, 1, 0}, {0, -1, 0}, {0.6f, 0.8f, 0}, {0, -0.8f, 0.6f}, {0.48f, 0.6f, 0.64f}};
    for (const Vector3 &from : dirs) {
        Quat q;
        q.RotationFromDirToDir(from, -from);
        EXPECT_NEAR(Norm2(q), 1, 1e-5);
        Vector3 p = from;
        q.RotatePoint(p);
        EXPECT_TRUE(VecNear(p, -from, 1e-5f)) << from.x << "," << from.y << "," << from.z;
    }
}

TEST(EngineQuat, RotatePoint) {
    Vector3 p(3, -4, 5);
    Quat().RotatePoint(p);
    EXPECT_EQ(p, Vector3(3, -4, 5));

    Quat q(0, kHalf, 0, kHalf);  // 90 degrees about +Y
    Vector3 z(0, 0, 1);
    q.RotatePoint(z);
    EXPECT_TRUE(VecNear(z, Vector3(1, 0, 0), 1e-6f));

    // Right-handed about each axis.
    struct Case {
        Vector3 axis, in, out;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case &c : cases) {
        Quat r;
        AxisAngleToQuat(c.axis, TOLVANE_PI / 2, r);
        Vector3 v = c.in;
        r.RotatePoint(v);
        EXPECT_TRUE(VecNear(v, c.out, 1e-6f));
    }
}

TEST(EngineQuat, SlerpEnds) {
    Quat a(0, 0, 0, 1), b(0, -kHalf, 0, -kHalf);  // a.b < 0
    Quat r;
    for (float t : {0.0f, -0.5f}) {
        r.Slerp(a, b, t);
        EXPECT_TRUE(BitEqual(r, a));
        r.Nlerp(a, b, t);
        EXPECT_TRUE(BitEqual(r, a));
    }
    for (float t : {1.0f, 2.0f}) {
        r.Slerp(a, b, t);
        EXPECT_TRUE(BitEqual(r, b));  // no negation at the end
        r.Nlerp(a, b, t);
        EXPECT_TRUE(BitEqual(r, b));
    }
    // Equal inputs return b itself, even when not unit length.
    Quat big(0, 0, 0, 2);
    r.Slerp(big, big, 0.3f);
    EXPECT_TRUE(BitEqual(r, big));
    r.Nlerp(big, big, 0.3f);
    EXPECT_TRUE(BitEqual(r, big));
}

TEST(EngineQuat, SlerpFollowsTheArc) {
    // Slerp from the identity to a turn by angle t about an axis gives the turn by s*t.
    struct Case {
        Vector3 axis;
        float angle, t;
    } cases[] = {
        {{0, 1, 0}, TOLVANE_PI / 2, 0.5f}, {{1, 1, 0}, 2.0f, 0.25f}, {{0.3f, -1, 2}, 3.0f, 0.9f},
        {{0, 0, 1}, 0.01f, 0.5f},
    };
    for (const Case &c : cases) {
        Quat id, end, expect, r;
        AxisAngleToQuat(c.axis, c.angle, end);
        AxisAngleToQuat(c.axis, c.angle * c.t, expect);
        r.Slerp(id, end, c.t);
        EXPECT_TRUE(QuatNear(r, expect, 2e-6f));
        // Nlerp keeps to the same arc but not the same speed.
        r.Nlerp(id, end, c.t);
        EXPECT_NEAR(Norm2(r), 1, 1e-6);
        Vector3 axisR(r.x, r.y, r.z), axisE(end.x, end.y, end.z);
        EXPECT_NEAR(axisR.Cross(axisE).Length(), 0, 1e-6);
    }
}

TEST(EngineQuat, SlerpTakesTheShorterArc) {
    std::mt19937 rng(9);
    for (int n = 0; n < 50; n++) {
        Quat a = mathtest::RandomUnitQuat(rng), b = mathtest::RandomUnitQuat(rng);
        Quat r1, r2;
        r1.Slerp(a, b, 0.3f);
        r2.Slerp(a, Neg(b), 0.3f);
        EXPECT_TRUE(QuatNear(r1, r2, 1e-6f));
        EXPECT_NEAR(Norm2(r1), 1, 1e-5);
        r1.Nlerp(a, b, 0.3f);
        r2.Nlerp(a, Neg(b), 0.3f);
        EXPECT_TRUE(QuatNear(r1, r2, 1e-6f));
    }
    Quat a;
    AxisAngleToQuat(Vector3(1, 2, 3), 1.0f, a);
    Quat r;
    r.Slerp(a, Neg(a), 0.5f);
    EXPECT_TRUE(QuatNear(r, a, 1e-6f));
    r.Nlerp(a, Neg(a), 0.5f);
    EXPECT_TRUE(QuatNear(r, a, 1e-6f));
}

TEST(EngineQuat, NearlyEqualBlendsLinearly) {
    // c = 1 >= 0.999999: plain blend, not renormalised.
    Quat a(0, 0, 0, 1), b(0.001f, 0, 0, 1);
    Quat r;
    r.Slerp(a, b, 0.5f);
    EXPECT_EQ(r.x, 0.5f * 0.001f);
    EXPECT_EQ(r.w, 1.0f);
    EXPECT_GT(Norm2(r), 1.0f);
    // Nlerp always normalises.
    r.Nlerp(a, b, 0.5f);
    EXPECT_NEAR(Norm2(r), 1, 1e-7);
    EXPECT_LT(r.w, 1.0f);
}

// The engine quaternion and the core one share one product and one slerp:
// the same inputs give the same bits in either type.
TEST(EngineQuat, ProductAndSlerpAgreeWithTheCoreQuat) {
    struct Case {
        Quat a, b;
        float t;
    } cases[] = {
        {{0, 0, 0, 1}, {0, kHalf, 0, kHalf}, 0.5f},           // identity and a quarter turn
        {{0, kHalf, 0, kHalf}, {0, kHalf, 0, kHalf}, 0.3f},   // equal: b itself
        {{0, 0, 0, 1}, {0, -kHalf, 0, -kHalf}, 0.25f},        // a.b < 0: the shorter arc
        {{0, 0, 0, 1}, {0.001f, 0, 0, 1}, 0.5f},              // nearly equal: the linear blend
        {{0.1f, 0.2f, 0.3f, 0.9f}, {-0.4f, 0.5f, 0.1f, 0.7f}, 0.0f},
        {{0.1f, 0.2f, 0.3f, 0.9f}, {-0.4f, 0.5f, 0.1f, 0.7f}, 1.0f},
        {{0, 0, 0, 2}, {1, 2, 3, 4}, 0.6f},                   // not of unit length
    };
    for (const Case &c : cases) {
        const vesk::xoQuat xa(c.a.x, c.a.y, c.a.z, c.a.w), xb(c.b.x, c.b.y, c.b.z, c.b.w);
        const vesk::xoQuat xp = xa * xb;
        EXPECT_TRUE(BitEqual(c.a * c.b, Quat(xp.x, xp.y, xp.z, xp.w)));
        vesk::xoQuat xs;
        xs.Slerp(xa, xb, c.t);
        Quat s;
        s.Slerp(c.a, c.b, c.t);
        EXPECT_TRUE(BitEqual(s, Quat(xs.x, xs.y, xs.z, xs.w))) << c.t;
    }
    // The product applies its right side first: two quarter turns about +Y make a half turn.
    const Quat quarter(0, kHalf, 0, kHalf);
    EXPECT_TRUE(QuatNear(quarter * quarter, Quat(0, 1, 0, 0), 1e-6f));
}

TEST(EngineQuat, AimZAxis) {
    struct Case {
        Vector3 dir;
        Quat expect;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 0, 1}},
        {{0, 0, 5}, {0, 0, 0, 1}},
        {{1, 0, 0}, {0, -kHalf, 0, kHalf}},
        {{0, 0, -1}, {0, 0, 0, 0}},  // left as it is: no unique shortest turn
        {{0, 0, 0}, {0, 0, 1, 0}},
    };
    for (const Case &c : cases) {
        Quat q;
        q.AimZAxis(c.dir);
        EXPECT_TRUE(QuatNear(q, c.expect, 1e-7f)) << c.dir.x << "," << c.dir.y << "," << c.dir.z;
    }
    std::mt19937 rng(4);
    for (int n = 0; n < 50; n++) {
        Vector3 d = mathtest::RandomUnitVector(rng) * 3.0f;
        if (d.z < -2.9f) continue;  // too close to the opposite pole for single precision
        Quat q;
        q.AimZAxis(d);
        d.Normalize();
        q.RotatePoint(d);
        EXPECT_TRUE(VecNear(d, Vector3(0, 0, 1), 1e-4f));
    }
}
