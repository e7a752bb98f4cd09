/*
 * Provides float vectors of two to six components, with their arithmetic inline. The objects hold
 * nothing but their floats in order, and the code relies on that layout: indexing and float
 * pointers run on from the first component, and a longer vector can be viewed in place as a
 * shorter one. Binary operators return new values, while Set, Normalize, the blends and the
 * compound assignments change the object itself. A default-constructed vector has no defined
 * contents until it is set.
 */
#pragma once
// Fixed-size float vectors of the larger math library (Z up, yaw 0 along +X,
// positive pitch looks down). `a * b` of two vectors is their dot product.

#include "xo/xoMath.h"

namespace vesk {

// Only declared here, though xoVec3 returns them by value: code that calls ToAngles or ToMat3
// needs their full definitions as well.
class xoAngles;
class xoMat3;

//------------------------------------------------------------------------- xoVec2
class xoVec2 {
public:
    // Must stay adjacent and in this order, because operator[] and ToFloatPtr step through them
    // from the address of x.
    float x, y;

    // Leaves the components unset, so large arrays cost nothing to create; write before reading.
    xoVec2() {}
    constexpr xoVec2(float x_, float y_) : x(x_), y(y_) {}

    void Set(float x_, float y_) { x = x_; y = y_; }
    void Zero() { x = y = 0.0f; }

    // The index is not checked; here it must be 0 or 1.
    float operator[](int i) const { return (&x)[i]; }
    float &operator[](int i) { return (&x)[i]; }
    xoVec2 operator-() const { return xoVec2(-x, -y); }
    float operator*(const xoVec2 &a) const { return x * a.x + y * a.y; }
    xoVec2 operator*(float a) const { return xoVec2(x * a, y * a); }
    // Divides once and multiplies, so a result can differ in the last bit from dividing the
    // components one by one. The divisor is not tested for zero.
    xoVec2 operator/(float a) const { float inv = 1.0f / a; return xoVec2(x * inv, y * inv); }
    xoVec2 operator+(const xoVec2 &a) const { return xoVec2(x + a.x, y + a.y); }
    xoVec2 operator-(const xoVec2 &a) const { return xoVec2(x - a.x, y - a.y); }
    xoVec2 &operator+=(const xoVec2 &a) { x += a.x; y += a.y; return *this; }
    xoVec2 &operator-=(const xoVec2 &a) { x -= a.x; y -= a.y; return *this; }
    xoVec2 &operator*=(float a) { x *= a; y *= a; return *this; }
    xoVec2 &operator/=(float a) { float inv = 1.0f / a; x *= inv; y *= inv; return *this; }
    friend xoVec2 operator*(float a, const xoVec2 &b) { return xoVec2(b.x * a, b.y * a); }

    // Exact comparison: 0 and -0 are equal, and a vector holding a NaN is unequal even to itself.
    bool Compare(const xoVec2 &a) const { return x == a.x && y == a.y; }
    // Tests the components one by one, limit included, not the distance: with epsilon 0.1 a
    // difference of (0.1, 0.1) can pass although it is 0.14 long.
    bool Compare(const xoVec2 &a, float epsilon) const {
        return std::fabs(x - a.x) <= epsilon && std::fabs(y - a.y) <= epsilon;
    }
    bool operator==(const xoVec2 &a) const { return Compare(a); }
    bool operator!=(const xoVec2 &a) const { return !Compare(a); }

    // Uses the library square root, so it need not match the length returned by Normalize to the
    // last bit.
    float Length() const { return std::sqrt(x * x + y * y); }
    float LengthSqr() const { return x * x + y * y; }
    // Through the table square root; no zero test. Returns the old length.
    float Normalize() {
        // For (3, 4) sqr is 25 and inv about 0.2: the vector becomes (0.6, 0.8), and inv * sqr
        // gives the old length 5 without a second root.
        float sqr = x * x + y * y;
        float inv = xoMath::InvSqrt(sqr);
        x *= inv; y *= inv;
        return inv * sqr;
    }

    int GetDimension() const { return 2; }
    const float *ToFloatPtr() const { return &x; }
    float *ToFloatPtr() { return &x; }

    // Stores the blend in this object; l at or below 0 gives from, at or above 1 gives to.
    void Lerp(const xoVec2 &from, const xoVec2 &to, float l);
};

extern const xoVec2 vec2_origin;

//------------------------------------------------------------------------- xoVec3
class xoPolarCoords {
public:
    // As filled by xoVec3::ToPolar, the angles are in degrees and a direction above the horizon
    // has a negative pitch.
    float radius, yaw, pitch;
};

class xoVec3 {
public:
    // xoVec4 and xoVec5 start with the same three floats, which is what lets their ToVec3 view
    // them as this type; a member added before or between these would break that.
    float x, y, z;

