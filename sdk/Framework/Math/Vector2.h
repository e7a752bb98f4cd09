/*
 * A plain pair of floats with per-component arithmetic inline; the members that need a square root
 * or trigonometry live out of line.
 */
#pragma once
#include "Math/MathDefs.h"

struct Vector2 {
    float x, y;

    Vector2() : x(0.0f), y(0.0f) {}
    Vector2(float x_, float y_) : x(x_), y(y_) {}

    float Length() const;
    // Divides by the length without a guard; a zero vector gives non-finite components.
    float Normalize();

    // Cosine goes into x and sine into y, so half pi gives about (0, 1), already of unit length.
    static Vector2 CreateFromAngleRadians(float radians);
    static Vector2 CreateFromAngleDegrees(float degrees);

    Vector2 operator+(const Vector2 &o) const { return Vector2(x + o.x, y + o.y); }
    Vector2 operator-(const Vector2 &o) const { return Vector2(x - o.x, y - o.y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    Vector2 &operator+=(const Vector2 &o) { x += o.x; y += o.y; return *this; }
    Vector2 &operator-=(const Vector2 &o) { x -= o.x; y -= o.y; return *this; }
    float Dot(const Vector2 &o) const { return x * o.x + y * o.y; }
};
