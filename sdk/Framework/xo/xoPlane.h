#pragma once
#include "xo/xoVec.h"

namespace vesk {

// Side codes of the plane tests of planes, bounds and windings.
constexpr int SIDE_FRONT = 0;
constexpr int SIDE_BACK = 1;
constexpr int SIDE_ON = 2;
constexpr int SIDE_CROSS = 3;

// Plane type codes returned by xoPlane::Type.
constexpr int PLANETYPE_X = 0;
constexpr int PLANETYPE_Y = 1;
constexpr int PLANETYPE_Z = 2;
constexpr int PLANETYPE_NEGX = 3;
constexpr int PLANETYPE_NEGY = 4;
constexpr int PLANETYPE_NEGZ = 5;
constexpr int PLANETYPE_TRUEAXIAL = 6;  // x = 0, y and z non-zero
constexpr int PLANETYPE_ZEROY = 7;      // y = 0, x and z non-zero
constexpr int PLANETYPE_ZEROZ = 8;      // z = 0, x and y non-zero
constexpr int PLANETYPE_NONAXIAL = 9;

// The plane normal·p + d = 0; the distance of a point is normal·p + d.
class xoPlane {
public:
    float a, b, c, d;

    xoPlane() = default;
    constexpr xoPlane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
    xoPlane(const xoVec3 &normal, float d_) : a(normal.x), b(normal.y), c(normal.z), d(d_) {}

    float operator[](int i) const { return (&a)[i]; }
    float &operator[](int i) { return (&a)[i]; }

    xoVec3 Normal() const { return xoVec3(a, b, c); }
    void SetNormal(const xoVec3 &n) { a = n.x; b = n.y; c = n.z; }
    float Distance(const xoVec3 &p) const { return a * p.x + b * p.y + c * p.z + d; }

    int Type() const;
    // Least-squares fit of z as a function of x and y; false (plane untouched)
    // when the points do not determine a plane.
    bool HeightFit(const xoVec3 *points, int count);
    // The line common to both planes; false (outputs untouched) when parallel.
    bool PlaneIntersection(const xoPlane &other, xoVec3 &start, xoVec3 &dir) const;
};

extern const xoPlane plane_origin;

}  // namespace vesk
