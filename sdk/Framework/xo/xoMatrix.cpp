/*
 * Implements the square matrices from 2x2 to 6x6, the conversion of 3x3 rotations to angles,
 * quaternions and axis with angle, and the moving and turning of inertia tensors. Products,
 * transposes and identity tests share templates that work on flat row-major floats from
 * ToFloatPtr(). Inversions pass through CheckedInverse, which runs an in-place routine on a copy
 * and commits only a finite result. From 4x4 up, InverseSelf uses cofactors and InverseFastSelf
 * splits the matrix into blocks. The quaternion and axis conversions call xoMath::InvSqrt, so
 * xoMath::Init must have run before them.
 */
#include "xo/xoMatrix.h"

#include <cmath>

#include "xo/xoAngles.h"
#include "xo/xoQuat.h"
#include "xo/xoRotation.h"

namespace vesk {

const xoMat2 mat2_zero(xoVec2(0, 0), xoVec2(0, 0));
const xoMat2 mat2_identity(xoVec2(1, 0), xoVec2(0, 1));
const xoMat3 mat3_zero(xoVec3(0, 0, 0), xoVec3(0, 0, 0), xoVec3(0, 0, 0));
const xoMat3 mat3_identity(xoVec3(1, 0, 0), xoVec3(0, 1, 0), xoVec3(0, 0, 1));
const xoMat4 mat4_zero(xoVec4(0, 0, 0, 0), xoVec4(0, 0, 0, 0), xoVec4(0, 0, 0, 0), xoVec4(0, 0, 0, 0));
const xoMat4 mat4_identity(xoVec4(1, 0, 0, 0), xoVec4(0, 1, 0, 0), xoVec4(0, 0, 1, 0), xoVec4(0, 0, 0, 1));
const xoMat5 mat5_zero(xoVec5(0, 0, 0, 0, 0), xoVec5(0, 0, 0, 0, 0), xoVec5(0, 0, 0, 0, 0), xoVec5(0, 0, 0, 0, 0),
                       xoVec5(0, 0, 0, 0, 0));
const xoMat5 mat5_identity(xoVec5(1, 0, 0, 0, 0), xoVec5(0, 1, 0, 0, 0), xoVec5(0, 0, 1, 0, 0),
                           xoVec5(0, 0, 0, 1, 0), xoVec5(0, 0, 0, 0, 1));
const xoMat6 mat6_zero(xoVec6(0, 0, 0, 0, 0, 0), xoVec6(0, 0, 0, 0, 0, 0), xoVec6(0, 0, 0, 0, 0, 0),
                       xoVec6(0, 0, 0, 0, 0, 0), xoVec6(0, 0, 0, 0, 0, 0), xoVec6(0, 0, 0, 0, 0, 0));
const xoMat6 mat6_identity(xoVec6(1, 0, 0, 0, 0, 0), xoVec6(0, 1, 0, 0, 0, 0), xoVec6(0, 0, 1, 0, 0, 0),
                           xoVec6(0, 0, 0, 1, 0, 0), xoVec6(0, 0, 0, 0, 1, 0), xoVec6(0, 0, 0, 0, 0, 1));

namespace {

// The limit is absolute, so the scale of a matrix matters: a 3x3 identity scaled by 0.01 has a
// determinant of only 1e-6. A NaN determinant compares false and passes as not singular; the final
// scan in CheckedInverse catches what follows from it.
bool IsSingular(float det) { return static_cast<double>(std::fabs(det)) < MATRIX_INVERSE_EPSILON; }

// Square matrices as flat row-major float arrays.
template <int N>
float &At(float *m, int r, int c) {
    return m[r * N + c];
}

// The tolerance applies to each element on its own, and a deviation of exactly epsilon still
// passes.
template <int N>
bool IsIdentityN(const float *m, float epsilon) {
    for (int r = 0; r < N; r++)
        for (int c = 0; c < N; c++)
            if (std::fabs(m[r * N + c] - (r == c ? 1.0f : 0.0f)) > epsilon) return false;
    return true;
}

// out must not overlap a or b, because elements are written while later ones still need the
// inputs. The operators pass a fresh result for this reason.
template <int N>
void MultiplyN(const float *a, const float *b, float *out) {
    for (int r = 0; r < N; r++)
        for (int c = 0; c < N; c++) {
            float sum = a[r * N] * b[c];
            for (int k = 1; k < N; k++) sum += a[r * N + k] * b[k * N + c];
            out[r * N + c] = sum;
        }
}

// Needs separate storage for out; TransposeSelfN is the in-place form.
template <int N>
void TransposeN(const float *m, float *out) {
    for (int r = 0; r < N; r++)
        for (int c = 0; c < N; c++) out[c * N + r] = m[r * N + c];
}

// Visits only the elements above the diagonal. Running c over the whole row would swap each pair
// twice and restore the original.
template <int N>
void TransposeSelfN(float *m) {
    for (int r = 0; r < N; r++)
        for (int c = r + 1; c < N; c++) {
            float t = m[r * N + c];
            m[r * N + c] = m[c * N + r];
            m[c * N + r] = t;
        }
}

// Small blocks of the fast inversion.
float Det2(const float *a) { return a[0] * a[3] - a[1] * a[2]; }

// Expands along the first row of a row-major 3x3 block.
float Det3(const float *a) {
    return a[0] * (a[4] * a[8] - a[7] * a[5]) - a[1] * (a[3] * a[8] - a[6] * a[5]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
}

// K may only be 2 or 3, since anything other than 2 is read as a 3x3 block.
template <int K>
float DetSmall(const float *a) {
    return K == 2 ? Det2(a) : Det3(a);
}

// Inverse of a 2x2 or 3x3 block whose determinant is already known.
template <int K>
void InvertSmall(const float *a, float det, float *out) {
    // Writes the adjugate divided by the determinant. The caller must have ruled out det == 0, and
    // out must not be a, whose elements are read throughout. For rows (4, 7) and (2, 6) det is 10
    // and the result has rows (0.6, -0.7) and (-0.2, 0.4).
    const float inv = 1.0f / det;
    if (K == 2) {
        out[0] = a[3] * inv;
        out[1] = -a[1] * inv;
        out[2] = -a[2] * inv;
        out[3] = a[0] * inv;
    } else {
        out[0] = (a[4] * a[8] - a[5] * a[7]) * inv;
        out[1] = (a[2] * a[7] - a[1] * a[8]) * inv;
        out[2] = (a[1] * a[5] - a[2] * a[4]) * inv;
        out[3] = (a[5] * a[6] - a[3] * a[8]) * inv;
        out[4] = (a[0] * a[8] - a[2] * a[6]) * inv;
        out[5] = (a[2] * a[3] - a[0] * a[5]) * inv;
        out[6] = (a[3] * a[7] - a[4] * a[6]) * inv;
        out[7] = (a[1] * a[6] - a[0] * a[7]) * inv;
        out[8] = (a[0] * a[4] - a[1] * a[3]) * inv;
    }
}

// out (R x C) = a (R x I) * b (I x C)
template <int R, int I, int C>
void Mul(const float *a, const float *b, float *out) {
    for (int r = 0; r < R; r++)
        for (int c = 0; c < C; c++) {
            float sum = a[r * I] * b[c];
            for (int k = 1; k < I; k++) sum += a[r * I + k] * b[k * C + c];
            out[r * C + c] = sum;
        }
}

// Block inversion with a K x K top-left block A and an M x M bottom-right D.
// Needs A invertible; the matrix is untouched on failure.
template <int K, int M>
bool InverseFastN(float *m) {
    // With the matrix cut into A, B, C and D, the work reduces to inverting A and S = C *
    // inverse(A) * B - D, both at most 3x3 here. The inverse then has -inverse(S) at the bottom
    // right, inverse(S) * C * inverse(A) at the bottom left, inverse(A) * B * inverse(S) at the
    // top right, and inverse(A) less a correction at the top left.
    constexpr int N = K + M;
    // The blocks are copied out, so m is written only after both determinant checks have passed.
    float a[K * K], b[K * M], c[M * K], d[M * M];
    for (int r = 0; r < K; r++) {
        for (int i = 0; i < K; i++) a[r * K + i] = m[r * N + i];
        for (int i = 0; i < M; i++) b[r * M + i] = m[r * N + K + i];
    }
    for (int r = 0; r < M; r++) {
        for (int i = 0; i < K; i++) c[r * K + i] = m[(K + r) * N + i];
        for (int i = 0; i < M; i++) d[r * M + i] = m[(K + r) * N + K + i];
    }

    const float detA = DetSmall<K>(a);
    // An invertible matrix can still fail here. A 4x4 permutation that exchanges the first two
    // rows with the last two has an all-zero A, for instance.
    if (IsSingular(detA)) return false;
    float aInv[K * K];
    InvertSmall<K>(a, detA, aInv);

    float p[K * M], s[M * M];
    Mul<K, K, M>(aInv, b, p);
    Mul<M, K, M>(c, p, s);
    // s holds the Schur complement with its sign reversed. That is why the off-diagonal blocks
    // below need no negation while the bottom-right one does.
    for (int i = 0; i < M * M; i++) s[i] -= d[i];

    const float detS = DetSmall<M>(s);
    // The determinant of the whole matrix is that of A times that of the Schur complement, so with
    // A invertible a zero here means that the whole matrix is singular.
    if (IsSingular(detS)) return false;
    float sInv[M * M], q[M * K];
    InvertSmall<M>(s, detS, sInv);
    Mul<M, K, K>(c, aInv, q);

    float bl[M * K], tr[K * M], tl[K * K];
    Mul<M, M, K>(sInv, q, bl);
    Mul<K, M, M>(p, sInv, tr);
    // bl already contains inverse(S) * C * inverse(A), so one more product with p completes the
    // correction for the top-left block.
    Mul<K, M, K>(p, bl, tl);

    for (int r = 0; r < K; r++) {
        for (int i = 0; i < K; i++) m[r * N + i] = aInv[r * K + i] - tl[r * K + i];
        for (int i = 0; i < M; i++) m[r * N + K + i] = tr[r * M + i];
    }
    for (int r = 0; r < M; r++) {
        for (int i = 0; i < K; i++) m[(K + r) * N + i] = bl[r * K + i];
        for (int i = 0; i < M; i++) m[(K + r) * N + K + i] = -sInv[r * M + i];
    }
    return true;
}

}  // namespace
}  // namespace vesk

// Straight-line cofactor forms of the 4x4 to 6x6 inverses and determinants:
// 4x4 expands along its last row over minors of the rows above, 5x5 and 6x6
// along row 0 over minors of the rows below.
#include "xo/xoMatrixCofactor.inl"

namespace vesk {

//------------------------------------------------------------------------- xoMat2

void xoMat2::Identity() { *this = mat2_identity; }
bool xoMat2::IsIdentity(float epsilon) const { return IsIdentityN<2>(ToFloatPtr(), epsilon); }

namespace {

// Inverts a copy: a non-finite input or result counts as a failure and,
// like a singular one, leaves the matrix untouched.
template <class M, class F>
bool CheckedInverse(M &target, F invert) {
    // Reads the matrix as a plain run of floats, so M must hold its elements contiguously and
    // nothing else.
    constexpr int kCount = int(sizeof(M) / sizeof(float));
    const float *in = target.ToFloatPtr();
    for (int i = 0; i < kCount; i++)
        if (!std::isfinite(in[i])) return false;
    // The routines called through invert may overwrite their argument as they go, so they get the
    // copy and target changes only once everything has passed.
    M copy = target;
    if (!invert(copy)) return false;
    const float *out = copy.ToFloatPtr();
    for (int i = 0; i < kCount; i++)
        if (!std::isfinite(out[i])) return false;
    target = copy;
    return true;
}

bool Invert2(xoMat2 &m) {
    const float det = m[0].x * m[1].y - m[0].y * m[1].x;
    if (IsSingular(det)) return false;
    const float inv = 1.0f / det;
    // m[0].x is overwritten on the next line but is still needed for m[1].y, so it is saved first.
    const float a = m[0].x;
    m[0].x = m[1].y * inv;
    m[0].y = -m[0].y * inv;
    m[1].x = -m[1].x * inv;
    m[1].y = a * inv;
    return true;
}

bool Invert3(xoMat3 &m) {
    xoMat3 inverse;
    // The first column of the adjugate comes first because its products with row 0 of m give the
    // determinant. The other six cofactors are worked out only if that is not singular.
    inverse[0].x = m[1].y * m[2].z - m[1].z * m[2].y;
    inverse[1].x = m[1].z * m[2].x - m[1].x * m[2].z;
    inverse[2].x = m[1].x * m[2].y - m[1].y * m[2].x;
    const float det = m[0].x * inverse[0].x + m[0].y * inverse[1].x + m[0].z * inverse[2].x;
    if (IsSingular(det)) return false;
    const float invDet = 1.0f / det;
    inverse[0].y = m[0].z * m[2].y - m[0].y * m[2].z;
    inverse[0].z = m[0].y * m[1].z - m[0].z * m[1].y;
    inverse[1].y = m[0].x * m[2].z - m[0].z * m[2].x;
    inverse[1].z = m[0].z * m[1].x - m[0].x * m[1].z;
    inverse[2].y = m[0].y * m[2].x - m[0].x * m[2].y;
    inverse[2].z = m[0].x * m[1].y - m[0].y * m[1].x;
    // m is written last, since every cofactor above reads its original elements.
    for (int r = 0; r < 3; r++) m[r] = inverse[r] * invDet;
    return true;
}

}  // namespace

bool xoMat2::InverseSelf() { return CheckedInverse(*this, Invert2); }

// There is no block version at this size, so the result is the same as from InverseSelf.
bool xoMat2::InverseFastSelf() { return InverseSelf(); }

//------------------------------------------------------------------------- xoMat3

void xoMat3::Identity() { *this = mat3_identity; }
bool xoMat3::IsIdentity(float epsilon) const { return IsIdentityN<3>(ToFloatPtr(), epsilon); }

// The product is built in a local matrix, so a may be this same object.
xoMat3 xoMat3::operator*(const xoMat3 &a) const {
    xoMat3 r;
    MultiplyN<3>(ToFloatPtr(), a.ToFloatPtr(), r.ToFloatPtr());
    return r;
}

float xoMat3::Determinant() const {
    // The digits in the names give the rows and then the columns of each minor: det2_12_01 uses
    // rows 1 and 2 with columns 0 and 1. The sum below expands along row 0.
    const float det2_12_01 = mat[1].x * mat[2].y - mat[1].y * mat[2].x;
    const float det2_12_02 = mat[1].x * mat[2].z - mat[1].z * mat[2].x;
    const float det2_12_12 = mat[1].y * mat[2].z - mat[1].z * mat[2].y;
    return mat[0].x * det2_12_12 - mat[0].y * det2_12_02 + mat[0].z * det2_12_01;
}

bool xoMat3::InverseSelf() { return CheckedInverse(*this, Invert3); }

bool xoMat3::InverseFastSelf() { return InverseSelf(); }

// Expects a rotation matrix and returns degrees. Pitch comes from element [0][2] alone, then yaw
// from the rest of row 0 and roll from the last column. Rows (0, 1, 0), (-1, 0, 0) and (0, 0, 1)
// give a yaw of 90 with no pitch or roll.
xoAngles xoMat3::ToAngles() const {
    float s = mat[0][2];
    // Rounding can push the element slightly past 1, where asin would return NaN.
    if (s > 1.0f) s = 1.0f;
    else if (s < -1.0f) s = -1.0f;
    const float t = -std::asin(s);
    const double rad2deg = xoMath::M_RAD2DEG;
    xoAngles angles;
    angles.pitch = t * xoMath::M_RAD2DEG;
    // The limit is 1/1024, reached about 0.056 degrees from vertical. Nearer than that, [0][0] and
    // [0][1] are almost zero and their atan2 would be mostly rounding noise.
    if (std::cos(t) > 0.0009765625f) {
        angles.yaw = static_cast<float>(std::atan2(static_cast<double>(mat[0][1]), static_cast<double>(mat[0][0])) *
                                        rad2deg);
        angles.roll = static_cast<float>(
            std::atan2(static_cast<double>(mat[1][2]), static_cast<double>(mat[2][2])) * rad2deg);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis.
        angles.yaw = static_cast<float>(
            -std::atan2(static_cast<double>(mat[1][0]), static_cast<double>(mat[1][1])) * rad2deg);
        angles.roll = 0.0f;
    }
    return angles;
}

namespace {
// Quaternion of a rotation matrix, q[0..3] = x, y, z, w.
void MatToQuat(const xoMat3 &m, float q[4]) {
    // Gives the cyclic successor of an axis, so that i, j and k are always x, y, z in rotated
    // order.
    static const int next[3] = {1, 2, 0};
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // For a rotation matrix the trace plus 1 is four times w squared. The identity has trace 3, so
    // t = 4, s = 0.25 and w = 1, up to the accuracy of InvSqrt. A positive trace means that w is
    // above one half, large enough to divide by.
    if (trace > 0.0f) {
        const float t = trace + 1.0f;
        const float s = xoMath::InvSqrt(t) * 0.5f;
        q[3] = t * s;
        q[0] = (m[2][1] - m[1][2]) * s;
        q[1] = (m[0][2] - m[2][0]) * s;
        q[2] = (m[1][0] - m[0][1]) * s;
    } else {
        int i = 0;
        // With w small, the largest diagonal element selects the largest of x, y and z as the
        // divisor. A half turn about x has the diagonal (1, -1, -1): i = 0 and t = 4, which gives
        // x = 1 and w = 0.
        if (m[1][1] > m[0][0]) i = 1;
        if (m[2][2] > m[i][i]) i = 2;
        const int j = next[i];
        const int k = next[j];
        const float t = (m[i][i] - (m[j][j] + m[k][k])) + 1.0f;
        const float s = xoMath::InvSqrt(t) * 0.5f;
        q[i] = t * s;
        q[3] = (m[k][j] - m[j][k]) * s;
        q[j] = (m[i][j] + m[j][i]) * s;
        q[k] = (m[i][k] + m[k][i]) * s;
    }
}
}  // namespace

xoQuat xoMat3::ToQuat() const {
    float q[4];
    MatToQuat(*this, q);
    return xoQuat(q[0], q[1], q[2], q[3]);
}

xoCQuat xoMat3::ToCQuat() const {
    const xoQuat q = ToQuat();
    // A quaternion and its negation describe the same rotation. Since w is not stored, the sign is
    // chosen so that the dropped w is never negative and can be recovered from the other three.
    if (q.w < 0.0f) return xoCQuat(-q.x, -q.y, -q.z);
    return xoCQuat(q.x, q.y, q.z);
}

xoRotation xoMat3::ToRotation() const {
    float q[4];
    MatToQuat(*this, q);
    xoRotation r;
    r.axis.Set(q[0], q[1], q[2]);
    const float w = q[3];
    // Rounding can leave w just outside -1 to 1, where acos is undefined, so the ends are handled
    // without calling it.
    if (w <= -1.0f) r.angle = xoMath::PI;
    else if (w >= 1.0f) r.angle = 0.0f;
    else r.angle = std::acos(w);
    // Without rotation the vector part is practically zero and gives no direction, so the z axis
    // stands in for it.
    if (std::fabs(r.angle) < 1e-10f) {
        r.axis.Set(0.0f, 0.0f, 1.0f);
        r.angle = 0.0f;
    } else {
        r.axis *= xoMath::InvSqrt(r.axis * r.axis);
        r.axis.SnapToAxis();
        r.angle = (r.angle * xoMath::M_RAD2DEG) * 2.0f;
    }
    r.origin.Zero();
    // The source matrix is kept in the result and flagged as valid, so it matches the axis and
    // angle just derived.
    r.matrix = *this;
    r.matrixValid = true;
    return r;
}

xoVec3 xoMat3::ToAngularVelocity() const {
    const xoRotation r = ToRotation();
    // GetAngle is in degrees, as ToRotation left it, so it is converted back to radians before
    // scaling the axis. A quarter turn gives a factor of about 1.5708.
    return r.GetVec() * (r.GetAngle() * xoMath::M_DEG2RAD);
}

xoMat3 xoMat3::InertiaTranslate(float mass, const xoVec3 &centerOfMass, const xoVec3 &translation) const {
    xoMat3 m = *this;
    m.InertiaTranslateSelf(mass, centerOfMass, translation);
    return m;
}

// Adjusts the tensor in place by the difference between the terms for the centre of mass before
// and after the translation. With no translation n equals c, the terms cancel and the tensor stays
// as it was.
xoMat3 &xoMat3::InertiaTranslateSelf(float mass, const xoVec3 &centerOfMass, const xoVec3 &translation) {
    const xoVec3 &c = centerOfMass;
    const xoVec3 n = centerOfMass + translation;
    mat[0][0] += mass * ((c.y * c.y + c.z * c.z) - (n.y * n.y + n.z * n.z));
    mat[1][1] += mass * ((c.x * c.x + c.z * c.z) - (n.x * n.x + n.z * n.z));
    mat[2][2] += mass * ((c.x * c.x + c.y * c.y) - (n.x * n.x + n.y * n.y));
    const float xy = mass * (n.x * n.y - c.x * c.y);
    const float xz = mass * (n.x * n.z - c.x * c.z);
    const float yz = mass * (n.y * n.z - c.y * c.z);
    // Each product goes into both mirrored elements, so a symmetric tensor remains symmetric.
    mat[0][1] += xy;
    mat[1][0] += xy;
    mat[0][2] += xz;
    mat[2][0] += xz;
    mat[1][2] += yz;
    mat[2][1] += yz;
    return *this;
}

xoMat3 xoMat3::InertiaRotate(const xoMat3 &rotation) const {
    // R^T * I first, then times R.
    return (rotation.Transpose() * *this) * rotation;
}

xoMat3 &xoMat3::InertiaRotateSelf(const xoMat3 &rotation) {
    *this = InertiaRotate(rotation);
    return *this;
}

//------------------------------------------------------------------------- xoMat4

xoMat4::xoMat4(const xoMat3 &rotation, const xoVec3 &translation) {
    // The translation fills the fourth column and the last row is 0, 0, 0, 1, which is the layout
    // for column vectors multiplied from the right.
    for (int r = 0; r < 3; r++) mat[r].Set(rotation[r].x, rotation[r].y, rotation[r].z, translation[r]);
    mat[3].Set(0.0f, 0.0f, 0.0f, 1.0f);
}

void xoMat4::Identity() { *this = mat4_identity; }
bool xoMat4::IsIdentity(float epsilon) const { return IsIdentityN<4>(ToFloatPtr(), epsilon); }

xoMat4 xoMat4::operator*(const xoMat4 &a) const {
    xoMat4 r;
    MultiplyN<4>(ToFloatPtr(), a.ToFloatPtr(), r.ToFloatPtr());
    return r;
}

float xoMat4::Determinant() const {
    // 2x2 minors of rows 0 and 1, 3x3 minors of rows 0 to 2, expansion along row 3.
    const float det2_01_01 = mat[0][0] * mat[1][1] - mat[0][1] * mat[1][0];
    const float det2_01_02 = mat[0][0] * mat[1][2] - mat[0][2] * mat[1][0];
    const float det2_01_03 = mat[0][0] * mat[1][3] - mat[0][3] * mat[1][0];
    const float det2_01_12 = mat[0][1] * mat[1][2] - mat[0][2] * mat[1][1];
    const float det2_01_13 = mat[0][1] * mat[1][3] - mat[0][3] * mat[1][1];
    const float det2_01_23 = mat[0][2] * mat[1][3] - mat[0][3] * mat[1][2];

    // Each 3x3 minor adds row 2 to the 2x2 minors of the rows above, so those six products are
    // reused instead of being computed again.
    const float det3_012_012 = mat[2][0] * det2_01_12 - mat[2][1] * det2_01_02 + mat[2][2] * det2_01_01;
    const float det3_012_013 = mat[2][0] * det2_01_13 - mat[2][1] * det2_01_03 + mat[2][3] * det2_01_01;
    const float det3_012_023 = mat[2][0] * det2_01_23 - mat[2][2] * det2_01_03 + mat[2][3] * det2_01_02;
    const float det3_012_123 = mat[2][1] * det2_01_23 - mat[2][2] * det2_01_13 + mat[2][3] * det2_01_12;

    // The signs alternate along row 3, beginning with minus because row 3 with column 0 is an odd
    // position.
    return -det3_012_123 * mat[3][0] + det3_012_023 * mat[3][1] - det3_012_013 * mat[3][2] +
           det3_012_012 * mat[3][3];
}

xoMat4 xoMat4::Transpose() const {
    xoMat4 r;
    TransposeN<4>(ToFloatPtr(), r.ToFloatPtr());
    return r;
}

xoMat4 &xoMat4::TransposeSelf() {
    TransposeSelfN<4>(ToFloatPtr());
    return *this;
}

bool xoMat4::InverseSelf() {
    return CheckedInverse(*this, [](xoMat4 &m) { return CofactorInverse4(m.ToFloatPtr()); });
}

bool xoMat4::InverseFastSelf() {
    // Uses four 2x2 blocks. False therefore does not prove that the matrix is singular: a singular
    // top-left block is enough, and InverseSelf may still succeed.
    return CheckedInverse(*this, [](xoMat4 &m) { return InverseFastN<2, 2>(m.ToFloatPtr()); });
}

//------------------------------------------------------------------------- xoMat5

xoMat5::xoMat5(const float src[5][5]) {
    // src is read row by row, so src[r][c] becomes row r, column c.
    for (int r = 0; r < 5; r++) mat[r] = xoVec5(src[r][0], src[r][1], src[r][2], src[r][3], src[r][4]);
}

void xoMat5::Identity() { *this = mat5_identity; }
bool xoMat5::IsIdentity(float epsilon) const { return IsIdentityN<5>(ToFloatPtr(), epsilon); }

// Exact comparison: 0 and -0 count as equal, while a matrix containing NaN does not even equal
// itself.
bool xoMat5::Compare(const xoMat5 &a) const {
    for (int i = 0; i < 25; i++)
        if (ToFloatPtr()[i] != a.ToFloatPtr()[i]) return false;
    return true;
}

// A difference of exactly epsilon in an element still counts as equal.
bool xoMat5::Compare(const xoMat5 &a, float epsilon) const {
    for (int i = 0; i < 25; i++)
        if (std::fabs(ToFloatPtr()[i] - a.ToFloatPtr()[i]) > epsilon) return false;
    return true;
}

xoMat5 xoMat5::operator*(const xoMat5 &a) const {
    xoMat5 r;
    MultiplyN<5>(ToFloatPtr(), a.ToFloatPtr(), r.ToFloatPtr());
    return r;
}

float xoMat5::Determinant() const { return CofactorDeterminant5(ToFloatPtr()); }

xoMat5 xoMat5::Transpose() const {
    xoMat5 r;
    TransposeN<5>(ToFloatPtr(), r.ToFloatPtr());
    return r;
}

xoMat5 &xoMat5::TransposeSelf() {
    TransposeSelfN<5>(ToFloatPtr());
    return *this;
}

bool xoMat5::InverseSelf() {
    return CheckedInverse(*this, [](xoMat5 &m) { return CofactorInverse5(m.ToFloatPtr()); });
}
bool xoMat5::InverseFastSelf() {
    // Splits off a 3x3 block at the top left and a 2x2 block at the bottom right, so the top-left
    // 3x3 block must be invertible.
    return CheckedInverse(*this, [](xoMat5 &m) { return InverseFastN<3, 2>(m.ToFloatPtr()); });
}

//------------------------------------------------------------------------- xoMat6

xoMat6::xoMat6(const float src[6][6]) {
    for (int r = 0; r < 6; r++) mat[r] = xoVec6(src[r][0], src[r][1], src[r][2], src[r][3], src[r][4], src[r][5]);
}

void xoMat6::Identity() { *this = mat6_identity; }
bool xoMat6::IsIdentity(float epsilon) const { return IsIdentityN<6>(ToFloatPtr(), epsilon); }

// Stops at the first element that differs, under the same exact rules as the 5x5 version.
bool xoMat6::Compare(const xoMat6 &a) const {
    for (int i = 0; i < 36; i++)
        if (ToFloatPtr()[i] != a.ToFloatPtr()[i]) return false;
    return true;
}

bool xoMat6::Compare(const xoMat6 &a, float epsilon) const {
    for (int i = 0; i < 36; i++)
        if (std::fabs(ToFloatPtr()[i] - a.ToFloatPtr()[i]) > epsilon) return false;
    return true;
}

xoMat6 xoMat6::operator*(const xoMat6 &a) const {
    xoMat6 r;
    MultiplyN<6>(ToFloatPtr(), a.ToFloatPtr(), r.ToFloatPtr());
    return r;
}

float xoMat6::Determinant() const { return CofactorDeterminant6(ToFloatPtr()); }

xoMat6 xoMat6::Transpose() const {
    xoMat6 r;
    TransposeN<6>(ToFloatPtr(), r.ToFloatPtr());
    return r;
}

xoMat6 &xoMat6::TransposeSelf() {
    TransposeSelfN<6>(ToFloatPtr());
    return *this;
}

bool xoMat6::InverseSelf() {
    return CheckedInverse(*this, [](xoMat6 &m) { return CofactorInverse6(m.ToFloatPtr()); });
}
bool xoMat6::InverseFastSelf() {
    // With two 3x3 halves, both the top-left block and the reduced bottom-right one go through the
    // 3x3 formulas. As with the smaller sizes, a singular top-left block makes this return false
    // and leaves the matrix unchanged.
    return CheckedInverse(*this, [](xoMat6 &m) { return InverseFastN<3, 3>(m.ToFloatPtr()); });
}

}  // namespace vesk
