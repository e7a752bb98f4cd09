// Tridiagonal systems, symmetric and general eigen solvers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "XoMatXKit.h"

using namespace vesk;
using namespace xokit;

using XoMatXEigen = MatXTest;

TEST_F(XoMatXEigen, TriDiagonal) {
    const xoMatX a = Mat(2, 2, {2, 1, 1, 2});
    xoVecX x(2);
    ASSERT_TRUE(a.TriDiagonal_Solve(x, Vec({3, 3})));
    EXPECT_TRUE(Near(x, Vec({1, 1}), 1e-6f));
    // The solver does not interchange rows, so a zero first pivot fails even though the
    // determinant is -1.
    EXPECT_FALSE(Mat(2, 2, {0, 1, 1, 2}).TriDiagonal_Solve(x, Vec({3, 3})));

    // A 2 by 2 matrix has no elements outside the three central diagonals, so nothing may change.
    xoMatX full = Mat(2, 2, {1, 2, 3, 4});
    full.TriDiagonal_ClearTriangles();
    EXPECT_TRUE(Near(full, Mat(2, 2, {1, 2, 3, 4}), 0));
    xoMatX t = Random(7, 7, 8, 4.0f);
    t.TriDiagonal_ClearTriangles();
    // Elements more than one step from the diagonal are cleared, while the neighbours of the
    // diagonal, such as [1][2], keep their values.
    EXPECT_EQ(t[0][2], 0.0f);
    EXPECT_EQ(t[6][0], 0.0f);
    EXPECT_NE(t[1][2], 0.0f);
    const xoVecX b = RandomVec(7, 2);
    xoVecX y = b;
    // Solves in place, with y as both right-hand side and result.
    ASSERT_TRUE(t.TriDiagonal_Solve(y, y));
    EXPECT_TRUE(Near(Multiply(t, y), b, 1e-5f));
    xoMatX inv;
    t.TriDiagonal_Inverse(inv);
    EXPECT_TRUE(Near(Multiply(t, inv), Identity(7), 1e-5f));
}

TEST_F(XoMatXEigen, SymmetricSmallCases) {
    xoMatX a = Mat(2, 2, {2, 1, 1, 2});
    xoVecX values;
    // The eigenvectors replace the matrix, one per column, and column i belongs to values[i]. The
    // order is not fixed until one of the sort calls puts it right.
    ASSERT_TRUE(a.Eigen_SolveSymmetric(values));
    a.Eigen_SortIncreasing(values);
    EXPECT_NEAR(values[0], 1.0f, 1e-6f);
    EXPECT_NEAR(values[1], 3.0f, 1e-6f);
    // An eigenvector may come out with either sign, so its two components are compared with each
    // other and not with fixed numbers.
    EXPECT_NEAR(a[0][0], -a[1][0], 1e-6f);  // (1, -1)
    EXPECT_NEAR(a[0][1], a[1][1], 1e-6f);   // (1, 1)

    xoMatX d = Mat(3, 3, {5, 0, 0, 0, -2, 0, 0, 0, 7});
    ASSERT_TRUE(d.Eigen_SolveSymmetric(values));
    // A diagonal matrix is already solved: the values come back exact and in their original,
    // unsorted order.
    EXPECT_TRUE(Near(values, Vec({5, -2, 7}), 0));
    EXPECT_TRUE(Near(d, Identity(3), 0));

    for (bool tri : {false, true}) {
        xoMatX one = Mat(1, 1, {4});
        ASSERT_TRUE(tri ? one.Eigen_SolveSymmetricTriDiagonal(values) : one.Eigen_SolveSymmetric(values));
        EXPECT_EQ(values[0], 4.0f);
        EXPECT_EQ(one[0][0], 1.0f);
    }
    xoMatX empty;
    // Unlike the Cholesky and LDLt factorisations, which accept an empty matrix, the eigen solver
    // reports failure.
    EXPECT_FALSE(empty.Eigen_SolveSymmetric(values));
}

TEST_F(XoMatXEigen, SortMovesTheColumns) {
    // Each column is filled with its own number, which makes its moves visible. Sorting 3, 1, 1
    // sends column 1 to the end with its 3, and the equal values keep columns 2 and 3 in order.
    xoMatX m = Mat(3, 3, {1, 2, 3, 1, 2, 3, 1, 2, 3});
    xoVecX v = Vec({3, 1, 1});
    m.Eigen_SortIncreasing(v);
    EXPECT_TRUE(Near(v, Vec({1, 1, 3}), 0));
    EXPECT_TRUE(Near(m, Mat(3, 3, {2, 3, 1, 2, 3, 1, 2, 3, 1}), 0));
    m.Eigen_SortDecreasing(v);
    EXPECT_TRUE(Near(v, Vec({3, 1, 1}), 0));
}

