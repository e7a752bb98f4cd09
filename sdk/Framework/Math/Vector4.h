#pragma once
#include "Math/MathDefs.h"

struct Vector4 {
    float x, y, z, w;

    Vector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    float Length() const;
    // Divides by the length without a guard.
    float Normalize();
};
