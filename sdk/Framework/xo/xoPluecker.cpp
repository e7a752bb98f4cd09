/*
 * Builds a line from two planes and measures the distance between lines directly from their six
 * coordinates.
 */
#include "xo/xoPluecker.h"

#include "xo/xoStr.h"

namespace vesk {

const xoPluecker pluecker_origin(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);

bool xoPluecker::FromPlanes(const xoPlane &p1, const xoPlane &p2) {
    p[0] = p1.c * p2.d - p2.c * p1.d;
    p[1] = p2.b * p1.d - p1.b * p2.d;
    p[2] = p1.b * p2.c - p2.b * p1.c;
    p[3] = p1.a * p2.d - p2.a * p1.d;
    p[4] = p1.a * p2.b - p2.a * p1.b;
    p[5] = p1.a * p2.c - p2.a * p1.c;
    // These three are, up to sign, the cross product of the normals, so all are zero for parallel
    // planes.
    return !(p[2] == 0.0f && p[4] == 0.0f && p[5] == 0.0f);
}

float xoPluecker::Distance3DSqr(const xoPluecker &other) const {
    const float *q = other.p;
    float h = q[4] * p[5] - q[5] * p[4];
    float l = q[4] * p[2] - q[2] * p[4];
    float m = q[5] * p[2] - p[5] * q[2];
    if (h == 0.0f && l == 0.0f && m == 0.0f) return -1.0f;

    float num = q[5] * p[1] + q[4] * p[0] + p[2] * q[3] + p[4] * q[0] + p[5] * q[1] + q[2] * p[3];
    // Expands to h * h + l * l + m * m, so it cannot vanish algebraically once parallel lines are
    // excluded, and the result equals num * num / den.
    float den = q[5] * (m * p[2] - h * p[4]) + q[4] * (h * p[5] + p[2] * l) + q[2] * (-l * p[4] - p[5] * m);
    float e = num / den;
    return (l * l + h * h + m * m) * e * e;
}

const char *xoPluecker::ToString(int precision) const { return xoStr::FloatArrayToString(p, 6, precision); }

}  // namespace vesk
