/*
 * Checks that pitch/yaw/roll angles, 3x3 and 4x4 matrices, quaternions, quaternions cut to three
 * stored components and axis-angle rotations convert into one another without changing the turn
 * they describe. Results are mostly compared as 3x3 matrices, because different angles, or a
 * quaternion and its negation, can stand for one orientation. A shared table of angle triples
 * feeds the looping tests, and hand-picked cases with known answers cover the edges. The fixture
 * runs the math library's Init before each test body. Some checks are exact, where snapping,
 * caching or plain copying must give the very same value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "xo/xoAngles.h"
#include "xo/xoMatrix.h"
#include "xo/xoQuat.h"
#include "xo/xoRotation.h"

#include "XoExpect.h"

using namespace vesk;

namespace {

class XoRotation : public ::testing::Test {
protected:
    void SetUp() override { xoMath::Init(); }
};

void ExpectMat(const xoMat3 &got, const xoMat3 &want, float eps) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) EXPECT_NEAR(got[r][c], want[r][c], eps) << "(" << r << "," << c << ")";
}

// Same rotation: q and -q are equal.
void ExpectSameQuat(const xoQuat &got, const xoQuat &want, float eps) {
    // A negative four-component dot product means the two have opposite signs, so want is negated
    // as a whole. One factor has to serve the four checks: a sign picked per component would let a
    // different rotation pass.
    const float s = (got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(got.x, s * want.x, eps);
    EXPECT_NEAR(got.y, s * want.y, eps);
    EXPECT_NEAR(got.z, s * want.z, eps);
    EXPECT_NEAR(got.w, s * want.w, eps);
}

// Pitches stay strictly inside -90 to 90, so an orientation has one angle triple and the round
// trip through a quaternion can compare the angles themselves. The values 80 and -85 come near
// that limit, and the yaw of 270 lies outside the half-turn range.
const xoAngles kAngles[] = {
    xoAngles(30, 45, 60), xoAngles(-10, 170, 5), xoAngles(80, -120, -45), xoAngles(0, 0, 90),
    xoAngles(45, 0, 0),   xoAngles(0, 270, 0),   xoAngles(-85, 10, 170),  xoAngles(1, 2, 3),
};

TEST_F(XoRotation, AnglesNormalize) {
    struct Row {
        xoAngles in, out360, out180;
    };
    // The full range keeps 0 and leaves out 360; the half range keeps 180 and leaves out -180. So
    // -190 becomes 170 in both, 181 becomes -179 in the second only, and -3600, ten whole turns,
    // becomes 0.
    const Row rows[] = {
        {xoAngles(540, -190, 180), xoAngles(180, 170, 180), xoAngles(180, 170, 180)},
        {xoAngles(360, -360, 0), xoAngles(0, 0, 0), xoAngles(0, 0, 0)},
        {xoAngles(-1, 721, 359.5f), xoAngles(359, 1, 359.5f), xoAngles(-1, 1, -0.5f)},
        {xoAngles(-3600, 3690, 181), xoAngles(0, 90, 181), xoAngles(0, 90, -179)},
    };
    for (const Row &r : rows) {
        xoAngles a = r.in;
        a.Normalize360();
        EXPECT_TRUE(a.Compare(r.out360, 1e-4f)) << r.in.pitch << "," << r.in.yaw << "," << r.in.roll;
        a = r.in;
        EXPECT_TRUE(a.Normalize180().Compare(r.out180, 1e-4f)) << r.in.pitch << "," << r.in.yaw << "," << r.in.roll;
    }
    // Tiny negatives round to 360 in the wrap and come out as 0, even one
    // whose product with 1/360 underflows in single precision.
    xoAngles tiny(-1e-6f, -1e-9f, -1e-45f);
    // Floats near 360 are about 3e-5 apart, so 360 - 1e-6 rounds to 360 itself, which is outside
    // the range. The result must therefore be exactly 0, not merely close to it.
    tiny.Normalize360();
    for (int i = 0; i < 3; i++) EXPECT_EQ(tiny[i], 0.0f) << i;
}

TEST_F(XoRotation, AnglesToMat3AndVectors) {
    EXPECT_TRUE(ang_zero.ToMat3().Compare(mat3_identity));
    const xoAngles a(0, 90, 0);
    ExpectVec(a.ToForward(), xoVec3(0, 1, 0), 1e-6f);
    // A positive pitch looks down.
    ExpectVec(xoAngles(90, 0, 0).ToForward(), xoVec3(0, 0, -1), 1e-6f);

    for (const xoAngles &an : kAngles) {
        const xoMat3 m = an.ToMat3();
        // A matrix times its transpose gives the identity when the rows are perpendicular and of
        // unit length. The determinant of +1 in the next check then rules out a mirrored set of
        // axes.
        ExpectMat(m * m.Transpose(), mat3_identity, 1e-6f);
        EXPECT_NEAR(m.Determinant(), 1.0f, 1e-5f);
        xoVec3 f, r, u;
        an.ToVectors(&f, &r, &u);
        EXPECT_TRUE(f.Compare(m[0]));
        // The second matrix row points left, so the right vector is its negation. The comparisons
        // with the rows are exact, unlike the one for ToForward below.
        EXPECT_TRUE(r.Compare(-m[1]));
        EXPECT_TRUE(u.Compare(m[2]));
        ExpectVec(an.ToForward(), m[0], 1e-7f);
        xoVec3 onlyUp;
        // Null is accepted for an output the caller does not want, and the remaining vector must
        // come out the same as before.
        an.ToVectors(nullptr, nullptr, &onlyUp);
        EXPECT_TRUE(onlyUp.Compare(m[2]));

        const xoMat4 m4 = an.ToMat4();
        for (int i = 0; i < 3; i++) {
            // The 4x4 form holds the transpose of the 3x3 one: element [0][1] here is element
            // [1][0] there. The last row and column must stay those of an identity, since there is
            // no translation.
            for (int j = 0; j < 3; j++) EXPECT_EQ(m4[i][j], m[j][i]);
            EXPECT_EQ(m4[i][3], 0.0f);
            EXPECT_EQ(m4[3][i], 0.0f);
        }
        EXPECT_EQ(m4[3][3], 1.0f);
    }
}

TEST_F(XoRotation, AnglesToQuatAndRotationAgreeWithMatrix) {
    for (const xoAngles &an : kAngles) {
        const xoMat3 m = an.ToMat3();
        ExpectMat(an.ToQuat().ToMat3(), m, 2e-6f);
        ExpectMat(an.ToRotation().ToMat3(), m, 2e-5f);
        ExpectSameQuat(an.ToQuat(), m.ToQuat(), 2e-6f);
        // Both sides are wrapped before comparing, because the table's yaw of 270 may come back as
        // -90, which is the same heading.
        xoAngles back = an.ToQuat().ToAngles(), want = an;
        EXPECT_TRUE(back.Normalize180().Compare(want.Normalize180(), 2e-3f));
    }
}

TEST_F(XoRotation, AnglesToRotationSingleAxisCases) {
    struct Row {
        xoAngles in;
        xoVec3 axis;
        float angle;
    };
    // With one non-zero angle the expected axis is a negative unit axis and the angle keeps its
    // sign: pitch -20 gives axis (0, -1, 0) with -20, not the opposite axis with +20. No angle at
    // all falls into the roll case. Axis and angle must match exactly.
    const Row rows[] = {
        {xoAngles(0, 0, 30), xoVec3(-1, 0, 0), 30},
        {xoAngles(0, 0, 0), xoVec3(-1, 0, 0), 0},
        {xoAngles(0, 90, 0), xoVec3(0, 0, -1), 90},
        {xoAngles(-20, 0, 0), xoVec3(0, -1, 0), -20},
    };
    for (const Row &r : rows) {
        const xoRotation rot = r.in.ToRotation();
        EXPECT_TRUE(rot.GetVec().Compare(r.axis));
        EXPECT_EQ(rot.GetAngle(), r.angle);
        EXPECT_TRUE(rot.GetOrigin().Compare(vec3_origin));
        // Converting to a rotation does not build its matrix; that waits for the first ToMat3
        // call.
        EXPECT_FALSE(rot.IsMatrixValid());
    }
    // 360 turns on two axes give the identity quaternion: axis +Z, angle 0.
    const xoRotation none = xoAngles(360, 360, 0).ToRotation();
    EXPECT_NEAR(none.GetAngle(), 0.0f, 1e-3f);
    // Angular velocity is the axis scaled by the angle in radians, so yaw 90 about (0, 0, -1) has
    // z equal to minus half pi.
    ExpectVec(xoAngles(0, 90, 0).ToAngularVelocity(), xoVec3(0, 0, -xoMath::HALF_PI), 1e-6f);
    EXPECT_STREQ(xoAngles(1, 2, 3).ToString(7), "IMPLEMENT xoAngles::ToString");
    EXPECT_STREQ(ang_zero.ToString(0), "IMPLEMENT xoAngles::ToString");
}

TEST_F(XoRotation, QuatToRotation) {
    xoRotation r = xoQuat(0, 0, 0, 1).ToRotation();
    EXPECT_TRUE(r.GetVec().Compare(xoVec3(0, 0, 1)));
    EXPECT_EQ(r.GetAngle(), 0.0f);
    // A quaternion stores the sine and cosine of half the angle, so the 45 degrees used here
    // describe a turn of 90.
    const float s45 = std::sin(static_cast<float>(M_PI / 4)), c45 = std::cos(static_cast<float>(M_PI / 4));
    r = xoQuat(0, 0, s45, c45).ToRotation();
    EXPECT_TRUE(r.GetVec().Compare(xoVec3(0, 0, 1)));  // snapped exactly
    EXPECT_NEAR(r.GetAngle(), 90.0f, 1e-4f);
    EXPECT_FALSE(r.IsMatrixValid());
    // w beyond -1 is clamped to a half turn.
    r = xoQuat(0, 1, 0, -1.0000001f).ToRotation();
    // Here w is the cosine of the half angle. At -1 that half angle is 180 degrees, and doubling
    // it gives the 360 expected. Without the clamp, an arc cosine of a value below -1 would be
    // NaN.
    EXPECT_NEAR(r.GetAngle(), 360.0f, 1e-3f);

    const xoQuat q = xoAngles(10, 20, 30).ToQuat();
    ExpectMat(q.ToRotation().ToMat3(), q.ToMat3(), 1e-5f);
    ExpectVec(q.ToAngularVelocity() * 2.0f, q.ToRotation().ToAngularVelocity(), 1e-5f);
}

TEST_F(XoRotation, QuatMatrices) {
    const xoQuat q = xoAngles(25, -70, 40).ToQuat();
    const xoMat3 m = q.ToMat3();
    const xoMat4 m4 = q.ToMat4();
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_EQ(m4[i][j], m[j][i]);
    EXPECT_EQ(m4[3][3], 1.0f);
    ExpectSameQuat(m.ToQuat(), q, 1e-6f);
    // Quaternion products compose like the row matrices, in reverse order.
    const xoQuat p = xoAngles(-5, 33, 12).ToQuat();
    // The operands stand in the same order on both sides: the matrix of q * p is the matrix of q
    // times the matrix of p.
    ExpectMat((q * p).ToMat3(), q.ToMat3() * p.ToMat3(), 1e-5f);
}

TEST_F(XoRotation, CompressedQuat) {
    // Only x, y and z are kept, and w is rebuilt as a non-negative root: 1 - 0.01 - 0.04 - 0.09 is
    // 0.86, whose root is about 0.927. A quaternion with negative w must therefore be negated
    // first, which leaves its rotation unchanged.
    const xoCQuat c = xoQuat(0.1f, 0.2f, 0.3f, -0.927f).ToCQuat();
    EXPECT_TRUE(c.Compare(xoCQuat(-0.1f, -0.2f, -0.3f)));
    EXPECT_TRUE(xoQuat(0.1f, 0.2f, 0.3f, 0.927f).ToCQuat().Compare(xoCQuat(0.1f, 0.2f, 0.3f)));
    EXPECT_TRUE(xoCQuat(0, 0, 0).ToMat3().Compare(mat3_identity));
    EXPECT_TRUE(xoCQuat(0, 0, 0).ToAngles().Compare(ang_zero));
    // Slightly over unit length still gives a real w.
    EXPECT_EQ(xoCQuat(1.0000001f, 0, 0).ToQuat().w, std::sqrt(std::fabs(1.0f - 1.0000001f * 1.0000001f)));

    for (const xoAngles &an : kAngles) {
        const xoQuat q = an.ToQuat();
        const xoCQuat cq = q.ToCQuat();
        // The implied w loses precision when it is small.
        ExpectMat(cq.ToMat3(), q.ToMat3(), 5e-5f);
        EXPECT_EQ(cq.ToMat4()[3][3], 1.0f);
        ExpectMat(cq.ToAngles().ToMat3(), q.ToMat3(), 5e-5f);
        ExpectMat(cq.ToRotation().ToMat3(), q.ToMat3(), 5e-5f);
        EXPECT_GE(cq.ToQuat().w, 0.0f);
    }
}

TEST_F(XoRotation, Slerp) {
    const xoQuat a = xoAngles(0, 0, 0).ToQuat();
    const xoQuat b = xoAngles(0, 90, 0).ToQuat();
    xoQuat q;
    // A fraction below 0 returns the first end unchanged, and 1 returns the second, both exactly
    // and without rounding from the sine weights.
    EXPECT_TRUE(q.Slerp(a, b, -1.0f).Compare(a));
    EXPECT_TRUE(q.Slerp(a, b, 1.0f).Compare(b));
    EXPECT_TRUE(q.Slerp(b, b, 0.5f).Compare(b));
    // Equal fractions must give equal angles: a quarter of the way to 90 is 22.5 degrees. A
    // straight blend of the components would miss that.
    ExpectSameQuat(q.Slerp(a, b, 0.5f), xoAngles(0, 45, 0).ToQuat(), 1e-6f);
    ExpectSameQuat(q.Slerp(a, b, 0.25f), xoAngles(0, 22.5f, 0).ToQuat(), 1e-6f);

    // The short way round: -b is the same rotation and gives the same path.
    xoQuat viaNeg;
    viaNeg.Slerp(a, -b, 0.5f);
    ExpectSameQuat(viaNeg, xoAngles(0, 45, 0).ToQuat(), 1e-6f);

    // General pair against the exact formula.
    const xoQuat c = xoAngles(30, 45, 60).ToQuat(), d = xoAngles(-40, 100, 10).ToQuat();
    double dot = c.x * d.x + c.y * d.y + c.z * d.z + c.w * d.w;
    const double sign = dot < 0 ? -1 : 1;
    dot = std::fabs(dot);
    const double omega = std::acos(dot);
    for (float t : {0.1f, 0.5f, 0.9f}) {
        // Spherical weights computed in double precision, where omega is the angle between the two
        // as four-component vectors. The division needs omega away from 0, which this pair
        // satisfies. The separate sign on d takes the shorter path when the dot product is
        // negative.
        const double wa = std::sin((1 - t) * omega) / std::sin(omega), wb = std::sin(t * omega) / std::sin(omega);
        q.Slerp(c, d, t);
        EXPECT_NEAR(q.x, wa * c.x + sign * wb * d.x, 2e-6);
        EXPECT_NEAR(q.y, wa * c.y + sign * wb * d.y, 2e-6);
        EXPECT_NEAR(q.z, wa * c.z + sign * wb * d.z, 2e-6);
        EXPECT_NEAR(q.w, wa * c.w + sign * wb * d.w, 2e-6);
    }

    // Nearly equal: straight blend, no NaN.
    const xoQuat e(0, 0, 1e-4f, 1.0f);
    // The dot product of these two is 1 * 1, so omega would be 0 and the sine weights 0 / 0. Half
    // of 1e-4 is the 0.5e-4 expected from the blend.
    q.Slerp(a, e, 0.5f);
    EXPECT_FLOAT_EQ(q.z, 0.5e-4f);
    EXPECT_FALSE(std::isnan(q.w));
}

TEST_F(XoRotation, RotationMatrixIsCached) {
    xoRotation r(vec3_origin, xoVec3(0, 0, 1), 90.0f);
    const xoMat3 &m = r.ToMat3();
    // A positive angle about +Z turns forward to -Y. That is the opposite of a positive yaw, which
    // is why the yaw case above has axis (0, 0, -1).
    ExpectMat(m, xoMat3(0, -1, 0, 1, 0, 0, 0, 0, 1), 1e-6f);
    EXPECT_TRUE(r.IsMatrixValid());
    // The same address twice shows that ToMat3 hands out a reference to storage inside the
    // rotation, so it must not be used after r is gone.
    EXPECT_EQ(&r.ToMat3(), &m);

    // A matrix converted to a rotation keeps the matrix itself as the cache,
    // even where recomputing from axis and angle would differ.
    const xoMat3 scaled = mat3_identity * 2.0f;
    const xoRotation fromMat = scaled.ToRotation();
    EXPECT_TRUE(fromMat.IsMatrixValid());
    EXPECT_TRUE(fromMat.ToMat3().Compare(scaled));
    EXPECT_TRUE(fromMat.ToMat3().Compare(scaled));

    const xoMat4 m4 = r.ToMat4();
    EXPECT_EQ(m4[0][1], m[1][0]);
    EXPECT_EQ(m4[3][3], 1.0f);
}

TEST_F(XoRotation, RotationConversions) {
    // The axis has unit length, as 0.36 + 0.64 is 1. The origin away from zero must leave the
    // results below unaffected.
    const xoRotation r(xoVec3(5, 5, 5), xoVec3(0, 0.6f, 0.8f), 70.0f);
    ExpectSameQuat(r.ToQuat(), r.ToMat3().ToQuat(), 1e-6f);
    ExpectVec(r.ToAngularVelocity(), xoVec3(0, 0.6f, 0.8f) * (70.0f * xoMath::M_DEG2RAD), 1e-7f);
    ExpectMat(r.ToAngles().ToMat3(), r.ToMat3(), 2e-6f);

    struct Row {
        float in, out360, out180;
    };
    const Row rows[] = {{450, 90, 90}, {-90, 270, -90}, {190, 190, -170}, {-540, 180, 180}, {720, 0, 0}};
    for (const Row &row : rows) {
        xoRotation a(vec3_origin, xoVec3(1, 0, 0), row.in);
        a.Normalize360();
        EXPECT_NEAR(a.GetAngle(), row.out360, 1e-4f) << row.in;
        // A second rotation starts from the raw input, so the half-range wrap is not handed an
        // angle that is already reduced.
        xoRotation b(vec3_origin, xoVec3(1, 0, 0), row.in);
        b.Normalize180();
        EXPECT_NEAR(b.GetAngle(), row.out180, 1e-4f) << row.in;
    }
}

TEST_F(XoRotation, RoundTripsBetweenForms) {
    for (const xoAngles &an : kAngles) {
        const xoMat3 m = an.ToMat3();
        // matrix -> angles -> matrix
        ExpectMat(m.ToAngles().ToMat3(), m, 2e-6f);
        // matrix -> quaternion -> matrix
        ExpectMat(m.ToQuat().ToMat3(), m, 2e-6f);
        // matrix -> rotation -> fresh rotation matrix
        const xoRotation rot = m.ToRotation();
        // Only origin, axis and angle are copied over. Calling rot.ToMat3() would just return the
        // cached m and prove nothing about the axis and angle.
        const xoRotation fresh(rot.GetOrigin(), rot.GetVec(), rot.GetAngle());
        ExpectMat(fresh.ToMat3(), m, 2e-5f);
        // angular velocity has the rotation's length in radians
        EXPECT_NEAR(m.ToAngularVelocity().Length(), std::fabs(rot.GetAngle()) * xoMath::M_DEG2RAD, 1e-5f);
        // quaternion -> rotation -> quaternion
        const xoQuat q = m.ToQuat();
        ExpectSameQuat(q.ToRotation().ToQuat(), q, 2e-6f);
    }
}

}  // namespace
