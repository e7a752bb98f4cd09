#pragma once
#include "Math/Vector3.h"

// Tolerance of the quaternion helpers (1e-4).
extern const float kQuatEpsilon;

// Rotation quaternion: vector part x, y, z first, scalar w last. The rotation
// by angle t about the unit axis a is (a * sin(t/2), cos(t/2)).
struct Quat {
    float x, y, z, w;

    Quat() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // this = the shortest rotation taking the unit vector `from` onto `to`.
    void RotationFromDirToDir(const Vector3 &from, const Vector3 &to);
    // Rotates the point in place by this (unit) quaternion, right-handed.
    void RotatePoint(Vector3 &point) const;
    // The Hamilton product: (this * b) applies b first, then this.
    Quat operator*(const Quat &b) const;
    // this = spherical interpolation from a to b along the shorter arc (not renormalised).
    void Slerp(const Quat &a, const Quat &b, float t);
    // Scales to unit length unless the squared length is exactly 0 or 1.
    void Normalize();
    // this = normalised linear interpolation from a to b along the shorter arc.
    void Nlerp(const Quat &a, const Quat &b, float t);
    // this = the rotation taking the normalised direction onto +Z.
    void AimZAxis(const Vector3 &direction);
};
