/*
 * Implements the basic arithmetic of small square matrices, from 2x2 up to 6x6, held as arrays of
 * row vectors, so many operators reduce to one xoVec operation per row. Multiplying by a column
 * vector takes row dot products, and the matrix product follows the same rule, so (A * B) * v
 * applies B first and then A. Short operations are inline, while the larger products, determinants
 * and in-place inversions are only declared here. The inverses that return a value copy the matrix
 * and run the in-place form on the copy.
 */
#pragma once
// Square float matrices of fixed size, row-major: element (r, c) is mat[r][c].
// For rotations the rows are the rotated axes. M * v treats v as a column
// vector (row r dot v); v * M is the row-vector product.

#include "xo/xoVec.h"

namespace vesk {

// Forward declarations are enough because these types appear here only as return types of declared
// functions. Code that calls the conversions needs the full definitions in view.
class xoAngles;
class xoQuat;
class xoCQuat;
class xoRotation;

// Inversions call |determinant| below this singular.
constexpr double MATRIX_INVERSE_EPSILON = 1e-14;

//------------------------------------------------------------------------- xoMat2
class xoMat2 {
public:
    // Sets nothing itself: the rows get whatever the xoVec2 default constructor gives them. Call
    // Zero or Identity, or assign the rows, before relying on the contents.
    xoMat2() {}
    constexpr xoMat2(const xoVec2 &r0, const xoVec2 &r1) : mat{r0, r1} {}
    // The first letter of a parameter name is the row and the second the column, so xy lands in
    // element (0, 1) and yx in element (1, 0).
    constexpr xoMat2(float xx, float xy, float yx, float yy) : mat{xoVec2(xx, xy), xoVec2(yx, yy)} {}

    // The index is not range checked, so r must be 0 or 1 here, and below the class's own row
    // count in the larger types. The result refers into the matrix and is valid only as long as
    // the matrix lives.
    const xoVec2 &operator[](int r) const { return mat[r]; }
    xoVec2 &operator[](int r) { return mat[r]; }

    xoMat2 operator-() const { return xoMat2(-mat[0], -mat[1]); }
    xoMat2 operator*(float a) const { return xoMat2(mat[0] * a, mat[1] * a); }
    xoVec2 operator*(const xoVec2 &v) const { return xoVec2(mat[0] * v, mat[1] * v); }
    // Element (r, c) is row r of this matrix dotted with column c of a. Rows (1, 2), (3, 4) times
    // rows (5, 6), (7, 8) give 1*5 + 2*7 = 19 and 1*6 + 2*8 = 22 as the first row. Swapping the
    // operands generally changes the result.
    xoMat2 operator*(const xoMat2 &a) const {
        return xoMat2(mat[0].x * a[0].x + mat[0].y * a[1].x, mat[0].x * a[0].y + mat[0].y * a[1].y,
                      mat[1].x * a[0].x + mat[1].y * a[1].x, mat[1].x * a[0].y + mat[1].y * a[1].y);
    }
    xoMat2 operator+(const xoMat2 &a) const { return xoMat2(mat[0] + a[0], mat[1] + a[1]); }
    xoMat2 operator-(const xoMat2 &a) const { return xoMat2(mat[0] - a[0], mat[1] - a[1]); }
    // Component c is v dotted with column c, reached by turning columns into rows first. With v =
    // (1, 2) and rows (3, 4), (5, 6) the result is (1*3 + 2*5, 1*4 + 2*6) = (13, 16).
    friend xoVec2 operator*(const xoVec2 &v, const xoMat2 &m) { return m.Transpose() * v; }

    bool Compare(const xoMat2 &a) const { return mat[0] == a[0] && mat[1] == a[1]; }
    // Both rows must pass with the given tolerance. The == operator goes through the form without
    // one, so values that went through rounding arithmetic are better compared with this overload.
    bool Compare(const xoMat2 &a, float epsilon) const {
        return mat[0].Compare(a[0], epsilon) && mat[1].Compare(a[1], epsilon);
    }
    bool operator==(const xoMat2 &a) const { return Compare(a); }
    bool operator!=(const xoMat2 &a) const { return !Compare(a); }

    void Zero() { mat[0].Zero(); mat[1].Zero(); }
    void Identity();
    bool IsIdentity(float epsilon = 0.0f) const;

