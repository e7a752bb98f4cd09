/*
 * Declares the angle triple that the rest of the math converts from, with componentwise arithmetic
 * and comparison defined inline. Arithmetic does not wrap its results, so a caller that needs a
 * fixed range calls Normalize360 or Normalize180 afterwards; both change the object in place and
 * return it for chaining.
 */
#pragma once
// Euler angles in degrees: pitch (positive looks down), yaw about +Z (0 along
// +X), roll.

#include "xo/xoVec.h"

namespace vesk {

// Named only as return types here, so a caller of those conversions needs the full headers itself.
class xoQuat;
class xoRotation;
class xoMat3;
class xoMat4;

// a - 360 * floor(a / 360): an angle in degrees brought into [0, 360], the
// upper end left for the caller to settle.
float Wrap360(float a);

class xoAngles {
public:
    // Indexing and ToFloatPtr step from pitch to the other two, so the three must stay adjacent
    // and in this order.
    float pitch, yaw, roll;

    // Leaves the fields unset; call Set or Zero before reading them.
    xoAngles() {}
    constexpr xoAngles(float pitch_, float yaw_, float roll_) : pitch(pitch_), yaw(yaw_), roll(roll_) {}
    explicit constexpr xoAngles(const xoVec3 &v) : pitch(v.x), yaw(v.y), roll(v.z) {}

    void Set(float pitch_, float yaw_, float roll_) { pitch = pitch_; yaw = yaw_; roll = roll_; }
    xoAngles &Zero() { pitch = yaw = roll = 0.0f; return *this; }

    // 0 is pitch, 1 yaw, 2 roll; the index is not checked.
    float operator[](int i) const { return (&pitch)[i]; }
    float &operator[](int i) { return (&pitch)[i]; }
    xoAngles operator-() const { return xoAngles(-pitch, -yaw, -roll); }
    xoAngles operator+(const xoAngles &a) const { return xoAngles(pitch + a.pitch, yaw + a.yaw, roll + a.roll); }
    xoAngles operator-(const xoAngles &a) const { return xoAngles(pitch - a.pitch, yaw - a.yaw, roll - a.roll); }
    xoAngles operator*(float a) const { return xoAngles(pitch * a, yaw * a, roll * a); }
    xoAngles &operator+=(const xoAngles &a) { pitch += a.pitch; yaw += a.yaw; roll += a.roll; return *this; }
    xoAngles &operator-=(const xoAngles &a) { pitch -= a.pitch; yaw -= a.yaw; roll -= a.roll; return *this; }
    xoAngles &operator*=(float a) { pitch *= a; yaw *= a; roll *= a; return *this; }
    friend xoAngles operator*(float a, const xoAngles &b) { return b * a; }

    // Compares the numbers, not the directions: 0 and 360 count as different.
    bool Compare(const xoAngles &a) const { return pitch == a.pitch && yaw == a.yaw && roll == a.roll; }
    // The limit is inclusive and applied per angle without wrapping, so 359.9 and 0.1 differ by
    // 359.8, not 0.2.
    bool Compare(const xoAngles &a, float epsilon) const {
        return std::fabs(pitch - a.pitch) <= epsilon && std::fabs(yaw - a.yaw) <= epsilon &&
               std::fabs(roll - a.roll) <= epsilon;
    }
    bool operator==(const xoAngles &a) const { return Compare(a); }
    bool operator!=(const xoAngles &a) const { return !Compare(a); }

    xoAngles &Normalize360();  // each angle into [0, 360)
    xoAngles &Normalize180();  // each angle into (-180, 180]

    void ToVectors(xoVec3 *forward, xoVec3 *right = nullptr, xoVec3 *up = nullptr) const;
    xoVec3 ToForward() const;
    xoQuat ToQuat() const;
    xoRotation ToRotation() const;
    xoVec3 ToAngularVelocity() const;
    xoMat3 ToMat3() const;
    xoMat4 ToMat4() const;  // the transpose of ToMat3 in the upper left block
    const char *ToString(int precision = 2) const;

    int GetDimension() const { return 3; }
    const float *ToFloatPtr() const { return &pitch; }
    float *ToFloatPtr() { return &pitch; }
};

extern const xoAngles ang_zero;

}  // namespace vesk
