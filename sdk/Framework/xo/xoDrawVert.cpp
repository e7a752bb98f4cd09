/*
 * Rebuilds a vertex's tangent frame: the normal keeps its direction, tangents[0] is made square to
 * it, and tangents[1] is derived from both, so its incoming value is discarded.
 */
#include "xo/xoDrawVert.h"

#include "xo/xoMath.h"

namespace vesk {

namespace {

xoVec3 Cross(const xoVec3 &u, const xoVec3 &v) {
    return xoVec3(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
}

void TableNormalize(xoVec3 &v) {
    float k = xoMath::InvSqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    v.x *= k;
    v.y *= k;
    v.z *= k;
}

}  // namespace

void xoDrawVert::Normalize() {
    TableNormalize(normal);
    tangents[1] = Cross(normal, tangents[0]);
    TableNormalize(tangents[1]);
    tangents[0] = Cross(tangents[1], normal);
    TableNormalize(tangents[0]);
}

}  // namespace vesk
