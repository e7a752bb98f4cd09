#pragma once
#include "Math/Matrix.h"
#include "Math/Quat.h"
#include "Math/Vector3.h"

// Uniform random numbers over the C library's rand(); nothing here seeds it.
float RandomFloat(float a, float b);    // a + r * (b - a), r in [0, 1]
int RandomInt(int a, int b);            // in [a, b]; a when a >= b
int RandomArrayIndex(int n);            // in [0, n - 1]; 0 when n < 2

// out = the rotation by `radians` about the axis (normalised first unless tiny).
void AxisAngleToQuat(Vector3 axis, float radians, Quat &out);
// angles = (pitch, yaw, roll) in degrees; null outputs are skipped.
void AngleVectors(const Vector3 &angles, Vector3 *forward, Vector3 *up, Vector3 *right);
float WrapDegrees360(float degrees);    // [0, 360)
float WrapDegrees180(float degrees);    // (-180, 180]
// Writes the images of +X, +Y, +Z into rows 0 to 2; the other elements stay.
void QuatToMatrix(const Quat &q, Matrix &m);
// The rotation of m's upper 3x3 block (inverse of QuatToMatrix).
void MatrixToQuat(const Matrix &m, Quat &q);
