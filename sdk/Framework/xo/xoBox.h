#pragma once
#include "xo/xoMatrix.h"
#include "xo/xoPlane.h"
#include "xo/xoVec.h"

namespace vesk {

// Oriented box: centre, half sizes along its own axes, and the axes as the
// rows of a rotation. A negative extents.x marks a cleared box.
class xoBox {
public:
    xoVec3 center;
    xoVec3 extents;
    xoMat3 axis;

    xoBox() = default;
    constexpr xoBox(const xoVec3 &center_, const xoVec3 &extents_, const xoMat3 &axis_)
        : center(center_), extents(extents_), axis(axis_) {}

    // Principal-axes fit of the points (count at least 1).
    void FromPoints(const xoVec3 *points, int count);
    // Both grow the box to take in the argument; true when the box changed.
    bool AddPoint(const xoVec3 &v);
    bool AddBox(const xoBox &other);

    void Clear() { center = xoVec3(0.0f, 0.0f, 0.0f); extents = xoVec3(-1.0f, -1.0f, -1.0f); axis = mat3_identity; }
    bool IsCleared() const { return extents.x < 0.0f; }

    // Entry and exit of the infinite line start + s·dir; a miss leaves both outputs untouched.
    bool RayIntersection(const xoVec3 &start, const xoVec3 &dir, float &scale1, float &scale2) const;
    // Whether the segment touches the box.
    bool LineIntersection(const xoVec3 &start, const xoVec3 &end) const;
    bool IntersectsBox(const xoBox &other) const;
    // Both measure the box as if its axes were the world axes.
    float PlaneDistance(const xoPlane &plane) const;
    int PlaneSide(const xoPlane &plane, float epsilon = 0.1f) const;
    // Corners 0-3 on the -axis2 face, 4-7 on the +axis2 face, each run
    // (-,-), (+,-), (+,+), (-,+) along axes 0 and 1.
    void ToPoints(xoVec3 points[8]) const;
    // Outline corners in order around the outline; returns 0, 4 or 6.
    int GetParallelProjectionSilhouetteVerts(const xoVec3 &projectionDir, xoVec3 silVerts[6]) const;
    int GetProjectionSilhouetteVerts(const xoVec3 &projectionOrigin, xoVec3 silVerts[6]) const;
};

extern const xoBox box_zero;

// Outline of a box seen from a direction: count, then up to six corners,
// indexed by two bits per axis (positive view, negative view).
extern const int boxPlaneBitsSilVerts[64][7];

}  // namespace vesk
