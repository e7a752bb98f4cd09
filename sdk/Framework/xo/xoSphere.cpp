/*
 * Tests a sphere against lines, segments and planes, and builds one around a set of points. The
 * queries work on offsets from the centre and only read the sphere, while FromPoints overwrites
 * it.
 */
#include "xo/xoSphere.h"

#include "xo/xoBounds.h"
#include "xo/xoMath.h"

namespace vesk {

const xoSphere sphere_zero(xoVec3(0.0f, 0.0f, 0.0f), 0.0f);

namespace {

float Dot(const xoVec3 &u, const xoVec3 &v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

xoVec3 Sub(const xoVec3 &u, const xoVec3 &v) { return xoVec3(u.x - v.x, u.y - v.y, u.z - v.z); }

}  // namespace

// Solves a·s² + 2b·s + c = 0, with b halved so the factors of 2 and 4 cancel. For a unit sphere at
// zero, start (-3, 0, 0) and dir (1, 0, 0) give a = 1, b = -3, c = 8, d = 1, hence scales 2 and 4.
// Scales are in units of dir's length, and negative ones lie behind start.
bool xoSphere::RayIntersection(const xoVec3 &start, const xoVec3 &dir, float &scale1, float &scale2) const {
    xoVec3 p = Sub(start, origin);
    // a, b and c in double: far from the origin p·p dwarfs radius² and
    // would swallow it in single precision, and a's rounding would count
    // against it as much, turning near misses into hits.
    const double a = static_cast<double>(dir.x) * dir.x + static_cast<double>(dir.y) * dir.y +
                     static_cast<double>(dir.z) * dir.z;
    // A zero direction describes no line; the formulas below would divide by zero.
    if (a == 0.0) return false;
    const double b = static_cast<double>(p.x) * dir.x + static_cast<double>(p.y) * dir.y +
                     static_cast<double>(p.z) * dir.z;
    const double c = static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y +
                     static_cast<double>(p.z) * p.z - static_cast<double>(radius) * radius;
    double d = b * b - a * c;
    if (d < 0.0) return false;

    float df = static_cast<float>(d);
    float sqrtd = df * xoMath::InvSqrt(df);
    double inva = 1.0 / a;
    scale1 = static_cast<float>(inva * (-b - sqrtd));
    scale2 = static_cast<float>(inva * (sqrtd - b));
    return true;
}

// Finds the segment's point nearest the centre by clamping the projection to its ends.
bool xoSphere::LineIntersection(const xoVec3 &start, const xoVec3 &end) const {
    xoVec3 r = Sub(start, origin);
    xoVec3 e = Sub(end, start);
    float t = -Dot(r, e);
    xoVec3 nearest;
    if (t <= 0.0f) {
        nearest = start;
    } else {
        float ee = Dot(e, e);
        if (t >= ee) {
            nearest = end;
        } else {
            // Here 0 < t < ee, so the divisor cannot be zero, even for a segment of no length.
            float f = t / ee;
            nearest = xoVec3(start.x + e.x * f, start.y + e.y * f, start.z + e.z * f);
        }
    }
    xoVec3 off = Sub(nearest, origin);
    return Dot(off, off) < radius * radius;
}

// Signed gap from the plane to the surface, 0 when they touch or cross: with radius 2, a centre at
// -5 gives -3.
float xoSphere::PlaneDistance(const xoPlane &plane) const {
    float d = plane.Distance(origin);
    if (d > radius) return d - radius;
    if (d < -radius) return d + radius;
    return 0.0f;
}

int xoSphere::PlaneSide(const xoPlane &plane, float epsilon) const {
    float d = plane.Distance(origin);
    if (d > radius + epsilon) return SIDE_FRONT;
    if (d < -radius - epsilon) return SIDE_BACK;
    return SIDE_CROSS;
}

// The radius comes from the farthest point, which can be less than half the box diagonal. No
// points give a zero sphere.
void xoSphere::FromPoints(const xoVec3 *points, int count) {
    if (count <= 0) {
        origin = xoVec3(0.0f, 0.0f, 0.0f);
        radius = 0.0f;
        return;
    }
    xoVec3 mins, maxs;
    MinMax(mins, maxs, points, count);
    origin = xoVec3((mins.x + maxs.x) * 0.5f, (mins.y + maxs.y) * 0.5f, (mins.z + maxs.z) * 0.5f);
    float radiusSqr = 0.0f;
    for (int i = 0; i < count; i++) {
        xoVec3 off = Sub(points[i], origin);
        float dsqr = Dot(off, off);
        if (dsqr > radiusSqr) radiusSqr = dsqr;
    }
    radius = radiusSqr * xoMath::InvSqrt(radiusSqr);
}

}  // namespace vesk
