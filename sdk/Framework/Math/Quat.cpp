#include "Math/Quat.h"
#include "Math/Util.h"
#include <cmath>

const float kQuatEpsilon = 1e-4f;

namespace {
// Below this cosine Slerp takes the spherical path; above, a plain blend.
constexpr float kSlerpLinearCos = 0.999999f;

// Scales q to unit length unless its squared length is exactly 0 or 1.
void NormalizeQuat(Quat &q) {
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n == 0.0f || n == 1.0f) return;
    float inv = 1.0f / std::sqrt(n);
    q.x *= inv;
    q.y *= inv;
    q.z *= inv;
    q.w *= inv;
}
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
    NormalizeQuat(*this);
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

void Quat::Slerp(const Quat &a, const Quat &b, float t) {
    if (t <= 0.0f) {
        *this = a;
        return;
    }
    if (t >= 1.0f || (a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w)) {
        *this = b;
        return;
    }
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float c = std::fabs(d);
    float wa, wb;
    if (c < kSlerpLinearCos) {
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
    // The shorter arc: b turned to a's side.
    if (d < 0.0f) wb = -wb;
    x = wa * a.x + wb * b.x;
    y = wa * a.y + wb * b.y;
    z = wa * a.z + wb * b.z;
    w = wa * a.w + wb * b.w;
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
    NormalizeQuat(*this);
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
    NormalizeQuat(*this);
}
