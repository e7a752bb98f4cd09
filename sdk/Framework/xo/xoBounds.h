#pragma once
#include "xo/xoVec.h"

namespace vesk {

// Axis-aligned bounds: b[0] the minimum corner, b[1] the maximum corner.
class xoBounds {
public:
    xoVec3 b[2];

    xoBounds() = default;
    xoBounds(const xoVec3 &mins, const xoVec3 &maxs) : b{mins, maxs} {}

    const xoVec3 &operator[](int i) const { return b[i]; }
    xoVec3 &operator[](int i) { return b[i]; }

    // Minimum at +xoMath::INFINITY, maximum at -xoMath::INFINITY: the first
    // added point sets both.
    void Clear();
    bool IsCleared() const { return b[0].x > b[1].x; }

    // Both return true when the bounds grew.
    bool AddPoint(const xoVec3 &v);
    bool AddBounds(const xoBounds &other);
};

// Component-wise extremes of the points; a count of 0 leaves the cleared values.
void MinMax(xoVec3 &min, xoVec3 &max, const xoVec3 *points, int count);

}  // namespace vesk
