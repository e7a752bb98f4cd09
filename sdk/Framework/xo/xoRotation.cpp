/*
 * Converts an axis and angle to matrix, quaternion, Euler angles and angular velocity; the matrix
 * and angle forms go through the cached ToMat3.
 */
#include "xo/xoRotation.h"

#include "xo/xoAngles.h"
#include "xo/xoQuat.h"

namespace vesk {

void xoRotation::Normalize360() {
    angle = Wrap360(angle);
    if (angle > 360.0f) angle -= 360.0f;
    else if (angle < 0.0f) angle += 360.0f;
}

void xoRotation::Normalize180() {
    angle = Wrap360(angle);
    // If the wrap leaves 270, this makes it -90, the same direction.
    if (angle > 180.0f) angle -= 360.0f;
    else if (angle < -180.0f) angle += 360.0f;
}

// The returned reference is to the cache itself, so its contents change when a later call rebuilds
// it.
const xoMat3 &xoRotation::ToMat3() const {
    if (matrixValid) return matrix;
    const float h = angle * xoMath::M_DEG2RAD * 0.5f;
    const float s = std::sin(h);
    const xoQuat q(axis.x * s, axis.y * s, axis.z * s, std::cos(h));
    matrix = q.ToMat3();
    matrixValid = true;
    return matrix;
}

xoMat4 xoRotation::ToMat4() const { return xoMat4(ToMat3().Transpose(), vec3_origin); }

xoAngles xoRotation::ToAngles() const { return ToMat3().ToAngles(); }

xoQuat xoRotation::ToQuat() const {
    const float h = angle * xoMath::M_DEG2RAD * 0.5f;
    const float s = std::sin(h);
    return xoQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(h));
}

xoVec3 xoRotation::ToAngularVelocity() const { return axis * (angle * xoMath::M_DEG2RAD); }

}  // namespace vesk
