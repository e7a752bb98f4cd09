/*
 * Defines the shared constant vectors and the operations that blend two vectors or turn a
 * direction into angles, polar form or a matrix. The blends clamp their fraction and store into
 * the object they are called on. ToPolar goes through ToAngles, which takes its yaw from ToYaw, so
 * the three agree on yaw. Pitch comes in two senses: ToPitch counts upward as positive, while
 * ToAngles and ToPolar count it as negative.
 */
#include "xo/xoVec.h"

#include <algorithm>
#include <cmath>

#include "xo/xoAngles.h"
#include "xo/xoMatrix.h"

namespace vesk {

const xoVec2 vec2_origin(0.0f, 0.0f);
const xoVec3 vec3_origin(0.0f, 0.0f, 0.0f);
const xoVec4 vec4_origin(0.0f, 0.0f, 0.0f, 0.0f);
const xoVec5 vec5_origin(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const xoVec6 vec6_origin(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const xoVec6 vec6_infinity(xoMath::INFINITY, xoMath::INFINITY, xoMath::INFINITY, xoMath::INFINITY,
                           xoMath::INFINITY, xoMath::INFINITY);

// The end cases copy instead of computing, so the ends come back exact; from + (to - from) can
// miss to by a rounding step. Either argument may be this object, since the sum is finished in a
// temporary before the assignment.
void xoVec2::Lerp(const xoVec2 &from, const xoVec2 &to, float l) {
    if (l <= 0.0f) {
        *this = from;
    } else if (l >= 1.0f) {
        *this = to;
    } else {
        *this = from + (to - from) * l;
    }
}

void xoVec3::Lerp(const xoVec3 &from, const xoVec3 &to, float l) {
    if (l <= 0.0f) {
        *this = from;
    } else if (l >= 1.0f) {
        *this = to;
    } else {
        *this = from + (to - from) * l;
    }
}

void xoVec4::Lerp(const xoVec4 &from, const xoVec4 &to, float l) {
    if (l <= 0.0f) {
        *this = from;
    } else if (l >= 1.0f) {
        *this = to;
    } else {
        *this = from + (to - from) * l;
    }
}

void xoVec5::Lerp(const xoVec5 &from, const xoVec5 &to, float l) {
    if (l <= 0.0f) {
        *this = from;
    } else if (l >= 1.0f) {
        *this = to;
    } else {
        *this = from + (to - from) * l;
    }
}

namespace {
// Half a circle from from, through side (a unit vector at right angles to it).
xoVec3 HalfTurn(const xoVec3 &from, const xoVec3 &side, float t) {
    // At t = 0.5 the cosine is about 0 and the sine 1, which gives side scaled to the length of
    // from; the scaling keeps the path on a circle when from is not a unit vector.
    const float angle = t * xoMath::PI;
    return from * std::cos(angle) + side * (std::sin(angle) * from.Length());
}
}  // namespace

void xoVec3::SLerp(const xoVec3 &from, const xoVec3 &to, float t) {
    if (t <= 0.0f) {
        *this = from;
        return;
    }
    if (t >= 1.0f) {
        *this = to;
        return;
    }
    if (from == -to) {
        // Exactly opposite: sin(omega) is zero and the weights below would
        // blow up. Any half circle will do; turn through a perpendicular.
        *this = HalfTurn(from, from.ToMat3()[1], t);
        return;
    }
    float c = from * to;
    float wa, wb;
    // For unit vectors this gap is an angle of about 0.0014 radians. Below it sin(omega) is too
    // near zero to divide by, so plain linear weights are used.
    if (static_cast<double>(1.0f - c) > 1e-6) {
        // Rounding may carry the dot of unit vectors just past ±1.
        c = std::max(-1.0f, std::min(1.0f, c));
        const float omega = std::acos(c);
        const float s = std::sin(omega);
        // acos(-1) in single precision lies just above pi, where the sine is slightly negative, so
        // the test is for not positive rather than for zero.
        if (!(s > 0.0f)) {
            // Opposite as far as single precision tells, though not exactly:
            // the half circle goes through the side to leans to.
            xoVec3 side = to - from * ((to * from) / (from * from));
            side.Normalize();
            *this = HalfTurn(from, side, t);
            return;
        }
        // For (1, 0, 0) and (0, 1, 0) at t = 0.5, omega is pi/2 and both weights are sin(pi/4) =
        // 0.7071, so the result keeps unit length.
        const double k = 1.0 / s;
        wa = static_cast<float>(std::sin(static_cast<double>((1.0f - t) * omega)) * k);
        wb = static_cast<float>(std::sin(static_cast<double>(t * omega)) * k);
    } else {
        wa = 1.0f - t;
        wb = t;
    }
    *this = from * wa + to * wb;
}

namespace {
// atan2 in double, rounded to single and scaled there: the axes come out as
// exact whole degrees (90, 180, 270).
float Atan2Degrees(float y, float x) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))) * xoMath::M_RAD2DEG;
}
}  // namespace

