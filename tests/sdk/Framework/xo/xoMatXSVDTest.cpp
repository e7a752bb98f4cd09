// Singular value decomposition, least-squares solve, inverse and product.
#include <gtest/gtest.h>

#include <cmath>

#include "XoMatXKit.h"

using namespace vesk;
using namespace xokit;

using XoMatXSVD = MatXTest;

namespace {

// Multiplies U diag(w) Vt out by hand, which gives a check that does not depend on
// SVD_MultiplyFactors. The square matrix s is zeroed first because the loop writes the diagonal
// alone.
xoMatX Reassemble(const xoMatX &u, const xoVecX &w, const xoMatX &v) {
    xoMatX s(w.GetSize(), w.GetSize());
    s.Zero();
    for (int i = 0; i < w.GetSize(); i++) s[i][i] = w[i];
    return Multiply(Multiply(u, s), Transpose(v));
}

}  // namespace

TEST_F(XoMatXSVD, OneByOne) {
    xoMatX a = Mat(1, 1, {3});
    // w and V start empty and are sized by the factoring, while a is overwritten with U. The
    // singular value is not negative, so the signs sit in U and V: -1 * 3 * -1 = 3.
    xoVecX w;
    xoMatX V;
    ASSERT_TRUE(a.SVD_Factor(w, V));
    EXPECT_FLOAT_EQ(a[0][0], -1.0f);
    EXPECT_FLOAT_EQ(w[0], 3.0f);
    EXPECT_FLOAT_EQ(V[0][0], -1.0f);
    xoVecX x(1);
    // The solve runs Ut b = -6, then -6 / 3 = -2, then V times -2 = 2.
    a.SVD_Solve(x, Vec({6}), w, V);
    EXPECT_FLOAT_EQ(x[0], 2.0f);
}

TEST_F(XoMatXSVD, WideMatrixIsRefusedUnchanged) {
    xoMatX a = Mat(2, 3, {1, 2, 3, 4, 5, 6});
    // The odd sizes and the value 9 are markers: if they survive, the refusal came before any
    // output was touched.
    xoVecX w = Vec({9});
    xoMatX V = Mat(1, 1, {9});
    EXPECT_FALSE(a.SVD_Factor(w, V));
    EXPECT_TRUE(Near(a, Mat(2, 3, {1, 2, 3, 4, 5, 6}), 0));
    EXPECT_EQ(w.GetSize(), 1);
    EXPECT_EQ(V[0][0], 9.0f);
}

TEST_F(XoMatXSVD, ZeroAndTinySingularValues) {
    xoMatX z = Mat(3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    xoVecX w;
    xoMatX V, inv;
    ASSERT_TRUE(z.SVD_Factor(w, V));
    EXPECT_TRUE(Near(w, Vec({0, 0, 0}), 0));
    xoVecX x(3);
    // Dividing by these zero singular values would give infinities or NaN. They are dropped
    // instead, so the solution and the inverse come out as zero.
    z.SVD_Solve(x, Vec({1, 2, 3}), w, V);
    EXPECT_TRUE(Near(x, Vec({0, 0, 0}), 0));
    z.SVD_Inverse(inv, w, V);
    EXPECT_TRUE(Near(inv, Mat(3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}), 0));

    // The ratio of the two values is 1e-9. If the small one were used, y[0] would be 1 / 1e-9 =
    // 1e9 instead of 0, and so would the first entry of the inverse.
    xoMatX d = Mat(2, 2, {1e-9f, 0, 0, 1});
    ASSERT_TRUE(d.SVD_Factor(w, V));
    xoVecX y(2);
    d.SVD_Solve(y, Vec({1, 2}), w, V);
    EXPECT_TRUE(Near(y, Vec({0, 2}), 1e-6f));  // the tiny value drops out
    d.SVD_Inverse(inv, w, V);
    EXPECT_TRUE(Near(inv, Mat(2, 2, {0, 0, 0, 1}), 1e-6f));
}

// U diag(w) Vt reproduces the input, square and tall, with U's columns and V orthonormal.
TEST_F(XoMatXSVD, FactorReproducesSizesOneTo32) {
    for (int n = 1; n <= 32; n++)
        for (int extra : {0, 3}) {
            // With extra at 0 the matrix is square, with 3 it has three more rows than columns, up
            // to 35x32.
            const int m = n + extra;
            const xoMatX a = Random(m, n, 900 + n + extra, 1.0f);
            xoMatX u = a, V, product;
            xoVecX w;
            ASSERT_TRUE(u.SVD_Factor(w, V)) << m << "x" << n;
            for (int i = 0; i < n; i++) EXPECT_GE(w[i], 0.0f);
            EXPECT_TRUE(Near(Reassemble(u, w, V), a, 1e-5f * m * 2)) << m << "x" << n;
            u.SVD_MultiplyFactors(product, w, V);
            EXPECT_TRUE(Near(product, a, 1e-5f * m * 2)) << m << "x" << n;
            // For a tall matrix the columns of U are orthonormal but its rows are not, so the
            // product is taken as Ut U, which is n x n.
            EXPECT_TRUE(Near(Multiply(Transpose(u), u), Identity(n), 1e-5f * m * 2)) << m << "x" << n;
            EXPECT_TRUE(Near(Multiply(Transpose(V), V), Identity(n), 1e-5f * m * 2)) << m << "x" << n;

            // Least squares: the residual is orthogonal to the columns.
            const xoVecX b = RandomVec(m, m);
            // x has one entry per column and b one per row, so in the tall case the system
            // generally has no exact solution.
            xoVecX x(n);
            u.SVD_Solve(x, b, w, V);
            const xoVecX r = Multiply(a, x) - b;
            const xoVecX atr = Multiply(Transpose(a), r);
            for (int i = 0; i < n; i++) EXPECT_NEAR(atr[i], 0.0f, 2e-4f * m) << m << "x" << n;

            xoMatX inv;
            u.SVD_Inverse(inv, w, V);  // the pseudo-inverse, n x m
            // The product is taken with the inverse on the left. For a tall matrix, a * inv has
            // rank n at most and could not be the m x m identity.
            EXPECT_TRUE(Near(Multiply(inv, a), Identity(n), 2e-4f * m)) << m << "x" << n;
        }
}

TEST_F(XoMatXSVD, NanInputFailsPromptly) {
    xoMatX a = Random(6, 6, 3, 1.0f);
    // One NaN among the 36 entries is enough; the factoring has to return false rather than go on
    // iterating.
    a[2][3] = NAN;
    xoVecX w;
    xoMatX V;
    EXPECT_FALSE(a.SVD_Factor(w, V));
}
