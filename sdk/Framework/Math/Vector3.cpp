/*
 * Length, tolerance tests, direction angles and spherical interpolation for the 3-D vector, all
 * sharing one epsilon.
 */
#include "Math/Vector3.h"
#include <cmath>

// Compared with a squared length in Normalize, where it stands for a length of about 0.0032, but
// with single components in IsZero.
const float kVector3Epsilon = 1e-5f;

float Vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

float Vector3::Normalize() {
    float s = x * x + y * y + z * z;
    if (s <= kVector3Epsilon) return 0.0f;
    float len = std::sqrt(s);
    float inv = 1.0f / len;
    x *= inv;
    y *= inv;
    z *= inv;
    return len;
}

float Vector3::DistanceSquaredFrom(const Vector3 &o) const {
    float dx = x - o.x, dy = y - o.y, dz = z - o.z;
    return dx * dx + dy * dy + dz * dz;
}

float Vector3::DistanceFrom(const Vector3 &o) const { return std::sqrt(DistanceSquaredFrom(o)); }

bool Vector3::IsZero() const {
    return std::fabs(x) < kVector3Epsilon && std::fabs(y) < kVector3Epsilon && std::fabs(z) < kVector3Epsilon;
}

bool Vector3::IsNear(Vector3 o, float tolerance) const {
    return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance && std::fabs(z - o.z) < tolerance;
}

bool Vector3::IsUnitLength() const { return std::fabs(x * x + y * y + z * z - 1.0f) < kVector3Epsilon; }

void Vector3::ToAngles(float &pitch, float &yaw) const {
    // Straight up or down has no heading, so yaw is fixed at 0.
    if (x == 0.0f && z == 0.0f) {
        yaw = 0.0f;
        pitch = (y > 0.0f) ? -90.0f : -270.0f;
        return;
    }
    yaw = std::atan2(x, z) * TOLVANE_M_RAD2DEG;
    if (yaw < 0.0f) yaw += 360.0f;
    float p = std::atan2(y, std::sqrt(x * x + z * z)) * TOLVANE_M_RAD2DEG;
    // (0, -1, 1) gives -45, then 315, and so pitch -315, the same direction as 45 down.
    if (p < 0.0f) p += 360.0f;
    pitch = -p;
}

void Vector3::SLerp(const Vector3 &a, const Vector3 &b, float t) {
    if (t <= 0.0f) {
        *this = a;
        return;
    }
    if (t >= 1.0f) {
        *this = b;
        return;
    }
    float c = a.x * b.x + a.y * b.y + a.z * b.z;
    // Rounding can push the dot product just past 1, where acos would give NaN.
    if (c > 1.0f) c = 1.0f;
    else if (c < -1.0f) c = -1.0f;
    float wa, wb;
    // Nearly equal directions have a sine close to 0, so plain linear weights replace the
    // division.
    if (1.0f - c <= kVector3Epsilon) {
        wa = 1.0f - t;
        wb = t;
    } else {
        float omega = std::acos(c);
        float s = std::sin(omega);
        if (std::fabs(s) < kVector3Epsilon) s = std::signbit(s) ? -0.001f : 0.001f;
        wa = std::sin((1.0f - t) * omega) / s;
        wb = std::sin(t * omega) / s;
    }
    // Each line reads only its own component, so this vector may itself be a or b.
    x = wa * a.x + wb * b.x;
    y = wa * a.y + wb * b.y;
    z = wa * a.z + wb * b.z;
}
