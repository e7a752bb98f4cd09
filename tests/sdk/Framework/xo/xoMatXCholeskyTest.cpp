// Cholesky and LDLt factorisations, solvers and updates.
#include <gtest/gtest.h>

#include "XoMatXKit.h"

using namespace vesk;
using namespace xokit;

using XoMatXCholesky = MatXTest;

TEST_F(XoMatXCholesky, SmallCases) {
    xoMatX empty;
    // With no pivots to reject, factoring an empty matrix counts as success.
    EXPECT_TRUE(empty.Cholesky_Factor());
    EXPECT_TRUE(empty.LDLT_Factor());

    xoMatX four = Mat(1, 1, {4});
    ASSERT_TRUE(four.Cholesky_Factor());
    // The factor of [4] is its square root 2, and solving 4x = 8 through it divides by 2 twice.
    EXPECT_FLOAT_EQ(four[0][0], 2.0f);
    xoVecX x(1);
    four.Cholesky_Solve(x, Vec({8}));
    EXPECT_FLOAT_EQ(x[0], 2.0f);
    xoMatX d4 = Mat(1, 1, {4});
    ASSERT_TRUE(d4.LDLT_Factor());
    // LDLt takes no roots: the diagonal holds D itself, so the 4 stays.
    EXPECT_EQ(d4[0][0], 4.0f);

    xoMatX indefinite = Mat(2, 2, {1, 2, 2, 1});
    xoMatX ind2 = indefinite;
    // The second pivot is 1 - 2 * 2 = -3. Cholesky would need its square root and fails, while
    // LDLt accepts a negative pivot and stores it in D.
    EXPECT_FALSE(indefinite.Cholesky_Factor());
    ASSERT_TRUE(ind2.LDLT_Factor());
    EXPECT_FLOAT_EQ(ind2[0][0], 1.0f);
    EXPECT_FLOAT_EQ(ind2[1][1], -3.0f);
    EXPECT_FLOAT_EQ(ind2[1][0], 2.0f);
    xoMatX zeroPivot = Mat(2, 2, {0, 1, 1, 0});
    // A zero first pivot fails because the rows are not interchanged, although this matrix is
    // invertible.
    EXPECT_FALSE(zeroPivot.LDLT_Factor());
    xoMatX nan = Mat(2, 2, {NAN, 0, 0, 1});
    EXPECT_FALSE(nan.Cholesky_Factor());

    xoMatX one = Mat(1, 1, {3});
    ASSERT_TRUE(one.LDLT_Factor());
    EXPECT_TRUE(one.LDLT_UpdateRowColumn(Vec({-3}), 0));  // no test for the zero sum
    EXPECT_EQ(one[0][0], 0.0f);
}

TEST_F(XoMatXCholesky, FactorsReproduceAndSolveSizesOneTo32) {
    for (int n = 1; n <= 32; n++) {
        const xoMatX a = RandomSpd(n, 700 + n);
        const xoVecX b = RandomVec(n, n);
        // The factorisations work in place, so ch and ld are copies and a stays as the reference
        // for the checks below.
        xoMatX ch = a, ld = a, back, L, D;
        ASSERT_TRUE(ch.Cholesky_Factor()) << n;
        ASSERT_TRUE(ld.LDLT_Factor()) << n;
        ch.Cholesky_MultiplyFactors(back);
        // The tolerance grows with the square of the size, from 2e-5 at n = 1 to about 0.02 at n =
        // 32.
        EXPECT_TRUE(Near(back, a, 2e-5f * n * n)) << n;
        ld.LDLT_MultiplyFactors(back);
        EXPECT_TRUE(Near(back, a, 2e-5f * n * n)) << n;
        ld.LDLT_UnpackFactors(L, D);
        EXPECT_TRUE(Near(Multiply(Multiply(L, D), Transpose(L)), a, 2e-5f * n * n)) << n;

        xoVecX x(n), y(n);
        ch.Cholesky_Solve(x, b);
        EXPECT_TRUE(Near(Multiply(a, x), b, 1e-4f * n)) << n;
        y = b;
        // The same vector is right-hand side and result, so the solver must not read an entry of b
        // after overwriting it with a solution value it still needs as input.
        ld.LDLT_Solve(y, y);  // in place
        EXPECT_TRUE(Near(Multiply(a, y), b, 1e-4f * n)) << n;

        xoMatX inv;
        ch.Cholesky_Inverse(inv);
        EXPECT_TRUE(Near(Multiply(a, inv), Identity(n), 1e-4f * n)) << n;
        ld.LDLT_Inverse(inv);
        EXPECT_TRUE(Near(Multiply(a, inv), Identity(n), 1e-4f * n)) << n;
    }
}

