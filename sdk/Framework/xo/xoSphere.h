#pragma once
#include "xo/xoPlane.h"
#include "xo/xoVec.h"

namespace vesk {

class xoSphere {
public:
    xoVec3 origin;
    float radius;

    xoSphere() = default;
    constexpr xoSphere(const xoVec3 &origin_, float radius_) : origin(origin_), radius(radius_) {}

    // Entry and exit of the infinite line start + s·dir; a miss leaves both
    // outputs untouched, so a second test can follow a hit.
    bool RayIntersection(const xoVec3 &start, const xoVec3 &dir, float &scale1, float &scale2) const;
    // Whether the segment passes strictly within the radius.
    bool LineIntersection(const xoVec3 &start, const xoVec3 &end) const;
    float PlaneDistance(const xoPlane &plane) const;
    int PlaneSide(const xoPlane &plane, float epsilon = 0.1f) const;
    // Centre of the points' bounds and the radius that reaches every point.
    void FromPoints(const xoVec3 *points, int count);
};

extern const xoSphere sphere_zero;

}  // namespace vesk
