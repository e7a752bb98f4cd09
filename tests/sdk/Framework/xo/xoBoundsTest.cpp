/*
 * Checks the volume classes: growing bounds, rays and segments against spheres and boxes, box
 * overlap, plane sides, silhouettes and enclosing spheres. Small tables and hand-placed shapes
 * give results that can be worked out on paper, while random boxes and points are held against
 * simpler geometric facts. Ray tests return two scales s1 and s2, so that start + s * dir is where
 * the line enters and leaves; they count in lengths of dir and are negative behind the start. On a
 * miss the sphere leaves both outputs alone, but the box may already have overwritten them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "xo/xoAngles.h"
#include "xo/xoBounds.h"
#include "xo/xoBox.h"
#include "xo/xoMath.h"
#include "xo/xoSphere.h"

using namespace vesk;

namespace {

class XoVolumes : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so each test here starts with xoMath
    // initialised.
    static void SetUpTestSuite() { xoMath::Init(); }
};

// No table expects this value as a result, so finding it afterwards means an output was not
// written. It is exact in binary, which allows comparison with EXPECT_EQ.
const float kSentinel = 123.5f;

// Extents are half sizes, so this box spans -1 to 1 on each axis.
xoBox UnitBox() { return xoBox(xoVec3(0, 0, 0), xoVec3(1, 1, 1), mat3_identity); }

}  // namespace

TEST_F(XoVolumes, BoundsGrowth) {
    xoBounds b;
    // Clearing turns the bounds inside out, with the minimum at +infinity and the maximum at
    // -infinity, so the first point becomes both corners.
    b.Clear();
    EXPECT_TRUE(b.IsCleared());
    EXPECT_EQ(b[0].x, xoMath::INFINITY);
    EXPECT_EQ(b[1].z, -xoMath::INFINITY);

    EXPECT_TRUE(b.AddPoint(xoVec3(1, 2, 3)));
    EXPECT_EQ(b[0], xoVec3(1, 2, 3));
    EXPECT_EQ(b[1], xoVec3(1, 2, 3));
    // The return value tells whether the bounds grew; a point already on the border does not
    // count.
    EXPECT_FALSE(b.AddPoint(xoVec3(1, 2, 3)));
    // Only x falls below the minimum and only y rises above the maximum, so each corner changes in
    // one component.
    EXPECT_TRUE(b.AddPoint(xoVec3(0, 5, 3)));
    EXPECT_EQ(b[0], xoVec3(0, 2, 3));
    EXPECT_EQ(b[1], xoVec3(1, 5, 3));

    // It touches the faces x = 1 and z = 3 without passing them, which must not count as growth.
    xoBounds inner(xoVec3(0.5f, 3, 3), xoVec3(1, 4, 3));
    EXPECT_FALSE(b.AddBounds(inner));
    // Only the low x and the high z reach outside; the other four limits have to stay.
    xoBounds wider(xoVec3(-1, 3, 3), xoVec3(1, 4, 9));
    EXPECT_TRUE(b.AddBounds(wider));
    EXPECT_EQ(b[0], xoVec3(-1, 2, 3));
    EXPECT_EQ(b[1], xoVec3(1, 5, 9));

    xoVec3 mn, mx;
    const xoVec3 pts[] = {{3, -1, 0}, {-2, 4, 1}, {0, 0, -5}};
    MinMax(mn, mx, pts, 3);
    EXPECT_EQ(mn, xoVec3(-2, -1, -5));
    EXPECT_EQ(mx, xoVec3(3, 4, 1));
    // With no points the outputs are still set, to an inverted range of 1e30 and not to the
    // infinities Clear uses.
    MinMax(mn, mx, pts, 0);
    EXPECT_EQ(mn, xoVec3(1e30f, 1e30f, 1e30f));
    EXPECT_EQ(mx, xoVec3(-1e30f, -1e30f, -1e30f));
}

// With radius 1 and a start at x = -5, the surface is met 4 and 6 units along. Doubling the
// direction halves both to 2 and 3. A sphere behind the start still counts as a hit, with both
// scales negative, so callers who want only what lies ahead must check the signs.
TEST_F(XoVolumes, SphereRayTable) {
    const xoSphere sphere(xoVec3(0, 0, 0), 1.0f);
    struct Case {
        xoVec3 start, dir;
        bool hit;
        float s1, s2;
    } cases[] = {
        {{-5, 0, 0}, {1, 0, 0}, true, 4, 6},
        {{-5, 0, 0}, {2, 0, 0}, true, 2, 3},
        {{0, 0, 0}, {1, 0, 0}, true, -1, 1},
        {{5, 0, 0}, {1, 0, 0}, true, -6, -4},
        {{-5, 1, 0}, {1, 0, 0}, true, 5, 5},  // tangent
        {{-5, 2, 0}, {1, 0, 0}, false, 0, 0},
        {{0, 0, 0}, {0, 0, 0}, false, 0, 0},  // no direction, no line
    };
    for (const Case &c : cases) {
        float s1 = kSentinel, s2 = kSentinel;
        bool hit = sphere.RayIntersection(c.start, c.dir, s1, s2);
        EXPECT_EQ(hit, c.hit) << c.start.x << "," << c.start.y << " dir " << c.dir.x;
        if (c.hit) {
            EXPECT_FLOAT_EQ(s1, c.s1);
            EXPECT_FLOAT_EQ(s2, c.s2);
        } else {
            // A miss must not touch the outputs, so both still hold the sentinel.
            EXPECT_EQ(s1, kSentinel);
            EXPECT_EQ(s2, kSentinel);
        }
    }
}

// Sideways offsets lie just inside or outside the radius. On the diagonal, (0.3, -0.3) is about
// 0.42 off the line and hits, while (0.4, -0.4) is about 0.57 off and misses.
TEST_F(XoVolumes, SphereRayAtLevelDistances) {
    // Radius 0.5 at 3,000 units: p·p is 9e6, where single precision keeps
    // no fraction at all, yet hit and miss must still be told apart.
    struct Case {
        xoVec3 centre, start, dir;
        bool hit;
    } cases[] = {
        {{3000, 0, 0}, {0, 0, 0}, {1, 0, 0}, true},
        {{3000, 0, 0}, {0, 0.45f, 0}, {1, 0, 0}, true},
        {{3000, 0, 0}, {0, 0.55f, 0}, {1, 0, 0}, false},
        {{3000, 0, 0}, {0, 0, 0.6f}, {1, 0, 0}, false},
        {{2121.3203f, 2121.3203f, 0}, {0.3f, -0.3f, 0}, {0.70710678f, 0.70710678f, 0}, true},
        {{2121.3203f, 2121.3203f, 0}, {0.4f, -0.4f, 0}, {0.70710678f, 0.70710678f, 0}, false},
        {{-3000, 0, 0}, {0, -0.49f, 0}, {-2, 0, 0}, true},
    };
    for (const Case &c : cases) {
        const xoSphere sphere(c.centre, 0.5f);
        float s1 = kSentinel, s2 = kSentinel;
        EXPECT_EQ(sphere.RayIntersection(c.start, c.dir, s1, s2), c.hit)
            << c.centre.x << " from " << c.start.x << "," << c.start.y << "," << c.start.z;
        if (c.hit) {
            // These hits pass through the interior, so the two scales must stay distinct at this
            // distance. At offset 0.45 the half chord is sqrt(0.25 - 0.2025), about 0.22.
            EXPECT_LT(s1, s2);
        }
    }
    float s1 = 0, s2 = 0;
    ASSERT_TRUE(xoSphere(xoVec3(3000, 0, 0), 0.5f).RayIntersection(xoVec3(0, 0, 0), xoVec3(1, 0, 0), s1, s2));
    EXPECT_FLOAT_EQ(s1, 2999.5f);
    EXPECT_FLOAT_EQ(s2, 3000.5f);
}

TEST_F(XoVolumes, SphereMissKeepsEarlierHit) {
    // Two spheres tested in turn with the same outputs: the miss on the
    // second keeps what the first set.
    const xoSphere body(xoVec3(0, 0, 0), 1.0f);
    const xoSphere head(xoVec3(0, 10, 0), 0.5f);
    float s1 = 0, s2 = 0;
    ASSERT_TRUE(body.RayIntersection(xoVec3(-5, 0, 0), xoVec3(1, 0, 0), s1, s2));
    EXPECT_FALSE(head.RayIntersection(xoVec3(-5, 0, 0), xoVec3(1, 0, 0), s1, s2));
    EXPECT_FLOAT_EQ(s1, 4.0f);
    EXPECT_FLOAT_EQ(s2, 6.0f);
}

TEST_F(XoVolumes, BoxRayTable) {
    const xoBox box = UnitBox();
    struct Case {
        xoVec3 start, dir;
        bool hit;
        float s1, s2;
    } cases[] = {
        {{-5, 0, 0}, {1, 0, 0}, true, 4, 6},
        {{0, 0, 0}, {1, 0, 0}, true, -1, 1},
        {{-5, 1, 0}, {1, 0, 0}, true, 4, 6},  // grazing a face
        // A miss leaves the outputs where the clipping had got to.
        {{-5, 2, 0}, {1, 0, 0}, false, 4, 6},
        {{5, 0, 0}, {2, 0, 0}, true, -3, -2},
        {{-5, -5, 0}, {1, 1, 0}, true, 4, 6},
        {{-5, 0, 0}, {1, 1.5f, 0}, false, 4, 6},
        {{-5, 0, 5}, {0, 0, -1}, false, -xoMath::INFINITY, xoMath::INFINITY},  // first clip refuses
    };
    for (const Case &c : cases) {
        float s1 = kSentinel, s2 = kSentinel;
        bool hit = box.RayIntersection(c.start, c.dir, s1, s2);
        EXPECT_EQ(hit, c.hit) << c.start.x << "," << c.start.y << " dir " << c.dir.x << "," << c.dir.y;
        // Compared on a miss as well, unlike in the sphere table, because here the outputs are
        // written either way.
        EXPECT_FLOAT_EQ(s1, c.s1) << c.start.x << "," << c.start.y;
        EXPECT_FLOAT_EQ(s2, c.s2) << c.start.x << "," << c.start.y;
    }
}

TEST_F(XoVolumes, BoxRayRotated) {
    // Turned 45 degrees about z: the corner points along +x at sqrt(2).
    const float h = 0.70710678f;
    // The rows of the matrix are the box axes, here (h, h, 0) and (-h, h, 0) in the xy plane.
    const xoBox box(xoVec3(10, 0, 0), xoVec3(1, 1, 1), xoMat3(h, h, 0, -h, h, 0, 0, 0, 1));
    float s1, s2;
    ASSERT_TRUE(box.RayIntersection(xoVec3(0, 0, 0), xoVec3(1, 0, 0), s1, s2));
    EXPECT_NEAR(s1, 10.0f - std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(s2, 10.0f + std::sqrt(2.0f), 1e-5f);
    // The turned box reaches sqrt(2), about 1.414, along y too, so a line at 1.5 just passes it.
    EXPECT_FALSE(box.RayIntersection(xoVec3(0, 1.5f, 0), xoVec3(1, 0, 0), s1, s2));
}

// The arguments are the two end points of a segment, so a box beyond the end does not count, while
// a segment wholly inside does.
TEST_F(XoVolumes, BoxLineIntersection) {
    const xoBox box = UnitBox();
    EXPECT_TRUE(box.LineIntersection(xoVec3(-5, 0, 0), xoVec3(5, 0, 0)));
    EXPECT_TRUE(box.LineIntersection(xoVec3(0, 0, 0), xoVec3(0.5f, 0, 0)));  // inside
    EXPECT_FALSE(box.LineIntersection(xoVec3(-5, 0, 0), xoVec3(-2, 0, 0)));  // stops short
    EXPECT_FALSE(box.LineIntersection(xoVec3(-5, 2, 0), xoVec3(5, 2, 0)));
    // Diagonal passing by the edge at (1, 1): x + y = 2.5 misses, x + y = 1.5 hits.
    EXPECT_FALSE(box.LineIntersection(xoVec3(2.5f, 0, 0), xoVec3(0, 2.5f, 0)));
    // The corner (1, 1) has x + y = 2, which lies between the two diagonals.
    EXPECT_TRUE(box.LineIntersection(xoVec3(1.5f, 0, 0), xoVec3(0, 1.5f, 0)));
}

TEST_F(XoVolumes, IntersectsBox) {
    const xoBox a = UnitBox();
    EXPECT_TRUE(a.IntersectsBox(xoBox(xoVec3(1.5f, 0, 0), xoVec3(1, 1, 1), mat3_identity)));
    EXPECT_TRUE(a.IntersectsBox(xoBox(xoVec3(2, 0, 0), xoVec3(1, 1, 1), mat3_identity)));  // touching
    EXPECT_FALSE(a.IntersectsBox(xoBox(xoVec3(2.1f, 0, 0), xoVec3(1, 1, 1), mat3_identity)));
    // A box turned 45 degrees about z reaches sqrt(2) along x.
    const float h = 0.70710678f;
    const xoMat3 turned(h, h, 0, -h, h, 0, 0, 0, 1);
    // The reaches add up to 1 + 1.414 = 2.414, so centres 2.3 apart overlap and 2.5 apart do not.
    EXPECT_TRUE(a.IntersectsBox(xoBox(xoVec3(2.3f, 0, 0), xoVec3(1, 1, 1), turned)));
    EXPECT_FALSE(a.IntersectsBox(xoBox(xoVec3(2.5f, 0, 0), xoVec3(1, 1, 1), turned)));

    // An edge along z facing an edge along y: between x = 2·sqrt(2) and
    // about 3.83 only their cross axis separates them.
    const xoBox edgeZ(xoVec3(0, 0, 0), xoVec3(1, 1, 1), turned);
    // The second row is y itself, so this box has edges along y and points one of them at the
    // other box.
    const xoMat3 aboutY(h, 0, -h, 0, 1, 0, h, 0, h);
    // Both boxes reach sqrt(2) along x, about 2.83 together: 3.0 leaves a gap and 2.7 does not.
    // Asking in both directions checks that the order of the boxes does not matter.
    EXPECT_FALSE(edgeZ.IntersectsBox(xoBox(xoVec3(3.0f, 0, 0), xoVec3(1, 1, 1), aboutY)));
    EXPECT_FALSE(xoBox(xoVec3(3.0f, 0, 0), xoVec3(1, 1, 1), aboutY).IntersectsBox(edgeZ));
    EXPECT_TRUE(edgeZ.IntersectsBox(xoBox(xoVec3(2.7f, 0, 0), xoVec3(1, 1, 1), aboutY)));
}

TEST_F(XoVolumes, IntersectsBoxAgainstSimpleBounds) {
    // Random oriented boxes: a corner of one strictly inside the other means
    // overlap; bounding spheres apart means no overlap; the test is symmetric.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-4.0f, 4.0f), ext(0.2f, 2.0f), ang(0.0f, 360.0f);
    int overlaps = 0, apart = 0;
    for (int n = 0; n < 2000; n++) {
        xoBox a(xoVec3(pos(rng), pos(rng), pos(rng)), xoVec3(ext(rng), ext(rng), ext(rng)),
                xoAngles(ang(rng), ang(rng), ang(rng)).ToMat3());
        xoBox b(xoVec3(pos(rng), pos(rng), pos(rng)), xoVec3(ext(rng), ext(rng), ext(rng)),
                xoAngles(ang(rng), ang(rng), ang(rng)).ToMat3());
        bool hit = a.IntersectsBox(b);
        xoVec3 corners[8];
        b.ToPoints(corners);
        bool cornerInside = false;
        for (const xoVec3 &c : corners) {
            xoVec3 rel = c - a.center;
            // The dot products give the corner's position along each axis of a. The factor 0.999
            // leaves out corners so near the surface that rounding could decide the answer.
            if (std::fabs(rel * a.axis[0]) < a.extents.x * 0.999f && std::fabs(rel * a.axis[1]) < a.extents.y * 0.999f &&
                std::fabs(rel * a.axis[2]) < a.extents.z * 0.999f)
                cornerInside = true;
        }
        // The length of the extents is half the box diagonal, the radius of a sphere around it. A
        // positive gap means the spheres do not meet, so the boxes cannot either.
        float gap = (b.center - a.center).Length() - a.extents.Length() - b.extents.Length();
        if (cornerInside) {
            EXPECT_TRUE(hit);
            overlaps++;
        }
        // A pair that meets neither condition, such as two boxes crossing with no corner of b
        // inside a, is checked for symmetry only.
        if (gap > 1e-3f) {
            EXPECT_FALSE(hit);
            apart++;
        }
        EXPECT_EQ(hit, b.IntersectsBox(a));
    }
    // Keeps the loop from passing without testing anything: each condition must have come up more
    // than 50 times.
    EXPECT_GT(overlaps, 50);
    EXPECT_GT(apart, 50);
}

TEST_F(XoVolumes, BoxPlaneTests) {
    const xoBox box = UnitBox();
    // The plane value is a*x + b*y + c*z + d, here -3 at the centre. The box reaches 1 towards the
    // plane, so it lies wholly behind, at distance -2.
    EXPECT_EQ(box.PlaneSide(xoPlane(1, 0, 0, -3), 0.1f), SIDE_BACK);
    EXPECT_EQ(box.PlaneSide(xoPlane(1, 0, 0, 3), 0.1f), SIDE_FRONT);
    EXPECT_EQ(box.PlaneSide(xoPlane(1, 0, 0, 0), 0.1f), SIDE_CROSS);
    EXPECT_FLOAT_EQ(box.PlaneDistance(xoPlane(1, 0, 0, -3)), -2.0f);
    EXPECT_FLOAT_EQ(box.PlaneDistance(xoPlane(1, 0, 0, 3)), 2.0f);
    // The centre is 0.5 from the plane and the reach is 1, so the plane cuts the box and the
    // distance is 0.
    EXPECT_EQ(box.PlaneDistance(xoPlane(1, 0, 0, 0.5f)), 0.0f);

    // The box's own axes do not count: a long box turned to lie along y
    // still measures 2 along x.
    const xoBox turned(xoVec3(0, 0, 0), xoVec3(2, 0.1f, 0.1f), xoMat3(0, 1, 0, -1, 0, 0, 0, 0, 1));
    EXPECT_EQ(turned.PlaneSide(xoPlane(1, 0, 0, -1.5f), 0.1f), SIDE_CROSS);
}

TEST_F(XoVolumes, BoxToPointsCornerOrder) {
    const xoBox box(xoVec3(0, 0, 0), xoVec3(1, 2, 3), mat3_identity);
    xoVec3 p[8];
    box.ToPoints(p);
    // Corners 0 to 3 go round the low z face and 4 to 7 repeat that order on the high one. The
    // silhouettes index corners by this order, so it must not change.
    const xoVec3 expected[8] = {{-1, -2, -3}, {1, -2, -3}, {1, 2, -3}, {-1, 2, -3},
                                {-1, -2, 3},  {1, -2, 3},  {1, 2, 3},  {-1, 2, 3}};
    for (int i = 0; i < 8; i++) EXPECT_EQ(p[i], expected[i]) << "corner " << i;

    // Offset and turned a quarter about z: axis 0 is +y, axis 1 is -x.
    const xoBox moved(xoVec3(10, 20, 30), xoVec3(1, 2, 3), xoMat3(0, 1, 0, -1, 0, 0, 0, 0, 1));
    moved.ToPoints(p);
    // Corner 0 is (-1, -2, -3) in box axes: -1 along +y gives 19, -2 along -x gives 12, and z is
    // 27.
    EXPECT_EQ(p[0], xoVec3(12, 19, 27));
    EXPECT_EQ(p[6], xoVec3(8, 21, 33));
}

// A silhouette is the outline of the box as seen along a direction or from a point, listed as
// corners in order around it. One visible face gives 4 corners, two or three give 6, and none
// gives 0.
TEST_F(XoVolumes, Silhouettes) {
    const xoBox box = UnitBox();
    xoVec3 pts[8], sil[6];
    box.ToPoints(pts);

    EXPECT_EQ(box.GetParallelProjectionSilhouetteVerts(xoVec3(1, 0, 0), sil), 4);
    // These are the four corners with x = -1, the face that a view along +x meets first.
    const int row1[] = {7, 4, 0, 3};
    for (int i = 0; i < 4; i++) EXPECT_EQ(sil[i], pts[row1[i]]);

    EXPECT_EQ(box.GetParallelProjectionSilhouetteVerts(xoVec3(1, 1, 1), sil), 6);
    // Looking along (1, 1, 1), the nearest corner 0 and the farthest corner 6 fall inside the
    // outline, and the other six form it.
    const int row21[] = {1, 2, 3, 7, 4, 5};
    for (int i = 0; i < 6; i++) EXPECT_EQ(sil[i], pts[row21[i]]);

    EXPECT_EQ(box.GetParallelProjectionSilhouetteVerts(xoVec3(0, 0, 0), sil), 0);
    // Negative zero must count as zero; taken as a negative x it would make another face visible
    // and change the outline.
    EXPECT_EQ(box.GetParallelProjectionSilhouetteVerts(xoVec3(-0.0f, 0, -1), sil), 4);
    const int row32[] = {7, 6, 5, 4};
    for (int i = 0; i < 4; i++) EXPECT_EQ(sil[i], pts[row32[i]]);

    // From a point: inside gives nothing, far out along -x matches the
    // parallel view along +x.
    EXPECT_EQ(box.GetProjectionSilhouetteVerts(xoVec3(0, 0, 0), sil), 0);
    EXPECT_EQ(box.GetProjectionSilhouetteVerts(xoVec3(-10, 0, 0), sil), 4);
    for (int i = 0; i < 4; i++) EXPECT_EQ(sil[i], pts[row1[i]]);
    // From this point the centre lies along (1, 1, 1), and the same three faces are visible as in
    // that parallel view.
    EXPECT_EQ(box.GetProjectionSilhouetteVerts(xoVec3(-10, -10, -10), sil), 6);
    for (int i = 0; i < 6; i++) EXPECT_EQ(sil[i], pts[row21[i]]);

    // Every listed row names distinct corners.
    for (int r = 0; r < 64; r++) {
        // Entry 0 of a row is the number of corners, and their indices follow from entry 1.
        int n = boxPlaneBitsSilVerts[r][0];
        // Stops here on a bad count, before it is used to index the row.
        ASSERT_TRUE(n == 0 || n == 4 || n == 6) << r;
        for (int i = 1; i <= n; i++)
            for (int j = i + 1; j <= n; j++) EXPECT_NE(boxPlaneBitsSilVerts[r][i], boxPlaneBitsSilVerts[r][j]);
    }
}

TEST_F(XoVolumes, SphereLineAndPlanes) {
    const xoSphere s(xoVec3(0, 0, 0), 1.0f);
    EXPECT_TRUE(s.LineIntersection(xoVec3(-5, 0, 0), xoVec3(5, 0, 0)));
    EXPECT_FALSE(s.LineIntersection(xoVec3(-5, 0, 0), xoVec3(-2, 0, 0)));
    // RayIntersection reports a tangent as a hit with two equal scales; the segment test does not.
    EXPECT_FALSE(s.LineIntersection(xoVec3(-5, 1, 0), xoVec3(5, 1, 0)));  // tangent is not inside
    EXPECT_TRUE(s.LineIntersection(xoVec3(0.5f, 0, 0), xoVec3(5, 0, 0)));  // starts inside

    EXPECT_EQ(s.PlaneSide(xoPlane(1, 0, 0, 3), 0.1f), SIDE_FRONT);
    EXPECT_EQ(s.PlaneSide(xoPlane(1, 0, 0, -3), 0.1f), SIDE_BACK);
    // The centre is 1.05 behind the plane, more than the radius, but within radius plus the 0.1
    // tolerance, so it still counts as crossing.
    EXPECT_EQ(s.PlaneSide(xoPlane(1, 0, 0, -1.05f), 0.1f), SIDE_CROSS);
    EXPECT_EQ(s.PlaneDistance(xoPlane(1, 0, 0, 3)), 2.0f);
    // The distance runs from the nearest point of the sphere and keeps the sign of the side: -3 +
    // 1 = -2.
    EXPECT_EQ(s.PlaneDistance(xoPlane(1, 0, 0, -3)), -2.0f);
    EXPECT_EQ(s.PlaneDistance(xoPlane(1, 0, 0, 0.5f)), 0.0f);
}

TEST_F(XoVolumes, SphereFromPoints) {
    xoSphere s(xoVec3(9, 9, 9), 9);
    const xoVec3 two[] = {{0, 0, 0}, {2, 0, 0}};
    s.FromPoints(two, 2);
    EXPECT_EQ(s.origin, xoVec3(1, 0, 0));
    EXPECT_EQ(s.radius, 1.0f);
    // No points must reset the sphere to zero and not leave the result of the previous call in
    // place.
    s.FromPoints(two, 0);
    EXPECT_EQ(s.origin, xoVec3(0, 0, 0));
    EXPECT_EQ(s.radius, 0.0f);

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-50.0f, 50.0f);
    xoVec3 cloud[40];
    for (xoVec3 &p : cloud) p = xoVec3(u(rng), u(rng), u(rng));
    s.FromPoints(cloud, 40);
    // Only enclosure is checked, not that the sphere is the smallest possible; the factor allows
    // for rounding.
    for (const xoVec3 &p : cloud) EXPECT_LE((p - s.origin).Length(), s.radius * 1.0001f);
}

TEST_F(XoVolumes, Constants) {
    EXPECT_EQ(box_zero.center, xoVec3(0, 0, 0));
    EXPECT_EQ(box_zero.extents, xoVec3(0, 0, 0));
    for (int i = 0; i < 3; i++) EXPECT_EQ(box_zero.axis[i], mat3_identity[i]);
    EXPECT_EQ(sphere_zero.origin, xoVec3(0, 0, 0));
    EXPECT_EQ(sphere_zero.radius, 0.0f);
    xoBox b = UnitBox();
    // An ordinary box must not look cleared, otherwise the check after Clear would prove nothing.
    EXPECT_FALSE(b.IsCleared());
    b.Clear();
    EXPECT_TRUE(b.IsCleared());
}
