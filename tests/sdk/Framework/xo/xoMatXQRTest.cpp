// Householder QR and its Givens updates.
#include <gtest/gtest.h>

#include "XoMatXKit.h"

using namespace vesk;
using namespace xokit;

using XoMatXQR = MatXTest;

namespace {

::testing::AssertionResult UpperTriangular(const xoMatX &r, float eps) {
    // The scan covers the entries strictly below the diagonal and stops at the first one over eps,
    // naming it in the message. A matrix with one row or none passes.
    for (int i = 0; i < r.GetNumRows(); i++)
        for (int j = 0; j < i; j++)
            if (std::fabs(r[i][j]) > eps) return ::testing::AssertionFailure() << "R(" << i << ", " << j << ") = " << r[i][j];
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(XoMatXQR, OneByOne) {
    xoMatX a = Mat(1, 1, {4});
    // The caller sizes c and d to the order of the matrix before factoring. Afterwards d holds the
    // diagonal of R, here the single value 4.
    xoVecX c(1), d(1);
    ASSERT_TRUE(a.QR_Factor(c, d));
    EXPECT_EQ(d[0], 4.0f);
    xoVecX x(1);
    // Solves 4 x = 8 from the packed factors, which now occupy a itself.
    a.QR_Solve(x, Vec({8}), c, d);
    EXPECT_FLOAT_EQ(x[0], 2.0f);
    xoMatX z = Mat(1, 1, {0});
    EXPECT_FALSE(z.QR_Factor(c, d));
    xoMatX empty;
    EXPECT_FALSE(empty.QR_Factor(c, d));
}

TEST_F(XoMatXQR, ZeroColumnIsSingularButStillReduced) {
    // Column 0 is all zero, so there is nothing to reflect and c[0] and d[0] stay 0. The false
    // return reports the singular matrix, but the later columns are still worked on, and the
    // factors multiply back to the input.
    xoMatX a = Mat(3, 3, {0, 1, 2, 0, 3, 1, 0, 4, 5});
    xoVecX c(3), d(3);
    EXPECT_FALSE(a.QR_Factor(c, d));
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_NE(c[1], 0.0f);  // column 1 got its reflection
    xoMatX back;
    a.QR_MultiplyFactors(back, c, d);
    EXPECT_TRUE(Near(back, Mat(3, 3, {0, 1, 2, 0, 3, 1, 0, 4, 5}), 1e-5f));
}

TEST_F(XoMatXQR, FactorReproducesAndSolvesSizesOneTo32) {
    for (int n = 1; n <= 32; n++) {
        const xoMatX a = Random(n, n, 500 + n, 1.5f);
        // QR_Factor overwrites its matrix with the packed factors, so a is kept for the
        // comparisons below. The tolerances grow with n because rounding errors add up.
        xoMatX qr = a;
        xoVecX c(n), d(n);
        ASSERT_TRUE(qr.QR_Factor(c, d)) << n;
        xoMatX back, Q, R;
        qr.QR_MultiplyFactors(back, c, d);
        EXPECT_TRUE(Near(back, a, 2e-5f * n)) << n;
        qr.QR_UnpackFactors(Q, R, c, d);
        EXPECT_TRUE(Near(Multiply(Q, R), a, 2e-5f * n)) << n;
        EXPECT_TRUE(Near(Multiply(Transpose(Q), Q), Identity(n), 1e-5f * n)) << n;
        // The tolerance is 0 because unpacking has to leave exact zeros below the diagonal; the
        // update test further down allows 1e-4, since rotations leave small residues there.
        EXPECT_TRUE(UpperTriangular(R, 0.0f)) << n;

        const xoVecX b = RandomVec(n, n);
        xoVecX x(n), y(n);
        qr.QR_Solve(x, b, c, d);
        EXPECT_TRUE(Near(Multiply(a, x), b, 1e-4f * n)) << n;
        // This overload works on the unpacked pair, called on Q with R as an argument, and has to
        // agree with the packed solve.
        Q.QR_Solve(y, b, R);
        EXPECT_TRUE(Near(y, x, 1e-4f * n)) << n;
        xoMatX inv;
        qr.QR_Inverse(inv, c, d);
        EXPECT_TRUE(Near(Multiply(a, inv), Identity(n), 1e-4f * n)) << n;
    }
}

TEST_F(XoMatXQR, RotateWithBothZero) {
    xoMatX Q = Mat(2, 2, {1, 2, 3, 4});
    xoMatX R = Mat(2, 2, {5, 6, 7, 8});
    // With both values zero there is no angle to compute, so a fixed quarter turn is used. The new
    // row 0 of R is minus the old row 1 and the new row 1 is the old row 0; the columns of Q
    // change the same way, which leaves the product Q R as it was.
    Q.QR_Rotate(R, 0, 0.0f, 0.0f);
    EXPECT_TRUE(Near(R, Mat(2, 2, {-7, -8, 5, 6}), 0));
    EXPECT_TRUE(Near(Q, Mat(2, 2, {-2, 1, -4, 3}), 0));
}

// Every update keeps Q R equal to the changed matrix, Q orthogonal and R upper triangular.
TEST_F(XoMatXQR, UpdatesKeepTheFactors) {
    const int n = 10;
    xoMatX a = Random(n, n, 61, 2.0f);
    xoMatX qr = a, Q, R;
    xoVecX c(n), d(n);
    ASSERT_TRUE(qr.QR_Factor(c, d));
    qr.QR_UnpackFactors(Q, R, c, d);
    // The lambda captures by reference, so every call sees the current a, Q and R. The order m is
    // read again on each call because the increment and decrement steps change it.
    auto check = [&](const char *what) {
        const int m = a.GetNumRows();
        EXPECT_TRUE(Near(Multiply(Q, R), a, 3e-4f)) << what;
        EXPECT_TRUE(Near(Multiply(Transpose(Q), Q), Identity(m), 2e-4f)) << what;
        EXPECT_TRUE(UpperTriangular(R, 1e-4f)) << what;
    };

    const xoVecX v = RandomVec(n, 1), w = RandomVec(n, 2);
    // From here on each change is made twice, once to the factors and once to the plain matrix a,
    // which serves as the reference for check.
    ASSERT_TRUE(Q.QR_UpdateRankOne(R, v, w, 0.8f));
    a.Update_RankOne(v, w, 0.8f);
    check("rank one");

    const xoMatX before = R;
    // A scale of 0 changes nothing, so R has to come back exactly equal, not merely close.
    ASSERT_TRUE(Q.QR_UpdateRankOne(R, v, w, 0.0f));
    EXPECT_TRUE(Near(R, before, 0));

    ASSERT_TRUE(Q.QR_UpdateRowColumn(R, v, w, 4));
    a.Update_RowColumn(v, w, 4);
    check("row and column");

    // Both vectors have n + 1 entries: v1 becomes the new last column and w1 the new last row,
    // taking the order from 10 to 11.
    xoVecX v1 = RandomVec(n + 1, 3), w1 = RandomVec(n + 1, 4);
    v1[n] = 3.0f;
    w1[n] = 0.0f;  // the corner is v1[n]
    ASSERT_TRUE(Q.QR_UpdateIncrement(R, v1, w1));
    a.Update_Increment(v1, w1);
    EXPECT_EQ(a[n][n], 3.0f);
    check("increment");

    // The order falls from 11 to 8 over the three passes. On the last pass it is 9, so -1 becomes
    // index 8.
    for (int r : {5, 0, -1}) {  // -1: the last one
        const int m = a.GetNumRows();
        if (r < 0) r = m - 1;
        // The outgoing column and row are copied while a still holds them. The factor update needs
        // these old values, so a loses its row and column afterwards.
        xoVecX col(m), row(m);
        for (int i = 0; i < m; i++) {
            col[i] = a[i][r];
            row[i] = a[r][i];
        }
        ASSERT_TRUE(Q.QR_UpdateDecrement(R, col, row, r));
        a.RemoveRowColumn(r);
        check("decrement");
    }
}