float xoVec3::ToYaw() const {
    // atan2(0, -0) is pi, so without this test a vertical vector whose x is a negative zero would
    // get a yaw of 180.
    if (x == 0.0f && y == 0.0f) return 0.0f;
    float yaw = Atan2Degrees(y, x);
    if (yaw < 0.0f) yaw += 360.0f;
    return yaw;
}

float xoVec3::ToPitch() const {
    if (x == 0.0f && y == 0.0f) return z > 0.0f ? 90.0f : 270.0f;
    const float sqr = x * x + y * y;
    const float forward = sqr * xoMath::InvSqrt(sqr);
    float pitch = Atan2Degrees(z, forward);
    // (1, 0, -1) gives -45 here and is returned as 315.
    if (pitch < 0.0f) pitch += 360.0f;
    return pitch;
}

xoAngles xoVec3::ToAngles() const {
    if (x == 0.0f && y == 0.0f) return xoAngles(z > 0.0f ? -90.0f : -270.0f, 0.0f, 0.0f);
    const float yaw = ToYaw();
    const float sqr = x * x + y * y;
    const float forward = sqr * xoMath::InvSqrt(sqr);
    const float p = Atan2Degrees(z, forward);
    // (1, 0, 1) gives -45, and (1, 0, -1) gives -315, the same turn as 45 degrees downward.
    const float pitch = p < 0.0f ? -360.0f - p : -p;
    return xoAngles(pitch, yaw, 0.0f);
}

xoPolarCoords xoVec3::ToPolar() const {
    const float lenSqr = x * x + y * y + z * z;
    const float radius = lenSqr * xoMath::InvSqrt(lenSqr);
    xoPolarCoords polar;
    polar.radius = radius;
    if (x == 0.0f && y == 0.0f) {
        polar.yaw = 0.0f;
        polar.pitch = z > 0.0f ? -90.0f : -270.0f;
        return polar;
    }
    const xoAngles a = ToAngles();
    polar.yaw = a.yaw;
    polar.pitch = a.pitch;
    return polar;
}

xoMat3 xoVec3::ToMat3() const {
    xoMat3 m;
    m[0] = *this;
    const float d = x * x + y * y;
    if (d != 0.0f) {
        const float k = xoMath::InvSqrt(d);
        m[1].Set(-y * k, x * k, 0.0f);
    } else {
        m[1].Set(1.0f, 0.0f, 0.0f);
    }
    // Row 1 is a horizontal unit vector, but row 0 is copied unscaled and row 2 takes on its
    // length, so only a unit vector yields a rotation. (1, 0, 0) gives the identity.
    m[2] = m[0].Cross(m[1]);
    return m;
}

void xoVec3::ProjectSelfOntoSphere(float radius) {
    const float r2 = radius * radius;
    const float sqr = x * x + y * y + z * z;
    const float len = sqr * xoMath::InvSqrt(sqr);
    if (len < r2 * 0.5f) {
        z = std::sqrt(r2 - len);
    } else {
        z = static_cast<float>(static_cast<double>(r2) / (2.0 * std::sqrt(static_cast<double>(len))));
    }
}

}  // namespace vesk
