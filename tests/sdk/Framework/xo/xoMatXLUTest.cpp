// LU factorisation, its solver and updates, and the inverse updates.
#include <gtest/gtest.h>

#include <vector>

#include "XoMatXKit.h"

using namespace vesk;
using namespace xokit;

using XoMatXLU = MatXTest;

TEST_F(XoMatXLU, PivotingFollowsTheLargestMagnitude) {
    xoMatX a = Mat(2, 2, {0, 1, 1, 0});
    int index[2];
    float det = 0.0f;
    // index[i] names the original row that ended up in row i. One interchange gives {1, 0} and
    // flips the sign of the pivot product 1 * 1, hence -1.
    ASSERT_TRUE(a.LU_Factor(index, &det));
    EXPECT_EQ(index[0], 1);
    EXPECT_EQ(index[1], 0);
    EXPECT_EQ(det, -1.0f);
    xoMatX b = Mat(2, 2, {0, 1, 1, 0});
    // Without an index array there is no pivoting, so the zero in the first place is fatal.
    EXPECT_FALSE(b.LU_Factor(nullptr));

    xoMatX c = Mat(2, 2, {2, 1, 2, 3});  // equal magnitudes: the first wins
    ASSERT_TRUE(c.LU_Factor(index, &det));
    EXPECT_EQ(index[0], 0);
    // The first pivot is 2 and the second 3 - 1 * 1 = 2, with no interchange, so the determinant
    // is 4.
    EXPECT_FLOAT_EQ(det, 4.0f);
}

TEST_F(XoMatXLU, RectangularFactorsOverTheShorterSide) {
    for (auto [r, c] : {std::pair<int, int>{3, 2}, {2, 3}}) {
        const xoMatX a = Random(r, c, 5, 3.0f);
        xoMatX lu = a;
        ASSERT_TRUE(lu.LU_Factor(nullptr));
        // A = L (r x k) U (k x c), k the shorter side.
        const int k = r < c ? r : c;
        // Both factors share the storage of lu: L lies below the diagonal with its ones left out,
        // and U takes the diagonal and what is above it.
        xoMatX L(r, k), U(k, c);
        L.Zero();
        U.Zero();
        for (int i = 0; i < r; i++)
            for (int j = 0; j < k; j++) L[i][j] = j < i ? lu[i][j] : (j == i ? 1.0f : 0.0f);
        for (int i = 0; i < k; i++)
            for (int j = i; j < c; j++) U[i][j] = lu[i][j];
        EXPECT_TRUE(Near(Multiply(L, U), a, 1e-5f)) << r << "x" << c;
    }
}

// Factors reproduce the matrix and solve it, with and without pivoting.
TEST_F(XoMatXLU, FactorReproducesAndSolvesSizesOneTo32) {
    for (int n = 1; n <= 32; n++)
        for (bool pivot : {false, true}) {
            const xoMatX a = Random(n, n, 100 + n, pivot ? 0.5f : 4.0f);
            xoMatX lu = a;
            std::vector<int> index(n);
            // A null index asks for no pivoting. The calls that later use these factors must get
            // the same pointer, or they would take the rows in the wrong order.
            int *ip = pivot ? index.data() : nullptr;
            float det;
            ASSERT_TRUE(lu.LU_Factor(ip, &det)) << n;
            xoMatX back;
            // Given the index, the product has its rows put back in the original order and can be
            // compared with a directly.
            lu.LU_MultiplyFactors(back, ip);
            EXPECT_TRUE(Near(back, a, 2e-5f * n)) << n << (pivot ? " pivot" : "");
            // LU_UnpackFactors takes no index, so L times U equals a only when no rows were
            // interchanged.
            if (!pivot) {
                xoMatX L, U;
                lu.LU_UnpackFactors(L, U);
                EXPECT_TRUE(Near(Multiply(L, U), a, 2e-5f * n)) << n;
            }

            const xoVecX b = RandomVec(n, n);
            xoVecX x(n);
            // b is in the row order of the original matrix, and the index lets the solver match it
            // to the factors.
            lu.LU_Solve(x, b, ip);
            EXPECT_TRUE(Near(Multiply(a, x), b, 1e-3f)) << n;

            xoMatX inv;
            lu.LU_Inverse(inv, ip);
            EXPECT_TRUE(Near(Multiply(a, inv), Identity(n), 1e-3f)) << n;
        }
}

