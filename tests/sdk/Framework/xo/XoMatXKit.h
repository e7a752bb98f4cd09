/*
 * Gives the tests inputs built from literals or seeds, and reference results worked out entry by
 * entry, so that a library routine can be held against arithmetic written out here. Each helper
 * returns a new object, so they chain, as RandomSpd does with Random, Transpose and Multiply. Near
 * ends such a chain with an AssertionResult that names the first mismatch.
 */
#pragma once
// Small helpers for the variable-size matrix tests: random well-conditioned
// inputs, plain products and element-wise comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <random>

#include "xo/xoMatX.h"
#include "xo/xoMath.h"
#include "xo/xoVecX.h"

namespace xokit {

using vesk::xoMatX;
using vesk::xoVecX;

// The list goes into the flat storage in order with no bounds check, so it must hold exactly rows
// * columns values.
inline xoMatX Mat(int rows, int columns, std::initializer_list<float> v) {
    xoMatX m(rows, columns);
    int i = 0;
    for (float f : v) m.ToFloatPtr()[i++] = f;
    return m;
}

inline xoVecX Vec(std::initializer_list<float> v) {
    xoVecX x(static_cast<int>(v.size()));
    int i = 0;
    for (float f : v) x[i++] = f;
    return x;
}

// Entries in [-1, 1], plus `diagonal` on the diagonal (dominant when large).
inline xoMatX Random(int rows, int columns, unsigned seed, float diagonal = 0.0f) {
    // The generator is local, so a seed and shape give the same matrix on each call. In a 4x4, the
    // off-diagonal entries of a row sum to at most 3 in magnitude, so a diagonal of 5 dominates.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    xoMatX m(rows, columns);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) m[r][c] = d(rng) + (r == c ? diagonal : 0.0f);
    return m;
}

// Draws the same stream as Random does for that seed; independent inputs need different seeds.
inline xoVecX RandomVec(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    xoVecX v(n);
    for (int i = 0; i < n; i++) v[i] = d(rng);
    return v;
}

inline xoMatX Transpose(const xoMatX &a) {
    xoMatX t(a.GetNumColumns(), a.GetNumRows());
    for (int r = 0; r < a.GetNumRows(); r++)
        for (int c = 0; c < a.GetNumColumns(); c++) t[c][r] = a[r][c];
    return t;
}

inline xoMatX Multiply(const xoMatX &a, const xoMatX &b) {
    xoMatX p(a.GetNumRows(), b.GetNumColumns());
    for (int r = 0; r < a.GetNumRows(); r++)
        for (int c = 0; c < b.GetNumColumns(); c++) {
            // Summing in double keeps each float product exact and rounds to float once per entry.
            // The inner sizes must agree; nothing checks them.
            double s = 0.0;
            for (int k = 0; k < a.GetNumColumns(); k++) s += static_cast<double>(a[r][k]) * b[k][c];
            p[r][c] = static_cast<float>(s);
        }
    return p;
}

inline xoVecX Multiply(const xoMatX &a, const xoVecX &x) {
    xoVecX y(a.GetNumRows());
    for (int r = 0; r < a.GetNumRows(); r++) {
        double s = 0.0;
        for (int k = 0; k < a.GetNumColumns(); k++) s += static_cast<double>(a[r][k]) * x[k];
        y[r] = static_cast<float>(s);
    }
    return y;
}

// Symmetric positive definite: A At + n I.
inline xoMatX RandomSpd(int n, unsigned seed) {
    // A At has no negative eigenvalues, and adding n to the diagonal moves them all up to about n
    // or more, well away from singular.
    xoMatX a = Random(n, n, seed);
    xoMatX s = Multiply(a, Transpose(a));
    for (int i = 0; i < n; i++) s[i][i] += static_cast<float>(n);
    return s;
}

inline xoMatX Identity(int n) {
    xoMatX m;
    m.Identity(n, n);
    return m;
}

// Sizes come first because the loops index want by got's bounds. The negated <= makes a NaN
// difference fail, which a plain > would let through.
inline ::testing::AssertionResult Near(const xoMatX &got, const xoMatX &want, float eps) {
    if (got.GetNumRows() != want.GetNumRows() || got.GetNumColumns() != want.GetNumColumns())
        return ::testing::AssertionFailure() << "size " << got.GetNumRows() << "x" << got.GetNumColumns() << " vs "
                                             << want.GetNumRows() << "x" << want.GetNumColumns();
    for (int r = 0; r < got.GetNumRows(); r++)
        for (int c = 0; c < got.GetNumColumns(); c++)
            if (!(std::fabs(got[r][c] - want[r][c]) <= eps))
                return ::testing::AssertionFailure()
                       << "(" << r << ", " << c << "): " << got[r][c] << " vs " << want[r][c];
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Near(const xoVecX &got, const xoVecX &want, float eps) {
    if (got.GetSize() != want.GetSize())
        return ::testing::AssertionFailure() << "length " << got.GetSize() << " vs " << want.GetSize();
    for (int i = 0; i < got.GetSize(); i++)
        if (!(std::fabs(got[i] - want[i]) <= eps))
            return ::testing::AssertionFailure() << "[" << i << "]: " << got[i] << " vs " << want[i];
    return ::testing::AssertionSuccess();
}

// The InvSqrt table every factorisation's square root needs.
class MatXTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vesk::xoMath::Init(); }
};

}  // namespace xokit