    xoVec3() {}
    constexpr xoVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void Set(float x_, float y_, float z_) { x = x_; y = y_; z = z_; }
    void Zero() { x = y = z = 0.0f; }

    float operator[](int i) const { return (&x)[i]; }
    float &operator[](int i) { return (&x)[i]; }
    xoVec3 operator-() const { return xoVec3(-x, -y, -z); }
    float operator*(const xoVec3 &a) const { return x * a.x + y * a.y + z * a.z; }
    xoVec3 operator*(float a) const { return xoVec3(x * a, y * a, z * a); }
    xoVec3 operator/(float a) const { float inv = 1.0f / a; return xoVec3(x * inv, y * inv, z * inv); }
    xoVec3 operator+(const xoVec3 &a) const { return xoVec3(x + a.x, y + a.y, z + a.z); }
    xoVec3 operator-(const xoVec3 &a) const { return xoVec3(x - a.x, y - a.y, z - a.z); }
    xoVec3 &operator+=(const xoVec3 &a) { x += a.x; y += a.y; z += a.z; return *this; }
    xoVec3 &operator-=(const xoVec3 &a) { x -= a.x; y -= a.y; z -= a.z; return *this; }
    xoVec3 &operator*=(float a) { x *= a; y *= a; z *= a; return *this; }
    xoVec3 &operator/=(float a) { float inv = 1.0f / a; x *= inv; y *= inv; z *= inv; return *this; }
    friend xoVec3 operator*(float a, const xoVec3 &b) { return xoVec3(b.x * a, b.y * a, b.z * a); }

    bool Compare(const xoVec3 &a) const { return x == a.x && y == a.y && z == a.z; }
    bool Compare(const xoVec3 &a, float epsilon) const {
        return std::fabs(x - a.x) <= epsilon && std::fabs(y - a.y) <= epsilon && std::fabs(z - a.z) <= epsilon;
    }
    bool operator==(const xoVec3 &a) const { return Compare(a); }
    bool operator!=(const xoVec3 &a) const { return !Compare(a); }

    // Right-handed: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1). Swapping the operands flips the sign.
    xoVec3 Cross(const xoVec3 &a) const {
        return xoVec3(y * a.z - z * a.y, z * a.x - x * a.z, x * a.y - y * a.x);
    }
    // Either operand may be this object, because the product is complete before it is stored.
    xoVec3 &Cross(const xoVec3 &a, const xoVec3 &b) {
        *this = a.Cross(b);
        return *this;
    }

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float LengthSqr() const { return x * x + y * y + z * z; }
    // Through the table square root; no zero test. Returns the old length.
    float Normalize() {
        float sqr = x * x + y * y + z * z;
        float inv = xoMath::InvSqrt(sqr);
        x *= inv; y *= inv; z *= inv;
        return inv * sqr;
    }
    // Makes an axis-aligned unit vector exact (exact comparisons only).
    void SnapToAxis();

    int GetDimension() const { return 3; }
    const float *ToFloatPtr() const { return &x; }
    float *ToFloatPtr() { return &x; }
    // A view, not a copy: the reference is good only as long as this vector, and writes through
    // the non-const form change x and y here.
    const xoVec2 &ToVec2() const { return *reinterpret_cast<const xoVec2 *>(this); }
    xoVec2 &ToVec2() { return *reinterpret_cast<xoVec2 *>(this); }

    void Lerp(const xoVec3 &from, const xoVec3 &to, float l);
    // Meant for unit vectors, since the angle is taken from their plain dot product; t is clamped
    // to 0..1 and the result goes into this object.
    void SLerp(const xoVec3 &from, const xoVec3 &to, float t);
    float ToYaw() const;                 // degrees in [0, 360)
    float ToPitch() const;               // degrees in [0, 360)
    xoAngles ToAngles() const;           // pitch in (-360, 0]
    xoPolarCoords ToPolar() const;
    xoMat3 ToMat3() const;               // this vector as row 0
    void ProjectSelfOntoSphere(float radius);
};

// Handles two cases. With at most one nonzero component the vector lies on an axis already and
// only its length is corrected; otherwise it is changed only if a component is exactly 1 or -1.
inline void xoVec3::SnapToAxis() {
    const bool nx = x != 0.0f, ny = y != 0.0f, nz = z != 0.0f;
    // The flags add up as 0 or 1. (0, 0, 0.3) becomes (0, 0, 1), whatever its length was, and the
    // zero vector becomes (0, 0, -1).
    if (nx + ny + nz <= 1) {
        if (nx) x = x > 0.0f ? 1.0f : -1.0f;
        else if (ny) y = y > 0.0f ? 1.0f : -1.0f;
        else if (nz) z = z > 0.0f ? 1.0f : -1.0f;
        else z = -1.0f;
        return;
    }
    // Clears the small remainders beside an exact 1: (1, 0.00001, 0) becomes (1, 0, 0), while
    // (0.9999, 0.01, 0) is left as it is. The first match in the order x, y, z wins.
    if (std::fabs(x) == 1.0f) {
        y = z = 0.0f;
    } else if (std::fabs(y) == 1.0f) {
        x = z = 0.0f;
    } else if (std::fabs(z) == 1.0f) {
        x = y = 0.0f;
    }
}

extern const xoVec3 vec3_origin;

//------------------------------------------------------------------------- xoVec4
class xoVec4 {
public:
    // The same layout rule as in the shorter vectors; x, y and z must come first for ToVec3.
    float x, y, z, w;