// A V = V diag(values) with V orthonormal, full and tridiagonal forms.
TEST_F(XoMatXEigen, SymmetricRandomSizesOneTo32) {
    for (int n = 1; n <= 32; n++)
        for (bool tri : {false, true}) {
            xoMatX a = Random(n, n, 1200 + n);
            // M times its transpose is symmetric, as the solver requires, and has no negative
            // eigenvalues.
            a = Multiply(a, Transpose(a));
            // Clearing both outer triangles alike keeps the matrix symmetric, and gives the
            // tridiagonal solver the form it expects.
            if (tri) a.TriDiagonal_ClearTriangles();
            xoMatX v = a;
            xoVecX values;
            ASSERT_TRUE(tri ? v.Eigen_SolveSymmetricTriDiagonal(values) : v.Eigen_SolveSymmetric(values)) << n;
            xoMatX d(n, n);
            d.Zero();
            for (int i = 0; i < n; i++) d[i][i] = values[i];
            // Multiplying by d on the right scales column i of v by values[i], so one comparison
            // covers all eigenpairs.
            EXPECT_TRUE(Near(Multiply(a, v), Multiply(v, d), 2e-5f * n * n)) << n << (tri ? " tri" : "");
            EXPECT_TRUE(Near(Multiply(Transpose(v), v), Identity(n), 1e-5f * n)) << n;
        }
}

// Comparisons with NaN are false, so a convergence test alone cannot be trusted to end the
// iteration. The solver has to give up and return false.
TEST_F(XoMatXEigen, SymmetricNanFailsPromptly) {
    xoMatX a = RandomSpd(5, 1);
    a[1][2] = a[2][1] = NAN;
    xoVecX values;
    EXPECT_FALSE(a.Eigen_SolveSymmetric(values));
}

