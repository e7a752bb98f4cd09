#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "xo/xoDrawVert.h"
#include "xo/xoJointTransform.h"
#include "xo/xoMath.h"
#include "xo/xoPlane.h"
#include "xo/xoPluecker.h"

using namespace vesk;

namespace {

class XoPlane : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xoMath::Init(); }
};

void ExpectVec(const xoVec3 &v, float x, float y, float z, float eps = 0.0f) {
    if (eps == 0.0f) {
        EXPECT_EQ(v.x, x);
        EXPECT_EQ(v.y, y);
        EXPECT_EQ(v.z, z);
    } else {
        EXPECT_NEAR(v.x, x, eps);
        EXPECT_NEAR(v.y, y, eps);
        EXPECT_NEAR(v.z, z, eps);
    }
}

}  // namespace

TEST_F(XoPlane, SideCodesAndOrigin) {
    EXPECT_EQ(SIDE_FRONT, 0);
    EXPECT_EQ(SIDE_BACK, 1);
    EXPECT_EQ(SIDE_ON, 2);
    EXPECT_EQ(SIDE_CROSS, 3);
    EXPECT_EQ(sizeof(xoPlane), 4 * sizeof(float));
    for (int i = 0; i < 4; i++) EXPECT_EQ(plane_origin[i], 0.0f);
    xoPlane p(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(p.Distance(xoVec3(1.0f, 1.0f, 1.0f)), 10.0f);
}

TEST_F(XoPlane, TypeTable) {
    struct Case {
        xoPlane plane;
        int type;
    } cases[] = {
        {{1, 0, 0, 0}, 0},   {{0, 1, 0, 0}, 1},   {{0, 0, 1, 5}, 2},  {{-1, 0, 0, 0}, 3},
        {{0, -1, 0, 0}, 4},  {{0, 0, -1, 0}, 5},  {{0, 0, 0, 0}, 5},  {{0, 1, 1, 0}, 6},
        {{1, 0, -1, 0}, 7},  {{1, 1, 0, 0}, 8},   {{1, -2, 3, 0}, 9}, {{-0.0f, 0.0f, 2.0f, 0}, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.plane.Type(), c.type) << c.plane.a << " " << c.plane.b << " " << c.plane.c;
    }
}

TEST_F(XoPlane, HeightFitTable) {
    xoPlane plane;

    const xoVec3 one[] = {{4.0f, 5.0f, 7.0f}};
    ASSERT_TRUE(plane.HeightFit(one, 1));
    ExpectVec(plane.Normal(), 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(plane.d, -7.0f);

    const xoVec3 flat[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    ASSERT_TRUE(plane.HeightFit(flat, 3));
    ExpectVec(plane.Normal(), 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(plane.d, -1.0f);

    const xoVec3 two[] = {{0, 0, 0}, {1, 0, 1}};
    ASSERT_TRUE(plane.HeightFit(two, 2));
    ExpectVec(plane.Normal(), -0.7071068f, 0.0f, 0.7071068f, 1e-7f);
    EXPECT_EQ(plane.d, 0.0f);

    // One point above the other: the zero normal snaps to (0, 0, -1).
    const xoVec3 stacked[] = {{1, 2, 0}, {1, 2, 5}};
    ASSERT_TRUE(plane.HeightFit(stacked, 2));
    ExpectVec(plane.Normal(), 0.0f, 0.0f, -1.0f);
    EXPECT_EQ(plane.d, 0.0f);

    // A tilted plane z = 0.5 x + 2 fitted from four points.
    const xoVec3 tilted[] = {{0, 0, 2}, {2, 0, 3}, {0, 2, 2}, {2, 2, 3}};
    ASSERT_TRUE(plane.HeightFit(tilted, 4));
    for (const xoVec3 &p : tilted) EXPECT_NEAR(plane.Distance(p), 0.0f, 1e-5f);
    EXPECT_GT(plane.c, 0.0f);
    EXPECT_NEAR(plane.Normal().Length(), 1.0f, 1e-6f);

    // Collinear along x, and no points at all, fail and keep the plane.
    const xoPlane before = plane;
    const xoVec3 line[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_FALSE(plane.HeightFit(line, 3));
    EXPECT_FALSE(plane.HeightFit(line, 0));
    EXPECT_FALSE(plane.HeightFit(line, -2));
    EXPECT_EQ(std::memcmp(&plane, &before, sizeof plane), 0);
}

TEST_F(XoPlane, PlaneIntersection) {
    xoPlane z0(0, 0, 1, 0);
    xoPlane x2(1, 0, 0, -2);
    xoVec3 start(9, 9, 9), dir(9, 9, 9);
    ASSERT_TRUE(z0.PlaneIntersection(x2, start, dir));
    ExpectVec(dir, 0.0f, 1.0f, 0.0f);
    ExpectVec(start, 2.0f, 0.0f, 0.0f);
    EXPECT_EQ(z0.Distance(start), 0.0f);
    EXPECT_EQ(x2.Distance(start), 0.0f);

    // Parallel planes: nothing is written.
    xoPlane z5(0, 0, 2, -10);
    start = xoVec3(7, 7, 7);
    dir = xoVec3(8, 8, 8);
    EXPECT_FALSE(z0.PlaneIntersection(z5, start, dir));
    ExpectVec(start, 7, 7, 7);
    ExpectVec(dir, 8, 8, 8);
}

TEST_F(XoPlane, Pluecker) {
    EXPECT_EQ(sizeof(xoPluecker), 6 * sizeof(float));
    for (int i = 0; i < 6; i++) EXPECT_EQ(pluecker_origin[i], 0.0f);

    xoPluecker a, b, c;
    // Parallel planes: false, values written all the same.
    a = pluecker_origin;
    EXPECT_FALSE(a.FromPlanes(xoPlane(0, 0, 1, 0), xoPlane(0, 0, 1, -3)));
    EXPECT_EQ(a[0], -3.0f);  // c1·d2 - c2·d1
    EXPECT_EQ(a[1], 0.0f);
    EXPECT_EQ(a[3], 0.0f);

    // The y axis (x = 0 and z = 0) and the line x = 0, z = 5 along y are
    // parallel; the x axis shifted to z = 3 crosses the y axis 3 apart.
    ASSERT_TRUE(a.FromPlanes(xoPlane(1, 0, 0, 0), xoPlane(0, 0, 1, 0)));
    ASSERT_TRUE(b.FromPlanes(xoPlane(1, 0, 0, 0), xoPlane(0, 0, 1, -5)));
    ASSERT_TRUE(c.FromPlanes(xoPlane(0, 1, 0, 0), xoPlane(0, 0, 1, -3)));
    EXPECT_EQ(a.Distance3DSqr(b), -1.0f);
    EXPECT_NEAR(a.Distance3DSqr(c), 9.0f, 1e-4f);
}

TEST_F(XoPlane, PlueckerToString) {
    xoPluecker p(1.5f, 2.0f, 0.25f, -3.0f, 0.0f, 10.0f);
    EXPECT_STREQ(p.ToString(3), "1.5 2 0.25 -3 0 10");
    EXPECT_STREQ(p.ToString(0), "2 2 0 -3 0 10");
    // Results rotate through buffers: an earlier result stays valid.
    const char *first = p.ToString(1);
    std::string copy = first;
    p.ToString(2);
    p.ToString(2);
    EXPECT_EQ(copy, first);
}

TEST_F(XoPlane, DrawVertNormalize) {
    xoDrawVert v;
    v.normal = xoVec3(0, 0, 2);
    v.tangents[0] = xoVec3(1, 0, 0);
    v.tangents[1] = xoVec3(5, 5, 5);
    v.Normalize();
    ExpectVec(v.normal, 0, 0, 1);
    ExpectVec(v.tangents[1], 0, 1, 0);
    ExpectVec(v.tangents[0], 1, 0, 0);

    // A skewed tangent is made square to the normal.
    v.normal = xoVec3(0, 3, 4);
    v.tangents[0] = xoVec3(1, 1, 0);
    v.Normalize();
    EXPECT_NEAR(v.normal * v.tangents[0], 0.0f, 1e-6f);
    EXPECT_NEAR(v.normal * v.tangents[1], 0.0f, 1e-6f);
    EXPECT_NEAR(v.tangents[0] * v.tangents[1], 0.0f, 1e-6f);
    EXPECT_NEAR(v.tangents[0].Length(), 1.0f, 1e-6f);
}

TEST_F(XoPlane, JointToQuat) {
    xoJointMat m;
    const float ident[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
    std::memcpy(m.mat, ident, sizeof ident);
    xoJointPose pose = m.ToJointQuat();
    EXPECT_EQ(pose.q.x, 0.0f);
    EXPECT_EQ(pose.q.y, 0.0f);
    EXPECT_EQ(pose.q.z, 0.0f);
    EXPECT_EQ(pose.q.w, 1.0f);
    ExpectVec(pose.t, 1, 2, 3);

    // A half turn about z takes the largest-diagonal branch with i = 2.
    const float halfZ[12] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0};
    std::memcpy(m.mat, halfZ, sizeof halfZ);
    pose = m.ToJointQuat();
    EXPECT_NEAR(pose.q.x, 0.0f, 1e-7f);
    EXPECT_NEAR(pose.q.y, 0.0f, 1e-7f);
    EXPECT_NEAR(std::fabs(pose.q.z), 1.0f, 1e-6f);
    EXPECT_NEAR(pose.q.w, 0.0f, 1e-7f);

    // A quarter turn about x: rows hold the rotated axes, so the quaternion
    // is the conjugate of the one built from the same matrix as columns.
    const float quarterX[12] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0};
    std::memcpy(m.mat, quarterX, sizeof quarterX);
    pose = m.ToJointQuat();
    EXPECT_NEAR(pose.q.x, 0.7071068f, 1e-6f);
    EXPECT_NEAR(pose.q.y, 0.0f, 1e-7f);
    EXPECT_NEAR(pose.q.z, 0.0f, 1e-7f);
    EXPECT_NEAR(pose.q.w, 0.7071068f, 1e-6f);
}
