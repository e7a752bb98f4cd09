/*
 * Builds rotation, projection and look-at matrices for row vectors, so translation sits in row 3
 * and the left factor of a product applies first. The right- and left-handed entry points share
 * one helper each and differ only in the arguments they pass.
 */
#include "Math/xoMatrixUtil.h"

#include <cmath>

#include "xo/xoMath.h"

using vesk::xoMat4;
using vesk::xoMath;
using vesk::xoVec3;

namespace {

constexpr float kDeg2Rad = 0x1.1df46cp-6f;  // 0.0174532942

void TableNormalize(xoVec3 &v) { v *= xoMath::InvSqrt(v * v); }

void Perspective(xoMat4 &out, float fovY, float aspect, float zNear, float zFar, bool rotate, float depthScale,
                 float depthOffset, float turnDegrees) {
    float k = 1.0f / std::tan(fovY * 0.5f);
    out = vesk::mat4_identity;
    // With k = 1 and aspect 1.5 this is 0.667, or 1.5 when rotated, since the quarter turn
    // exchanges the screen's sides.
    out[0][0] = rotate ? k / (1.0f / aspect) : k / aspect;
    out[1][1] = k;
    out[2][2] = depthScale;
    // Makes w equal to -z, so the perspective divide is by the distance along -Z.
    out[2][3] = -1.0f;
    out[3][2] = depthOffset;
    out[3][3] = 0.0f;
    if (rotate) {
        xoMat4 turn;
        MatrixRotateZ(turn, turnDegrees);
        out = out * turn;
    }
}

void LookAt(xoMat4 &out, const xoVec3 &eye, xoVec3 f, xoVec3 &up) {
    TableNormalize(f);
    TableNormalize(up);
    xoVec3 s = f.Cross(up);
    xoVec3 u = s.Cross(f);

    xoMat4 m = vesk::mat4_identity;
    // The camera axes go into the columns, because a row vector's product takes its dot product
    // with each column.
    m[0][0] = s.x;
    m[1][0] = s.y;
    m[2][0] = s.z;
    m[0][1] = u.x;
    m[1][1] = u.y;
    m[2][1] = u.z;
    m[0][2] = -f.x;
    m[1][2] = -f.y;
    m[2][2] = -f.z;

    xoMat4 t = vesk::mat4_identity;
    t[3][0] = -eye.x;
    t[3][1] = -eye.y;
    t[3][2] = -eye.z;
    // Translation comes first: the eye moves to the origin, then the axes turn about it.
    out = t * m;
}

}  // namespace

void MatrixRotateX(xoMat4 &out, float degrees) {
    float a = degrees * kDeg2Rad;
    float c = std::cos(a), s = std::sin(a);
    out = vesk::mat4_identity;
    out[1][1] = c;
    out[1][2] = -s;
    out[2][1] = s;
    out[2][2] = c;
}

void MatrixRotateY(xoMat4 &out, float degrees) {
    float a = degrees * kDeg2Rad;
    float c = std::cos(a), s = std::sin(a);
    out = vesk::mat4_identity;
    out[0][0] = c;
    out[0][2] = s;
    out[2][0] = -s;
    out[2][2] = c;
}

void MatrixRotateZ(xoMat4 &out, float degrees) {
    float a = degrees * kDeg2Rad;
    float c = std::cos(a), s = std::sin(a);
    out = vesk::mat4_identity;
    out[0][0] = c;
    out[0][1] = -s;
    out[1][0] = s;
    out[1][1] = c;
}

// Depth maps to [-1, 1]: z = -zNear divides out to -1 and z = -zFar to 1. The -90 degree turn
// takes clip +X to +Y.
void MatrixPerspectiveFovRH(xoMat4 &out, float fovY, float aspect, float zNear, float zFar, bool rotate) {
    Perspective(out, fovY, aspect, zNear, zFar, rotate, (zNear + zFar) / (zNear - zFar),
                2.0f * zNear * zFar / (zNear - zFar), -90.0f);
}

void MatrixPerspectiveFovLH(xoMat4 &out, float fovY, float aspect, float zNear, float zFar, bool rotate) {
    Perspective(out, fovY, aspect, zNear, zFar, rotate, zFar / (zNear - zFar), -zNear * zFar / (zNear - zFar),
                90.0f);
}

void MatrixLookAtRH(xoMat4 &out, const xoVec3 &eye, const xoVec3 &target, xoVec3 &up) {
    LookAt(out, eye, target - eye, up);
}

void MatrixLookAtLH(xoMat4 &out, const xoVec3 &eye, const xoVec3 &target, xoVec3 &up) {
    // The reversed direction puts the target on +Z: one 5 units away lands at z = 5, against -5 in
    // the right-handed form.
    LookAt(out, eye, eye - target, up);
}