    // Rows (1, 2), (3, 4) give 1*4 - 2*3 = -2. A result of 0 means the rows are linearly dependent
    // and no inverse exists.
    float Determinant() const { return mat[0].x * mat[1].y - mat[0].y * mat[1].x; }
    xoMat2 Transpose() const { return xoMat2(mat[0].x, mat[1].x, mat[0].y, mat[1].y); }
    // The upper off-diagonal value is saved first, since the next assignment overwrites it before
    // it can be written to the lower one.
    xoMat2 &TransposeSelf() { float t = mat[0].y; mat[0].y = mat[1].x; mat[1].x = t; return *this; }
    // The bool from InverseSelf is dropped here. A caller that has to know how the inversion went
    // should copy the matrix and call InverseSelf directly.
    xoMat2 Inverse() const { xoMat2 r = *this; r.InverseSelf(); return r; }
    bool InverseSelf();
    xoMat2 InverseFast() const { xoMat2 r = *this; r.InverseFastSelf(); return r; }
    bool InverseFastSelf();

    // Counts elements, not rows: a 2x2 matrix answers 4. It is the length to use with ToFloatPtr.
    int GetDimension() const { return 4; }
    // Points at element (0, 0). Walking on to the second row through this pointer relies on the
    // row vectors lying back to back without padding, so a change to the xoVec layout affects such
    // callers too.
    const float *ToFloatPtr() const { return mat[0].ToFloatPtr(); }
    float *ToFloatPtr() { return mat[0].ToFloatPtr(); }

private:
    xoVec2 mat[2];
};

// Only declared here, so exactly one source file has to define each constant. The constexpr row
// constructors allow such definitions to be worked out at compile time.
extern const xoMat2 mat2_zero;
extern const xoMat2 mat2_identity;

//------------------------------------------------------------------------- xoMat3
class xoMat3 {
public:
    xoMat3() {}
    constexpr xoMat3(const xoVec3 &r0, const xoVec3 &r1, const xoVec3 &r2) : mat{r0, r1, r2} {}
    constexpr xoMat3(float xx, float xy, float xz, float yx, float yy, float yz, float zx, float zy, float zz)
        : mat{xoVec3(xx, xy, xz), xoVec3(yx, yy, yz), xoVec3(zx, zy, zz)} {}

    const xoVec3 &operator[](int r) const { return mat[r]; }
    xoVec3 &operator[](int r) { return mat[r]; }

    xoMat3 operator-() const { return xoMat3(-mat[0], -mat[1], -mat[2]); }
    xoMat3 operator*(float a) const { return xoMat3(mat[0] * a, mat[1] * a, mat[2] * a); }
    xoVec3 operator*(const xoVec3 &v) const { return xoVec3(mat[0] * v, mat[1] * v, mat[2] * v); }
    xoMat3 operator*(const xoMat3 &a) const;
    xoMat3 operator+(const xoMat3 &a) const { return xoMat3(mat[0] + a[0], mat[1] + a[1], mat[2] + a[2]); }
    xoMat3 operator-(const xoMat3 &a) const { return xoMat3(mat[0] - a[0], mat[1] - a[1], mat[2] - a[2]); }
    // The product is complete in a temporary before it is assigned, so m *= m works. This matrix
    // stays on the left, which means that for column vectors a is applied before the old value.
    xoMat3 &operator*=(const xoMat3 &a) { *this = *this * a; return *this; }
    // Equals v.x * row 0 + v.y * row 1 + v.z * row 2. With v = (0, 1, 0) the result is therefore
    // row 1, while M * v would give column 1.
    friend xoVec3 operator*(const xoVec3 &v, const xoMat3 &m) {
        return xoVec3(v.x * m[0].x + v.y * m[1].x + v.z * m[2].x, v.x * m[0].y + v.y * m[1].y + v.z * m[2].y,
                      v.x * m[0].z + v.y * m[1].z + v.z * m[2].z);
    }

    bool Compare(const xoMat3 &a) const { return mat[0] == a[0] && mat[1] == a[1] && mat[2] == a[2]; }
    bool Compare(const xoMat3 &a, float epsilon) const {
        return mat[0].Compare(a[0], epsilon) && mat[1].Compare(a[1], epsilon) && mat[2].Compare(a[2], epsilon);
    }
    bool operator==(const xoMat3 &a) const { return Compare(a); }
    bool operator!=(const xoMat3 &a) const { return !Compare(a); }

    void Zero() { mat[0].Zero(); mat[1].Zero(); mat[2].Zero(); }
    void Identity();
    bool IsIdentity(float epsilon = 0.0f) const;

    float Determinant() const;
    xoMat3 Transpose() const {
        return xoMat3(mat[0].x, mat[1].x, mat[2].x, mat[0].y, mat[1].y, mat[2].y, mat[0].z, mat[1].z, mat[2].z);
    }
    // Transpose builds a full copy before the assignment, so no element is overwritten while it is
    // still needed.
    xoMat3 &TransposeSelf() { *this = Transpose(); return *this; }
    xoMat3 Inverse() const { xoMat3 r = *this; r.InverseSelf(); return r; }
    bool InverseSelf();
    xoMat3 InverseFast() const { xoMat3 r = *this; r.InverseFastSelf(); return r; }
    bool InverseFastSelf();