    xoVec4() {}
    constexpr xoVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    void Set(float x_, float y_, float z_, float w_) { x = x_; y = y_; z = z_; w = w_; }
    void Zero() { x = y = z = w = 0.0f; }

    float operator[](int i) const { return (&x)[i]; }
    float &operator[](int i) { return (&x)[i]; }
    xoVec4 operator-() const { return xoVec4(-x, -y, -z, -w); }
    float operator*(const xoVec4 &a) const { return x * a.x + y * a.y + z * a.z + w * a.w; }
    xoVec4 operator*(float a) const { return xoVec4(x * a, y * a, z * a, w * a); }
    xoVec4 operator/(float a) const { float inv = 1.0f / a; return xoVec4(x * inv, y * inv, z * inv, w * inv); }
    xoVec4 operator+(const xoVec4 &a) const { return xoVec4(x + a.x, y + a.y, z + a.z, w + a.w); }
    xoVec4 operator-(const xoVec4 &a) const { return xoVec4(x - a.x, y - a.y, z - a.z, w - a.w); }
    xoVec4 &operator+=(const xoVec4 &a) { x += a.x; y += a.y; z += a.z; w += a.w; return *this; }
    xoVec4 &operator-=(const xoVec4 &a) { x -= a.x; y -= a.y; z -= a.z; w -= a.w; return *this; }
    xoVec4 &operator*=(float a) { x *= a; y *= a; z *= a; w *= a; return *this; }
    xoVec4 &operator/=(float a) { float inv = 1.0f / a; x *= inv; y *= inv; z *= inv; w *= inv; return *this; }
    friend xoVec4 operator*(float a, const xoVec4 &b) { return b * a; }

    bool Compare(const xoVec4 &a) const { return x == a.x && y == a.y && z == a.z && w == a.w; }
    bool Compare(const xoVec4 &a, float epsilon) const {
        return std::fabs(x - a.x) <= epsilon && std::fabs(y - a.y) <= epsilon && std::fabs(z - a.z) <= epsilon &&
               std::fabs(w - a.w) <= epsilon;
    }
    bool operator==(const xoVec4 &a) const { return Compare(a); }
    bool operator!=(const xoVec4 &a) const { return !Compare(a); }

    float Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    float LengthSqr() const { return x * x + y * y + z * z + w * w; }
    // w counts like the other components: (0, 0, 3, 4) becomes (0, 0, 0.6, 0.8). There is no zero
    // test, and the old length is returned.
    float Normalize() {
        float sqr = x * x + y * y + z * z + w * w;
        float inv = xoMath::InvSqrt(sqr);
        x *= inv; y *= inv; z *= inv; w *= inv;
        return inv * sqr;
    }

    int GetDimension() const { return 4; }
    const float *ToFloatPtr() const { return &x; }
    float *ToFloatPtr() { return &x; }
    // Views x, y and z in place and ignores w; nothing is divided by it.
    const xoVec3 &ToVec3() const { return *reinterpret_cast<const xoVec3 *>(this); }
    xoVec3 &ToVec3() { return *reinterpret_cast<xoVec3 *>(this); }

    void Lerp(const xoVec4 &from, const xoVec4 &to, float l);
};

extern const xoVec4 vec4_origin;

//------------------------------------------------------------------------- xoVec5
// A point with texture coordinates s, t.
class xoVec5 {
public:
    // The texture coordinates follow the position directly, so index 3 is s and index 4 is t.
    float x, y, z, s, t;