TEST_F(XoMatXCholesky, RankOneUpdateAndDowndate) {
    const int n = 8;
    xoMatX a = RandomSpd(n, 21);
    xoMatX ch = a, ld = a, back;
    ASSERT_TRUE(ch.Cholesky_Factor());
    ASSERT_TRUE(ld.LDLT_Factor());
    const xoVecX v = RandomVec(n, 5);
    ASSERT_TRUE(ch.Cholesky_UpdateRankOne(v, 2.0f));
    ASSERT_TRUE(ld.LDLT_UpdateRankOne(v, 2.0f));
    // The plain matrix gets the same change as the factors, so their product can be compared with
    // it afterwards.
    a.Update_RankOneSymmetric(v, 2.0f);
    ch.Cholesky_MultiplyFactors(back);
    EXPECT_TRUE(Near(back, a, 1e-4f));
    ld.LDLT_MultiplyFactors(back);
    EXPECT_TRUE(Near(back, a, 1e-4f));

    // Taking away one of the two v vt added above leaves a net increase, so the matrix stays
    // positive definite and the call must succeed.
    ASSERT_TRUE(ch.Cholesky_UpdateRankOne(v, -1.0f));
    a.Update_RankOneSymmetric(v, -1.0f);
    ch.Cholesky_MultiplyFactors(back);
    EXPECT_TRUE(Near(back, a, 1e-4f));

    // Taking away more than there is fails.
    xoMatX small = Mat(2, 2, {1, 0, 0, 1});
    ASSERT_TRUE(small.Cholesky_Factor());
    // The first diagonal element would become 1 - 2 * 2 = -3.
    EXPECT_FALSE(small.Cholesky_UpdateRankOne(Vec({2, 0}), -1.0f));
}

// Row-and-column, increment and decrement updates, compared through the factor product.
TEST_F(XoMatXCholesky, StructuralUpdates) {
    const int n = 9;
    for (bool ldlt : {false, true}) {
        xoMatX a = RandomSpd(n, 90 + ldlt);
        xoMatX f = a, back;
        // The upper triangle of the factor is never read.
        ASSERT_TRUE(ldlt ? f.LDLT_Factor() : f.Cholesky_Factor());
        // One read of these 1e6 values would push the product far outside the 2e-4 tolerance used
        // below.
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++) f[i][j] = 1e6f;
        // Multiplies out the current state of f, so it has to be called again after each update.
        auto product = [&] {
            if (ldlt) f.LDLT_MultiplyFactors(back);
            else f.Cholesky_MultiplyFactors(back);
            return back;
        };
        const char *name = ldlt ? "ldlt" : "cholesky";

        // The updates pile up: each one starts from the f and a that the previous one left.
        for (int r : {0, 4, n - 1}) {
            xoVecX v = RandomVec(n, 30 + r);
            // Halving the vector keeps the change smaller, as an update that costs the matrix its
            // positive definiteness makes Cholesky fail.
            for (int i = 0; i < n; i++) v[i] *= 0.5f;
            ASSERT_TRUE(ldlt ? f.LDLT_UpdateRowColumn(v, r) : f.Cholesky_UpdateRowColumn(v, r)) << name << r;
            a.Update_RowColumnSymmetric(v, r);
            EXPECT_TRUE(Near(product(), a, 2e-4f)) << name << " row and column " << r;
        }

        xoVecX grow = RandomVec(n + 1, 6);
        // The last entry is the new diagonal element. It must outweigh what the new row takes from
        // it, or the last pivot would not be positive.
        grow[n] = 50.0f;
        ASSERT_TRUE(ldlt ? f.LDLT_UpdateIncrement(grow) : f.Cholesky_UpdateIncrement(grow)) << name;
        a.Update_IncrementSymmetric(grow);
        EXPECT_TRUE(Near(product(), a, 2e-4f)) << name << " increment";

        for (int r : {3, 0, -1}) {  // -1: the last one
            const int m = a.GetNumRows();
            // The size shrinks on each pass, from 10 to 9 to 8, so the last index is taken from
            // the current matrix and is 7 here.
            if (r < 0) r = m - 1;
            xoVecX row(m);
            // The decrement needs the row being removed, so it is read from a before
            // RemoveRowColumn drops it.
            for (int i = 0; i < m; i++) row[i] = a[r][i];
            ASSERT_TRUE(ldlt ? f.LDLT_UpdateDecrement(row, r) : f.Cholesky_UpdateDecrement(row, r)) << name << r;
            a.RemoveRowColumn(r);
            EXPECT_TRUE(Near(product(), a, 2e-4f)) << name << " decrement " << r;
        }
    }
}

TEST_F(XoMatXCholesky, UpdatesThatLoseDefinitenessFail) {
    xoMatX f = Mat(2, 2, {4, 1, 1, 3});
    ASSERT_TRUE(f.Cholesky_Factor());
    // The update adds the vector to row and column 1, which turns the diagonal 3 into -7.
    EXPECT_FALSE(f.Cholesky_UpdateRowColumn(Vec({0, -10}), 1));
    xoMatX g = Mat(1, 1, {4});
    ASSERT_TRUE(g.Cholesky_Factor());
    // 4 - 4 = 0: Cholesky refuses a zero pivot, where the LDLt update in SmallCases lets one
    // through.
    EXPECT_FALSE(g.Cholesky_UpdateRowColumn(Vec({-4}), 0));
    xoMatX h = Mat(1, 1, {1});
    ASSERT_TRUE(h.Cholesky_Factor());
    // The new pivot would be 1 - 2 * 2 = -3.
    EXPECT_FALSE(h.Cholesky_UpdateIncrement(Vec({2, 1})));  // [[1, 2], [2, 1]]
}
