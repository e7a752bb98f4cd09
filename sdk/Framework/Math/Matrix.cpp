/*
 * Implements the arithmetic of the row-major 4x4 matrix and the builders for rotations,
 * translations, views and projections. The builders fill a caller's matrix completely, most of
 * them starting from Identity or a fresh product. Views go through ViewFromAxes and projections
 * through Perspective, so the right- and left-handed variants differ just in the axes or depth
 * terms they pass in. In a product a * b, b acts first on a column vector, which fixes the order
 * of the factors below.
 */
#include "Math/Matrix.h"
#include <cmath>
#include <cstring>

namespace {
// Determinants below this are treated as singular.
constexpr float kInvertEpsilon = 1e-6f;
}  // namespace

Matrix::Matrix() { Identity(); }

Matrix::Matrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
               float m10, float m11, float m12, float m13, float m14, float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}

void Matrix::Identity() {
    for (int i = 0; i < 16; i++) m[i] = 0.0f;
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Visits the elements above the diagonal and swaps them with their mirror images; covering the
// whole matrix would swap the pairs twice and undo the work.
void Matrix::Transpose() {
    for (int r = 0; r < 4; r++) {
        for (int c = r + 1; c < 4; c++) {
            float t = m[4 * r + c];
            m[4 * r + c] = m[4 * c + r];
            m[4 * c + r] = t;
        }
    }
}

// Builds the cofactors from shared 2x2 and 3x3 minors and divides them by the determinant. Since a
// points at this matrix's own elements, the minors must all be computed before the first write to
// m.
bool Matrix::Invert() {
    const float *a = m;
    // 2x2 minors of rows 0 and 1 (columns named by the digits).
    float d01_01 = a[0] * a[5] - a[1] * a[4];
    float d01_02 = a[0] * a[6] - a[2] * a[4];
    float d01_03 = a[0] * a[7] - a[3] * a[4];
    float d01_12 = a[1] * a[6] - a[2] * a[5];
    float d01_13 = a[1] * a[7] - a[3] * a[5];
    float d01_23 = a[2] * a[7] - a[3] * a[6];

    // 3x3 minors of rows 2, 0, 1.
    float d201_012 = a[8] * d01_12 - a[9] * d01_02 + a[10] * d01_01;
    float d201_013 = a[8] * d01_13 - a[9] * d01_03 + a[11] * d01_01;
    float d201_023 = a[8] * d01_23 - a[10] * d01_03 + a[11] * d01_02;
    float d201_123 = a[9] * d01_23 - a[10] * d01_13 + a[11] * d01_12;

    // Expansion along the fourth row.
    float det = -d201_123 * a[12] + d201_023 * a[13] - d201_013 * a[14] + d201_012 * a[15];
    // The limit is absolute, whatever the size of the elements: a uniform scale of 0.005 has
    // determinant 0.000000125 and is refused. Nothing has been written yet, so the matrix is
    // intact.
    if (std::fabs(det) < kInvertEpsilon) return false;
    float inv = 1.0f / det;

    // 2x2 minors of rows 0 and 3, and of rows 1 and 3.
    float d03_01 = a[0] * a[13] - a[1] * a[12];
    float d03_02 = a[0] * a[14] - a[2] * a[12];
    float d03_03 = a[0] * a[15] - a[3] * a[12];
    float d03_12 = a[1] * a[14] - a[2] * a[13];
    float d03_13 = a[1] * a[15] - a[3] * a[13];
    float d03_23 = a[2] * a[15] - a[3] * a[14];

    float d13_01 = a[4] * a[13] - a[5] * a[12];
    float d13_02 = a[4] * a[14] - a[6] * a[12];
    float d13_03 = a[4] * a[15] - a[7] * a[12];
    float d13_12 = a[5] * a[14] - a[6] * a[13];
    float d13_13 = a[5] * a[15] - a[7] * a[13];
    float d13_23 = a[6] * a[15] - a[7] * a[14];

    // 3x3 minors of rows 2, 0, 3 / rows 2, 1, 3 / rows 3, 0, 1.
    float d203_012 = a[8] * d03_12 - a[9] * d03_02 + a[10] * d03_01;
    float d203_013 = a[8] * d03_13 - a[9] * d03_03 + a[11] * d03_01;
    float d203_023 = a[8] * d03_23 - a[10] * d03_03 + a[11] * d03_02;
    float d203_123 = a[9] * d03_23 - a[10] * d03_13 + a[11] * d03_12;

    float d213_012 = a[8] * d13_12 - a[9] * d13_02 + a[10] * d13_01;
    float d213_013 = a[8] * d13_13 - a[9] * d13_03 + a[11] * d13_01;
    float d213_023 = a[8] * d13_23 - a[10] * d13_03 + a[11] * d13_02;
    float d213_123 = a[9] * d13_23 - a[10] * d13_13 + a[11] * d13_12;

    float d301_012 = a[12] * d01_12 - a[13] * d01_02 + a[14] * d01_01;
    float d301_013 = a[12] * d01_13 - a[13] * d01_03 + a[15] * d01_01;
    float d301_023 = a[12] * d01_23 - a[14] * d01_03 + a[15] * d01_02;
    float d301_123 = a[13] * d01_23 - a[14] * d01_13 + a[15] * d01_12;

    // The inverse is the transposed cofactor matrix, so column 0 takes the minors that leave out
    // row 0. Signs also depend on the row order in the names: 2, 1, 3 is one swap away from 1, 2,
    // 3, which is why m[0] carries a minus.
    m[0] = -d213_123 * inv;
    m[4] = d213_023 * inv;
    m[8] = -d213_013 * inv;
    m[12] = d213_012 * inv;

    m[1] = d203_123 * inv;
    m[5] = -d203_023 * inv;
    m[9] = d203_013 * inv;
    m[13] = -d203_012 * inv;

    m[2] = d301_123 * inv;
    m[6] = -d301_023 * inv;
    m[10] = d301_013 * inv;
    m[14] = -d301_012 * inv;

    m[3] = -d201_123 * inv;
    m[7] = d201_023 * inv;
    m[11] = -d201_013 * inv;
    m[15] = d201_012 * inv;
    return true;
}

Matrix Matrix::operator-() const {
    Matrix r;
    for (int i = 0; i < 16; i++) r.m[i] = -m[i];
    return r;
}

Matrix Matrix::operator+(const Matrix &b) const {
    Matrix r;
    for (int i = 0; i < 16; i++) r.m[i] = m[i] + b.m[i];
    return r;
}

Matrix Matrix::operator-(const Matrix &b) const {
    Matrix r;
    for (int i = 0; i < 16; i++) r.m[i] = m[i] - b.m[i];
    return r;
}

Matrix &Matrix::operator+=(const Matrix &b) {
    for (int i = 0; i < 16; i++) m[i] += b.m[i];
    return *this;
}

Matrix &Matrix::operator-=(const Matrix &b) {
    for (int i = 0; i < 16; i++) m[i] -= b.m[i];
    return *this;
}

// Adds f to all sixteen elements, not just to the diagonal.
Matrix Matrix::operator+(float f) const {
    Matrix r;
    for (int i = 0; i < 16; i++) r.m[i] = m[i] + f;
    return r;
}

Matrix Matrix::operator-(float f) const {
    Matrix r;
    for (int i = 0; i < 16; i++) r.m[i] = m[i] - f;
    return r;
}

Matrix Matrix::operator*(float f) const {
    Matrix r;
    for (int i = 0; i < 16; i++) r.m[i] = m[i] * f;
    return r;
}

// Multiplies by the reciprocal, so the last bit can differ from a true division of the elements.
Matrix Matrix::operator/(float f) const { return *this * (1.0f / f); }

Matrix &Matrix::operator*=(float f) {
    for (int i = 0; i < 16; i++) m[i] *= f;
    return *this;
}

Matrix &Matrix::operator/=(float f) { return *this *= (1.0f / f); }

// The result is gathered in a separate matrix, so both operands may be the same object and the
// target of the assignment may be one of them.
Matrix Matrix::operator*(const Matrix &b) const {
    Matrix r;
    for (int row = 0; row < 4; row++) {
        const float *a = &m[4 * row];
        for (int c = 0; c < 4; c++) {
            r.m[4 * row + c] = a[0] * b.m[c] + a[1] * b.m[4 + c] + a[2] * b.m[8 + c] + a[3] * b.m[12 + c];
        }
    }
    return r;
}

bool Matrix::operator==(const Matrix &b) const { return std::memcmp(m, b.m, sizeof m) == 0; }

// At 90 degrees +Y goes to +Z.
void MatrixRotateX(Matrix &out, float degrees) {
    float a = degrees * TOLVANE_M_DEG2RAD;
    float c = std::cos(a), s = std::sin(a);
    out.Identity();
    out.m[5] = c;
    out.m[6] = -s;
    out.m[9] = s;
    out.m[10] = c;
}

// At 90 degrees +Z goes to +X, which puts the minus sine below the diagonal here and above it in
// the X and Z turns.
void MatrixRotateY(Matrix &out, float degrees) {
    float a = degrees * TOLVANE_M_DEG2RAD;
    float c = std::cos(a), s = std::sin(a);
    out.Identity();
    out.m[0] = c;
    out.m[2] = s;
    out.m[8] = -s;
    out.m[10] = c;
}

// At 90 degrees +X goes to +Y. Perspective also uses this for its screen turn.
void MatrixRotateZ(Matrix &out, float degrees) {
    float a = degrees * TOLVANE_M_DEG2RAD;
    float c = std::cos(a), s = std::sin(a);
    out.Identity();
    out.m[0] = c;
    out.m[1] = -s;
    out.m[4] = s;
    out.m[5] = c;
}

// The product with a Vector3 reads its offset from m[3], m[7] and m[11], so this matrix must be
// transposed before it moves points that way.
void MatrixTranslation(Matrix &out, float x, float y, float z) {
    out.Identity();
    out.m[12] = x;
    out.m[13] = y;
    out.m[14] = z;
}

namespace {
// out = R * T, R holding the axes s, u, -f as rows and T moving the eye to the origin.
void ViewFromAxes(Matrix &out, const Vector3 &s, const Vector3 &u, const Vector3 &f, const Vector3 &eye) {
    Matrix r(s.x, s.y, s.z, 0.0f,
             u.x, u.y, u.z, 0.0f,
             -f.x, -f.y, -f.z, 0.0f,
             0.0f, 0.0f, 0.0f, 1.0f);
    // The translation belongs in the fourth column here because the product must act on column
    // vectors, first moving the eye to the origin and then turning.
    Matrix t;
    t.m[3] = -eye.x;
    t.m[7] = -eye.y;
    t.m[11] = -eye.z;
    out = r * t;
}
}  // namespace

// With the eye at (0, 0, 5), the target at the origin and +Y up, s is +X, u is +Y and the target
// lands at z = -5, so the view looks down -Z. The up vector need not be perpendicular to the view,
// but must not be parallel to it, or the cross product gives no right axis.
void MatrixLookAtRH(Matrix &out, const Vector3 &eye, const Vector3 &target, const Vector3 &up) {
    Vector3 f = target - eye;
    f.Normalize();
    Vector3 s = f.Cross(up);
    s.Normalize();
    Vector3 u = s.Cross(f);
    ViewFromAxes(out, s, u, f, eye);
}

void MatrixLookAtLH(Matrix &out, const Vector3 &eye, const Vector3 &target, const Vector3 &up) {
    // Here f points from the target back to the eye, so the -f row faces the target and things
    // ahead get positive z: an eye at (0, 0, 5) sees the origin at z = 5.
    Vector3 f = eye - target;
    f.Normalize();
    Vector3 upn = up;
    upn.Normalize();
    Vector3 s = f.Cross(upn);
    Vector3 u = s.Cross(f);
    ViewFromAxes(out, s, u, f, eye);
}

namespace {
// A field of view of 90 degrees gives k = 1, and an aspect of 2 then halves the x scale. The last
// row sets w to -z, so the later division by w shrinks things with their distance along -Z.
void Perspective(Matrix &out, float fovY, float aspect, float p10, float p11, int rotate) {
    float k = 1.0f / std::tan(fovY * 0.5f);
    Matrix p(k / aspect, 0.0f, 0.0f, 0.0f,
             0.0f, k, 0.0f, 0.0f,
             0.0f, 0.0f, p10, p11,
             0.0f, 0.0f, -1.0f, 0.0f);
    if (rotate == 0) {
        out = p;
        return;
    }
    // The screen turn applies after the projection, to clip-space x and y.
    Matrix r;
    MatrixRotateZ(r, static_cast<float>(rotate));
    // A turn of 90 degrees makes the new x the old -y and the new y the old x, leaving z and w
    // alone, so depth is unaffected.
    out = r * p;
}
}  // namespace

// Maps z = -zNear to depth -1 and z = -zFar to depth 1 after the division by w. With planes at 1
// and 3 the terms are -2 and -3: z = -1 gives -1 / 1, z = -3 gives 3 / 3. The two distances must
// differ.
void MatrixPerspectiveFovRH(Matrix &out, float fovY, float aspect, float zNear, float zFar, int rotate) {
    Perspective(out, fovY, aspect, (zNear + zFar) / (zNear - zFar), 2.0f * zNear * zFar / (zNear - zFar), rotate);
}

void MatrixPerspectiveFovLH(Matrix &out, float fovY, float aspect, float zNear, float zFar, int rotate) {
    Perspective(out, fovY, aspect, zFar / (zNear - zFar), -zNear * zFar / (zNear - zFar), rotate);
}
