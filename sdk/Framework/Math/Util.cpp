#include "Math/Util.h"
#include <cmath>
#include <cstdlib>

namespace {
// rand() yields 0 .. 2^31 - 1; this maps it onto [0, 1].
constexpr float kRandScale = 0x1p-31f;
// Widens an integer span so its top value gets a fair share of the draws.
constexpr float kRandSpan = 0.999f;
// Beyond this many degrees the wrap helpers take a remainder instead of
// stepping by whole turns (stepping never ends near 8.6e9 and drifts long before).
constexpr float kWrapStepLimit = 36000.0f;

float Rand01() { return static_cast<float>(std::rand()) * kRandScale; }

// Rounds down to an int, saturating instead of overflowing.
int FloorToInt(float v) {
    v = std::floor(v);
    if (!(v > -2147483648.0f)) return v != v ? 0 : -2147483647 - 1;
    if (v >= 2147483648.0f) return 2147483647;
    return static_cast<int>(v);
}
}  // namespace

float RandomFloat(float a, float b) { return a + Rand01() * (b - a); }

int RandomInt(int a, int b) {
    if (a >= b) return a;
    float fa = static_cast<float>(a);
    float v = fa + Rand01() * ((static_cast<float>(b) + kRandSpan) - fa);
    // Rounding down, not toward zero: below zero, truncation would fold two
    // buckets onto one and leave the lowest value all but unreachable.
    int n = FloorToInt(v);
    if (n > b) return b;
    if (n < a) return a;
    return n;
}

int RandomArrayIndex(int n) {
    if (n < 2) return 0;
    int m = n - 1;
    float v = (static_cast<float>(m) + kRandSpan) * Rand01();
    int i = FloorToInt(v);  // v >= 0: the same as truncation
    if (i > m) return m;
    if (i < 0) return 0;
    return i;
}

void AxisAngleToQuat(Vector3 axis, float radians, Quat &out) {
    float h = radians * 0.5f;
    float s = std::sin(h);
    axis.Normalize();
    out = Quat(axis.x * s, axis.y * s, axis.z * s, std::cos(h));
}

void AngleVectors(const Vector3 &angles, Vector3 *forward, Vector3 *up, Vector3 *right) {
    Matrix rx, ry, rz;
    MatrixRotateX(rx, angles.x);
    MatrixRotateY(ry, angles.y);
    MatrixRotateZ(rz, angles.z);
    Matrix m = rz * ry * rx;
    m.Invert();
    if (forward) m.Forward(*forward);
    if (up) m.Up(*up);
    if (right) m.Right(*right);
}

float WrapDegrees360(float x) {
    // Exact remainder; an infinite angle gives NaN and NaN stays NaN.
    if (!(std::fabs(x) < kWrapStepLimit)) x = std::fmod(x, 360.0f);
    while (x >= 360.0f) x -= 360.0f;
    if (x < 0.0f) {
        while (x < 0.0f) x += 360.0f;
        // A tiny negative angle can round up to a whole turn.
        while (x >= 360.0f) x -= 360.0f;
    }
    return x;
}

float WrapDegrees180(float x) {
    float y = WrapDegrees360(x);
    return y > 180.0f ? y - 360.0f : y;
}

void QuatToMatrix(const Quat &q, Matrix &m) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    m.SetRight(Vector3(1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z, 2.0f * x * z - 2.0f * w * y));
    m.SetUp(Vector3(2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z + 2.0f * w * x));
    m.SetForward(Vector3(2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x, 1.0f - 2.0f * x * x - 2.0f * y * y));
}

void MatrixToQuat(const Matrix &mat, Quat &q) {
    auto at = [&mat](int r, int c) { return mat.m[4 * r + c]; };
    float t = at(0, 0) + at(1, 1) + at(2, 2);
    if (t > 0.0f) {
        float s = std::sqrt(t + 1.0f);
        q.w = s * 0.5f;
        float f = 0.5f / s;
        q.x = (at(1, 2) - at(2, 1)) * f;
        q.y = (at(2, 0) - at(0, 2)) * f;
        q.z = (at(0, 1) - at(1, 0)) * f;
        return;
    }
    static const int next[3] = {1, 2, 0};
    int i = at(0, 0) < at(1, 1) ? 1 : 0;
    if (at(2, 2) > at(i, i)) i = 2;
    int j = next[i];
    int k = next[j];
    float s = std::sqrt(at(i, i) - (at(j, j) + at(k, k)) + 1.0f);
    float v[3];
    v[i] = s * 0.5f;
    float f = 0.5f / s;
    q.w = (at(j, k) - at(k, j)) * f;
    v[j] = (at(i, j) + at(j, i)) * f;
    v[k] = (at(i, k) + at(k, i)) * f;
    q.x = v[0];
    q.y = v[1];
    q.z = v[2];
}