    xoVec5() {}
    constexpr xoVec5(float x_, float y_, float z_, float s_, float t_) : x(x_), y(y_), z(z_), s(s_), t(t_) {}
    constexpr xoVec5(const xoVec3 &xyz, const xoVec2 &st) : x(xyz.x), y(xyz.y), z(xyz.z), s(st.x), t(st.y) {}

    void Zero() { x = y = z = s = t = 0.0f; }

    float operator[](int i) const { return (&x)[i]; }
    float &operator[](int i) { return (&x)[i]; }
    // A sum over all five components, texture coordinates included, so it is not the dot product
    // of the positions.
    float operator*(const xoVec5 &a) const { return x * a.x + y * a.y + z * a.z + s * a.s + t * a.t; }
    xoVec5 operator*(float a) const { return xoVec5(x * a, y * a, z * a, s * a, t * a); }
    xoVec5 operator+(const xoVec5 &a) const { return xoVec5(x + a.x, y + a.y, z + a.z, s + a.s, t + a.t); }
    xoVec5 operator-(const xoVec5 &a) const { return xoVec5(x - a.x, y - a.y, z - a.z, s - a.s, t - a.t); }
    xoVec5 operator-() const { return xoVec5(-x, -y, -z, -s, -t); }
    xoVec5 &operator+=(const xoVec5 &a) { x += a.x; y += a.y; z += a.z; s += a.s; t += a.t; return *this; }
    xoVec5 &operator-=(const xoVec5 &a) { x -= a.x; y -= a.y; z -= a.z; s -= a.s; t -= a.t; return *this; }
    xoVec5 &operator*=(float a) { x *= a; y *= a; z *= a; s *= a; t *= a; return *this; }

    bool Compare(const xoVec5 &a) const { return x == a.x && y == a.y && z == a.z && s == a.s && t == a.t; }
    bool operator==(const xoVec5 &a) const { return Compare(a); }
    bool operator!=(const xoVec5 &a) const { return !Compare(a); }

    int GetDimension() const { return 5; }
    const float *ToFloatPtr() const { return &x; }
    float *ToFloatPtr() { return &x; }
    const xoVec3 &ToVec3() const { return *reinterpret_cast<const xoVec3 *>(this); }
    xoVec3 &ToVec3() { return *reinterpret_cast<xoVec3 *>(this); }

    // Position and texture coordinates move by the same fraction, as they do along a straight
    // edge.
    void Lerp(const xoVec5 &from, const xoVec5 &to, float l);
};

extern const xoVec5 vec5_origin;

//------------------------------------------------------------------------- xoVec6
// Six floats: the rows of xoMat6.
class xoVec6 {
public:
    // A real array instead of named members, so indexing needs no step from one member to the
    // next; the index is still unchecked.
    float p[6];

    xoVec6() {}
    constexpr xoVec6(float a0, float a1, float a2, float a3, float a4, float a5) : p{a0, a1, a2, a3, a4, a5} {}

    void Zero() { for (float &v : p) v = 0.0f; }

    float operator[](int i) const { return p[i]; }
    float &operator[](int i) { return p[i]; }
    float operator*(const xoVec6 &a) const {
        return p[0] * a.p[0] + p[1] * a.p[1] + p[2] * a.p[2] + p[3] * a.p[3] + p[4] * a.p[4] + p[5] * a.p[5];
    }
    xoVec6 operator*(float a) const { return xoVec6(p[0] * a, p[1] * a, p[2] * a, p[3] * a, p[4] * a, p[5] * a); }
    xoVec6 operator+(const xoVec6 &a) const {
        return xoVec6(p[0] + a.p[0], p[1] + a.p[1], p[2] + a.p[2], p[3] + a.p[3], p[4] + a.p[4], p[5] + a.p[5]);
    }
    xoVec6 operator-(const xoVec6 &a) const {
        return xoVec6(p[0] - a.p[0], p[1] - a.p[1], p[2] - a.p[2], p[3] - a.p[3], p[4] - a.p[4], p[5] - a.p[5]);
    }
    xoVec6 operator-() const { return xoVec6(-p[0], -p[1], -p[2], -p[3], -p[4], -p[5]); }

    // Exact comparison that stops at the first difference; this type has no form with a tolerance.
    bool Compare(const xoVec6 &a) const {
        for (int i = 0; i < 6; i++)
            if (p[i] != a.p[i]) return false;
        return true;
    }
    bool operator==(const xoVec6 &a) const { return Compare(a); }
    bool operator!=(const xoVec6 &a) const { return !Compare(a); }

    int GetDimension() const { return 6; }
    const float *ToFloatPtr() const { return p; }
    float *ToFloatPtr() { return p; }
};

extern const xoVec6 vec6_origin;
extern const xoVec6 vec6_infinity;

}  // namespace vesk
