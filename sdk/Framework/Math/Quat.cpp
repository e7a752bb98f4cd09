#include "Math/Quat.h"
#include "Math/Util.h"
#include <cmath>

#include "xo/xoQuat.h"

const float kQuatEpsilon = 1e-4f;

namespace {
// The product and the slerp are the core quaternion's; this type borrows them.
vesk::xoQuat ToXo(const Quat &q) { return vesk::xoQuat(q.x, q.y, q.z, q.w); }
Quat FromXo(const vesk::xoQuat &q) { return Quat(q.x, q.y, q.z, q.w); }
}  // namespace

void Quat::RotationFromDirToDir(const Vector3 &from, const Vector3 &to) {
    float d = from.Dot(to);
    float s = std::sqrt(2.0f * (d + 1.0f));
    Vector3 c = from.Cross(to);
    // Opposite directions: rounding can leave the dot a hair below -1 (the
    // root is then NaN) or a hair above it with a zero cross product; both
    // call for a half turn.
    if (!(s > 0.0f) || (c.x == 0.0f && c.y == 0.0f && c.z == 0.0f && d < 0.0f)) {
        // Half turn about +Y, or for directions off the horizontal plane about
        // the part of +Y perpendicular to them (+X when they are vertical).
        Vector3 axis(0.0f, 1.0f, 0.0f);
        if (from.y != 0.0f) {
            axis = axis - from * from.y;
            if (axis.LengthSquared() <= kVector3Epsilon) axis = Vector3(1.0f, 0.0f, 0.0f) - from * from.x;
        }
        AxisAngleToQuat(axis, 180.0f * TOLVANE_M_DEG2RAD, *this);
        return;
    }
    x = c.x / s;
    y = c.y / s;
    z = c.z / s;
    w = s / 2.0f;
    Normalize();
}

void Quat::RotatePoint(Vector3 &p) const {
    float tx = w * p.x + y * p.z - z * p.y;
    float ty = w * p.y + z * p.x - x * p.z;
    float tz = w * p.z + x * p.y - y * p.x;
    float d = x * p.x + y * p.y + z * p.z;
    p.x = w * tx + x * d + y * tz - z * ty;
    p.y = w * ty + y * d + z * tx - x * tz;
    p.z = w * tz + z * d + x * ty - y * tx;
}

Quat Quat::operator*(const Quat &b) const { return FromXo(ToXo(*this) * ToXo(b)); }

void Quat::Slerp(const Quat &a, const Quat &b, float t) { *this = FromXo(vesk::xoQuat().Slerp(ToXo(a), ToXo(b), t)); }

void Quat::Normalize() {
    const float n = x * x + y * y + z * z + w * w;
    if (n == 0.0f || n == 1.0f) return;
    const float inv = 1.0f / std::sqrt(n);
    x *= inv;
    y *= inv;
    z *= inv;
    w *= inv;
}

void Quat::Nlerp(const Quat &a, const Quat &b, float t) {
    if (t <= 0.0f) {
        *this = a;
        return;
    }
    if (t >= 1.0f || (a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w)) {
        *this = b;
        return;
    }
    float u = 1.0f - t;
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (c < 0.0f) {
        x = u * a.x - t * b.x;
        y = u * a.y - t * b.y;
        z = u * a.z - t * b.z;
        w = u * a.w - t * b.w;
    } else {
        x = u * a.x + t * b.x;
        y = u * a.y + t * b.y;
        z = u * a.z + t * b.z;
        w = u * a.w + t * b.w;
    }
    Normalize();
}

void Quat::AimZAxis(const Vector3 &direction) {
    Vector3 d = direction;
    d.Normalize();
    x = d.y;
    y = -d.x;
    z = 0.0f;
    w = d.z + 1.0f;
    if (std::fabs(x) <= kQuatEpsilon && std::fabs(y) <= kQuatEpsilon && std::fabs(w - 1.0f) <= kQuatEpsilon) {
        *this = Quat(0.0f, 0.0f, 1.0f, 0.0f);
        return;
    }
    Normalize();
}
