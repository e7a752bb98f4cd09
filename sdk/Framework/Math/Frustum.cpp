/*
 * Builds six clipping planes by adding rows of a clip matrix to its fourth row or subtracting
 * them, then tests points and spheres by the sign of their plane values. Both tests stop at the
 * first plane that rejects.
 */
#include "Math/Frustum.h"

#include <cmath>

Frustum::Frustum(const float *m) { FromRows(m); }

Frustum::Frustum(Matrix m) { FromRows(m.m); }

void Frustum::FromRows(const float *m) {
    for (Vector4 &p : planes) p = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const float *r0 = m, *r1 = m + 4, *r2 = m + 8, *r3 = m + 12;
    // Inside means -w <= z <= w in clip space. The lower bound is z + w >= 0, hence row 3 plus row
    // 2; the upper one subtracts. Rows 1 and 0 do the same for y and x.
    planes[kNear] = Vector4(r3[0] + r2[0], r3[1] + r2[1], r3[2] + r2[2], r3[3] + r2[3]);
    planes[kFar] = Vector4(r3[0] - r2[0], r3[1] - r2[1], r3[2] - r2[2], r3[3] - r2[3]);
    planes[kTop] = Vector4(r3[0] - r1[0], r3[1] - r1[1], r3[2] - r1[2], r3[3] - r1[3]);
    planes[kBottom] = Vector4(r3[0] + r1[0], r3[1] + r1[1], r3[2] + r1[2], r3[3] + r1[3]);
    planes[kLeft] = Vector4(r3[0] + r0[0], r3[1] + r0[1], r3[2] + r0[2], r3[3] + r0[3]);
    planes[kRight] = Vector4(r3[0] - r0[0], r3[1] - r0[1], r3[2] - r0[2], r3[3] - r0[3]);
}

bool Frustum::PointInFrustum(const Vector3 &p) const {
    // Near and far first, then the sides.
    static const int order[kPlaneCount] = {kNear, kFar, kLeft, kRight, kBottom, kTop};
    for (int i : order) {
        const Vector4 &pl = planes[i];
        if (pl.x * p.x + pl.y * p.y + pl.z * p.z + pl.w < 0.0f) return false;
    }
    return true;
}

bool Frustum::SphereInFrustum(const Vector3 &c, float radius) const {
    for (const Vector4 &pl : planes) {
        const float length = std::sqrt(pl.x * pl.x + pl.y * pl.y + pl.z * pl.z);
        // A plane of no direction cuts nothing off.
        if (!(length > 0.0f)) continue;
        // Plane values are distances times length, so the radius is scaled to match. For plane (2,
        // 0, 0, 0) and radius 1, a centre at x = -0.75 gives -1.5, above -2, and passes.
        if (pl.x * c.x + pl.y * c.y + pl.z * c.z + pl.w < -radius * length) return false;
    }
    return true;
}
