#pragma once
#include "xo/xoBounds.h"
#include "xo/xoPlane.h"
#include "xo/xoVec.h"

namespace vesk {

constexpr int WINDING_MAX_POINTS = 64;

// A planar convex polygon. Points run clockwise seen from the side the
// polygon faces; each point carries a position and texture coordinates s, t.
// Indexes wrap: the point after the last is the first.
class xoWinding {
public:
    xoWinding();
    explicit xoWinding(int n);  // room for n points, none in use
    xoWinding(const xoWinding &other);
    xoWinding &operator=(const xoWinding &other);
    virtual ~xoWinding();

    virtual void Clear();
    // Grows the storage to at least n points, keeping the current points when
    // keep is set. False when the growth is refused.
    virtual bool ReAllocate(int n, bool keep = false);
    bool EnsureCapacity(int n, bool keep) {
        if (n > capacity) return ReAllocate(n, keep);
        return true;
    }

    int GetNumPoints() const { return numPoints; }
    int GetCapacity() const { return capacity; }
    // Changes the count, growing the storage (kept) if needed; new points are
    // left as they are. False when the growth is refused.
    bool SetNumPoints(int n);
    const xoVec5 &operator[](int i) const { return points[i]; }
    xoVec5 &operator[](int i) { return points[i]; }

    xoWinding *Copy() const;
    xoWinding *Reverse() const;
    void ReverseSelf();
    void RemovePoint(int index);
    void InsertPoint(const xoVec3 &point, int index);
    void RemoveEqualPoints(float epsilon = 0.1f);
    void RemoveColinearPoints(const xoVec3 &normal, float epsilon = 0.1f);
    bool InsertPointIfOnEdge(const xoVec3 &point, const xoPlane &plane, float epsilon = 0.1f);
    // A huge square on the plane normal·x = dist, facing along the normal.
    void BaseForPlane(const xoVec3 &normal, float dist);

    float GetArea() const;
    float GetRadius(const xoVec3 &center) const;
    xoVec3 GetCenter() const;
    void GetPlane(xoVec3 &normal, float &dist) const;
    void GetPlane(xoPlane &plane) const;
    void GetBounds(xoBounds &bounds) const;
    // Smallest distance of a polygon in front, the distance nearest to zero
    // of one behind, 0 for one crossing the plane.
    float PlaneDistance(const xoPlane &plane) const;
    int PlaneSide(const xoPlane &plane, float epsilon = 0.1f) const;
    bool PlanesConcave(const xoWinding &other, const xoVec3 &normal1, const xoVec3 &normal2, float dist1,
                       float dist2) const;
    bool PointInside(const xoVec3 &normal, const xoVec3 &point, float epsilon) const;
    bool LineIntersection(const xoPlane &windingPlane, const xoVec3 &start, const xoVec3 &end,
                          bool backFaceCull = false) const;
    bool RayIntersection(const xoPlane &windingPlane, const xoVec3 &start, const xoVec3 &dir, float &scale,
                         bool backFaceCull = false) const;
    static float TriangleArea(const xoVec3 &a, const xoVec3 &b, const xoVec3 &c);
    bool IsTiny() const;
    bool IsHuge() const;
    bool Check(bool print = true) const;
    void Print() const;

    // Keeps the part in front of the plane. Clip deletes this winding and
    // returns null when nothing in front remains, so call it on a heap winding.
    xoWinding *Clip(const xoPlane &plane, float epsilon = 0.1f, bool keepOn = false);
    // False (no points left) when nothing in front remains.
    bool ClipInPlace(const xoPlane &plane, float epsilon = 0.1f, bool keepOn = false);
    // Front and back receive new heap windings, or null.
    int Split(const xoPlane &plane, float epsilon, xoWinding *&front, xoWinding *&back) const;
    void AddToConvexHull(const xoVec3 &point, const xoVec3 &normal, float epsilon = 0.1f);
    void AddToConvexHull(const xoWinding *other, const xoVec3 &normal, float epsilon = 0.1f);
    // Both windings as one new heap winding when they share an edge and their
    // union is convex; null otherwise.
    xoWinding *TryMerge(const xoWinding &other, const xoVec3 &planeNormal, int keep = 0) const;

protected:
    int numPoints;
    xoVec5 *points;
    int capacity;

    enum ClipResult { CLIP_KEPT, CLIP_EMPTY, CLIP_CHANGED };
    ClipResult ClipPoints(const xoPlane &plane, float epsilon, bool keepOn);
    void HullAddPoint(const xoVec5 &point, const xoVec3 &normal, float epsilon, bool unitEdges, xoVec5 *scratch);
    bool AppendPoint(const xoVec5 &p);
};

// A winding with room for WINDING_MAX_POINTS points inside the object; it
// refuses to grow past them.
class xoFixedWinding : public xoWinding {
public:
    xoFixedWinding();
    explicit xoFixedWinding(int n);
    xoFixedWinding(const xoWinding &other);
    xoFixedWinding(const xoFixedWinding &other);
    xoFixedWinding &operator=(const xoWinding &other);
    xoFixedWinding &operator=(const xoFixedWinding &other);
    ~xoFixedWinding() override;

    using xoWinding::Split;

    void Clear() override;
    bool ReAllocate(int n, bool keep = false) override;

    // Keeps the front part here, the back part goes to back.
    int Split(xoFixedWinding *back, const xoPlane &plane, float epsilon = 0.1f);

protected:
    xoVec5 data[WINDING_MAX_POINTS];
};

}  // namespace vesk
