#pragma once
#include "xo/xoMatrix.h"
#include "xo/xoVec.h"

// Camera matrices on the fixed-size 4x4 matrix, laid out for row vectors
// (the transpose of the engine Matrix versions, as OpenGL reads them when
// handed over as stored). Each function rewrites the whole matrix.
// Rotation angles in degrees, field of view in radians.
void MatrixRotateX(vesk::xoMat4 &out, float degrees);
void MatrixRotateY(vesk::xoMat4 &out, float degrees);
void MatrixRotateZ(vesk::xoMat4 &out, float degrees);
// rotate: a quarter turn of the screen, on the right of the projection (this
// also swaps the aspect).
void MatrixPerspectiveFovRH(vesk::xoMat4 &out, float fovY, float aspect, float zNear, float zFar, bool rotate);
void MatrixPerspectiveFovLH(vesk::xoMat4 &out, float fovY, float aspect, float zNear, float zFar, bool rotate);
// Normalises the caller's up vector in place.
void MatrixLookAtRH(vesk::xoMat4 &out, const vesk::xoVec3 &eye, const vesk::xoVec3 &target, vesk::xoVec3 &up);
void MatrixLookAtLH(vesk::xoMat4 &out, const vesk::xoVec3 &eye, const vesk::xoVec3 &target, vesk::xoVec3 &up);
