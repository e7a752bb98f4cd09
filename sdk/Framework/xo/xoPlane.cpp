/*
 * Classifies planes by their normal, fits a plane to points as a height over x and y, and
 * intersects two planes. Fitted normals are normalised and snapped to the axes, which matters
 * because Type compares components with exactly zero.
 */
#include "xo/xoPlane.h"

#include <cmath>

#include "xo/xoMath.h"
#include "xo/xoMatrix.h"

namespace vesk {

const xoPlane plane_origin(0.0f, 0.0f, 0.0f, 0.0f);

namespace {

float Dot(const xoVec3 &u, const xoVec3 &v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

xoVec3 Cross(const xoVec3 &u, const xoVec3 &v) {
    return xoVec3(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
}

// Unit vector through the table square root, then exact for axis directions.
xoVec3 TableNormalSnapped(xoVec3 n) {
    float k = xoMath::InvSqrt(Dot(n, n));
    n.x *= k;
    n.y *= k;
    n.z *= k;
    n.SnapToAxis();
    return n;
}

}  // namespace

// There is no tolerance, so a tiny non-zero component already changes the type. A zero normal
// comes out as PLANETYPE_NEGZ.
int xoPlane::Type() const {
    if (a == 0.0f) {
        if (b == 0.0f) return c > 0.0f ? PLANETYPE_Z : PLANETYPE_NEGZ;
        if (c == 0.0f) return b > 0.0f ? PLANETYPE_Y : PLANETYPE_NEGY;
        return PLANETYPE_TRUEAXIAL;
    }
    if (b == 0.0f) {
        if (c == 0.0f) return a > 0.0f ? PLANETYPE_X : PLANETYPE_NEGX;
        return PLANETYPE_ZEROY;
    }
    if (c == 0.0f) return PLANETYPE_ZEROZ;
    return PLANETYPE_NONAXIAL;
}

bool xoPlane::HeightFit(const xoVec3 *points, int count) {
    if (count == 1) {
        a = 0.0f;
        b = 0.0f;
        c = 1.0f;
        d = -points[0].z;
        return true;
    }
    if (count == 2) {
        xoVec3 e(points[1].x - points[0].x, points[1].y - points[0].y, points[1].z - points[0].z);
        // Perpendicular to the edge and, among such directions, the one leaning most towards +z:
        // the edge (1, 0, 1) gives (-1, 0, 1) before scaling.
        xoVec3 n = TableNormalSnapped(xoVec3(-e.x * e.z, -e.y * e.z, e.x * e.x + e.y * e.y));
        SetNormal(n);
        d = -Dot(n, points[0]);
        return true;
    }
    // No points: the sums below are all zero and the inversion fails.
    if (count <= 0) return false;

    xoVec3 sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < count; i++) {
        sum.x += points[i].x;
        sum.y += points[i].y;
        sum.z += points[i].z;
    }
    float inv = 1.0f / static_cast<float>(count);
    xoVec3 center(sum.x * inv, sum.y * inv, sum.z * inv);

    // The best plane passes through the centre, so with centred sums only the two slopes remain
    // unknown.
    float sumXX = 0.0f, sumXY = 0.0f, sumXZ = 0.0f, sumYY = 0.0f, sumYZ = 0.0f;
    for (int i = 0; i < count; i++) {
        float qx = points[i].x - center.x;
        float qy = points[i].y - center.y;
        float qz = points[i].z - center.z;
        sumXX += qx * qx;
        sumXY += qx * qy;
        sumXZ += qx * qz;
        sumYY += qy * qy;
        sumYZ += qy * qz;
    }

    xoMat2 m(sumXX, sumXY, sumXY, sumYY);
    // Points on one line in x and y leave the slopes undetermined; no member has been written yet.
    if (!m.InverseSelf()) return false;

    // A plane with slopes p and q has the normal (-p, -q, 1); for z = 2x this is (-2, 0, 1) before
    // scaling.
    xoVec3 n = TableNormalSnapped(xoVec3(-(m[0][0] * sumXZ + m[0][1] * sumYZ),
                                         -(m[1][0] * sumXZ + m[1][1] * sumYZ), 1.0f));
    SetNormal(n);
    d = -Dot(n, center);
    return true;
}

bool xoPlane::PlaneIntersection(const xoPlane &other, xoVec3 &start, xoVec3 &dir) const {
    xoVec3 na = Normal();
    xoVec3 nb = other.Normal();
    double n00 = Dot(na, na);
    double n01 = Dot(na, nb);
    double n11 = Dot(nb, nb);
    double det = n00 * n11 - n01 * n01;
    // For unit normals det is the squared sine of the angle between them.
    if (std::fabs(static_cast<float>(det)) < 1e-6f) return false;

    float fa = static_cast<float>((n01 * other.d - n11 * d) / det);
    float fb = static_cast<float>((n01 * d - n00 * other.d) / det);

    dir = Cross(na, nb);
    // The point is a mix of both normals that satisfies both equations: the planes x = 2 and y = 3
    // give (2, 3, 0) with direction (0, 0, 1).
    start = xoVec3(fa * na.x + fb * nb.x, fa * na.y + fb * nb.y, fa * na.z + fb * nb.z);
    return true;
}

}  // namespace vesk
