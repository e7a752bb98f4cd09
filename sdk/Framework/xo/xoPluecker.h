#pragma once
#include "xo/xoPlane.h"

namespace vesk {

// A line in Pluecker coordinates.
class xoPluecker {
public:
    float p[6];

    xoPluecker() = default;
    constexpr xoPluecker(float a, float b, float c, float d, float e, float f) : p{a, b, c, d, e, f} {}

    float operator[](int i) const { return p[i]; }
    float &operator[](int i) { return p[i]; }

    // The line common to two planes; false (values still written) when they are parallel.
    bool FromPlanes(const xoPlane &p1, const xoPlane &p2);
    // Squared distance between two lines; -1 for parallel lines.
    float Distance3DSqr(const xoPluecker &other) const;
    // The six values as text; the result lives in a rotating static buffer.
    const char *ToString(int precision = 2) const;
};

extern const xoPluecker pluecker_origin;

}  // namespace vesk
