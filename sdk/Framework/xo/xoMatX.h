#pragma once
// Dense row-major float matrix whose size is chosen at run time, with its
// factorisations (LU, QR, Cholesky, LDLT, SVD), their solvers and updates,
// inverse updates, property tests and eigen solvers. Storage follows the
// rules of xoVecX: owned (malloc), borrowed (capacity -1) or a slice of
// the class's own temp region. Nothing checks indices or dimensions unless
// a comment says so; singular input is reported by a false result.

#include <cstring>

#include "xo/xoVecX.h"

namespace vesk {

class xoMatX {
public:
    static constexpr int TEMP_LIMIT = 1024;

    xoMatX() : rows(0), columns(0), capacity(0), values(nullptr) {}
    xoMatX(int rows_, int columns_) : xoMatX() { Resize(rows_, columns_); }
    xoMatX(int rows_, int columns_, float *buffer) : xoMatX() { UseBuffer(rows_, columns_, buffer); }
    xoMatX(const xoMatX &a) : xoMatX() { *this = a; }
    ~xoMatX() { Release(); }

    xoMatX &operator=(const xoMatX &a);

    const float *operator[](int r) const { return values + r * columns; }
    float *operator[](int r) { return values + r * columns; }

    // Contents are neither kept nor set.
    void Resize(int rows_, int columns_);
    // Takes a caller's buffer of at least Round4(rows_ * columns_) floats.
    void UseBuffer(int rows_, int columns_, float *buffer);
    void UseTemp(int rows_, int columns_);
    void Zero() { if (rows * columns > 0) std::memset(values, 0, rows * columns * sizeof(float)); }
    void Zero(int rows_, int columns_) { Resize(rows_, columns_); Zero(); }
    void Identity() { Zero(); for (int i = 0; i < rows && i < columns; i++) (*this)[i][i] = 1.0f; }
    void Identity(int rows_, int columns_) { Resize(rows_, columns_); Identity(); }

    bool Compare(const xoMatX &a, float epsilon) const;
    bool IsSquare() const { return rows == columns; }
    bool IsSymmetric(float epsilon) const;

    int GetNumRows() const { return rows; }
    int GetNumColumns() const { return columns; }
    int GetCapacity() const { return capacity; }
    const float *ToFloatPtr() const { return values; }
    float *ToFloatPtr() { return values; }

    static int Round4(int n) { return (n + 3) & ~3; }
    static bool InTemp(const float *p) { return p >= tempPtr && p < tempPtr + TEMP_LIMIT; }

    // In-place edits.
    void ChangeSize(int rows_, int columns_, bool zeroFill = false);
    xoMatX &RemoveRow(int r);
    xoMatX &RemoveColumn(int c);
    xoMatX &RemoveRowColumn(int r);
    xoMatX &SwapRows(int r1, int r2);
    void Update_RankOne(const xoVecX &v, const xoVecX &w, float alpha);
    void Update_RankOneSymmetric(const xoVecX &v, float alpha);
    void Update_RowColumn(const xoVecX &v, const xoVecX &w, int r);
    void Update_RowColumnSymmetric(const xoVecX &v, int r);
    void Update_Increment(const xoVecX &v, const xoVecX &w);
    void Update_IncrementSymmetric(const xoVecX &v);
    xoMatX &Update_Decrement(int r) { return RemoveRowColumn(r); }

    // The matrix holds the inverse of some A; these keep it so as A changes.
    void Inverse_Solve(xoVecX &x, const xoVecX &b) const;
    bool Inverse_UpdateRankOne(const xoVecX &v, const xoVecX &w, float alpha);
    bool Inverse_UpdateRowColumn(const xoVecX &v, const xoVecX &w, int r);
    bool Inverse_UpdateIncrement(const xoVecX &v, const xoVecX &w);
    bool Inverse_UpdateDecrement(const xoVecX &v, const xoVecX &w, int r);

    // Property tests (square matrices only) and generic inverses.
    bool IsOrthogonal(float epsilon) const;
    bool IsOrthonormal(float epsilon) const;
    bool IsZMatrix(float epsilon) const;
    bool IsPMatrix(float epsilon) const;
    bool IsPositiveDefinite(float epsilon) const;
    bool IsSymmetricPositiveDefinite(float epsilon) const;
    bool IsPositiveSemiDefinite(float epsilon) const;
    bool IsSymmetricPositiveSemiDefinite(float epsilon) const;
    bool LowerTriangularInverse();
    bool UpperTriangularInverse();
    bool Inverse_GaussJordan();
    bool InverseSelfGeneric();
    // Through LU: 0 for a singular matrix or one holding a value that is not
    // finite; +-infinity when finite factors multiply past the float range.
    float DeterminantGeneric() const;

    // LU, in place; index[i] is the row of A that sits at row i.
    // False for a zero pivot or a factor that is not finite; det (when
    // given) is the product of the pivots, and may be +-infinity.
    bool LU_Factor(int *index, float *det = nullptr);
    void LU_Solve(xoVecX &x, const xoVecX &b, const int *index) const;
    void LU_Inverse(xoMatX &inv, const int *index) const;
    void LU_UnpackFactors(xoMatX &L, xoMatX &U) const;
    void LU_MultiplyFactors(xoMatX &m, const int *index) const;
    bool LU_UpdateRankOne(const xoVecX &v, const xoVecX &w, float alpha, int *index);
    bool LU_UpdateRowColumn(const xoVecX &v, const xoVecX &w, int r, int *index);
    bool LU_UpdateIncrement(const xoVecX &v, const xoVecX &w, int *index);
    bool LU_UpdateDecrement(const xoVecX &v, const xoVecX &w, const xoVecX &u, int r, int *index);

