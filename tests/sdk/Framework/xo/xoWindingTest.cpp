/*
 * Checks the geometry of polygon windings on small shapes whose results can be worked out by hand.
 * Helpers load a winding, compare its points in order and capture printed messages, so results and
 * warnings are both matched exactly. Planes are given as (a, b, c, d): points with a*x + b*y + c*z
 * + d above 0 are in front. Heap windings returned by copying, splitting or merging belong to the
 * test, while Clip consumes the winding it is called on. The fixed winding runs through the same
 * operations to show what happens at its limit of 64 points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "xo/xoMath.h"
#include "xo/xoWinding.h"

using namespace vesk;

namespace {

// gtest calls SetUpTestSuite once before the suite's first test, so a case that is run alone
// through a filter still finds xoMath initialised.
class XoWinding : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xoMath::Init(); }
};

// Inserting at the current count appends, so the points end up in list order. Taking an xoWinding
// reference lets the same helper load a fixed winding too.
void Fill(xoWinding &w, std::initializer_list<xoVec3> pts) {
    w.SetNumPoints(0);
    for (const xoVec3 &p : pts) w.InsertPoint(p, w.GetNumPoints());
}

// The square (0,0,0), (0,2,0), (2,2,0), (2,0,0): clockwise seen from +z.
void Square(xoWinding &w) { Fill(w, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}); }

// Order and starting point matter: the same polygon rotated by one point fails. Just x, y and z
// are compared, so tests that care about s check it themselves. When the counts differ, the ASSERT
// leaves this helper before w[i] can run out of range, but the calling test goes on.
void ExpectPoints(const xoWinding &w, std::initializer_list<xoVec3> pts) {
    ASSERT_EQ(w.GetNumPoints(), static_cast<int>(pts.size()));
    int i = 0;
    for (const xoVec3 &p : pts) {
        EXPECT_EQ(w[i].ToVec3(), p) << "point " << i << ": " << w[i].x << ", " << w[i].y << ", " << w[i].z;
        i++;
    }
}

// Runs f and returns what it printed. The flush pushes text still buffered by stdio into the
// capture before it is read. gtest allows one stdout capture at a time, so f must not call
// Captured itself. An expectation that fails inside f still fails the test, but its text lands in
// the returned string.
std::string Captured(std::function<void()> f) {
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST_F(XoWinding, Storage) {
    xoWinding empty;
    EXPECT_EQ(empty.GetNumPoints(), 0);
    EXPECT_EQ(empty.GetCapacity(), 0);

    // Capacity is rounded up to a multiple of four: a request for 5 gives 8, and the later one for
    // 9 gives 12. Passing true to ReAllocate carries the existing points over.
    xoWinding w(5);
    EXPECT_EQ(w.GetNumPoints(), 0);
    EXPECT_EQ(w.GetCapacity(), 8);
    Square(w);
    EXPECT_TRUE(w.ReAllocate(9, true));
    EXPECT_EQ(w.GetCapacity(), 12);
    ExpectPoints(w, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}});
    // On a heap winding Clear gives up the storage as well as the points, so the capacity falls to
    // 0; Square then has to allocate again.
    w.Clear();
    EXPECT_EQ(w.GetNumPoints(), 0);
    EXPECT_EQ(w.GetCapacity(), 0);

    // Copies own their storage.
    Square(w);
    xoWinding copy(w);
    copy[0].x = 7;
    EXPECT_EQ(w[0].x, 0.0f);
    xoWinding assigned;
    assigned = copy;
    EXPECT_EQ(assigned[0].x, 7.0f);
    // Copy and Reverse hand back new windings that the caller must delete, hence the unique_ptr.
    // Reverse starts from the old last point, so reversing its result once more restores the
    // original order exactly.
    std::unique_ptr<xoWinding> heap(w.Copy());
    ExpectPoints(*heap, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}});
    std::unique_ptr<xoWinding> rev(w.Reverse());
    ExpectPoints(*rev, {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    rev->ReverseSelf();
    ExpectPoints(*rev, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}});
}

TEST_F(XoWinding, FixedWindingLimit) {
    xoFixedWinding f;
    EXPECT_EQ(f.GetCapacity(), WINDING_MAX_POINTS);
    // Fills all 64 slots with x equal to the index, so that a lost or overwritten point would show
    // up by its value.
    for (int i = 0; i < 64; i++) f.InsertPoint(xoVec3(float(i), 0, 0), f.GetNumPoints());
    EXPECT_EQ(f.GetNumPoints(), 64);
    // Index 64 is a valid append position, so the refusal comes from the lack of room and not from
    // the position. Count and last point stay as they were.
    std::string out = Captured([&] { f.InsertPoint(xoVec3(99, 0, 0), 64); });
    EXPECT_EQ(out, "WARNING: xoFixedWinding -> WINDING_MAX_POINTS overflowed\n");
    EXPECT_EQ(f.GetNumPoints(), 64);
    EXPECT_EQ(f[63].x, 63.0f);
    // The inner expectation checks the return value and the outer one that something was printed,
    // whatever its wording.
    EXPECT_FALSE(Captured([&] { EXPECT_FALSE(f.ReAllocate(65, true)); }).empty());
    EXPECT_FALSE(f.SetNumPoints(65));
    EXPECT_EQ(f.GetNumPoints(), 64);

    // Clear keeps the inline storage; copies stay inline.
    xoFixedWinding g(f);
    EXPECT_EQ(g.GetNumPoints(), 64);
    EXPECT_EQ(g[10].x, 10.0f);
    f.Clear();
    EXPECT_EQ(f.GetNumPoints(), 0);
    EXPECT_EQ(f.GetCapacity(), WINDING_MAX_POINTS);
    Square(f);
    EXPECT_EQ(f.GetArea(), 4.0f);

    // A heap winding too large for the fixed one is refused whole.
    xoWinding big(70);
    for (int i = 0; i < 70; i++) big.InsertPoint(xoVec3(float(i), 0, 0), i);
    // f still holds the square loaded above, so a count of 4 shows that the first 64 of the 70
    // points were not taken over either.
    Captured([&] { f = big; });
    EXPECT_EQ(f.GetNumPoints(), 4);
}

TEST_F(XoWinding, EditingAndMessages) {
    xoWinding w;
    Square(w);
    // With four points RemovePoint accepts 0 to 3, while InsertPoint also accepts 4, which
    // appends. The calls therefore probe the first index beyond each end, and the count afterwards
    // shows that none of them changed anything.
    EXPECT_EQ(Captured([&] { w.RemovePoint(4); }), "xoWinding::removePoint: point out of range\n");
    EXPECT_EQ(Captured([&] { w.RemovePoint(-1); }), "xoWinding::removePoint: point out of range\n");
    EXPECT_EQ(Captured([&] { w.InsertPoint(xoVec3(1, 1, 1), 5); }), "xoWinding::insertPoint: spot > numPoints\n");
    EXPECT_EQ(Captured([&] { w.InsertPoint(xoVec3(1, 1, 1), -1); }), "xoWinding::insertPoint: spot < 0\n");
    EXPECT_EQ(w.GetNumPoints(), 4);

    // Marks point 2 so that the shift can be followed: after an insertion at 2 the mark must sit
    // on point 3, and the new point, made from three coordinates, must have s = 0.
    w[2].s = 5;
    w.InsertPoint(xoVec3(1, 2, 0), 2);
    ExpectPoints(w, {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {2, 0, 0}});
    EXPECT_EQ(w[2].s, 0.0f);
    EXPECT_EQ(w[3].s, 5.0f);

    w.RemovePoint(0);
    ExpectPoints(w, {{0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {2, 0, 0}});

    Fill(w, {{0, 0, 0}, {0, 0.05f, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0.01f, 0, 0}});
    // Each point is compared with its current predecessor, the last point
    // for the first: (0,0) goes for (0.01,0), then (0,0.05) for (0.01,0) too.
    w.RemoveEqualPoints(0.1f);
    ExpectPoints(w, {{0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0.01f, 0, 0}});
    // Point 2 lies 0.05 from point 1, within the 0.1 epsilon. The later point of the pair goes and
    // the earlier one stays.
    Fill(w, {{0, 0, 0}, {0, 2, 0}, {0, 2.05f, 0}, {2, 2, 0}});
    w.RemoveEqualPoints(0.1f);
    ExpectPoints(w, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}});
}

TEST_F(XoWinding, ColinearAndOnEdge) {
    xoWinding w;
    Fill(w, {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}});
    w.RemoveColinearPoints(xoVec3(0, 0, 1), 0.1f);
    EXPECT_EQ(w.GetNumPoints(), 3);

    // (1,2,0) lies on the straight edge from (0,2,0) to (2,2,0), so it adds nothing to the shape
    // and is removed. The triangle above has no such point and keeps all three.
    Fill(w, {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {2, 0, 0}});
    w.RemoveColinearPoints(xoVec3(0, 0, 1), 0.1f);
    ExpectPoints(w, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}});

    const xoPlane z0(0, 0, 1, 0);
    Square(w);
    // The point lies between points 1 and 2 and must go in at index 2, since any other place would
    // make the outline cross itself.
    EXPECT_TRUE(w.InsertPointIfOnEdge(xoVec3(1, 2, 0), z0, 0.1f));
    ExpectPoints(w, {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {2, 0, 0}});
    Square(w);
    EXPECT_FALSE(w.InsertPointIfOnEdge(xoVec3(0, 2, 0), z0, 0.1f));  // a corner
    EXPECT_FALSE(w.InsertPointIfOnEdge(xoVec3(1, 1, 0), z0, 0.1f));  // inside, on no edge
    EXPECT_FALSE(w.InsertPointIfOnEdge(xoVec3(1, 2, 1), z0, 0.1f));  // off the plane
    EXPECT_FALSE(w.InsertPointIfOnEdge(xoVec3(0, 3, 0), z0, 0.1f));  // beyond an edge's end
    EXPECT_EQ(w.GetNumPoints(), 4);
}

TEST_F(XoWinding, BaseForPlane) {
    xoWinding w;
    // The square reaches 262144 units each way from the origin along the plane, and its points run
    // so that GetPlane gives back the normal it was built from.
    w.BaseForPlane(xoVec3(0, 0, 1), 0);
    ExpectPoints(w, {{262144, 262144, 0}, {262144, -262144, 0}, {-262144, -262144, 0}, {-262144, 262144, 0}});
    xoPlane p;
    w.GetPlane(p);
    EXPECT_EQ(p.Normal(), xoVec3(0, 0, 1));
    EXPECT_EQ(p.d, 0.0f);
    EXPECT_TRUE(w.IsHuge());
    // The same square that IsHuge accepts as huge fails Check, which names the first offending
    // point and axis and then stops.
    EXPECT_EQ(Captured([&] { EXPECT_FALSE(w.Check(true)); }),
              "xoWinding::Check: point 0 outside world X-axis: 262144.000000\n");

    // A slanted plane: the square lies on it and faces along its normal.
    xoVec3 n(1, 2, 3);
    n.Normalize();
    w.BaseForPlane(n, 10);
    xoVec3 wn;
    float wd;
    w.GetPlane(wn, wd);
    EXPECT_NEAR(wn * n, 1.0f, 1e-5f);
    // Here the distance is the dot product with the normal, so it is +10 and not the -10 a plane's
    // d would hold. Neighbouring floats near 262144 are 1/64 to 1/32 apart, which is why the
    // tolerance is 0.1 and not 1e-5.
    for (int i = 0; i < 4; i++) EXPECT_NEAR(w[i].ToVec3() * n, 10.0f, 0.1f);
}

TEST_F(XoWinding, SquareQueries) {
    xoWinding w;
    Square(w);
    EXPECT_EQ(w.GetArea(), 4.0f);
    EXPECT_EQ(w.GetCenter(), xoVec3(1, 1, 0));
    // The radius is the distance from the given centre to the farthest point, here a corner 1 away
    // in both x and y.
    EXPECT_FLOAT_EQ(w.GetRadius(xoVec3(1, 1, 0)), std::sqrt(2.0f));
    xoVec3 n;
    float d;
    w.GetPlane(n, d);
    EXPECT_EQ(n, xoVec3(0, 0, 1));
    EXPECT_EQ(d, 0.0f);
    EXPECT_TRUE(Captured([&] { EXPECT_TRUE(w.Check(true)); }).empty());
    EXPECT_TRUE(w.PointInside(xoVec3(0, 0, 1), xoVec3(1, 1, 0), 0.0f));
    EXPECT_FALSE(w.PointInside(xoVec3(0, 0, 1), xoVec3(3, 1, 0), 0.0f));

    xoBounds b;
    w.GetBounds(b);
    EXPECT_EQ(b[0], xoVec3(0, 0, 0));
    EXPECT_EQ(b[1], xoVec3(2, 2, 0));
    // b still holds the square's bounds, so this also shows that an empty winding overwrites them
    // with cleared ones.
    xoWinding none;
    none.GetBounds(b);
    EXPECT_TRUE(b.IsCleared());

    EXPECT_EQ(w.PlaneSide(xoPlane(0, 0, 1, 0), 0.1f), SIDE_ON);
    // The planes stand at x = 1, x = 3 and x = -1. The square spans x from 0 to 2, so its signed
    // distances are -1 to 1 (crossing), -3 to -1 (behind) and 1 to 3 (in front).
    EXPECT_EQ(w.PlaneSide(xoPlane(1, 0, 0, -1), 0.1f), SIDE_CROSS);
    EXPECT_EQ(w.PlaneSide(xoPlane(1, 0, 0, -3), 0.1f), SIDE_BACK);
    EXPECT_EQ(w.PlaneSide(xoPlane(1, 0, 0, 1), 0.1f), SIDE_FRONT);
    // With no points nothing lies off the plane, so an empty winding counts as on it.
    // PlaneDistance below has no nearest point to report in that case and returns infinity.
    EXPECT_EQ(none.PlaneSide(xoPlane(1, 0, 0, 1), 0.1f), SIDE_ON);

    EXPECT_EQ(w.PlaneDistance(xoPlane(0, 0, 1, 2)), 2.0f);
    EXPECT_EQ(w.PlaneDistance(xoPlane(1, 0, 0, 1)), 1.0f);    // in front: nearest distance
    EXPECT_EQ(w.PlaneDistance(xoPlane(1, 0, 0, -5)), -3.0f);  // behind: nearest to zero
    EXPECT_EQ(w.PlaneDistance(xoPlane(1, 0, 0, -1)), 0.0f);   // crossing
    EXPECT_EQ(none.PlaneDistance(xoPlane(1, 0, 0, 0)), xoMath::INFINITY);

    EXPECT_EQ(xoWinding::TriangleArea(xoVec3(0, 0, 0), xoVec3(4, 0, 0), xoVec3(0, 3, 0)), 6.0f);
}

TEST_F(XoWinding, CheckMessages) {
    xoWinding w;
    Fill(w, {{0, 0, 0}, {0, 2, 0}});
    EXPECT_EQ(Captured([&] { EXPECT_FALSE(w.Check(true)); }), "xoWinding::Check: only 2 points.\n");
    // Passing false silences the message but not the verdict.
    EXPECT_TRUE(Captured([&] { EXPECT_FALSE(w.Check(false)); }).empty());
    // The area is 1 * 1 / 2 = 0.5, which is too small, whereas the square of area 4 passes in
    // SquareQueries.
    Fill(w, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    EXPECT_EQ(Captured([&] { EXPECT_FALSE(w.Check(true)); }), "xoWinding::Check: tiny area: 0.500000\n");
    Fill(w, {{0, 0, 0}, {0, 2, 1}, {2, 2, 0}, {2, 0, 0}});
    // The plane runs through points 0 and 1, so point 2 is the first off it.
    EXPECT_EQ(Captured([&] { EXPECT_FALSE(w.Check(true)); }), "xoWinding::Check: point 2 off plane.\n");
    // Points 1 and 2 are 0.05 apart, so edge 1, which starts at point 1, is too short to give a
    // direction.
    Fill(w, {{0, 0, 0}, {0, 4, 0}, {0, 4.05f, 0}, {4, 4, 0}, {4, 0, 0}});
    EXPECT_EQ(Captured([&] { EXPECT_FALSE(w.Check(true)); }), "xoWinding::Check: edge 1 is degenerate.\n");
    Fill(w, {{0, 0, 0}, {0, 4, 0}, {1, 1, 0}, {4, 0, 0}});
    EXPECT_EQ(Captured([&] { EXPECT_FALSE(w.Check(true)); }), "xoWinding::Check: non-convex.\n");
}

TEST_F(XoWinding, TinyHugeConcave) {
    xoWinding w;
    Fill(w, {{0, 0, 0}, {0, 0.1f, 0}, {0.1f, 0, 0}});
    EXPECT_TRUE(w.IsTiny());
    Square(w);
    EXPECT_FALSE(w.IsTiny());
    EXPECT_FALSE(w.IsHuge());
    // A coordinate of 131072 is already huge and one of 131071.9 is not; the second case uses a
    // negative coordinate to cover the lower bound too.
    Fill(w, {{0, 0, 0}, {0, 2, 0}, {131072, 0, 0}});
    EXPECT_TRUE(w.IsHuge());
    Fill(w, {{0, 0, 0}, {0, 2, 0}, {-131071.9f, 0, 0}});
    EXPECT_FALSE(w.IsHuge());

    // The top and a side face of a box meet convexly; a wall rising above
    // the top face's front makes the pair concave.
    xoWinding top, wall;
    Square(top);
    Fill(wall, {{2, 0, 0}, {2, 2, 0}, {2, 2, -2}, {2, 0, -2}});
    xoVec3 n1(0, 0, 1), n2(1, 0, 0);
    EXPECT_FALSE(top.PlanesConcave(wall, n1, n2, 0, 2));
    Fill(wall, {{2, 0, 0}, {2, 2, 0}, {2, 2, 2}, {2, 0, 2}});
    EXPECT_TRUE(top.PlanesConcave(wall, n1, n2, 0, 2));
    // With both normals flipped the wall lies behind the top's plane, but the square's points are
    // now up to 2 in front of the wall's plane (-x + 2 at x = 0). One winding in front of the
    // other's plane is enough to make the pair concave.
    EXPECT_TRUE(top.PlanesConcave(wall, xoVec3(0, 0, -1), xoVec3(-1, 0, 0), 0, -2));
}

TEST_F(XoWinding, LineAndRayIntersection) {
    xoWinding w;
    Square(w);
    const xoPlane z0(0, 0, 1, 0);
    EXPECT_TRUE(w.LineIntersection(z0, xoVec3(1, 1, 5), xoVec3(1, 1, -5)));
    EXPECT_FALSE(w.LineIntersection(z0, xoVec3(3, 1, 5), xoVec3(3, 1, -5)));
    EXPECT_FALSE(w.LineIntersection(z0, xoVec3(1, 1, 5), xoVec3(1, 1, 1)));  // stays in front
    EXPECT_TRUE(w.LineIntersection(z0, xoVec3(1, 1, -5), xoVec3(1, 1, 5)));
    // The last argument turns on culling. The same line from behind hits without it, as the check
    // above shows.
    EXPECT_FALSE(w.LineIntersection(z0, xoVec3(1, 1, -5), xoVec3(1, 1, 5), true));  // from behind, culled

    // Starting from 9 proves that scale is written in both outcomes: 5 on a hit, the distance from
    // z = 5 down to the plane along a unit direction, and 0 on a miss.
    float scale = 9;
    EXPECT_TRUE(w.RayIntersection(z0, xoVec3(1, 1, 5), xoVec3(0, 0, -1), scale));
    EXPECT_EQ(scale, 5.0f);
    scale = 9;
    EXPECT_FALSE(w.RayIntersection(z0, xoVec3(3, 1, 5), xoVec3(0, 0, -1), scale));
    EXPECT_EQ(scale, 0.0f);
    // The same ray from behind is culled by one facing only.
    bool front = w.RayIntersection(z0, xoVec3(1, 1, 5), xoVec3(0, 0, -1), scale, true);
    bool back = w.RayIntersection(z0, xoVec3(1, 1, -5), xoVec3(0, 0, 1), scale, true);
    EXPECT_NE(front, back);
}

TEST_F(XoWinding, PrintFormat) {
    xoWinding w;
    // Coordinates are padded to five characters with one decimal. -2.25 is exact in binary and so
    // a true tie, which is rounded to the even digit, -2.2.
    Fill(w, {{1, -2.25f, 300}});
    EXPECT_EQ(Captured([&] { w.Print(); }), "(  1.0,  -2.2, 300.0)\n");
}

// ---------------------------------------------------------------------------
// Clipping, splitting, hulls and merging

TEST_F(XoWinding, ClipExamples) {
    // Clip may delete the winding it is called on, so it has to come from new, and the returned
    // pointer must replace the old one. The final call returns nullptr after deleting it, which is
    // why the test has no delete.
    xoWinding *w = new xoWinding;
    Square(*w);
    w = w->Clip(xoPlane(1, 0, 0, -1), 0.1f, false);
    ASSERT_NE(w, nullptr);
    ExpectPoints(*w, {{1, 2, 0}, {2, 2, 0}, {2, 0, 0}, {1, 0, 0}});

    Square(*w);
    // A winding lying wholly on the plane is kept or dropped according to the last argument: true
    // keeps it here, false drops it further down.
    EXPECT_EQ(w->Clip(xoPlane(0, 0, 1, 0), 0.1f, true), w);  // on the plane, kept
    EXPECT_EQ(w->GetNumPoints(), 4);
    EXPECT_EQ(w->Clip(xoPlane(1, 0, 0, 5), 0.1f, false), w);  // all in front
    EXPECT_EQ(w->GetNumPoints(), 4);
    EXPECT_EQ(w->Clip(xoPlane(0, 0, 1, 0), 0.1f, false), nullptr);  // deleted

    xoWinding in;
    Square(in);
    // ClipInPlace empties the winding and returns false where Clip would delete it, so it can be
    // used on windings that are not on the heap.
    EXPECT_FALSE(in.ClipInPlace(xoPlane(1, 0, 0, -3), 0.1f, false));
    EXPECT_EQ(in.GetNumPoints(), 0);
    Square(in);
    // The cut at x = 1 falls halfway between point 3 at (2,0,0) with s = 4 and point 0 at (0,0,0)
    // with s = 0, so the new point must get s = 2.
    in[0].s = 0;
    in[3].s = 4;
    EXPECT_TRUE(in.ClipInPlace(xoPlane(-1, 0, 0, 1), 0.1f, false));  // keeps x < 1
    ExpectPoints(in, {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 0, 0}});
    EXPECT_EQ(in[3].s, 2.0f);  // interpolated along the cut edge
}

namespace {

// A 64-gon of radius 10 in z = 0, clockwise seen from +z, vertex 0 at (10, 0, 0).
void Ring64(xoWinding &w) {
    w.SetNumPoints(0);
    for (int i = 0; i < 64; i++) {
        float a = i * (2.0f * xoMath::PI / 64.0f);
        // The minus on the sine makes the points run clockwise seen from +z. The neighbours of
        // vertex 0 lie at x = 10 * cos(5.625 degrees), about 9.95, which keeps them inside the x <
        // 9.99 of kShaveOneVertex.
        w.InsertPoint(xoVec3(10 * std::cos(a), -10 * std::sin(a), 0), i);
    }
}

// Keeps x < 9.99: cuts off vertex 0 alone, so the front part has 63 + 2 points.
const xoPlane kShaveOneVertex(-1, 0, 0, 9.99f);

}  // namespace

TEST_F(XoWinding, ClipOnFixedWindingNeverOverflows) {
    xoFixedWinding f;
    Ring64(f);
    const xoFixedWinding before = f;
    // Losing one vertex and gaining two cut points needs 65 places. The call still returns true,
    // so the result alone does not tell that the winding was left uncut; the warning does.
    std::string out = Captured([&] { EXPECT_TRUE(f.ClipInPlace(kShaveOneVertex, 0.0001f, false)); });
    EXPECT_EQ(out, "WARNING: xoFixedWinding -> WINDING_MAX_POINTS overflowed\n");
    ASSERT_EQ(f.GetNumPoints(), 64);
    for (int i = 0; i < 64; i++) EXPECT_EQ(f[i], before[i]);

    // A heap winding grows instead.
    xoWinding *w = new xoWinding;
    Ring64(*w);
    w = w->Clip(kShaveOneVertex, 0.0001f, false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetNumPoints(), 65);
    for (int i = 0; i < 65; i++) EXPECT_GE(kShaveOneVertex.Distance((*w)[i].ToVec3()), -0.0001f);
    delete w;

    // A cut through the middle leaves fewer points and fits.
    Ring64(f);
    // Keeps y >= -0.5. Points up to epsilon behind the plane count as on it, hence the bound of
    // -0.51 below.
    EXPECT_TRUE(f.ClipInPlace(xoPlane(0, 1, 0, 0.5f), 0.01f, false));
    EXPECT_LT(f.GetNumPoints(), 64);
    for (int i = 0; i < f.GetNumPoints(); i++) EXPECT_GE(f[i].y, -0.51f);
}

TEST_F(XoWinding, InsertIntoFullFixedWinding) {
    xoFixedWinding f;
    Ring64(f);
    const xoVec3 mid = (f[0].ToVec3() + f[1].ToVec3()) * 0.5f;
    bool inserted = true;
    std::string out = Captured([&] { inserted = f.InsertPointIfOnEdge(mid, xoPlane(0, 0, 1, 0), 0.01f); });
    EXPECT_FALSE(inserted);
    EXPECT_EQ(out, "WARNING: xoFixedWinding -> WINDING_MAX_POINTS overflowed\n");
    EXPECT_EQ(f.GetNumPoints(), 64);

    // With room the same point goes in after point 0.
    f.RemovePoint(32);
    EXPECT_TRUE(f.InsertPointIfOnEdge(mid, xoPlane(0, 0, 1, 0), 0.01f));
    EXPECT_EQ(f[1].ToVec3(), mid);
}

TEST_F(XoWinding, SplitExamples) {
    xoWinding w;
    Square(w);
    xoWinding *front = nullptr, *back = nullptr;
    // This Split leaves w untouched, which is why it can be split again below, and allocates new
    // windings that the caller deletes.
    EXPECT_EQ(w.Split(xoPlane(1, 0, 0, -1), 0.1f, front, back), SIDE_CROSS);
    ASSERT_TRUE(front && back);
    ExpectPoints(*front, {{1, 2, 0}, {2, 2, 0}, {2, 0, 0}, {1, 0, 0}});
    ExpectPoints(*back, {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 0, 0}});
    delete front;
    delete back;

    // A winding in the plane goes whole to one side by its facing: to the front when its normal
    // agrees with the plane's, to the back when it is opposed. The pointer for the other side is
    // set to nullptr.
    EXPECT_EQ(w.Split(xoPlane(0, 0, 1, 0), 0.1f, front, back), SIDE_FRONT);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(front->GetNumPoints(), 4);
    delete front;
    EXPECT_EQ(w.Split(xoPlane(0, 0, -1, 0), 0.1f, front, back), SIDE_BACK);
    EXPECT_EQ(front, nullptr);
    ASSERT_NE(back, nullptr);
    delete back;
    EXPECT_EQ(w.Split(xoPlane(1, 0, 0, -5), 0.1f, front, back), SIDE_BACK);
    delete back;
    EXPECT_EQ(w.Split(xoPlane(1, 0, 0, 5), 0.1f, front, back), SIDE_FRONT);
    delete front;

    // A shared edge splits at the same point whichever way it runs.
    xoWinding a, b;
    Fill(a, {{0, 0, 0}, {0.3f, 7, 0}, {5, 0, 0}});
    Fill(b, {{0.3f, 7, 0}, {0, 0, 0}, {-5, 3, 0}});
    // On the shared edge the signed distances are -2.9 at (0,0) and 2.79 at (0.3,7), so the cut
    // falls 2.9 / 5.69 of the way up, near (0.153, 3.568). Both windings must compute it equal
    // under ==, or a crack would open between neighbours. The limits on x and y below rule out the
    // corners and the cuts on other edges.
    const xoPlane cut(0.3f, 0.8f, 0, -2.9f);
    xoWinding *af, *ab, *bf, *bb;
    ASSERT_EQ(a.Split(cut, 0.01f, af, ab), SIDE_CROSS);
    ASSERT_EQ(b.Split(cut, 0.01f, bf, bb), SIDE_CROSS);
    bool shared = false;
    for (int i = 0; i < af->GetNumPoints(); i++)
        for (int j = 0; j < bf->GetNumPoints(); j++)
            if ((*af)[i] == (*bf)[j] && (*af)[i].y > 0.0f && (*af)[i].y < 7.0f && (*af)[i].x < 0.3f) shared = true;
    EXPECT_TRUE(shared);
    delete af;
    delete ab;
    delete bf;
    delete bb;
}

TEST_F(XoWinding, SplitFixed) {
    xoFixedWinding w, back;
    Square(w);
    Square(back);
    // Unlike the heap version, the split in place reports SIDE_ON for a winding in the plane. On
    // SIDE_BACK it leaves the points in w instead of moving them to back, so the caller has to act
    // on the result. When crossing, w becomes the front part.
    EXPECT_EQ(w.Split(&back, xoPlane(0, 0, 1, 0), 0.1f), SIDE_ON);
    EXPECT_EQ(w.GetNumPoints(), 4);
    EXPECT_EQ(back.GetNumPoints(), 4);
    EXPECT_EQ(w.Split(&back, xoPlane(1, 0, 0, 5), 0.1f), SIDE_FRONT);
    EXPECT_EQ(w.Split(&back, xoPlane(1, 0, 0, -5), 0.1f), SIDE_BACK);
    EXPECT_EQ(w.GetNumPoints(), 4);

    EXPECT_EQ(w.Split(&back, xoPlane(1, 0, 0, -1), 0.1f), SIDE_CROSS);
    ExpectPoints(w, {{1, 2, 0}, {2, 2, 0}, {2, 0, 0}, {1, 0, 0}});
    ExpectPoints(back, {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 0, 0}});
}

TEST_F(XoWinding, SplitFixedStopsWhenFull) {
    // The front part would need 65 points: the split stops with SIDE_FRONT and
    // this winding stays as it was; back holds what was gathered so far.
    xoFixedWinding f, back;
    Ring64(f);
    const xoFixedWinding before = f;
    // Starts as SIDE_CROSS, the value a completed split would give, so that SIDE_FRONT must come
    // from the call.
    int side = SIDE_CROSS;
    std::string out = Captured([&] { side = f.Split(&back, kShaveOneVertex, 0.0001f); });
    EXPECT_EQ(out, "WARNING: xoFixedWinding -> WINDING_MAX_POINTS overflowed\n");
    EXPECT_EQ(side, SIDE_FRONT);
    ASSERT_EQ(f.GetNumPoints(), 64);
    for (int i = 0; i < 64; i++) EXPECT_EQ(f[i], before[i]);
    EXPECT_LE(back.GetNumPoints(), 3);

    // The heap split makes both parts.
    xoWinding *front = nullptr, *rest = nullptr;
    EXPECT_EQ(before.Split(kShaveOneVertex, 0.0001f, front, rest), SIDE_CROSS);
    ASSERT_TRUE(front && rest);
    EXPECT_EQ(front->GetNumPoints(), 65);
    EXPECT_EQ(rest->GetNumPoints(), 3);
    // The parts must tile the original: 65 points in front and the 3-point corner cut off behind.
    EXPECT_NEAR(front->GetArea() + rest->GetArea(), before.GetArea(), 1e-3f);
    delete front;
    delete rest;
}

TEST_F(XoWinding, ConvexHullOfPoints) {
    const xoVec3 up(0, 0, 1);
    xoWinding w;
    Square(w);
    // Just the edge from (2,2) to (2,0) faces the new point, so no old point drops out. The result
    // starts at the new point and goes on clockwise from (2,0).
    w.AddToConvexHull(xoVec3(3, 1, 0), up, 0.1f);
    ExpectPoints(w, {{3, 1, 0}, {2, 0, 0}, {0, 0, 0}, {0, 2, 0}, {2, 2, 0}});
    Square(w);
    w.AddToConvexHull(xoVec3(1, 1, 0), up, 0.1f);
    ExpectPoints(w, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}});

    // Built from nothing, with duplicates and a collinear third point.
    xoWinding h;
    h.AddToConvexHull(xoVec3(0, 0, 0), up, 0.1f);
    // The second point is within epsilon of the first and is ignored. (4,0,0) is ignored as well,
    // even though it lies beyond the end of the segment, because three points on a line span no
    // polygon.
    h.AddToConvexHull(xoVec3(0.05f, 0, 0), up, 0.1f);
    EXPECT_EQ(h.GetNumPoints(), 1);
    h.AddToConvexHull(xoVec3(2, 0, 0), up, 0.1f);
    EXPECT_EQ(h.GetNumPoints(), 2);
    h.AddToConvexHull(xoVec3(4, 0, 0), up, 0.1f);
    EXPECT_EQ(h.GetNumPoints(), 2);
    // (0,0), (2,0), (0,2) in order of arrival run counter-clockwise seen from +z, so the hull has
    // to swap them to face along up.
    h.AddToConvexHull(xoVec3(0, 2, 0), up, 0.1f);
    ASSERT_EQ(h.GetNumPoints(), 3);
    xoVec3 n;
    float d;
    h.GetPlane(n, d);
    EXPECT_EQ(n, up);  // clockwise from the front whichever order the points came in

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-20.0f, 20.0f);
    std::vector<xoVec3> cloud;
    for (int i = 0; i < 200; i++) {
        cloud.push_back(xoVec3(u(rng), u(rng), 0));
        h.AddToConvexHull(cloud.back(), up, 0.01f);
    }
    h.GetPlane(n, d);
    EXPECT_EQ(n, up);
    EXPECT_TRUE(h.Check(false));
    // The tolerance is wider than the 0.01 used for building, which leaves room for points that
    // were passed over because they lay close to an edge.
    for (const xoVec3 &p : cloud) EXPECT_TRUE(h.PointInside(up, p, 0.05f));
}

TEST_F(XoWinding, ConvexHullOfWindings) {
    const xoVec3 up(0, 0, 1);
    xoWinding w, other;
    Square(w);
    Fill(other, {{2, 0, 0}, {2, 2, 0}, {4, 2, 0}, {4, 0, 0}});
    other[2].s = 0.5f;
    // The neighbour shares the edge at x = 2, so the union is a 4 by 2 rectangle. The loop below
    // looks the corner up by position, so the test does not depend on where the hull starts.
    w.AddToConvexHull(&other, up, 0.1f);
    EXPECT_NEAR(w.GetArea(), 8.0f, 1e-4f);
    bool carried = false;
    for (int i = 0; i < w.GetNumPoints(); i++)
        if (w[i].ToVec3() == xoVec3(4, 2, 0)) carried = w[i].s == 0.5f;
    EXPECT_TRUE(carried);
    // A null winding and the winding itself both add nothing.
    w.AddToConvexHull(nullptr, up, 0.1f);
    w.AddToConvexHull(&w, up, 0.1f);
    EXPECT_NEAR(w.GetArea(), 8.0f, 1e-4f);

    xoWinding empty;
    // Adding a winding to an empty one leaves it empty, whereas adding single points can start a
    // hull from nothing.
    empty.AddToConvexHull(&other, up, 0.1f);
    EXPECT_EQ(empty.GetNumPoints(), 0);

    // A fixed winding refuses a hull that cannot fit and is left alone.
    xoFixedWinding f;
    for (int i = 0; i < 40; i++) {
        float a = i * (2.0f * xoMath::PI / 40.0f);
        f.InsertPoint(xoVec3(10 * std::cos(a), -10 * std::sin(a), 0), i);
    }
    xoWinding ring(40);
    for (int i = 0; i < 40; i++) {
        float a = (i + 0.5f) * (2.0f * xoMath::PI / 40.0f);
        ring.InsertPoint(xoVec3(11 * std::cos(a), -11 * std::sin(a), 0), i);
    }
    // Both rings have 40 points, 80 together against room for 64. The outer ring encloses the
    // inner one, as its edges come within 11 * cos(4.5 degrees), about 10.97, of the centre, so a
    // count of 40 alone would not tell them apart; f[0].x being 10 does.
    Captured([&] { f.AddToConvexHull(&ring, up, 0.1f); });
    EXPECT_EQ(f.GetNumPoints(), 40);
    EXPECT_EQ(f[0].x, 10.0f);
}

TEST_F(XoWinding, TryMergeExamples) {
    const xoVec3 up(0, 0, 1);
    xoWinding a, b;
    Square(a);
    Fill(b, {{2, 0, 0}, {2, 2, 0}, {4, 2, 0}, {4, 0, 0}});
    // The shared edge runs from (2,2) to (2,0) in a and the other way in b, as it must between
    // neighbours facing the same way. The last argument decides whether its ends stay when they
    // fall on straight lines: 0 drops them and gives four points, 1 keeps them and gives six.
    std::unique_ptr<xoWinding> m(a.TryMerge(b, up, 0));
    ASSERT_TRUE(m);
    ExpectPoints(*m, {{0, 0, 0}, {0, 2, 0}, {4, 2, 0}, {4, 0, 0}});
    m.reset(a.TryMerge(b, up, 1));
    ASSERT_TRUE(m);
    ExpectPoints(*m, {{2, 0, 0}, {0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {4, 2, 0}, {4, 0, 0}});

    // No common edge.
    Fill(b, {{3, 0, 0}, {3, 2, 0}, {5, 2, 0}, {5, 0, 0}});
    EXPECT_EQ(a.TryMerge(b, up, 0), nullptr);
    // A common edge, but the union would be concave.
    Fill(b, {{2, 0, 0}, {2, 2, 0}, {4, 3, 0}, {3, -1, 0}});
    // The outline would pass (0,2), (2,2), (4,4) and so bend outward at (2,2), which makes the
    // union concave.
    Fill(b, {{2, 0, 0}, {2, 2, 0}, {4, 4, 0}, {4, 0, 0}});
    EXPECT_EQ(a.TryMerge(b, up, 0), nullptr);
    // Triangles sharing a diagonal make a square.
    xoWinding t1, t2;
    Fill(t1, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}});
    Fill(t2, {{2, 2, 0}, {2, 0, 0}, {0, 0, 0}});
    m.reset(t1.TryMerge(t2, up, 0));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetNumPoints(), 4);
    EXPECT_EQ(m->GetArea(), 4.0f);
}

TEST_F(XoWinding, ClipPropertyRandomPlanes) {
    // A convex polygon clipped by random planes keeps every point on the
    // kept side (within epsilon) and never gains area.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f), off(-8.0f, 8.0f);
    const float epsilon = 0.01f;
    for (int trial = 0; trial < 200; trial++) {
        // A random convex polygon: the hull of random points in the plane z = 0.
        xoWinding *w = new xoWinding;
        for (int i = 0; i < 12; i++) w->AddToConvexHull(xoVec3(10 * u(rng), 10 * u(rng), 0), xoVec3(0, 0, 1), 0.01f);
        // Random points may collapse into fewer than three hull points, and such a winding has no
        // area to clip.
        if (w->GetNumPoints() < 3) {
            delete w;
            continue;
        }
        xoFixedWinding fixed(*w);
        for (int cut = 0; cut < 6 && w; cut++) {
            xoVec3 n(u(rng), u(rng), 0.3f * u(rng));
            // A normal this short has lost much of its direction to chance, so the cut is skipped
            // instead of normalised.
            if (n.LengthSqr() < 0.01f) continue;
            n.Normalize();
            const xoPlane plane(n, off(rng) * 0.5f);
            const float areaBefore = w->GetArea();
            const int countBefore = w->GetNumPoints();
            // When Clip returns nullptr it has already deleted the winding. Leaving the loop then
            // reaches delete w with a null pointer, which does nothing.
            w = w->Clip(plane, epsilon, false);
            if (!w) break;
            EXPECT_LE(w->GetArea(), areaBefore * (1.0f + 1e-5f) + 1e-4f);
            // An exact cut of a convex polygon removes at least one point and adds two, a gain of
            // one at most; 4 leaves slack for points within epsilon.
            EXPECT_LE(w->GetNumPoints(), countBefore + 4);
            for (int i = 0; i < w->GetNumPoints(); i++) EXPECT_GE(plane.Distance((*w)[i].ToVec3()), -epsilon);

            // The fixed winding's split keeps the same front part.
            if (fixed.GetNumPoints() == 0) continue;
            xoFixedWinding back;
            int side = fixed.Split(&back, plane, epsilon);
            // Split leaves the points in place when all of them are behind, so they are cleared by
            // hand to match the heap winding, which Clip would have deleted.
            if (side == SIDE_BACK) fixed.Clear();
            for (int i = 0; i < fixed.GetNumPoints(); i++) EXPECT_GE(plane.Distance(fixed[i].ToVec3()), -epsilon);
            for (int i = 0; i < back.GetNumPoints(); i++) EXPECT_LE(plane.Distance(back[i].ToVec3()), epsilon);
        }
        delete w;
    }
}
