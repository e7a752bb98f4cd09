/*
 * Length and in-place normalising over all four components; Normalize returns the former length.
 */
#include "Math/Vector4.h"
#include <cmath>

float Vector4::Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }

float Vector4::Normalize() {
    float len = Length();
    float inv = 1.0f / len;
    x *= inv;
    y *= inv;
    z *= inv;
    w *= inv;
    return len;
}
