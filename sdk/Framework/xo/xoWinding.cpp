/*
 * Keeps a flat convex polygon as a ring of textured points, the last joined to the first, and
 * measures, checks, clips, splits, grows and merges it. The points run clockwise as seen from the
 * side the normal faces, and the inside tests, hulls and merges depend on that order. Cuts first
 * sort the points into front, back and on, then walk the edges, keeping points and adding one
 * where an edge crosses. Operations that grow a winding in place ask for room first, because a
 * fixed winding can refuse. Results returned by pointer are new heap objects that belong to the
 * caller.
 */
#include "xo/xoWinding.h"

#include <cmath>
#include <cstdio>

#include "xo/xoMath.h"
#include "Util/Log.h"

namespace vesk {

namespace {

// Coordinates at or beyond this value count as outside the world. A fresh polygon from
// BaseForPlane reaches past it, so IsHuge reports it until it has been clipped.
constexpr float kMaxWorldCoord = 131072.0f;
constexpr float kBaseSquareSize = 262144.0f;
// Serves three tests in Check: distance off the plane, shortest edge, and how far a point may
// stick out past an edge.
constexpr float kCheckOnEpsilon = 0.1f;
constexpr float kCheckMinArea = 1.0f;
constexpr float kTinyEdgeLength = 0.2f;
constexpr float kConcaveEpsilon = 0.2f;
// Compared with the difference of two plane distances, not with an angle.
constexpr float kParallelEpsilon = 0.0001f;
// The first is the allowance per axis when matching the ends of a shared edge, the second the
// distance within which a merged corner counts as straight.
constexpr float kMergeDistEpsilon = 0.1f;
constexpr float kMergeConvexEpsilon = 0.005f;

// Working arrays of the cutting operations: on the stack for ordinary
// polygons, on the heap for very large ones.
template <typename T, int N>
class Scratch {
public:
    // Plain element types are left unset on both paths, so entries must be written before they are
    // read.
    explicit Scratch(int n) : ptr(n <= N ? local : new T[n]) {}
    ~Scratch() {
        if (ptr != local) delete[] ptr;
    }
    // A copied ptr would point into the other object's local array, or be deleted twice.
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    T &operator[](int i) { return ptr[i]; }
    const T &operator[](int i) const { return ptr[i]; }

private:
    T local[N];
    T *ptr;
};

// Room for a polygon of WINDING_MAX_POINTS points plus the repeated entry of ClassifyPoints, or
// the up to four extra points of a cut, without going to the heap.
constexpr int kStackPoints = WINDING_MAX_POINTS + 4;

xoVec3 Pos(const xoVec5 &p) { return xoVec3(p.x, p.y, p.z); }
xoVec5 Point5(const xoVec3 &p, float s, float t) {
    xoVec5 v;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.s = s;
    v.t = t;
    return v;
}
float Dot(const xoVec3 &u, const xoVec3 &v) { return u.x * v.x + u.y * v.y + u.z * v.z; }
xoVec3 Cross(const xoVec3 &u, const xoVec3 &v) {
    return xoVec3(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
}
xoVec3 Sub(const xoVec3 &u, const xoVec3 &v) { return xoVec3(u.x - v.x, u.y - v.y, u.z - v.z); }
xoVec3 Add(const xoVec3 &u, const xoVec3 &v) { return xoVec3(u.x + v.x, u.y + v.y, u.z + v.z); }
xoVec3 Scale(const xoVec3 &u, float f) { return xoVec3(u.x * f, u.y * f, u.z * f); }
float Comp(const xoVec3 &v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
float Comp(const xoVec5 &v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
// Square roots and unit vectors through the table.
float TableSqrt(float s) { return s * xoMath::InvSqrt(s); }
// Takes the root as s * InvSqrt(s), so it carries the precision of InvSqrt.
float TableLength(const xoVec3 &v) { return TableSqrt(Dot(v, v)); }
// Has no test for a zero vector; callers must pass one that has a length.
xoVec3 Unit(const xoVec3 &v) { return Scale(v, xoMath::InvSqrt(Dot(v, v))); }

bool NearlyEqual(const xoVec3 &a, const xoVec3 &b, float epsilon) {
    return std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon;
}

// A distance equal to epsilon still counts as on: with 0.1, a point at 0.1 is on, one at 0.2 is in
// front and one at -0.2 is behind.
int Classify(float d, float epsilon) {
    if (d > epsilon) return SIDE_FRONT;
    if (d < -epsilon) return SIDE_BACK;
    return SIDE_ON;
}

// Each point's distance to the plane and side of it, counted by side; entry
// n repeats entry 0 so an edge can look at its far end.
template <typename Dists, typename Sides>
void ClassifyPoints(const xoVec5 *points, int n, const xoPlane &plane, float epsilon, Dists &dists, Sides &sides,
                    int counts[3]) {
    // The caller must zero counts and give both arrays n + 1 entries. The side values index counts
    // directly, so they must stay within 0 to 2.
    for (int i = 0; i < n; i++) {
        dists[i] = plane.Distance(Pos(points[i]));
        sides[i] = static_cast<unsigned char>(Classify(dists[i], epsilon));
        counts[sides[i]]++;
    }
    if (n > 0) {
        sides[n] = sides[0];
        dists[n] = dists[0];
    }
}

// The point where the edge a-b meets the plane; exactly on axial planes.
xoVec5 SplitPoint(const xoVec5 &a, const xoVec5 &b, float da, float db, const xoPlane &plane) {
    // The fraction of the way from a to b: distances 3 and -1 give 0.75. The callers pass ends on
    // opposite sides of the plane, so the divisor is not zero.
    float f = da / (da - db);
    float out[3];
    for (int j = 0; j < 3; j++) {
        float n = plane[j];
        // A plane holds the points where normal * p + d is zero, so normal (0, 0, 1) with d = -8
        // puts z at exactly 8. The other two components are still interpolated.
        if (n == 1.0f) out[j] = -plane.d;
        else if (n == -1.0f) out[j] = plane.d;
        else out[j] = Comp(a, j) + f * (Comp(b, j) - Comp(a, j));
    }
    xoVec5 mid;
    mid.x = out[0];
    mid.y = out[1];
    mid.z = out[2];
    // Texture coordinates take the same fraction, so the mapping does not shift along the cut
    // edge.
    mid.s = a.s + f * (b.s - a.s);
    mid.t = a.t + f * (b.t - a.t);
    return mid;
}

}  // namespace

// ---------------------------------------------------------------------------
// Storage

xoWinding::xoWinding() : numPoints(0), points(nullptr), capacity(0) {}

// Reserves room for n points, but the winding starts empty; callers fill points and then set
// numPoints.
xoWinding::xoWinding(int n) : numPoints(0), points(nullptr), capacity(0) {
    if (n > 0) ReAllocate(n, false);
}

xoWinding::xoWinding(const xoWinding &other) : numPoints(0), points(nullptr), capacity(0) {
    if (other.numPoints > 0 && ReAllocate(other.numPoints, false)) {
        for (int i = 0; i < other.numPoints; i++) points[i] = other.points[i];
        numPoints = other.numPoints;
    }
}

xoWinding &xoWinding::operator=(const xoWinding &other) {
    if (this == &other) return *this;
    // On refusal the old contents stay whole. Nothing needs keeping when the array grows, as the
    // points are overwritten next.
    if (!EnsureCapacity(other.numPoints, false)) return *this;
    for (int i = 0; i < other.numPoints; i++) points[i] = other.points[i];
    numPoints = other.numPoints;
    return *this;
}

xoWinding::~xoWinding() { delete[] points; }

// Gives the storage back as well; the fixed winding has its own version that only resets the
// count.
void xoWinding::Clear() {
    numPoints = 0;
    delete[] points;
    points = nullptr;
    capacity = 0;
}

// Without keep the new points are unset while numPoints still has its old value, so the caller
// must fill them and set the count. The base version always returns true.
bool xoWinding::ReAllocate(int n, bool keep) {
    if (n <= capacity) return true;
    // Rounds up to a multiple of four, 5 to 8 for example, so that appending does not reallocate
    // at every point.
    n = (n + 3) & ~3;
    xoVec5 *fresh = new xoVec5[n];
    if (points) {
        if (keep) {
            for (int i = 0; i < numPoints; i++) fresh[i] = points[i];
        }
        delete[] points;
    }
    points = fresh;
    capacity = n;
    return true;
}

// Points gained by growing are unset. Shrinking only lowers the count and keeps the storage.
bool xoWinding::SetNumPoints(int n) {
    if (n < 0) n = 0;
    if (!EnsureCapacity(n, true)) return false;
    numPoints = n;
    return true;
}

// p must not refer to a point of this winding, because growing frees the old array before p is
// read.
bool xoWinding::AppendPoint(const xoVec5 &p) {
    if (!EnsureCapacity(numPoints + 1, true)) return false;
    points[numPoints++] = p;
    return true;
}

// ---------------------------------------------------------------------------
// Editing

xoWinding *xoWinding::Copy() const {
    xoWinding *w = new xoWinding(numPoints);
    for (int i = 0; i < numPoints; i++) w->points[i] = points[i];
    w->numPoints = numPoints;
    return w;
}

// Running the points the other way makes the copy face the opposite side.
xoWinding *xoWinding::Reverse() const {
    xoWinding *w = new xoWinding(numPoints);
    for (int i = 0; i < numPoints; i++) w->points[numPoints - 1 - i] = points[i];
    w->numPoints = numPoints;
    return w;
}

void xoWinding::ReverseSelf() {
    // Swaps pairs from the ends inwards; with an odd count the middle point stays where it is.
    for (int i = 0; i < numPoints / 2; i++) {
        xoVec5 v = points[i];
        points[i] = points[numPoints - 1 - i];
        points[numPoints - 1 - i] = v;
    }
}

void xoWinding::RemovePoint(int index) {
    if (index < 0 || index >= numPoints) {
        LogPrintf("xoWinding::removePoint: point out of range\n");
        return;
    }
    // Closes the gap in order, since the sequence of the points is the shape of the polygon.
    for (int i = index; i < numPoints - 1; i++) points[i] = points[i + 1];
    numPoints--;
}

// An index equal to numPoints appends. The new point gets texture coordinates 0, 0, not values
// taken from its neighbours.
void xoWinding::InsertPoint(const xoVec3 &point, int index) {
    if (index > numPoints) {
        LogPrintf("xoWinding::insertPoint: spot > numPoints\n");
        return;
    }
    if (index < 0) {
        LogPrintf("xoWinding::insertPoint: spot < 0\n");
        return;
    }
    // A fixed winding that is full refuses the growth: leave it as it is.
    if (!EnsureCapacity(numPoints + 1, true)) return;
    // Moves from the end downwards so that no point is overwritten before it has been moved.
    for (int i = numPoints; i > index; i--) points[i] = points[i - 1];
    points[index] = Point5(point, 0.0f, 0.0f);
    numPoints++;
}

void xoWinding::RemoveEqualPoints(float epsilon) {
    for (int i = 0; i < numPoints;) {
        // Compares with the point before, where point 0 looks back at the last one. After a
        // removal i stays, because the next point has moved into its place. A single remaining
        // point is its own predecessor and goes too when epsilon is positive.
        xoVec3 d = Sub(Pos(points[i]), Pos(points[(i + numPoints - 1) % numPoints]));
        if (Dot(d, d) < epsilon * epsilon) {
            RemovePoint(i);
        } else {
            i++;
        }
    }
}

void xoWinding::RemoveColinearPoints(const xoVec3 &normal, float epsilon) {
    if (numPoints <= 3) return;
    for (int i = 0; i < numPoints;) {
        xoVec3 prev = Pos(points[(i + numPoints - 1) % numPoints]);
        xoVec3 next = Pos(points[(i + 1) % numPoints]);
        xoVec3 cur = Pos(points[i]);
        // A unit vector in the polygon's plane, at right angles to the edge from prev to cur. If
        // next lies within epsilon of that edge's line, cur adds no corner: of (0, 0), (5, 0),
        // (10, 0) the middle one goes.
        xoVec3 edgeNormal = Unit(Cross(Sub(cur, prev), normal));
        if (std::fabs(Dot(edgeNormal, next) - Dot(edgeNormal, cur)) <= epsilon) {
            RemovePoint(i);
        } else {
            i++;
        }
    }
}

// True only when a point was added; a point that falls on an existing corner gives false, as does
// one off the plane or away from the edges.
bool xoWinding::InsertPointIfOnEdge(const xoVec3 &point, const xoPlane &plane, float epsilon) {
    if (std::fabs(plane.Distance(point)) > epsilon) return false;
    xoVec3 normal = plane.Normal();
    for (int i = 0; i < numPoints; i++) {
        xoVec3 p0 = Pos(points[i]);
        xoVec3 p1 = Pos(points[(i + 1) % numPoints]);
        xoVec3 edgeNormal = Unit(Cross(Sub(p1, p0), normal));
        if (std::fabs(Dot(edgeNormal, Sub(point, p0))) > epsilon) continue;
        // Crossing the edge normal with the plane normal again gives the unit direction from p0 to
        // p1, so t and u are distances along the edge.
        xoVec3 edgeDir = Cross(normal, edgeNormal);
        float t = Dot(edgeDir, Sub(point, p0));
        if (t > -epsilon && t < epsilon) return false;  // on the edge's first point
        if (t <= -epsilon) continue;
        float u = Dot(edgeDir, Sub(point, p1));
        // On an edge of length 10 a point 4 along has t = 4 and u = -6: it lies between the ends
        // and goes in after point i. Past the far end the search moves on to the next edge.
        if (u <= -epsilon) {
            // A full fixed winding refuses the point: report that, not success.
            const int before = numPoints;
            InsertPoint(point, i + 1);
            return numPoints > before;
        }
        if (u < epsilon) return false;  // on the edge's second point
    }
    return false;
}

// normal must be a unit vector, and dist is normal * p, the negative of a plane's d.
void xoWinding::BaseForPlane(const xoVec3 &normal, float dist) {
    xoVec3 left;
    float r2 = normal.x * normal.x + normal.y * normal.y;
    if (r2 != 0.0f) {
        float inv = xoMath::InvSqrt(r2);
        left = xoVec3(-normal.y * inv, normal.x * inv, 0.0f);
    } else {
        left = xoVec3(1.0f, 0.0f, 0.0f);
    }
    // For normal (0, 0, 1) left is (1, 0, 0) and up is (0, -1, 0). The corners then run (+, +),
    // (+, -), (-, -), (-, +), clockwise from above, so that GetPlane returns the same normal.
    xoVec3 up = Cross(left, normal);
    // The scale is applied to both sides of the centre, so the finished square is twice
    // kBaseSquareSize wide.
    left = Scale(left, kBaseSquareSize);
    up = Scale(up, kBaseSquareSize);
    xoVec3 org = Scale(normal, dist);

    if (!EnsureCapacity(4, false)) return;
    numPoints = 4;
    points[0] = Point5(Add(Sub(org, up), left), 0.0f, 0.0f);
    points[1] = Point5(Add(Add(org, up), left), 0.0f, 0.0f);
    points[2] = Point5(Sub(Add(org, up), left), 0.0f, 0.0f);
    points[3] = Point5(Sub(Sub(org, up), left), 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------
// Queries

float xoWinding::GetArea() const {
    float total = 0.0f;
    if (numPoints < 3) return 0.0f;
    xoVec3 p0 = Pos(points[0]);
    // Fans the polygon into triangles from point 0. Each cross product is as long as twice its
    // triangle's area, hence the half at the end: a 4 by 4 square sums 16 + 16 and returns 16.
    for (int i = 2; i < numPoints; i++) {
        xoVec3 cross = Cross(Sub(Pos(points[i - 1]), p0), Sub(Pos(points[i]), p0));
        total += TableLength(cross);
    }
    return total * 0.5f;
}

float xoWinding::TriangleArea(const xoVec3 &a, const xoVec3 &b, const xoVec3 &c) {
    return 0.5f * TableLength(Cross(Sub(b, a), Sub(c, a)));
}

float xoWinding::GetRadius(const xoVec3 &center) const {
    float radiusSqr = 0.0f;
    // Compares squared distances and takes one root at the end.
    for (int i = 0; i < numPoints; i++) {
        xoVec3 d = Sub(Pos(points[i]), center);
        float r = Dot(d, d);
        if (r > radiusSqr) radiusSqr = r;
    }
    return TableSqrt(radiusSqr);
}

// The average of the corners, not the centre of area: extra points along one edge pull it that
// way.
xoVec3 xoWinding::GetCenter() const {
    // No points: the origin rather than a division by zero.
    if (numPoints <= 0) return xoVec3(0.0f, 0.0f, 0.0f);
    xoVec3 sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < numPoints; i++) sum = Add(sum, Pos(points[i]));
    return Scale(sum, 1.0f / static_cast<float>(numPoints));
}

// dist is normal * p for points on the plane, the opposite sign of xoPlane's d. Fewer than three
// points give a zero normal.
void xoWinding::GetPlane(xoVec3 &normal, float &dist) const {
    if (numPoints < 3) {
        normal = xoVec3(0.0f, 0.0f, 0.0f);
        dist = 0.0f;
        return;
    }
    xoVec3 center = GetCenter();
    // Point 1 comes before point 0 in the cross product, so the normal faces the side from which
    // the points run clockwise. For (1, 1), (1, -1), (-1, -1), (-1, 1) it is +Z.
    xoVec3 v1 = Sub(Pos(points[1]), center);
    xoVec3 v2 = Sub(Pos(points[0]), center);
    normal = Unit(Cross(v1, v2));
    dist = Dot(normal, Pos(points[0]));
}

void xoWinding::GetPlane(xoPlane &plane) const {
    if (numPoints < 3) {
        plane = plane_origin;
        return;
    }
    xoVec3 center = GetCenter();
    xoVec3 v1 = Sub(Pos(points[1]), center);
    xoVec3 v2 = Sub(Pos(points[0]), center);
    xoVec3 n = Unit(Cross(v1, v2));
    // Make axial normals exact.
    if (n.x == 0.0f && n.y == 0.0f) {
        // The rounded root may leave a lone component just off 1. SplitPoint recognises axial
        // planes by comparing with exactly 1 or -1, so it has to be exact.
        n.z = n.z > 0.0f ? 1.0f : -1.0f;
    } else if (n.x == 0.0f && n.z == 0.0f) {
        n.y = n.y > 0.0f ? 1.0f : -1.0f;
    } else if (n.y == 0.0f && n.z == 0.0f) {
        n.x = n.x > 0.0f ? 1.0f : -1.0f;
    } else if (std::fabs(n.x) == 1.0f) {
        n.y = 0.0f;
        n.z = 0.0f;
    } else if (std::fabs(n.y) == 1.0f) {
        n.x = 0.0f;
        n.z = 0.0f;
    } else if (std::fabs(n.z) == 1.0f) {
        n.x = 0.0f;
        n.y = 0.0f;
    }
    plane.SetNormal(n);
    // Taken after the normal is corrected, so that point 0 lies on the final plane.
    plane.d = -Dot(n, Pos(points[0]));
}

void xoWinding::GetBounds(xoBounds &bounds) const {
    if (numPoints <= 0) {
        // An empty winding gives cleared bounds, not a box around the origin.
        bounds.Clear();
        return;
    }
    bounds[0] = Pos(points[0]);
    bounds[1] = bounds[0];
    for (int i = 1; i < numPoints; i++) bounds.AddPoint(Pos(points[i]));
}

// Gives the signed distance of the nearest point, or 0 when the points lie on both sides.
// Distances 5 and 2 give 2, and -5 and -2 give -2. With no points the result is INFINITY.
float xoWinding::PlaneDistance(const xoPlane &plane) const {
    float min = xoMath::INFINITY;
    float max = -xoMath::INFINITY;
    for (int i = 0; i < numPoints; i++) {
        float d = plane.Distance(Pos(points[i]));
        if (d < min) {
            // The extremes so far already include the other side, so the plane cuts the polygon
            // and the remaining points cannot change the answer.
            if (!std::signbit(max) && std::signbit(d)) return 0.0f;
            min = d;
        }
        if (d > max) {
            if (std::signbit(min) && !std::signbit(d)) return 0.0f;
            max = d;
        }
    }
    if (std::signbit(min)) return std::signbit(max) ? max : 0.0f;
    return min;
}

// Points within epsilon of the plane have no say, so SIDE_ON means that none was clearly off it;
// an empty winding gives that too.
int xoWinding::PlaneSide(const xoPlane &plane, float epsilon) const {
    bool front = false, back = false;
    for (int i = 0; i < numPoints; i++) {
        float d = plane.Distance(Pos(points[i]));
        if (d < -epsilon) {
            if (front) return SIDE_CROSS;
            back = true;
        } else if (d > epsilon) {
            if (back) return SIDE_CROSS;
            front = true;
        }
    }
    if (back) return SIDE_BACK;
    if (front) return SIDE_FRONT;
    return SIDE_ON;
}

// normal1 and dist1 describe this winding's plane, normal2 and dist2 the other's, with dist as
// normal * p. One point more than kConcaveEpsilon in front of the opposite plane is enough.
bool xoWinding::PlanesConcave(const xoWinding &other, const xoVec3 &normal1, const xoVec3 &normal2, float dist1,
                              float dist2) const {
    for (int i = 0; i < numPoints; i++) {
        if (Dot(normal2, Pos(points[i])) - dist2 > kConcaveEpsilon) return true;
    }
    for (int i = 0; i < other.numPoints; i++) {
        if (Dot(normal1, Pos(other.points[i])) - dist1 > kConcaveEpsilon) return true;
    }
    return false;
}

bool xoWinding::PointInside(const xoVec3 &normal, const xoVec3 &point, float epsilon) const {
    for (int i = 0; i < numPoints; i++) {
        xoVec3 p0 = Pos(points[i]);
        xoVec3 dir = Sub(Pos(points[(i + 1) % numPoints]), p0);
        // With the points clockwise this vector faces into the polygon. It is as long as the edge,
        // so epsilon is weighed by edge length and is not a plain distance. Any offset of the
        // point along the normal has no effect.
        xoVec3 inward = Cross(dir, normal);
        if (Dot(Sub(point, p0), inward) < -epsilon) return false;
    }
    return true;
}

bool xoWinding::LineIntersection(const xoPlane &windingPlane, const xoVec3 &start, const xoVec3 &end,
                                 bool backFaceCull) const {
    float front = windingPlane.Distance(start);
    float back = windingPlane.Distance(end);
    // Both ends strictly on one side cannot meet the plane; an end exactly on it goes on to the
    // test below.
    if (front < 0.0f && back < 0.0f) return false;
    if (front > 0.0f && back > 0.0f) return false;
    if (backFaceCull && front < 0.0f) return false;

    xoVec3 mid;
    // The segment runs almost along the plane, and dividing by so small a difference would throw
    // the point far off.
    if (std::fabs(front - back) < kParallelEpsilon) {
        mid = end;
    } else {
        // Distances 3 and -1 give f = 0.75, three quarters of the way from start to end.
        float f = front / (front - back);
        mid = Add(start, Scale(Sub(end, start), f));
    }
    return PointInside(windingPlane.Normal(), mid, 0.0f);
}

bool xoWinding::RayIntersection(const xoPlane &windingPlane, const xoVec3 &start, const xoVec3 &dir, float &scale,
                                bool backFaceCull) const {
    scale = 0.0f;
    if (numPoints <= 0) return false;
    bool firstSide = false;
    for (int i = 0; i < numPoints; i++) {
        xoVec3 a = Sub(Pos(points[(i + 1) % numPoints]), start);
        xoVec3 b = Sub(Pos(points[i]), start);
        // The sign tells on which side of this edge the line along dir passes. It goes through the
        // polygon only if the sign is the same for every edge, which needs no intersection point.
        bool side = Dot(dir, Cross(a, b)) > 0.0f;
        if (i == 0) firstSide = side;
        else if (side != firstSide) return false;
    }
    if (backFaceCull && !firstSide) return false;
    float denom = Dot(windingPlane.Normal(), dir);
    // The hit is start + dir * scale: from 5 above the plane z = 0 with dir (0, 0, -1) scale is 5.
    // A plane behind the start gives a negative scale and is not rejected.
    if (denom != 0.0f) scale = -windingPlane.Distance(start) / denom;
    return true;
}

// Fewer than three edges above kTinyEdgeLength means tiny, so a long sliver with only two real
// edges counts as well as a small polygon.
bool xoWinding::IsTiny() const {
    int edges = 0;
    for (int i = 0; i < numPoints; i++) {
        xoVec3 d = Sub(Pos(points[(i + 1) % numPoints]), Pos(points[i]));
        if (TableLength(d) > kTinyEdgeLength) {
            if (++edges == 3) return false;
        }
    }
    return true;
}

bool xoWinding::IsHuge() const {
    for (int i = 0; i < numPoints; i++) {
        for (int j = 0; j < 3; j++) {
            float c = Comp(points[i], j);
            if (c <= -kMaxWorldCoord || c >= kMaxWorldCoord) return true;
        }
    }
    return false;
}

bool xoWinding::Check(bool print) const {
    if (numPoints < 3) {
        if (print) LogPrintf("xoWinding::Check: only %i points.\n", numPoints);
        return false;
    }
    // Points and area are tested before GetPlane, which needs a polygon with real extent to give a
    // usable normal.
    float area = GetArea();
    if (area < kCheckMinArea) {
        if (print) LogPrintf("xoWinding::Check: tiny area: %f\n", area);
        return false;
    }
    xoPlane plane;
    GetPlane(plane);
    xoVec3 normal = plane.Normal();
    for (int i = 0; i < numPoints; i++) {
        xoVec3 p1 = Pos(points[i]);
        for (int j = 0; j < 3; j++) {
            float c = Comp(p1, j);
            if (c >= kMaxWorldCoord || c <= -kMaxWorldCoord) {
                // 'X' + j names the axis: j = 1 prints Y.
                if (print) LogPrintf("xoWinding::Check: point %d outside world %c-axis: %f\n", i, 'X' + j, c);
                return false;
            }
        }
        float d = plane.Distance(p1);
        if (d < -kCheckOnEpsilon || d > kCheckOnEpsilon) {
            if (print) LogPrintf("xoWinding::Check: point %d off plane.\n", i);
            return false;
        }
        xoVec3 p2 = Pos(points[(i + 1) % numPoints]);
        xoVec3 dir = Sub(p2, p1);
        if (TableLength(dir) < kCheckOnEpsilon) {
            if (print) LogPrintf("xoWinding::Check: edge %d is degenerate.\n", i);
            return false;
        }
        // Here the cross product is taken the other way round from PointInside, so the vector
        // faces outwards. In a convex polygon no other point lies further out than the edge
        // itself.
        xoVec3 edgeNormal = Unit(Cross(normal, dir));
        float edgeDist = Dot(edgeNormal, p1) + kCheckOnEpsilon;
        for (int k = 0; k < numPoints; k++) {
            if (k == i) continue;
            if (Dot(edgeNormal, Pos(points[k])) > edgeDist) {
                if (print) LogPrintf("xoWinding::Check: non-convex.\n");
                return false;
            }
        }
    }
    return true;
}

void xoWinding::Print() const {
    for (int i = 0; i < numPoints; i++) {
        LogPrintf("(%5.1f, %5.1f, %5.1f)\n", points[i].x, points[i].y, points[i].z);
    }
}

// ---------------------------------------------------------------------------
// Clipping and splitting

xoWinding::ClipResult xoWinding::ClipPoints(const xoPlane &plane, float epsilon, bool keepOn) {
    const int n = numPoints;
    Scratch<float, kStackPoints> dists(n + 1);
    Scratch<unsigned char, kStackPoints> sides(n + 1);
    int counts[3] = {0, 0, 0};
    ClassifyPoints(points, n, plane, epsilon, dists, sides, counts);

    // Nothing in front. With keepOn a polygon lying in the plane survives whole; otherwise nothing
    // is left of it.
    if (!counts[SIDE_FRONT]) {
        if (keepOn && !counts[SIDE_BACK]) return CLIP_KEPT;
        return CLIP_EMPTY;
    }
    if (!counts[SIDE_BACK]) return CLIP_KEPT;

    // A plane crosses the outline of a convex polygon twice, so four extra places are ample.
    // Should they run out, the winding is left as it was, because its points are only written at
    // the end.
    const int maxPts = n + 4;
    Scratch<xoVec5, kStackPoints> list(maxPts);
    int count = 0;
    for (int i = 0; i < n; i++) {
        const xoVec5 &p1 = points[i];
        if (sides[i] == SIDE_ON) {
            if (count >= maxPts) return CLIP_KEPT;
            list[count++] = p1;
            continue;
        }
        if (sides[i] == SIDE_FRONT) {
            if (count >= maxPts) return CLIP_KEPT;
            list[count++] = p1;
        }
        // A new point is needed only where an edge goes from front to back or the reverse; an end
        // that is on the plane is added in its own turn. A square with one corner behind keeps
        // three points and gains two.
        if (sides[i + 1] == SIDE_ON || sides[i + 1] == sides[i]) continue;
        if (count >= maxPts) return CLIP_KEPT;
        list[count++] = SplitPoint(p1, points[(i + 1) % n], dists[i], dists[i + 1], plane);
    }

    if (!EnsureCapacity(count, false)) return CLIP_KEPT;
    for (int i = 0; i < count; i++) points[i] = list[i];
    numPoints = count;
    return CLIP_CHANGED;
}

// May delete this winding, so it must come from new, and the caller has to go on with the returned
// pointer instead of the old one.
xoWinding *xoWinding::Clip(const xoPlane &plane, float epsilon, bool keepOn) {
    if (ClipPoints(plane, epsilon, keepOn) == CLIP_EMPTY) {
        delete this;
        return nullptr;
    }
    return this;
}

// For windings that must not be deleted: when nothing is left the count drops to zero and the
// storage stays.
bool xoWinding::ClipInPlace(const xoPlane &plane, float epsilon, bool keepOn) {
    if (ClipPoints(plane, epsilon, keepOn) == CLIP_EMPTY) {
        numPoints = 0;
        return false;
    }
    return true;
}

// front and back are overwritten without being released, and the caller owns what they receive. If
// the plane does not cut, the one on that side gets a full copy and the other is null.
int xoWinding::Split(const xoPlane &plane, float epsilon, xoWinding *&front, xoWinding *&back) const {
    const int n = numPoints;
    Scratch<float, kStackPoints> dists(n + 1);
    Scratch<unsigned char, kStackPoints> sides(n + 1);
    int counts[3] = {0, 0, 0};
    ClassifyPoints(points, n, plane, epsilon, dists, sides, counts);
    front = nullptr;
    back = nullptr;

    // Lying in the plane: the polygon's own facing decides.
    if (!counts[SIDE_FRONT] && !counts[SIDE_BACK]) {
        xoPlane windingPlane;
        GetPlane(windingPlane);
        if (Dot(windingPlane.Normal(), plane.Normal()) > 0.0f) {
            front = Copy();
            return SIDE_FRONT;
        }
        back = Copy();
        return SIDE_BACK;
    }
    if (!counts[SIDE_FRONT]) {
        back = Copy();
        return SIDE_BACK;
    }
    if (!counts[SIDE_BACK]) {
        front = Copy();
        return SIDE_FRONT;
    }

    const int maxPts = n + 4;
    xoWinding *f = new xoWinding(maxPts);
    xoWinding *b = new xoWinding(maxPts);
    for (int i = 0; i < n; i++) {
        const xoVec5 &p1 = points[i];
        // A point on the plane belongs to the outline of both halves.
        if (sides[i] == SIDE_ON) {
            f->AppendPoint(p1);
            b->AppendPoint(p1);
            continue;
        }
        if (sides[i] == SIDE_FRONT) f->AppendPoint(p1);
        if (sides[i] == SIDE_BACK) b->AppendPoint(p1);
        if (sides[i + 1] == SIDE_ON || sides[i + 1] == sides[i]) continue;

        // Always cut from the front point towards the back one, so that an
        // edge shared with a neighbour splits at the same point both ways.
        const xoVec5 &p2 = points[(i + 1) % n];
        xoVec5 mid = sides[i] == SIDE_FRONT ? SplitPoint(p1, p2, dists[i], dists[i + 1], plane)
                                            : SplitPoint(p2, p1, dists[i + 1], dists[i], plane);
        f->AppendPoint(mid);
        b->AppendPoint(mid);
    }
    if (f->numPoints > maxPts || b->numPoints > maxPts) {
        LogPrintf("xoWinding::Split: points exceeded estimate.\n");
    }
    front = f;
    back = b;
    return SIDE_CROSS;
}

// ---------------------------------------------------------------------------
// Convex hulls

void xoWinding::HullAddPoint(const xoVec5 &point, const xoVec3 &normal, float epsilon, bool unitEdges,
                             xoVec5 *scratch) {
    const int n = numPoints;
    Scratch<unsigned char, kStackPoints> sees(n);
    xoVec3 p = Pos(point);
    bool outside = false;
    for (int i = 0; i < n; i++) {
        xoVec3 p0 = Pos(points[i]);
        xoVec3 dir = Sub(Pos(points[(i + 1) % n]), p0);
        // With unit edges d is a true distance; without them it grows with the edge length, and so
        // does the meaning of epsilon.
        if (unitEdges) dir = Unit(dir);
        xoVec3 outward = Cross(normal, dir);
        float d = Dot(Sub(p, p0), outward);
        // The point must be clearly outside some edge to change the hull. An edge nearly in line
        // with the point is marked as seen too, so that it is replaced and leaves no almost
        // straight corner.
        if (d >= epsilon) outside = true;
        sees[i] = d >= -epsilon;
    }
    if (!outside) return;

    int i = 0;
    // Finds where the run of seen edges begins. If every edge is marked there is no such place,
    // and the hull stays unchanged.
    for (; i < n; i++) {
        if (!sees[i] && sees[(i + 1) % n]) break;
    }
    if (i >= n) return;

    int count = 0;
    scratch[count++] = point;
    // Corners between two seen edges fall inside the new hull and are dropped. On a square with
    // only edge 1 seen, i is 0 and the list becomes the new point followed by corners 2, 3, 0, 1.
    // scratch needs n + 1 places.
    for (int k = i + 1; k <= i + n; k++) {
        int k0 = k % n;
        int k1 = (k + 1) % n;
        if (!(sees[k0] && sees[k1])) scratch[count++] = points[k1];
    }
    if (!EnsureCapacity(count, false)) return;
    for (int k = 0; k < count; k++) points[k] = scratch[k];
    numPoints = count;
}

void xoWinding::AddToConvexHull(const xoVec3 &point, const xoVec3 &normal, float epsilon) {
    // The first three points go straight into the storage: make room first.
    if (numPoints < 3 && !EnsureCapacity(3, true)) return;
    switch (numPoints) {
        case 0:
            points[0] = Point5(point, 0.0f, 0.0f);
            numPoints = 1;
            return;
        case 1:
            if (NearlyEqual(Pos(points[0]), point, epsilon)) return;
            points[1] = Point5(point, 0.0f, 0.0f);
            numPoints = 2;
            return;
        case 2: {
            xoVec3 p0 = Pos(points[0]);
            xoVec3 p1 = Pos(points[1]);
            if (NearlyEqual(p0, point, epsilon) || NearlyEqual(p1, point, epsilon)) return;
            // A zero cross product means the three points lie on one line, which spans no triangle
            // yet; the winding stays at two points.
            xoVec3 c = Cross(Sub(point, p0), Sub(p1, p0));
            if (c.x == 0.0f && c.y == 0.0f && c.z == 0.0f) return;
            // Puts the three points in the order that makes the triangle face along normal, which
            // the later hull steps rely on.
            if (Dot(c, normal) > 0.0f) {
                points[2] = Point5(point, 0.0f, 0.0f);
            } else {
                points[2] = points[1];
                points[1] = Point5(point, 0.0f, 0.0f);
            }
            numPoints = 3;
            return;
        }
        default: {
            Scratch<xoVec5, kStackPoints> list(numPoints + 1);
            HullAddPoint(Point5(point, 0.0f, 0.0f), normal, epsilon, false, &list[0]);
            return;
        }
    }
}

void xoWinding::AddToConvexHull(const xoWinding *other, const xoVec3 &normal, float epsilon) {
    // The hull of a winding and itself is the winding.
    if (!other || other == this) return;
    // Reserves for the case that all points of both windings end up on the hull. An empty winding
    // stays empty here, since there is no outline to grow from.
    if (!EnsureCapacity(numPoints + other->numPoints, true)) return;
    Scratch<xoVec5, kStackPoints> list(numPoints + other->numPoints + 1);
    for (int j = 0; j < other->numPoints && numPoints > 0; j++) {
        // These points keep their texture coordinates, unlike a single added point, which gets 0,
        // 0. Edges are measured at unit length, so epsilon is a distance.
        HullAddPoint(other->points[j], normal, epsilon, true, &list[0]);
    }
}

// ---------------------------------------------------------------------------
// Merging

xoWinding *xoWinding::TryMerge(const xoWinding &other, const xoVec3 &planeNormal, int keep) const {
    const int n1 = numPoints;
    const int n2 = other.numPoints;
    if (n1 <= 0 || n2 <= 0) return nullptr;

    int i = 0, j = 0;
    bool found = false;
    for (i = 0; i < n1 && !found; i++) {
        xoVec3 p1 = Pos(points[i]);
        xoVec3 p2 = Pos(points[(i + 1) % n1]);
        for (j = 0; j < n2; j++) {
            xoVec3 p3 = Pos(other.points[j]);
            xoVec3 p4 = Pos(other.points[(j + 1) % n2]);
            // The shared edge runs the other way in the other winding.
            if (NearlyEqual(p1, p4, kMergeDistEpsilon) && NearlyEqual(p2, p3, kMergeDistEpsilon)) {
                found = true;
                break;
            }
        }
        // Leaves before the loop steps on, so i and j still name the shared edge in their
        // windings.
        if (found) break;
    }
    if (!found) return nullptr;

    xoVec3 p1 = Pos(points[i]);
    xoVec3 p2 = Pos(points[(i + 1) % n1]);

    // Corner at p1: the other winding's point after the edge must not lie
    // outside the edge that leads into p1.
    xoVec3 back = Pos(points[(i + n1 - 1) % n1]);
    // Faces out of the polygon, so a positive dot below means a dent at this corner, and the
    // merged outline would not be convex.
    xoVec3 normal = Unit(Cross(planeNormal, Sub(p1, back)));
    back = Pos(other.points[(j + 2) % n2]);
    float dot = Dot(normal, Sub(back, p1));
    if (dot > kMergeConvexEpsilon) return nullptr;
    // Within kMergeConvexEpsilon of a straight line the corner is not a real one, and it is left
    // out unless keep is set.
    bool keep1 = dot < -kMergeConvexEpsilon;

    // Corner at p2, the same with the edge leaving p2.
    back = Pos(points[(i + 2) % n1]);
    normal = Unit(Cross(planeNormal, Sub(back, p2)));
    // The other winding runs the shared edge from p2 to p1, so its neighbour of p2 is the point
    // before j.
    back = Pos(other.points[(j + n2 - 1) % n2]);
    dot = Dot(normal, Sub(back, p2));
    if (dot > kMergeConvexEpsilon) return nullptr;
    bool keep2 = dot < -kMergeConvexEpsilon;

    // Each loop leaves out one point, so at most n1 + n2 - 2 are written and the direct writes
    // stay within the reserved room.
    xoWinding *merged = new xoWinding(n1 + n2);
    // Starts at p2 and stops short of p1, which the second loop supplies from the other winding.
    // Two squares joined along an edge give 3 + 3 = 6 points, or 4 when both corners are straight
    // and keep is 0.
    for (int k = (i + 1) % n1; k != i; k = (k + 1) % n1) {
        if (!keep && k == (i + 1) % n1 && !keep2) continue;
        merged->points[merged->numPoints++] = points[k];
    }
    for (int l = (j + 1) % n2; l != j; l = (l + 1) % n2) {
        if (!keep && l == (j + 1) % n2 && !keep1) continue;
        merged->points[merged->numPoints++] = other.points[l];
    }
    return merged;
}

// ---------------------------------------------------------------------------
// Fixed winding

xoFixedWinding::xoFixedWinding() {
    // The base constructor has left the winding empty with no storage; from here on it uses the
    // array inside the object.
    points = data;
    capacity = WINDING_MAX_POINTS;
}

xoFixedWinding::xoFixedWinding(int n) {
    points = data;
    capacity = WINDING_MAX_POINTS;
    if (n > 0) ReAllocate(n, false);
}

// Assigns instead of using the base copy constructor, which would allocate a heap array. If other
// has too many points the result stays empty.
xoFixedWinding::xoFixedWinding(const xoWinding &other) : xoFixedWinding() { xoWinding::operator=(other); }

// Needed although it looks like the default: a member-wise copy would leave points aimed at the
// other object's array.
xoFixedWinding::xoFixedWinding(const xoFixedWinding &other) : xoFixedWinding() { xoWinding::operator=(other); }

xoFixedWinding &xoFixedWinding::operator=(const xoWinding &other) {
    xoWinding::operator=(other);
    return *this;
}

xoFixedWinding &xoFixedWinding::operator=(const xoFixedWinding &other) {
    xoWinding::operator=(other);
    return *this;
}

xoFixedWinding::~xoFixedWinding() {
    // The inline array is not the base's to release.
    points = nullptr;
}

// Keeps the inline array, which must not be deleted.
void xoFixedWinding::Clear() { numPoints = 0; }

// The storage cannot grow and the points never move, so keep has no effect; a false return means
// the winding is unchanged.
bool xoFixedWinding::ReAllocate(int n, bool keep) {
    if (n <= WINDING_MAX_POINTS) return true;
    LogPrintf("WARNING: xoFixedWinding -> WINDING_MAX_POINTS overflowed\n");
    return false;
}

// Unlike the base version it keeps the front part in this object and writes the other part to
// back, which may be null but must not be this winding. When the plane does not cut, neither
// winding is changed and the side is returned, SIDE_ON included.
int xoFixedWinding::Split(xoFixedWinding *back, const xoPlane &plane, float epsilon) {
    const int n = numPoints;
    float dists[WINDING_MAX_POINTS + 4];
    unsigned char sides[WINDING_MAX_POINTS + 4];
    int counts[3] = {0, 0, 0};
    ClassifyPoints(points, n, plane, epsilon, dists, sides, counts);

    if (!counts[SIDE_BACK]) return counts[SIDE_FRONT] ? SIDE_FRONT : SIDE_ON;
    if (!counts[SIDE_FRONT]) return SIDE_BACK;

    if (back) back->numPoints = 0;
    // Collects the front part separately, as the loop is still reading the original points. If a
    // part overflows, this winding is unchanged and SIDE_FRONT is returned, while back may already
    // hold some points.
    xoFixedWinding out;
    // A part that refuses to grow stops the split.
    auto add = [](xoFixedWinding *w, const xoVec5 &p) { return w == nullptr || w->AppendPoint(p); };
    for (int i = 0; i < n; i++) {
        const xoVec5 &p1 = points[i];
        if (sides[i] == SIDE_ON) {
            if (!add(&out, p1) || !add(back, p1)) return SIDE_FRONT;
            continue;
        }
        if (sides[i] == SIDE_FRONT && !add(&out, p1)) return SIDE_FRONT;
        if (sides[i] == SIDE_BACK && !add(back, p1)) return SIDE_FRONT;
        if (sides[i + 1] == SIDE_ON || sides[i + 1] == sides[i]) continue;
        xoVec5 mid = SplitPoint(p1, points[(i + 1) % n], dists[i], dists[i + 1], plane);
        if (!add(&out, mid) || !add(back, mid)) return SIDE_FRONT;
    }
    for (int i = 0; i < out.numPoints; i++) points[i] = out.points[i];
    numPoints = out.numPoints;
    return SIDE_CROSS;
}

}  // namespace vesk