TEST_F(XoMatXLU, RankOneUpdateSolvesTheUpdatedSystem) {
    const int n = 12;
    xoMatX a = Random(n, n, 31, 0.5f);
    xoMatX lu = a;
    std::vector<int> index(n);
    ASSERT_TRUE(lu.LU_Factor(index.data()));
    const xoVecX v = RandomVec(n, 1), w = RandomVec(n, 2);
    // Changes the factors to those of a + 0.7 v wt. v follows the original row order, so the index
    // is needed here too.
    ASSERT_TRUE(lu.LU_UpdateRankOne(v, w, 0.7f, index.data()));
    a.Update_RankOne(v, w, 0.7f);
    xoMatX back;
    lu.LU_MultiplyFactors(back, index.data());
    EXPECT_TRUE(Near(back, a, 1e-4f));
    const xoVecX b = RandomVec(n, 3);
    xoVecX x(n);
    lu.LU_Solve(x, b, index.data());
    EXPECT_TRUE(Near(Multiply(a, x), b, 1e-3f));

    // diag(1, 1) - e0 e0t has a zero first pivot.
    xoMatX s = Identity(2);
    ASSERT_TRUE(s.LU_Factor(nullptr));
    // The first pivot becomes 1 - 1 * 1 = 0, and without pivoting there is no other row to take.
    EXPECT_FALSE(s.LU_UpdateRankOne(Vec({1, 0}), Vec({1, 0}), -1.0f, nullptr));
}

TEST_F(XoMatXLU, RowColumnUpdateKeepsTheFactors) {
    const int n = 9;
    for (bool pivot : {false, true})
        for (int r : {0, 4, 8}) {
            xoMatX a = Random(n, n, 40 + r, pivot ? 1.0f : 5.0f);
            xoMatX lu = a;
            std::vector<int> index(n);
            int *ip = pivot ? index.data() : nullptr;
            ASSERT_TRUE(lu.LU_Factor(ip));
            const xoVecX v = RandomVec(n, 7), w = RandomVec(n, 8);
            // r counts rows of the original matrix. After pivoting that row may sit elsewhere in
            // lu, and the index is what finds it.
            ASSERT_TRUE(lu.LU_UpdateRowColumn(v, w, r, ip));
            a.Update_RowColumn(v, w, r);
            xoMatX back;
            lu.LU_MultiplyFactors(back, ip);
            EXPECT_TRUE(Near(back, a, 1e-4f)) << r << (pivot ? " pivot" : "");
        }
}

TEST_F(XoMatXLU, IncrementAndDecrement) {
    xoMatX e;
    e.Resize(0, 0);
    // Must have room for the largest size reached, which is 9 entries after the increment below.
    int index[40];
    // Growing from 0 by 0 makes a single element, here 5 + 0, and also writes the first index
    // entry.
    ASSERT_TRUE(e.LU_UpdateIncrement(Vec({5}), Vec({0}), index));
    EXPECT_TRUE(Near(e, Mat(1, 1, {5}), 0));
    EXPECT_EQ(index[0], 0);

    const int n = 8;
    xoMatX a = Random(n, n, 77, 1.0f);
    xoMatX lu = a;
    ASSERT_TRUE(lu.LU_Factor(index));
    const xoVecX v = RandomVec(n + 1, 9), w = RandomVec(n + 1, 10);
    ASSERT_TRUE(lu.LU_UpdateIncrement(v, w, index));
    a.Update_Increment(v, w);
    xoMatX back;
    lu.LU_MultiplyFactors(back, index);
    EXPECT_TRUE(Near(back, a, 1e-4f));

    // Remove a middle row and column, with the rows permuted.
    for (int r : {3, 0, 6}) {
        const int m = a.GetNumRows();
        xoVecX col(m), row(m), u(m);
        for (int i = 0; i < m; i++) {
            col[i] = a[i][r];
            row[i] = a[r][i];
        }
        // u is the row of a that stands at position r in the factors. It has to be collected
        // before the call, which rewrites both lu and index.
        for (int i = 0; i < m; i++) u[i] = a[index[r]][i];
        ASSERT_TRUE(lu.LU_UpdateDecrement(col, row, u, r, index)) << r;
        a.RemoveRowColumn(r);
        lu.LU_MultiplyFactors(back, index);
        EXPECT_TRUE(Near(back, a, 2e-4f)) << r;
    }

    // The last row and column with no interchanges leaves the leading block.
    const xoMatX c = Random(5, 5, 3, 4.0f);
    xoMatX f = c;
    int id[5];
    ASSERT_TRUE(f.LU_Factor(id));
    // The comparison with the leading block below holds only if no rows were interchanged, so this
    // is a precondition of the test and not a result.
    for (int i = 0; i < 5; i++) ASSERT_EQ(id[i], i);
    xoVecX col(5), row(5);
    for (int i = 0; i < 5; i++) {
        col[i] = c[i][4];
        row[i] = c[4][i];
    }
    // With id[4] equal to 4, the removed row is also the one at position 4 in the factors, so row
    // serves for both arguments.
    ASSERT_TRUE(f.LU_UpdateDecrement(col, row, row, 4, id));
    for (int i = 0; i < 4; i++) EXPECT_EQ(id[i], i);
    xoMatX lead = c;
    lead.ChangeSize(4, 4);
    // Elimination of the first four rows and columns does not depend on the fifth. Factoring the
    // smaller matrix afresh must therefore give what the decrement left.
    xoMatX g = lead;
    ASSERT_TRUE(g.LU_Factor(nullptr));
    EXPECT_TRUE(Near(f, g, 1e-5f));
}