    // QR: compact form from QR_Factor; explicit form (this = Q) for the updates.
    bool QR_Factor(xoVecX &c, xoVecX &d);
    void QR_Solve(xoVecX &x, const xoVecX &b, const xoVecX &c, const xoVecX &d) const;
    void QR_Inverse(xoMatX &inv, const xoVecX &c, const xoVecX &d) const;
    void QR_UnpackFactors(xoMatX &Q, xoMatX &R, const xoVecX &c, const xoVecX &d) const;
    void QR_MultiplyFactors(xoMatX &product, const xoVecX &c, const xoVecX &d) const;
    void QR_Solve(xoVecX &x, const xoVecX &b, const xoMatX &R) const;
    void QR_Rotate(xoMatX &R, int i, float a, float b);
    bool QR_UpdateRankOne(xoMatX &R, const xoVecX &v, const xoVecX &w, float alpha);
    bool QR_UpdateRowColumn(xoMatX &R, const xoVecX &v, const xoVecX &w, int r);
    bool QR_UpdateIncrement(xoMatX &R, const xoVecX &v, const xoVecX &w);
    bool QR_UpdateDecrement(xoMatX &R, const xoVecX &v, const xoVecX &w, int r);

    // Cholesky (A = L Lt) and LDLt, in the lower triangle.
    bool Cholesky_Factor();
    void Cholesky_Solve(xoVecX &x, const xoVecX &b) const;
    void Cholesky_Inverse(xoMatX &inv) const;
    void Cholesky_MultiplyFactors(xoMatX &product) const;
    bool Cholesky_UpdateRankOne(const xoVecX &v, float alpha, int offset = 0);
    bool Cholesky_UpdateRowColumn(const xoVecX &v, int r);
    bool Cholesky_UpdateIncrement(const xoVecX &v);
    bool Cholesky_UpdateDecrement(const xoVecX &v, int r);
    bool LDLT_Factor();
    void LDLT_Solve(xoVecX &x, const xoVecX &b) const;
    void LDLT_Inverse(xoMatX &inv) const;
    void LDLT_UnpackFactors(xoMatX &L, xoMatX &D) const;
    void LDLT_MultiplyFactors(xoMatX &product) const;
    bool LDLT_UpdateRankOne(const xoVecX &v, float alpha, int offset = 0);
    bool LDLT_UpdateRowColumn(const xoVecX &v, int r);
    bool LDLT_UpdateIncrement(const xoVecX &v);
    bool LDLT_UpdateDecrement(const xoVecX &v, int r);

    // Singular value decomposition, rows >= columns; the matrix becomes U.
    bool SVD_Factor(xoVecX &w, xoMatX &V);
    void SVD_Solve(xoVecX &x, const xoVecX &b, const xoVecX &w, const xoMatX &V) const;
    void SVD_Inverse(xoMatX &inv, const xoVecX &w, const xoMatX &V) const;
    void SVD_MultiplyFactors(xoMatX &product, const xoVecX &w, const xoMatX &V) const;
    void SVD_BiDiag(xoVecX &w, xoVecX &e, float &bnorm);
    void SVD_InitialWV(xoVecX &w, xoMatX &V, xoVecX &e);
    float Pythag(float a, float b) const;

    // Tridiagonal systems and symmetric eigen solvers; eigenvectors in the columns.
    void TriDiagonal_ClearTriangles();
    bool TriDiagonal_Solve(xoVecX &x, const xoVecX &b) const;
    void TriDiagonal_Inverse(xoMatX &inv) const;
    bool Eigen_SolveSymmetricTriDiagonal(xoVecX &eigenValues);
    bool Eigen_SolveSymmetric(xoVecX &eigenValues);
    void Eigen_SortIncreasing(xoVecX &eigenValues);
    void Eigen_SortDecreasing(xoVecX &eigenValues);
    void HouseholderReduction(xoVecX &d, xoVecX &e);
    bool QL(xoVecX &d, xoVecX &e);

    // General eigen solver: real parts, imaginary parts; complex pairs in
    // consecutive columns (real part, imaginary part).
    bool Eigen_Solve(xoVecX &realEigenValues, xoVecX &imaginaryEigenValues);
    void HessenbergReduction(xoMatX &H);
    bool HessenbergToRealSchur(xoMatX &H, xoVecX &realEigenValues, xoVecX &imaginaryEigenValues);
    void ComplexDivision(float ar, float ai, float br, float bi, float &qr, float &qi) const;

    alignas(16) static float temp[TEMP_LIMIT + 4];
    static float *const tempPtr;
    static int tempIndex;

private:
    int rows;
    int columns;
    int capacity;  // -1: borrowed
    float *values;

    void ClearTail() {
        const int n = rows * columns;
        for (int i = n; i < Round4(n); i++) values[i] = 0.0f;
    }
    void Release();
};

}  // namespace vesk
