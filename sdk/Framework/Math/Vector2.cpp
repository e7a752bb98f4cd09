/*
 * Length, in-place normalising and unit vectors made from an angle, where angle 0 lies along +X
 * and 90 degrees along +Y.
 */
#include "Math/Vector2.h"
#include <cmath>

float Vector2::Length() const { return std::sqrt(x * x + y * y); }

float Vector2::Normalize() {
    float len = std::sqrt(x * x + y * y);
    float inv = 1.0f / len;
    x *= inv;
    y *= inv;
    return len;
}

Vector2 Vector2::CreateFromAngleRadians(float a) { return Vector2(std::cos(a), std::sin(a)); }

Vector2 Vector2::CreateFromAngleDegrees(float degrees) {
    float a = degrees * TOLVANE_M_DEG2RAD;
    return Vector2(std::cos(a), std::sin(a));
}
