#pragma once
#include "Math/Vector3.h"
#include "Math/Vector4.h"

// 4x4 single-precision matrix, stored row-major: m[4 * r + c] is row r,
// column c. It acts on column vectors (p' = M * (p, 1)), so a transform's
// translation lives in m[3], m[7], m[11]. OpenGL reads sixteen floats
// column-major, so hand it the transpose.
struct Matrix {
    float m[16];

    Matrix();  // identity
    Matrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
           float m10, float m11, float m12, float m13, float m14, float m15);

    void Identity();

    // Rows 0, 1 and 2 are the Right, Up and Forward axes.
    Vector4 Right() const { return Vector4(m[0], m[1], m[2], m[3]); }
    Vector4 Up() const { return Vector4(m[4], m[5], m[6], m[7]); }
    Vector4 Forward() const { return Vector4(m[8], m[9], m[10], m[11]); }
    void Right(Vector3 &out) const { out = Vector3(m[0], m[1], m[2]); }
    void Up(Vector3 &out) const { out = Vector3(m[4], m[5], m[6]); }
    void Forward(Vector3 &out) const { out = Vector3(m[8], m[9], m[10]); }
    void SetRight(const Vector4 &v) { SetRow(0, v); }
    void SetUp(const Vector4 &v) { SetRow(1, v); }
    void SetForward(const Vector4 &v) { SetRow(2, v); }
    // The Vector3 setters keep the row's fourth element.
    void SetRight(const Vector3 &v) { SetRow(0, v); }
    void SetUp(const Vector3 &v) { SetRow(1, v); }
    void SetForward(const Vector3 &v) { SetRow(2, v); }

    void Transpose();
    // General inverse by cofactors. Returns false and leaves the matrix as it
    // was when |det| < 1e-6.
    bool Invert();

    Matrix operator+() const { return *this; }
    Matrix operator-() const;
    Matrix operator+(const Matrix &b) const;
    Matrix operator-(const Matrix &b) const;
    Matrix &operator+=(const Matrix &b);
    Matrix &operator-=(const Matrix &b);
    Matrix operator+(float f) const;
    Matrix operator-(float f) const;
    Matrix operator*(float f) const;
    Matrix operator/(float f) const;
    Matrix &operator*=(float f);
    Matrix &operator/=(float f);
    // this * b
    Matrix operator*(const Matrix &b) const;
    // Inline: points are put through matrices many times a tick.
    Vector4 operator*(const Vector4 &v) const {
        return Vector4(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w,
                       m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                       m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
                       m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w);
    }
    // Rows 0 to 2 of M * (p, 1); no division by w.
    Vector3 operator*(const Vector3 &p) const {
        return Vector3(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                       m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                       m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
    }
    // Bytewise: +0 and -0 differ, identical NaNs are equal.
    bool operator==(const Matrix &b) const;
    bool operator!=(const Matrix &b) const { return !(*this == b); }

private:
    void SetRow(int r, const Vector4 &v) {
        m[4 * r] = v.x; m[4 * r + 1] = v.y; m[4 * r + 2] = v.z; m[4 * r + 3] = v.w;
    }
    void SetRow(int r, const Vector3 &v) { m[4 * r] = v.x; m[4 * r + 1] = v.y; m[4 * r + 2] = v.z; }
};

// Each overwrites all sixteen elements of `out`. Angles in degrees,
// counter-clockwise about the axis for column vectors.
void MatrixRotateX(Matrix &out, float degrees);
void MatrixRotateY(Matrix &out, float degrees);
void MatrixRotateZ(Matrix &out, float degrees);
// Identity with the offsets in the fourth row (m[12], m[13], m[14]).
void MatrixTranslation(Matrix &out, float x, float y, float z);
// View matrices: rows right, up, -forward, then the eye moved to the origin.
void MatrixLookAtRH(Matrix &out, const Vector3 &eye, const Vector3 &target, const Vector3 &up);
void MatrixLookAtLH(Matrix &out, const Vector3 &eye, const Vector3 &target, const Vector3 &up);
// Projection with a vertical field of view in radians, followed by a turn of
// the screen by `rotate` degrees about the view axis.
void MatrixPerspectiveFovRH(Matrix &out, float fovY, float aspect, float zNear, float zFar, int rotate);
void MatrixPerspectiveFovLH(Matrix &out, float fovY, float aspect, float zNear, float zFar, int rotate);