    // Rotation conversions; the rows are taken as orthonormal.
    xoAngles ToAngles() const;
    xoQuat ToQuat() const;
    xoCQuat ToCQuat() const;
    xoRotation ToRotation() const;
    xoVec3 ToAngularVelocity() const;

    // Inertia tensor moved by t (c the centre of mass) and turned by R.
    xoMat3 InertiaTranslate(float mass, const xoVec3 &centerOfMass, const xoVec3 &translation) const;
    xoMat3 &InertiaTranslateSelf(float mass, const xoVec3 &centerOfMass, const xoVec3 &translation);
    xoMat3 InertiaRotate(const xoMat3 &rotation) const;
    xoMat3 &InertiaRotateSelf(const xoMat3 &rotation);

    int GetDimension() const { return 9; }
    const float *ToFloatPtr() const { return mat[0].ToFloatPtr(); }
    float *ToFloatPtr() { return mat[0].ToFloatPtr(); }

private:
    xoVec3 mat[3];
};

extern const xoMat3 mat3_zero;
extern const xoMat3 mat3_identity;

//------------------------------------------------------------------------- xoMat4
class xoMat4 {
public:
    xoMat4() {}
    constexpr xoMat4(const xoVec4 &r0, const xoVec4 &r1, const xoVec4 &r2, const xoVec4 &r3) : mat{r0, r1, r2, r3} {}
    constexpr xoMat4(float xx, float xy, float xz, float xw, float yx, float yy, float yz, float yw, float zx,
                     float zy, float zz, float zw, float wx, float wy, float wz, float ww)
        : mat{xoVec4(xx, xy, xz, xw), xoVec4(yx, yy, yz, yw), xoVec4(zx, zy, zz, zw), xoVec4(wx, wy, wz, ww)} {}
    // Rotation in the upper left block, translation in column 3.
    xoMat4(const xoMat3 &rotation, const xoVec3 &translation);

    const xoVec4 &operator[](int r) const { return mat[r]; }
    xoVec4 &operator[](int r) { return mat[r]; }

    xoMat4 operator*(float a) const { return xoMat4(mat[0] * a, mat[1] * a, mat[2] * a, mat[3] * a); }
    // With a translation in column 3, w decides whether it counts. For an identity rotation and
    // translation (5, 0, 0), row 0 is (1, 0, 0, 5), so (1, 2, 3, 1) gets x = 1 + 5 = 6, while (1,
    // 2, 3, 0) keeps x = 1. Points take w = 1, directions w = 0.
    xoVec4 operator*(const xoVec4 &v) const { return xoVec4(mat[0] * v, mat[1] * v, mat[2] * v, mat[3] * v); }
    xoMat4 operator*(const xoMat4 &a) const;
    xoMat4 operator+(const xoMat4 &a) const { return xoMat4(mat[0] + a[0], mat[1] + a[1], mat[2] + a[2], mat[3] + a[3]); }
    xoMat4 operator-(const xoMat4 &a) const { return xoMat4(mat[0] - a[0], mat[1] - a[1], mat[2] - a[2], mat[3] - a[3]); }
    xoMat4 &operator*=(const xoMat4 &a) { *this = *this * a; return *this; }
    // Builds a transposed copy for each call, then takes row products. Here column 3 feeds only
    // the w result, so a translation stored there does not move v.
    friend xoVec4 operator*(const xoVec4 &v, const xoMat4 &m) { return m.Transpose() * v; }

    bool Compare(const xoMat4 &a) const {
        return mat[0] == a[0] && mat[1] == a[1] && mat[2] == a[2] && mat[3] == a[3];
    }
    bool Compare(const xoMat4 &a, float epsilon) const {
        return mat[0].Compare(a[0], epsilon) && mat[1].Compare(a[1], epsilon) && mat[2].Compare(a[2], epsilon) &&
               mat[3].Compare(a[3], epsilon);
    }
    bool operator==(const xoMat4 &a) const { return Compare(a); }
    bool operator!=(const xoMat4 &a) const { return !Compare(a); }

    // The loop variable has to be a reference; by value it would clear copies and leave the matrix
    // unchanged.
    void Zero() { for (xoVec4 &r : mat) r.Zero(); }
    void Identity();
    bool IsIdentity(float epsilon = 0.0f) const;

    float Determinant() const;
    xoMat4 Transpose() const;
    xoMat4 &TransposeSelf();
    xoMat4 Inverse() const { xoMat4 r = *this; r.InverseSelf(); return r; }
    bool InverseSelf();
    xoMat4 InverseFast() const { xoMat4 r = *this; r.InverseFastSelf(); return r; }
    bool InverseFastSelf();

