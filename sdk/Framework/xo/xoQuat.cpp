/*
 * Converts quaternions to matrices, angles, rotations and the compact form, and interpolates
 * between them. The conversions expect unit length; the compact type first rebuilds the full
 * quaternion and then uses the same code.
 */
#include "xo/xoQuat.h"

#include <cmath>

#include "xo/xoAngles.h"
#include "xo/xoMatrix.h"
#include "xo/xoRotation.h"

namespace vesk {

namespace {
float HalfAngleOf(float w) {
    // Rounding can push w slightly past 1 or -1, where acos would return NaN.
    if (w <= -1.0f) return xoMath::PI;
    if (w >= 1.0f) return 0.0f;
    return std::acos(w);
}
}  // namespace

xoMat3 xoQuat::ToMat3() const {
    const float x2 = x + x, y2 = y + y, z2 = z + z;
    const float xx = x * x2, xy = x * y2, xz = x * z2;
    const float yy = y * y2, yz = y * z2, zz = z * z2;
    const float wx = w * x2, wy = w * y2, wz = w * z2;
    return xoMat3(1.0f - (yy + zz), xy - wz, xz + wy,
                  xy + wz, 1.0f - (xx + zz), yz - wx,
                  xz - wy, yz + wx, 1.0f - (xx + yy));
}

xoMat4 xoQuat::ToMat4() const { return xoMat4(ToMat3().Transpose(), vec3_origin); }

xoAngles xoQuat::ToAngles() const { return ToMat3().ToAngles(); }

xoCQuat xoQuat::ToCQuat() const {
    // Negating all four components gives the same rotation, so the dropped w can always be taken
    // as non-negative.
    if (w < 0.0f) return xoCQuat(-x, -y, -z);
    return xoCQuat(x, y, z);
}

xoVec3 xoQuat::ToAngularVelocity() const {
    const xoVec3 v(x, y, z);
    const float k = xoMath::InvSqrt(v * v);
    return v * k * HalfAngleOf(w);
}

xoRotation xoQuat::ToRotation() const {
    xoRotation r;
    r.origin = vec3_origin;
    r.matrixValid = false;
    const float a = HalfAngleOf(w);
    // Without rotation the vector part has no usable direction, so a fixed axis is given instead
    // of normalising it.
    if (a == 0.0f) {
        r.axis.Set(0.0f, 0.0f, 1.0f);
        r.angle = 0.0f;
        return r;
    }
    r.axis.Set(x, y, z);
    r.axis *= xoMath::InvSqrt(r.axis * r.axis);
    r.axis.SnapToAxis();
    // The quaternion holds half the angle: w = 0 gives 90 degrees, doubled to 180.
    r.angle = a * xoMath::M_RAD2DEG * 2.0f;
    return r;
}

xoQuat &xoQuat::Slerp(const xoQuat &from, const xoQuat &to, float t) {
    if (t <= 0.0f) {
        *this = from;
        return *this;
    }
    if (t >= 1.0f || from == to) {
        *this = to;
        return *this;
    }
    const float d = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    const float c = std::fabs(d);
    float wa, wb;
    // Close to 1 the sine approaches zero and k would blow up, so nearly equal directions are
    // blended linearly.
    if (c < 0.999999f) {
        // One arc cosine and one sine-cosine pair:
        // sin((1 - t) w) = sin w cos tw - cos w sin tw.
        const float k = 1.0f / std::sqrt(1.0f - c * c);
        float st, ct;
        sincosf(t * std::acos(c), &st, &ct);
        wb = st * k;
        wa = ct - c * wb;
    } else {
        wa = 1.0f - t;
        wb = t;
    }
    // The shorter arc: the target turned to from's side.
    if (d < 0.0f) wb = -wb;
    // Each line reads only the component it writes, so from or to may be this object.
    x = wa * from.x + wb * to.x;
    y = wa * from.y + wb * to.y;
    z = wa * from.z + wb * to.z;
    w = wa * from.w + wb * to.w;
    return *this;
}

xoMat3 xoCQuat::ToMat3() const { return ToQuat().ToMat3(); }
xoMat4 xoCQuat::ToMat4() const { return ToQuat().ToMat4(); }
xoAngles xoCQuat::ToAngles() const { return ToQuat().ToAngles(); }
xoRotation xoCQuat::ToRotation() const { return ToQuat().ToRotation(); }

}  // namespace vesk
