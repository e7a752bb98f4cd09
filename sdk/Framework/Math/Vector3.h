#pragma once
#include "Math/MathDefs.h"

struct Vector3 {
    float x, y, z;

    Vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float Length() const;
    // Returns the length before normalising, or 0 (vector untouched) when
    // the squared length is at most kVector3Epsilon.
    float Normalize();
    float DistanceSquaredFrom(const Vector3 &o) const;
    float DistanceFrom(const Vector3 &o) const;
    bool IsZero() const;
    bool IsNear(Vector3 o, float tolerance) const;
    bool IsUnitLength() const;
    // Degrees, Y up, yaw 0 along +Z; pitch in (-360, 0], positive pitch looks down.
    void ToAngles(float &pitch, float &yaw) const;
    // Spherical interpolation of unit vectors a and b into this vector.
    void SLerp(const Vector3 &a, const Vector3 &b, float t);

    Vector3 operator+(const Vector3 &o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
    Vector3 operator-(const Vector3 &o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 &operator+=(const Vector3 &o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3 &operator-=(const Vector3 &o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3 &operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vector3 &o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3 &o) const { return !(*this == o); }
    float Dot(const Vector3 &o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3 Cross(const Vector3 &o) const {
        return Vector3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    float LengthSquared() const { return x * x + y * y + z * z; }
};

inline Vector3 operator*(float s, const Vector3 &v) { return v * s; }
