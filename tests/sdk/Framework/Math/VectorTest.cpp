/*
 * Pins the numeric behaviour of the vector types: constants bit for bit, then normalising, angles,
 * interpolation and the tolerance predicates. The cases share no state and can run in any order.
 * Exact comparisons are kept for results that must come through unchanged, and tolerances for
 * those where square roots or trigonometry round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"

namespace {
// Copies the representation instead of converting the value, so a constant wrong in its last bit
// fails; EXPECT_FLOAT_EQ would let it pass.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
}  // namespace

TEST(EngineVectors, ConstantBits) {
    EXPECT_EQ(Bits(kVector3Epsilon), 0x3727C5ACu);
    EXPECT_EQ(Bits(TOLVANE_PI), 0x40490FDBu);
    EXPECT_EQ(Bits(TOLVANE_TWO_PI), 0x40C90FDBu);
    EXPECT_EQ(Bits(TOLVANE_M_DEG2RAD), 0x3C8EFA36u);
    EXPECT_EQ(Bits(TOLVANE_M_RAD2DEG), 0x42652EE0u);
    EXPECT_EQ(sizeof(Vector3), 3 * sizeof(float));
    EXPECT_EQ(sizeof(Vector4), 4 * sizeof(float));
}

TEST(EngineVectors, Vector3NormalizeThreshold) {
    Vector3 small(0.003f, 0.0f, 0.0f);
    // The two lengths straddle a cut-off on the squared length: 0.003 squared is 9e-6, under 1e-5,
    // so the vector stays as it was and 0 comes back; 0.004 squared is 1.6e-5 and normalises.
    EXPECT_EQ(small.Normalize(), 0.0f);
    EXPECT_EQ(small.x, 0.003f);
    Vector3 v(0.004f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(v.Normalize(), 0.004f);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    Vector3 w(3.0f, 4.0f, 0.0f);
    EXPECT_FLOAT_EQ(w.Normalize(), 5.0f);
    EXPECT_TRUE(w.IsUnitLength());
}

TEST(EngineVectors, ToAnglesTable) {
    struct Case {
        Vector3 dir;
        float pitch, yaw;
    } cases[] = {
        {{0, 0, 1}, 0, 0},       {{1, 0, 0}, 0, 90},        {{0, 0, -1}, 0, 180},     {{-1, 0, 0}, 0, 270},
        {{0, 1, 0}, -90, 0},     {{0, -1, 0}, -270, 0},     {{0, 0, 0}, -270, 0},     {{0, 1, 1}, -45, 0},
        {{0, -1, 1}, -315, 0},
    };
    for (const Case &c : cases) {
        // Start values that no case expects, so an output left unwritten shows up, even for the
        // zero vector, which must still give -270 and 0.
        float pitch = 1234, yaw = 1234;
        c.dir.ToAngles(pitch, yaw);
        EXPECT_NEAR(pitch, c.pitch, 1e-4) << c.dir.x << "," << c.dir.y << "," << c.dir.z;
        EXPECT_NEAR(yaw, c.yaw, 1e-4) << c.dir.x << "," << c.dir.y << "," << c.dir.z;
        // Pitch 0 must be +0 or -0, never 360.
    }
}

TEST(EngineVectors, SLerp) {
    Vector3 a(1, 0, 0), b(0, 1, 0), r;
    r.SLerp(a, b, -0.5f);
    EXPECT_EQ(r, a);
    r.SLerp(a, b, 1.0f);
    EXPECT_EQ(r, b);
    r.SLerp(a, b, 7.0f);
    EXPECT_EQ(r, b);
    r.SLerp(a, a, 0.3f);
    EXPECT_TRUE(r.IsNear(a, 1e-6f));
    r.SLerp(a, b, 0.5f);
    EXPECT_NEAR(r.x, std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(r.y, std::sqrt(0.5f), 1e-5);
    EXPECT_TRUE(r.IsUnitLength());
    // Opposite vectors: the vanishing sine is replaced, so nothing turns NaN.
    r.SLerp(a, Vector3(-1, 0, 0), 0.3f);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
}

TEST(EngineVectors, Predicates) {
    EXPECT_FALSE(Vector3(1e-5f, 0, 0).IsZero());
    // About 1.27e-5 long, so a limit of 1e-5 on the length would reject it; the components have to
    // be compared one by one.
    EXPECT_TRUE(Vector3(9e-6f, -9e-6f, 0).IsZero());
    EXPECT_TRUE(Vector3(1, 0, 0).IsUnitLength());
    EXPECT_TRUE(Vector3(1, 2, 3).IsNear(Vector3(1.05f, 2, 3), 0.1f));
    // In float 1.1f - 1 is about 0.10000002, just over 0.1f, so this sits right outside the
    // tolerance.
    EXPECT_FALSE(Vector3(1, 2, 3).IsNear(Vector3(1.1f, 2, 3), 0.1f));
    EXPECT_FLOAT_EQ(Vector3(1, 2, 3).DistanceSquaredFrom(Vector3(2, 4, 6)), 14.0f);
    EXPECT_FLOAT_EQ(Vector3(0, 0, 0).DistanceFrom(Vector3(0, 3, 4)), 5.0f);
}

TEST(EngineVectors, Vector2And4) {
    Vector2 d = Vector2::CreateFromAngleDegrees(90.0f);
    EXPECT_NE(d.x, 0.0f);  // 90 x DEG2RAD is not exactly pi/2
    EXPECT_NEAR(d.x, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(d.y, 1.0f);
    Vector2 e = Vector2::CreateFromAngleRadians(0.0f);
    EXPECT_EQ(e.x, 1.0f);
    Vector2 v(3, 4);
    EXPECT_FLOAT_EQ(v.Normalize(), 5.0f);
    EXPECT_FLOAT_EQ(v.Length(), 1.0f);
    Vector4 q(1, 1, 1, 1);
    EXPECT_FLOAT_EQ(q.Normalize(), 2.0f);
    EXPECT_FLOAT_EQ(q.w, 0.5f);
}