TEST_F(XoMatXEigen, GeneralSmallCases) {
    xoVecX re, im;
    xoMatX d = Mat(2, 2, {3, 0, 0, 2});
    ASSERT_TRUE(d.Eigen_Solve(re, im));
    EXPECT_TRUE(Near(re, Vec({3, 2}), 0));
    EXPECT_TRUE(Near(im, Vec({0, 0}), 0));
    EXPECT_TRUE(Near(d, Identity(2), 0));

    // A quarter turn has the eigenvalues i and -i. The one with the positive imaginary part comes
    // first, an order that the random test below depends on.
    xoMatX rot = Mat(2, 2, {0, -1, 1, 0});
    ASSERT_TRUE(rot.Eigen_Solve(re, im));
    EXPECT_TRUE(Near(re, Vec({0, 0}), 1e-6f));
    EXPECT_TRUE(Near(im, Vec({1, -1}), 1e-6f));

    xoMatX sym = Mat(2, 2, {2, 1, 1, 2});
    ASSERT_TRUE(sym.Eigen_Solve(re, im));
    // The general solver promises no order, so the smaller and the larger value are picked out
    // before comparing.
    EXPECT_NEAR(std::fmin(re[0], re[1]), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fmax(re[0], re[1]), 3.0f, 1e-5f);

    xoMatX zero1 = Mat(1, 1, {0});
    // An all-zero matrix is reported as a failure, yet re still receives its zero eigenvalues.
    EXPECT_FALSE(zero1.Eigen_Solve(re, im));
    EXPECT_EQ(re[0], 0.0f);
    xoMatX zero3 = Mat(3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(zero3.Eigen_Solve(re, im));
    EXPECT_TRUE(Near(re, Vec({0, 0, 0}), 0));

    float qr, qi;
    // Divides 1 + 0i by 0 + 1i, which gives -i.
    d.ComplexDivision(1, 0, 0, 1, qr, qi);
    EXPECT_EQ(qr, 0.0f);
    EXPECT_EQ(qi, -1.0f);
}

// Each eigenpair satisfies A v = lambda v, complex pairs as (re + i im).
TEST_F(XoMatXEigen, GeneralRandomSizesOneTo32) {
    int complexPairs = 0;
    for (int n = 1; n <= 32; n++) {
        const xoMatX a = Random(n, n, 1500 + n);
        xoMatX v = a;
        xoVecX re, im;
        ASSERT_TRUE(v.Eigen_Solve(re, im)) << n;
        for (int j = 0; j < n; j++) {
            // An imaginary part of exactly zero marks a real eigenvalue, whose eigenvector is
            // column j alone.
            if (im[j] == 0.0f) {
                // An eigenvector can have any length, so the allowed error is tied to its largest
                // element.
                float scale = 0.0f;
                for (int i = 0; i < n; i++) scale = std::fmax(scale, std::fabs(v[i][j]));
                for (int i = 0; i < n; i++) {
                    // Summing in double keeps the rounding of the check itself well below the
                    // tolerance.
                    double s = 0.0;
                    for (int k = 0; k < n; k++) s += static_cast<double>(a[i][k]) * v[k][j];
                    EXPECT_NEAR(s, re[j] * v[i][j], 1e-4 * n * scale) << n << " real " << j;
                }
            } else if (im[j] > 0.0f) {
                // Columns j and j + 1 hold the real part x and the imaginary part y of one vector.
                // The partner at j + 1 has a negative imaginary part and enters neither branch, so
                // a pair is checked once.
                complexPairs++;
                // A positive imaginary part in the last place would have no partner, and the reads
                // of j + 1 below would run past the end.
                ASSERT_LT(j + 1, n);
                EXPECT_EQ(re[j], re[j + 1]);
                EXPECT_EQ(im[j + 1], -im[j]);
                float scale = 0.0f;
                // The sum of the two magnitudes is an upper bound for the size of the complex
                // element.
                for (int i = 0; i < n; i++) scale = std::fmax(scale, std::fabs(v[i][j]) + std::fabs(v[i][j + 1]));
                // A (x + iy) = (a + ib)(x + iy): A x = a x - b y, A y = b x + a y.
                for (int i = 0; i < n; i++) {
                    double ax = 0.0, ay = 0.0;
                    for (int k = 0; k < n; k++) {
                        ax += static_cast<double>(a[i][k]) * v[k][j];
                        ay += static_cast<double>(a[i][k]) * v[k][j + 1];
                    }
                    EXPECT_NEAR(ax, re[j] * v[i][j] - im[j] * v[i][j + 1], 1e-4 * n * scale) << n << " pair " << j;
                    EXPECT_NEAR(ay, im[j] * v[i][j] + re[j] * v[i][j + 1], 1e-4 * n * scale) << n << " pair " << j;
                }
            }
        }
    }
    // Guards the test itself: without enough complex pairs the branch above would prove little.
    EXPECT_GT(complexPairs, 10);
}

TEST_F(XoMatXEigen, GeneralPathologicalInputFailsPromptly) {
    xoVecX re, im;
    xoMatX nan = Random(6, 6, 9);
    nan[3][1] = NAN;
    EXPECT_FALSE(nan.Eigen_Solve(re, im));
    xoMatX inf = Random(4, 4, 10);
    inf[0][3] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(inf.Eigen_Solve(re, im));
    // A cyclic permutation: its eigenvalues are the cube roots of one.
    xoMatX cycle = Mat(3, 3, {0, 1, 0, 0, 0, 1, 1, 0, 0});
    ASSERT_TRUE(cycle.Eigen_Solve(re, im));
    // The roots are 1 and -1/2 +- 0.866i, so their real parts add up to 0, the trace of the
    // matrix.
    float realSum = 0.0f;
    for (int i = 0; i < 3; i++) realSum += re[i];
    EXPECT_NEAR(realSum, 0.0f, 1e-5f);
}

// Inputs the shifted iteration finds hard still converge inside the bound:
// cyclic permutations (all roots on the unit circle) and a large random matrix.
TEST_F(XoMatXEigen, GeneralHardInputsConverge) {
    xoVecX re, im;
    for (int n : {4, 7, 16}) {
        xoMatX cycle(n, n);
        cycle.Zero();
        // Row i has its 1 in the next column, and the last row wraps round to column 0. For n = 4
        // the eigenvalues are 1, i, -1 and -i.
        for (int i = 0; i < n; i++) cycle[i][(i + 1) % n] = 1.0f;
        ASSERT_TRUE(cycle.Eigen_Solve(re, im)) << n;
        // The order of the roots is open, so only their distance from zero is checked, as the
        // squared modulus.
        for (int i = 0; i < n; i++) EXPECT_NEAR(re[i] * re[i] + im[i] * im[i], 1.0f, 1e-3f) << n;
    }
    xoMatX big = Random(64, 64, 4242);
    EXPECT_TRUE(big.Eigen_Solve(re, im));
}
