/*
 * Grows axis-aligned bounds by points and by other bounds, starting from an inverted, cleared
 * state so that no separate test for the first point is needed.
 */
#include "xo/xoBounds.h"

#include "xo/xoMath.h"

namespace vesk {

void xoBounds::Clear() {
    b[0] = xoVec3(xoMath::INFINITY, xoMath::INFINITY, xoMath::INFINITY);
    b[1] = xoVec3(-xoMath::INFINITY, -xoMath::INFINITY, -xoMath::INFINITY);
}

// The two tests per axis are independent, not else-if: on cleared bounds a first x of 3 must both
// lower the minimum and raise the maximum to 3.
bool xoBounds::AddPoint(const xoVec3 &v) {
    bool expanded = false;
    if (v.x < b[0].x) { b[0].x = v.x; expanded = true; }
    if (v.x > b[1].x) { b[1].x = v.x; expanded = true; }
    if (v.y < b[0].y) { b[0].y = v.y; expanded = true; }
    if (v.y > b[1].y) { b[1].y = v.y; expanded = true; }
    if (v.z < b[0].z) { b[0].z = v.z; expanded = true; }
    if (v.z > b[1].z) { b[1].z = v.z; expanded = true; }
    return expanded;
}

// Adding cleared bounds changes nothing, since their inverted corners pass none of the tests.
bool xoBounds::AddBounds(const xoBounds &a) {
    bool expanded = false;
    if (a.b[0].x < b[0].x) { b[0].x = a.b[0].x; expanded = true; }
    if (a.b[0].y < b[0].y) { b[0].y = a.b[0].y; expanded = true; }
    if (a.b[0].z < b[0].z) { b[0].z = a.b[0].z; expanded = true; }
    if (a.b[1].x > b[1].x) { b[1].x = a.b[1].x; expanded = true; }
    if (a.b[1].y > b[1].y) { b[1].y = a.b[1].y; expanded = true; }
    if (a.b[1].z > b[1].z) { b[1].z = a.b[1].z; expanded = true; }
    return expanded;
}

void MinMax(xoVec3 &min, xoVec3 &max, const xoVec3 *points, int count) {
    xoBounds bounds;
    bounds.Clear();
    for (int i = 0; i < count; i++) bounds.AddPoint(points[i]);
    min = bounds.b[0];
    max = bounds.b[1];
}

}  // namespace vesk
