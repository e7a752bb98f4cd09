/*
 * Turns pitch, yaw and roll into matrices, vectors, quaternions and axis-angle rotations, and
 * wraps angles into a standard range. The conversions share SinCos, which takes degrees, and the
 * sign conventions fixed by ToMat3 and ToQuat. ToVectors and ToMat4 derive from the matrix, while
 * ToRotation falls back on the quaternion and feeds ToAngularVelocity. The conversions do not
 * normalize their input first.
 */
#include "xo/xoAngles.h"

#include "xo/xoMatrix.h"
#include "xo/xoQuat.h"
#include "xo/xoRotation.h"

namespace vesk {

const xoAngles ang_zero(0.0f, 0.0f, 0.0f);

// a + floor(a / 360) * -360 with the reciprocal in single precision and the
// product and sum in double: in single precision a tiny negative angle's
// product underflows to zero and the angle would come out as 360.
float Wrap360(float a) {
    const float inv360 = 1.0f / 360.0f;
    // For -90 the floor is -1, which gives 270.
    return static_cast<float>(static_cast<double>(a) +
                              std::floor(static_cast<double>(a) * static_cast<double>(inv360)) * -360.0);
}

namespace {
void SinCos(float degrees, float &s, float &c) {
    const float rad = degrees * xoMath::M_DEG2RAD;
    s = std::sin(rad);
    c = std::cos(rad);
}
}  // namespace

xoAngles &xoAngles::Normalize360() {
    for (int i = 0; i < 3; i++) {
        float &a = (*this)[i];
        if (a >= 360.0f || a < 0.0f) {
            a = Wrap360(a);
            // Rounding to float can land on the excluded end: -1e-10 wraps to just under 360 in
            // double, becomes 360.0f, and is brought to 0 here.
            if (a >= 360.0f) a -= 360.0f;
            if (a < 0.0f) a += 360.0f;
        }
    }
    return *this;
}

xoAngles &xoAngles::Normalize180() {
    // The range must be [0, 360) first, so that one subtraction is enough: 270 becomes -90, and
    // 180 stays.
    Normalize360();
    for (int i = 0; i < 3; i++)
        if ((*this)[i] > 180.0f) (*this)[i] -= 360.0f;
    return *this;
}

xoMat3 xoAngles::ToMat3() const {
    float sr, sp, sy, cr, cp, cy;
    SinCos(yaw, sy, cy);
    SinCos(pitch, sp, cp);
    SinCos(roll, sr, cr);
    return xoMat3(cp * cy, cp * sy, -sp,
                  sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, sr * cp,
                  cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp);
}

xoMat4 xoAngles::ToMat4() const { return xoMat4(ToMat3().Transpose(), vec3_origin); }

void xoAngles::ToVectors(xoVec3 *forward, xoVec3 *right, xoVec3 *up) const {
    const xoMat3 m = ToMat3();
    if (forward) *forward = m[0];
    // Row 1 of the matrix points left, hence the sign.
    if (right) *right = -m[1];
    if (up) *up = m[2];
}

xoVec3 xoAngles::ToForward() const {
    float sp, sy, cp, cy;
    SinCos(yaw, sy, cy);
    SinCos(pitch, sp, cp);
    return xoVec3(cp * cy, cp * sy, -sp);
}

xoQuat xoAngles::ToQuat() const {
    float sx, cx, sy, cy, sz, cz;
    SinCos(yaw * 0.5f, sz, cz);
    SinCos(pitch * 0.5f, sy, cy);
    SinCos(roll * 0.5f, sx, cx);
    const float sxcy = sx * cy, cxcy = cx * cy, sxsy = sx * sy, cxsy = cx * sy;
    // Yaw 90 alone gives about (0, 0, -0.707, 0.707), a turn about -Z, the same axis the yaw
    // shortcut in ToRotation uses.
    return xoQuat(cxsy * sz - sxcy * cz, -cxsy * cz - sxcy * sz, sxsy * cz - cxcy * sz, cxcy * cz + sxsy * sz);
}

xoRotation xoAngles::ToRotation() const {
    xoRotation r;
    r.origin = vec3_origin;
    r.matrixValid = false;
    // A turn about a single axis keeps its angle exactly as given, even beyond 360, and skips the
    // trigonometry.
    if (pitch == 0.0f) {
        if (yaw == 0.0f) {
            r.axis.Set(-1.0f, 0.0f, 0.0f);
            r.angle = roll;
            return r;
        }
        if (roll == 0.0f) {
            r.axis.Set(0.0f, 0.0f, -1.0f);
            r.angle = yaw;
            return r;
        }
    } else if (yaw == 0.0f && roll == 0.0f) {
        r.axis.Set(0.0f, -1.0f, 0.0f);
        r.angle = pitch;
        return r;
    }
    const xoQuat q = ToQuat();
    float a;
    // Rounding can push w slightly past 1 in magnitude, where acos would return NaN.
    if (q.w <= -1.0f) a = xoMath::PI;
    else if (q.w >= 1.0f) a = 0.0f;
    else a = std::acos(q.w);
    if (a == 0.0f) {
        r.axis.Set(0.0f, 0.0f, 1.0f);
        r.angle = 0.0f;
        return r;
    }
    r.axis.Set(q.x, q.y, q.z);
    r.axis *= xoMath::InvSqrt(r.axis * r.axis);
    r.axis.SnapToAxis();
    // The quaternion holds half the angle, so it is doubled here.
    r.angle = a * xoMath::M_RAD2DEG * 2.0f;
    return r;
}

xoVec3 xoAngles::ToAngularVelocity() const {
    const xoRotation r = ToRotation();
    return r.GetVec() * (r.GetAngle() * xoMath::M_DEG2RAD);
}

const char *xoAngles::ToString(int precision) const { return "IMPLEMENT xoAngles::ToString"; }

}  // namespace vesk