TEST_F(XoMatXLU, DecrementWithoutIndex) {
    const int n = 6;
    xoMatX a = Random(n, n, 12, 5.0f);
    xoMatX lu = a;
    ASSERT_TRUE(lu.LU_Factor(nullptr));
    xoVecX col(n), row(n);
    for (int i = 0; i < n; i++) {
        col[i] = a[i][2];
        row[i] = a[2][i];
    }
    // Without an index, row 2 of the matrix is also row 2 of the factors, so the same vector is
    // passed twice.
    ASSERT_TRUE(lu.LU_UpdateDecrement(col, row, row, 2, nullptr));
    a.RemoveRowColumn(2);
    xoMatX back;
    lu.LU_MultiplyFactors(back, nullptr);
    EXPECT_TRUE(Near(back, a, 1e-4f));
}

//---------------------------------------------------------------- inverse updates

TEST_F(XoMatXLU, InverseUpdates) {
    // With M = I: I - alpha v wt / (1 + alpha w.v).
    const xoVecX v = Vec({1, 2}), w = Vec({3, -1});
    xoMatX m = Identity(2);
    ASSERT_TRUE(m.Inverse_UpdateRankOne(v, w, 0.5f));
    // w.v is 3 - 2 = 1, so q is 1.5. The expected matrix is {0, 1/3, -2, 5/3}.
    const float q = 1.0f + 0.5f * (3 - 2);
    EXPECT_TRUE(Near(m, Mat(2, 2, {1 - 0.5f * 3 / q, 0.5f / q, -0.5f * 6 / q, 1 + 0.5f * 2 / q}), 1e-6f));

    xoMatX s = Identity(2);
    // The divisor 1 + alpha w.v is 1 - 1 = 0. The update must refuse it before it changes
    // anything, which the next check confirms.
    EXPECT_FALSE(s.Inverse_UpdateRankOne(Vec({1, 0}), Vec({1, 0}), -1.0f));
    EXPECT_TRUE(Near(s, Identity(2), 0));

    // Holds the inverse of [2]. The increment adds column and row entries of 1 and a corner of 3,
    // which makes the matrix {2, 1, 1, 3} that is inverted directly for comparison.
    xoMatX g = Mat(1, 1, {0.5f});
    ASSERT_TRUE(g.Inverse_UpdateIncrement(Vec({1, 3}), Vec({1, 0})));
    xoMatX want = Mat(2, 2, {2, 1, 1, 3});
    ASSERT_TRUE(want.Inverse_GaussJordan());
    EXPECT_TRUE(Near(g, want, 1e-6f));

    // This is the inverse of diag(2, 4, 8). Taking out row and column 1, passed with their old
    // values, leaves the inverse of diag(2, 8).
    xoMatX d = Mat(3, 3, {0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f});
    ASSERT_TRUE(d.Inverse_UpdateDecrement(Vec({0, 4, 0}), Vec({0, 4, 0}), 1));
    EXPECT_TRUE(Near(d, Mat(2, 2, {0.5f, 0, 0, 0.125f}), 1e-6f));
}

TEST_F(XoMatXLU, InverseUpdatesTrackARandomMatrix) {
    const int n = 10;
    xoMatX a = Random(n, n, 55, 4.0f);
    xoMatX inv = a;
    ASSERT_TRUE(inv.InverseSelfGeneric());
    const xoVecX v = RandomVec(n, 1), w = RandomVec(n, 2);
    ASSERT_TRUE(inv.Inverse_UpdateRowColumn(v, w, 3));
    a.Update_RowColumn(v, w, 3);
    EXPECT_TRUE(Near(Multiply(a, inv), Identity(n), 1e-4f));
    const xoVecX v1 = RandomVec(n + 1, 3), w1 = RandomVec(n + 1, 4);
    xoVecX v2 = v1;
    // Raises the new corner element, and with it the pivot that the inverse has to divide by.
    v2[n] += 5.0f;
    ASSERT_TRUE(inv.Inverse_UpdateIncrement(v2, w1));
    a.Update_Increment(v2, w1);
    // The inverse update takes the corner as v2[n] + w1[n], so the reference matrix is given that
    // same sum before the two are multiplied.
    a[n][n] = v2[n] + w1[n];
    EXPECT_TRUE(Near(Multiply(a, inv), Identity(n + 1), 1e-4f));
    const xoVecX b = RandomVec(n + 1, 5);
    xoVecX x(n + 1);
    inv.Inverse_Solve(x, b);
    EXPECT_TRUE(Near(Multiply(a, x), b, 1e-4f));
}
