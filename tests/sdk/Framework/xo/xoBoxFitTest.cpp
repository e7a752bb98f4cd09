// Fitting oriented boxes to points and growing them by points and boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "XoExpect.h"
#include "xo/xoAngles.h"
#include "xo/xoBox.h"
#include "xo/xoMath.h"

using namespace vesk;

namespace {

class XoBoxFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xoMath::Init(); }
};

// Every point lies inside the box (within eps).
::testing::AssertionResult Contains(const xoBox &box, const xoVec3 &p, float eps) {
    const xoVec3 d = p - box.center;
    for (int k = 0; k < 3; k++)
        if (std::fabs(d * box.axis[k]) > box.extents[k] + eps)
            return ::testing::AssertionFailure() << "axis " << k << ": " << d * box.axis[k] << " beyond " << box.extents[k];
    return ::testing::AssertionSuccess();
}

float Volume(const xoBox &b) { return 8.0f * b.extents.x * b.extents.y * b.extents.z; }

}  // namespace

TEST_F(XoBoxFit, FromCornersGivesTheBoxBack) {
    const xoBox source(xoVec3(1, -2, 3), xoVec3(4, 1, 2.5f), mat3_identity);
    xoVec3 corners[8];
    source.ToPoints(corners);
    xoBox fit;
    fit.FromPoints(corners, 8);
    ExpectVec(fit.center, source.center, 1e-5f, "center");
    // Axes come sorted by spread: smallest first.
    ExpectVec(fit.extents, xoVec3(1, 2.5f, 4), 1e-5f, "extents");
    for (int k = 0; k < 3; k++) {
        const xoVec3 a = fit.axis[k];
        const float m = std::fmax(std::fabs(a.x), std::fmax(std::fabs(a.y), std::fabs(a.z)));
        EXPECT_NEAR(m, 1.0f, 1e-5f) << k;  // a world axis up to sign
    }
}

// A slab along an oblique direction: the fit follows it instead of the world axes.
TEST_F(XoBoxFit, FromPointsFollowsThePrincipalAxes) {
    const xoMat3 turn = xoAngles(30.0f, 50.0f, 20.0f).ToMat3();
    const xoBox source(xoVec3(2, 0, -1), xoVec3(6, 2, 0.5f), turn);
    xoVec3 corners[8];
    source.ToPoints(corners);
    xoBox fit;
    fit.FromPoints(corners, 8);
    EXPECT_NEAR(Volume(fit), Volume(source), 1e-3f * Volume(source));
    for (const xoVec3 &p : corners) EXPECT_TRUE(Contains(fit, p, 1e-4f));
    EXPECT_NEAR(std::fabs(fit.axis[2] * turn[0]), 1.0f, 1e-4f);  // the longest side
}

TEST_F(XoBoxFit, FromNoPointsClears) {
    xoBox b = box_zero;
    b.FromPoints(nullptr, 0);
    EXPECT_TRUE(b.IsCleared());
}

TEST_F(XoBoxFit, AddPoint) {
    xoBox b = box_zero;
    b.extents.x = -1.0f;
    EXPECT_TRUE(b.AddPoint(xoVec3(1, 2, 3)));
    ExpectVec(b.center, xoVec3(1, 2, 3), 0, "center");
    ExpectVec(b.extents, xoVec3(0, 0, 0), 0, "extents");

    xoBox c(xoVec3(0, 0, 0), xoVec3(1, 1, 1), mat3_identity);
    EXPECT_FALSE(c.AddPoint(xoVec3(0.5f, -0.5f, 0.9f)));
    ExpectVec(c.extents, xoVec3(1, 1, 1), 0, "unchanged");

    // Grown boxes keep every point they were given.
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> d(-5.0f, 5.0f);
    xoBox g;
    g.Clear();
    xoVec3 pts[40];
    for (xoVec3 &p : pts) {
        p = xoVec3(d(rng), d(rng) * 0.3f, d(rng) * 0.1f);
        g.AddPoint(p);
    }
    for (const xoVec3 &p : pts) EXPECT_TRUE(Contains(g, p, 1e-3f));
}

TEST_F(XoBoxFit, AddBox) {
    const xoBox a(xoVec3(0, 0, 0), xoVec3(1, 1, 1), mat3_identity);
    xoBox cleared;
    cleared.Clear();
    xoBox b = a;
    EXPECT_FALSE(b.AddBox(cleared));
    ExpectVec(b.extents, a.extents, 0, "unchanged");
    EXPECT_TRUE(cleared.AddBox(a));
    ExpectVec(cleared.extents, a.extents, 0, "copied");

    const xoBox inner(xoVec3(0.1f, 0, 0), xoVec3(0.5f, 0.5f, 0.5f), mat3_identity);
    EXPECT_FALSE(b.AddBox(inner));
    xoBox small = inner;
    EXPECT_TRUE(small.AddBox(a));  // the other one holds this one: a copy
    ExpectVec(small.center, a.center, 0, "center");
    ExpectVec(small.extents, a.extents, 0, "extents");

    const xoBox far(xoVec3(5, 1, 0), xoVec3(1, 0.5f, 2), xoAngles(0, 40, 0).ToMat3());
    b = a;
    ASSERT_TRUE(b.AddBox(far));
    xoVec3 corners[8];
    a.ToPoints(corners);
    for (const xoVec3 &p : corners) EXPECT_TRUE(Contains(b, p, 1e-4f));
    far.ToPoints(corners);
    for (const xoVec3 &p : corners) EXPECT_TRUE(Contains(b, p, 1e-4f));
}

// Same centres give no direction for the extra frames; the result must still hold both.
TEST_F(XoBoxFit, AddBoxWithTheSameCentre) {
    xoBox a(xoVec3(1, 1, 1), xoVec3(3, 0.5f, 0.5f), mat3_identity);
    const xoBox b(xoVec3(1, 1, 1), xoVec3(3, 0.5f, 0.5f), xoAngles(0, 90, 0).ToMat3());
    ASSERT_TRUE(a.AddBox(b));
    EXPECT_GT(Volume(a), 1.0f);
    xoVec3 corners[8];
    b.ToPoints(corners);
    for (const xoVec3 &p : corners) EXPECT_TRUE(Contains(a, p, 1e-4f));
}