    int GetDimension() const { return 16; }
    const float *ToFloatPtr() const { return mat[0].ToFloatPtr(); }
    float *ToFloatPtr() { return mat[0].ToFloatPtr(); }

private:
    xoVec4 mat[4];
};

extern const xoMat4 mat4_zero;
extern const xoMat4 mat4_identity;

//------------------------------------------------------------------------- xoMat5
class xoMat5 {
public:
    // The 5x5 and 6x6 classes have matrix and vector products but no scaling, sum, difference or
    // *= operators. Code that needs those works row by row through operator[].
    xoMat5() {}
    constexpr xoMat5(const xoVec5 &r0, const xoVec5 &r1, const xoVec5 &r2, const xoVec5 &r3, const xoVec5 &r4)
        : mat{r0, r1, r2, r3, r4} {}
    // As a parameter, src is really a pointer to rows of 5 floats, so the compiler checks the row
    // length but not the number of rows; the caller must supply 5. Being explicit, it keeps a raw
    // array from turning into a matrix unnoticed.
    explicit xoMat5(const float src[5][5]);

    const xoVec5 &operator[](int r) const { return mat[r]; }
    xoVec5 &operator[](int r) { return mat[r]; }

    xoMat5 operator*(const xoMat5 &a) const;
    xoVec5 operator*(const xoVec5 &v) const {
        return xoVec5(mat[0] * v, mat[1] * v, mat[2] * v, mat[3] * v, mat[4] * v);
    }

    bool Compare(const xoMat5 &a) const;
    bool Compare(const xoMat5 &a, float epsilon) const;
    bool operator==(const xoMat5 &a) const { return Compare(a); }
    bool operator!=(const xoMat5 &a) const { return !Compare(a); }

    void Zero() { for (xoVec5 &r : mat) r.Zero(); }
    void Identity();
    bool IsIdentity(float epsilon = 0.0f) const;

    float Determinant() const;
    xoMat5 Transpose() const;
    xoMat5 &TransposeSelf();
    xoMat5 Inverse() const { xoMat5 r = *this; r.InverseSelf(); return r; }
    bool InverseSelf();
    xoMat5 InverseFast() const { xoMat5 r = *this; r.InverseFastSelf(); return r; }
    bool InverseFastSelf();

    int GetDimension() const { return 25; }
    // With packed rows, element (r, c) is at index r * 5 + c, so (2, 3) is found at 13 of the 25
    // floats.
    const float *ToFloatPtr() const { return mat[0].ToFloatPtr(); }
    float *ToFloatPtr() { return mat[0].ToFloatPtr(); }

private:
    xoVec5 mat[5];
};

extern const xoMat5 mat5_zero;
extern const xoMat5 mat5_identity;

//------------------------------------------------------------------------- xoMat6
class xoMat6 {
public:
    xoMat6() {}
    constexpr xoMat6(const xoVec6 &r0, const xoVec6 &r1, const xoVec6 &r2, const xoVec6 &r3, const xoVec6 &r4,
                     const xoVec6 &r5)
        : mat{r0, r1, r2, r3, r4, r5} {}
    // The same rule as for the 5x5 form: the caller must supply 6 rows of 6 floats, and only the
    // row length is checked at compile time.
    explicit xoMat6(const float src[6][6]);

    const xoVec6 &operator[](int r) const { return mat[r]; }
    xoVec6 &operator[](int r) { return mat[r]; }

    xoMat6 operator*(const xoMat6 &a) const;
    xoVec6 operator*(const xoVec6 &v) const {
        return xoVec6(mat[0] * v, mat[1] * v, mat[2] * v, mat[3] * v, mat[4] * v, mat[5] * v);
    }

    bool Compare(const xoMat6 &a) const;
    bool Compare(const xoMat6 &a, float epsilon) const;
    bool operator==(const xoMat6 &a) const { return Compare(a); }
    bool operator!=(const xoMat6 &a) const { return !Compare(a); }

    void Zero() { for (xoVec6 &r : mat) r.Zero(); }
    void Identity();
    bool IsIdentity(float epsilon = 0.0f) const;

    float Determinant() const;
    xoMat6 Transpose() const;
    xoMat6 &TransposeSelf();
    xoMat6 Inverse() const { xoMat6 r = *this; r.InverseSelf(); return r; }
    bool InverseSelf();
    xoMat6 InverseFast() const { xoMat6 r = *this; r.InverseFastSelf(); return r; }
    bool InverseFastSelf();

    int GetDimension() const { return 36; }
    const float *ToFloatPtr() const { return mat[0].ToFloatPtr(); }
    float *ToFloatPtr() { return mat[0].ToFloatPtr(); }

private:
    xoVec6 mat[6];
};

extern const xoMat6 mat6_zero;
extern const xoMat6 mat6_identity;

}  // namespace vesk
