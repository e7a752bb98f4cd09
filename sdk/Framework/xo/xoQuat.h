/*
 * Holds the quaternion arithmetic inline and declares the conversions to the other rotation types.
 * The product and Inverse combine and undo rotations, and both expect unit length, which Normalize
 * restores after sums, scaling or accumulated rounding. Four-float values turn into the
 * three-float form through ToCQuat, and ToQuat brings them back by rebuilding the scalar part.
 */
#pragma once
// Quaternions (x, y, z, w with the scalar last) and the compressed form that
// keeps x, y, z and implies a non-negative w.

#include "xo/xoVec.h"

namespace vesk {

class xoAngles;
class xoRotation;
class xoMat3;
class xoMat4;
class xoCQuat;

class xoQuat {
public:
    float x, y, z, w;

    // Leaves all four components uninitialised, so set them before reading.
    xoQuat() {}
    constexpr xoQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    void Set(float x_, float y_, float z_, float w_) { x = x_; y = y_; z = z_; w = w_; }

    // Indexes from the address of x, so the four floats must stay adjacent and in this order; i
    // has to be 0 to 3.
    float operator[](int i) const { return (&x)[i]; }
    float &operator[](int i) { return (&x)[i]; }
    xoQuat operator-() const { return xoQuat(-x, -y, -z, -w); }
    xoQuat operator+(const xoQuat &a) const { return xoQuat(x + a.x, y + a.y, z + a.z, w + a.w); }
    xoQuat operator-(const xoQuat &a) const { return xoQuat(x - a.x, y - a.y, z - a.z, w - a.w); }
    xoQuat operator*(float a) const { return xoQuat(x * a, y * a, z * a, w * a); }
    // Hamilton product: (this * a) applies a first, then this.
    xoQuat operator*(const xoQuat &a) const {
        return xoQuat(w * a.x + x * a.w + y * a.z - z * a.y, w * a.y + y * a.w + z * a.x - x * a.z,
                      w * a.z + z * a.w + x * a.y - y * a.x, w * a.w - x * a.x - y * a.y - z * a.z);
    }
    friend xoQuat operator*(float a, const xoQuat &b) { return b * a; }

    // Compares components, not rotations: q and -q turn a vector the same way but are unequal
    // here.
    bool Compare(const xoQuat &a) const { return x == a.x && y == a.y && z == a.z && w == a.w; }
    bool Compare(const xoQuat &a, float epsilon) const {
        return std::fabs(x - a.x) <= epsilon && std::fabs(y - a.y) <= epsilon && std::fabs(z - a.z) <= epsilon &&
               std::fabs(w - a.w) <= epsilon;
    }
    bool operator==(const xoQuat &a) const { return Compare(a); }
    bool operator!=(const xoQuat &a) const { return !Compare(a); }

    // Negating the vector part gives the conjugate, which is the true inverse only at unit length.
    xoQuat Inverse() const { return xoQuat(-x, -y, -z, w); }
    float Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    xoQuat &Normalize() {
        float inv = xoMath::InvSqrt(x * x + y * y + z * z + w * w);
        x *= inv; y *= inv; z *= inv; w *= inv;
        return *this;
    }

    xoAngles ToAngles() const;
    xoRotation ToRotation() const;
    xoMat3 ToMat3() const;
    xoMat4 ToMat4() const;  // the transpose of ToMat3 in the upper left block
    xoCQuat ToCQuat() const;
    xoVec3 ToAngularVelocity() const;
    xoQuat &Slerp(const xoQuat &from, const xoQuat &to, float t);

    int GetDimension() const { return 4; }
    const float *ToFloatPtr() const { return &x; }
    float *ToFloatPtr() { return &x; }
};

// Three floats are enough because a unit quaternion fixes the size of w, and q and -q are the same
// rotation. One with negative w must therefore be negated before x, y and z are stored. For
// example (0.6, 0, 0) expands to w = sqrt(1 - 0.36) = 0.8.
class xoCQuat {
public:
    float x, y, z;

    xoCQuat() {}
    constexpr xoCQuat(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void Set(float x_, float y_, float z_) { x = x_; y = y_; z = z_; }

    float operator[](int i) const { return (&x)[i]; }
    float &operator[](int i) { return (&x)[i]; }

    bool Compare(const xoCQuat &a) const { return x == a.x && y == a.y && z == a.z; }
    bool operator==(const xoCQuat &a) const { return Compare(a); }
    bool operator!=(const xoCQuat &a) const { return !Compare(a); }

    // w = sqrt(|1 - (x^2 + y^2 + z^2)|), never negative.
    xoQuat ToQuat() const { return xoQuat(x, y, z, std::sqrt(std::fabs(1.0f - (x * x + y * y + z * z)))); }
    xoAngles ToAngles() const;
    xoRotation ToRotation() const;
    xoMat3 ToMat3() const;
    xoMat4 ToMat4() const;

    int GetDimension() const { return 3; }
    const float *ToFloatPtr() const { return &x; }
    float *ToFloatPtr() { return &x; }
};

}  // namespace vesk
