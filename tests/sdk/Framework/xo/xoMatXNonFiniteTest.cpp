// A NaN or an infinity in the input of a factorisation, inverse, update or
// eigen solve is a failure, never a success with NaN results; the same
// operations on finite input still succeed.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "XoMatXKit.h"

using namespace vesk;
using namespace xokit;

using XoMatXNonFinite = MatXTest;

namespace {

const int kN = 6;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Where a bad value is put: mirrored, so symmetric and triangular inputs see it.
struct Spot {
    // Label for failure messages. The matrix tests write the value at (r, c) and its mirror, while
    // the update tests use r as the position in v and c as the position in w.
    const char *what;
    float value;
    int r, c;
};
// The spots lie on or below the diagonal, and Put supplies the upper half. (3, 1) is outside the
// band of a tridiagonal matrix, so the tridiagonal solvers must also look at elements that their
// arithmetic would skip.
const Spot kSpots[] = {
    {"NaN on the first pivot", kNaN, 0, 0},
    {"+inf below the diagonal", kInf, 3, 1},
    {"-inf on the last pivot", -kInf, kN - 1, kN - 1},
    {"NaN on the subdiagonal", kNaN, 2, 1},
};

// Writing both places keeps a symmetric matrix symmetric and reaches the part that an upper
// triangular inverse reads. On the diagonal both writes hit the same element.
void Put(xoMatX &m, const Spot &s) {
    m[s.r][s.c] = s.value;
    m[s.c][s.r] = s.value;
}

xoMatX General() { return Random(kN, kN, 17, 4.0f); }
xoMatX Spd() { return RandomSpd(kN, 23); }
// The starting matrix is symmetric and both outer triangles are cleared, so the result also suits
// the symmetric tridiagonal eigen solver.
xoMatX TriDiagonal() {
    xoMatX m = Spd();
    m.TriDiagonal_ClearTriangles();
    return m;
}
// Keeps the diagonal and what lies below it, so the bad value at (c, r) would be the only element
// above the diagonal that is not zero.
xoMatX Lower() {
    xoMatX m = General();
    for (int r = 0; r < kN; r++)
        for (int c = r + 1; c < kN; c++) m[r][c] = 0.0f;
    return m;
}
xoMatX Upper() { return Transpose(Lower()); }

// good builds a fresh finite input of the shape that the operation expects. run applies the
// operation to it in place and returns its success flag, and the matrix may be overwritten by
// then.
struct MatrixCase {
    const char *name;
    std::function<xoMatX()> good;
    std::function<bool(xoMatX &)> run;
};

}  // namespace

TEST_F(XoMatXNonFinite, FactorisationsInversesAndSolversRefuseNonFiniteInput) {
    // Each lambda supplies the outputs its operation needs and throws them away, because only the
    // returned flag is tested.
    const MatrixCase cases[] = {
        {"LU_Factor", General, [](xoMatX &m) { int index[kN]; return m.LU_Factor(index); }},
        {"LU_Factor without pivoting", General, [](xoMatX &m) { return m.LU_Factor(nullptr); }},
        {"LDLT_Factor", Spd, [](xoMatX &m) { return m.LDLT_Factor(); }},
        {"Cholesky_Factor", Spd, [](xoMatX &m) { return m.Cholesky_Factor(); }},
        {"InverseSelfGeneric", General, [](xoMatX &m) { return m.InverseSelfGeneric(); }},
        {"Inverse_GaussJordan", General, [](xoMatX &m) { return m.Inverse_GaussJordan(); }},
        {"LowerTriangularInverse", Lower, [](xoMatX &m) { return m.LowerTriangularInverse(); }},
        {"UpperTriangularInverse", Upper, [](xoMatX &m) { return m.UpperTriangularInverse(); }},
        {"QR_Factor", General, [](xoMatX &m) { xoVecX c(kN), d(kN); return m.QR_Factor(c, d); }},
        {"SVD_Factor", General, [](xoMatX &m) { xoVecX w; xoMatX V; return m.SVD_Factor(w, V); }},
        {"TriDiagonal_Solve", TriDiagonal,
         [](xoMatX &m) { xoVecX x(kN); return m.TriDiagonal_Solve(x, RandomVec(kN, 5)); }},
        {"Eigen_SolveSymmetric", Spd, [](xoMatX &m) { xoVecX e; return m.Eigen_SolveSymmetric(e); }},
        {"Eigen_SolveSymmetricTriDiagonal", TriDiagonal,
         [](xoMatX &m) { xoVecX e; return m.Eigen_SolveSymmetricTriDiagonal(e); }},
        {"Eigen_Solve", General, [](xoMatX &m) { xoVecX re, im; return m.Eigen_Solve(re, im); }},
    };
    for (const MatrixCase &c : cases) {
        xoMatX fine = c.good();
        // Running on finite input first shows that the failures below come from the bad value and
        // not from an unsuitable matrix.
        EXPECT_TRUE(c.run(fine)) << c.name << " on finite input";
        for (const Spot &s : kSpots) {
            // Built anew for each spot, because the previous run may have left factors or
            // half-finished results in its matrix.
            xoMatX bad = c.good();
            Put(bad, s);
            EXPECT_FALSE(c.run(bad)) << c.name << ": " << s.what;
        }
    }
}

namespace {

// One update on a well-made state, after spoil has had its way with the
// update's inputs: the held matrix, the two vectors and the scale.
using Spoil = std::function<void(xoMatX &held, xoVecX &v, xoVecX &w, float &alpha)>;

// usesW and usesAlpha say which inputs the update really takes, so the test does not spoil one
// that has no effect. run builds a valid state, lets spoil change it just before the update and
// returns the update's success flag.
struct UpdateCase {
    const char *name;
    bool usesW, usesAlpha;
    std::function<bool(const Spoil &)> run;
};

// Column r and row r of a, for the decrements.
void ColumnAndRow(const xoMatX &a, int r, xoVecX &col, xoVecX &row) {
    // Sizes both outputs to the matrix, so callers can pass vectors they have only declared.
    const int n = a.GetNumRows();
    col.Resize(n);
    row.Resize(n);
    for (int i = 0; i < n; i++) {
        col[i] = a[i][r];
        row[i] = a[r][i];
    }
}

// Makes the vector for an increment, one longer than the matrix. Its last entry goes into the new
// corner, where 50 keeps the last pivot well away from zero.
xoVecX Grown(unsigned seed) {
    xoVecX v = RandomVec(kN + 1, seed);
    v[kN] = 50.0f;
    return v;
}

// Scaled down so that adding the vector to a row and column disturbs the positive definite matrix
// only a little. The Cholesky update fails if definiteness is lost, which would spoil the run on
// finite input.
xoVecX Small(unsigned seed) {
    xoVecX v = RandomVec(kN, seed);
    for (int i = 0; i < kN; i++) v[i] *= 0.1f;
    return v;
}

}  // namespace

TEST_F(XoMatXNonFinite, UpdatesRefuseNonFiniteInput) {
    // Row and column used by the row-column and decrement updates. The case lambdas capture it by
    // reference, which works because they run before this function returns.
    const int r = 2;
    // The held matrix for the inverse updates is the inverse of General(), not General() itself.
    auto inverse = [] {
        xoMatX m = General();
        EXPECT_TRUE(m.InverseSelfGeneric());
        return m;
    };
    auto lu = [](std::vector<int> &index) {
        xoMatX m = General();
        // One entry more than the factorisation fills, because LU_UpdateIncrement needs a place
        // for the new row.
        index.resize(kN + 1);
        EXPECT_TRUE(m.LU_Factor(index.data()));
        return m;
    };
    // The updates need Q and R as separate matrices, so the packed factorisation is unpacked here.
    // Q is the return value and R comes back through the argument.
    auto qr = [](xoMatX &R) {
        xoMatX m = General(), Q;
        xoVecX c(kN), d(kN);
        EXPECT_TRUE(m.QR_Factor(c, d));
        m.QR_UnpackFactors(Q, R, c, d);
        return Q;
    };
    auto cholesky = [](bool ldlt) {
        xoMatX m = Spd();
        EXPECT_TRUE(ldlt ? m.LDLT_Factor() : m.Cholesky_Factor());
        return m;
    };
    const UpdateCase cases[] = {
        {"Inverse_UpdateRankOne", true, true,
         [&](const Spoil &spoil) {
             // State and vectors are created inside the lambda, so a value spoilt in one run
             // cannot reach the next.
             xoMatX m = inverse();
             xoVecX v = RandomVec(kN, 1), w = RandomVec(kN, 2);
             float alpha = 0.5f;
             spoil(m, v, w, alpha);
             return m.Inverse_UpdateRankOne(v, w, alpha);
         }},
        {"Inverse_UpdateRowColumn", true, false,
         [&](const Spoil &spoil) {
             xoMatX m = inverse();
             xoVecX v = RandomVec(kN, 1), w = RandomVec(kN, 2);
             float alpha = 0;
             spoil(m, v, w, alpha);
             return m.Inverse_UpdateRowColumn(v, w, r);
         }},
        {"Inverse_UpdateIncrement", true, false,
         [&](const Spoil &spoil) {
             xoMatX m = inverse();
             xoVecX v = Grown(1), w = RandomVec(kN + 1, 2);
             float alpha = 0;
             spoil(m, v, w, alpha);
             return m.Inverse_UpdateIncrement(v, w);
         }},
        {"Inverse_UpdateDecrement", true, false,
         [&](const Spoil &spoil) {
             xoMatX m = inverse();
             xoVecX v, w;
             // General() uses a fixed seed, so this is the same matrix that inverse() inverted.
             // The decrement depends on that, since the column and row must be those being
             // removed.
             ColumnAndRow(General(), r, v, w);
             float alpha = 0;
             spoil(m, v, w, alpha);
             return m.Inverse_UpdateDecrement(v, w, r);
         }},
        {"LU_UpdateRankOne", true, true,
         [&](const Spoil &spoil) {
             std::vector<int> index;
             xoMatX m = lu(index);
             xoVecX v = RandomVec(kN, 1), w = RandomVec(kN, 2);
             float alpha = 0.5f;
             spoil(m, v, w, alpha);
             return m.LU_UpdateRankOne(v, w, alpha, index.data());
         }},
        {"LU_UpdateRowColumn", true, false,
         [&](const Spoil &spoil) {
             std::vector<int> index;
             xoMatX m = lu(index);
             xoVecX v = RandomVec(kN, 1), w = RandomVec(kN, 2);
             float alpha = 0;
             spoil(m, v, w, alpha);
             return m.LU_UpdateRowColumn(v, w, r, index.data());
         }},
        {"LU_UpdateIncrement", true, false,
         [&](const Spoil &spoil) {
             std::vector<int> index;
             xoMatX m = lu(index);
             xoVecX v = Grown(1), w = RandomVec(kN + 1, 2);
             float alpha = 0;
             spoil(m, v, w, alpha);
             return m.LU_UpdateIncrement(v, w, index.data());
         }},
        {"LU_UpdateDecrement", true, false,
         [&](const Spoil &spoil) {
             std::vector<int> index;
             xoMatX m = lu(index);
             const xoMatX a = General();
             xoVecX v, w, u(kN);
             ColumnAndRow(a, r, v, w);
             // The row at position r of the factors is looked up through the index. It is filled
             // before spoil runs and is not handed to it, so u stays finite in these runs.
             for (int i = 0; i < kN; i++) u[i] = a[index[r]][i];
             float alpha = 0;
             spoil(m, v, w, alpha);
             return m.LU_UpdateDecrement(v, w, u, r, index.data());
         }},
        {"QR_UpdateRankOne", true, true,
         [&](const Spoil &spoil) {
             // R is declared first and so already exists when qr fills it while initialising Q.
             xoMatX R, Q = qr(R);
             xoVecX v = RandomVec(kN, 1), w = RandomVec(kN, 2);
             float alpha = 0.5f;
             // R is the held matrix here, while the row-column case spoils Q. R is upper
             // triangular, so the spots at (3, 1) and (2, 1) fall in its zero part, and a bad
             // value there must be refused as well.
             spoil(R, v, w, alpha);
             return Q.QR_UpdateRankOne(R, v, w, alpha);
         }},
        {"QR_UpdateRowColumn", true, false,
         [&](const Spoil &spoil) {
             xoMatX R, Q = qr(R);
             xoVecX v = RandomVec(kN, 1), w = RandomVec(kN, 2);
             float alpha = 0;
             spoil(Q, v, w, alpha);
             return Q.QR_UpdateRowColumn(R, v, w, r);
         }},
        {"QR_UpdateIncrement", true, false,
         [&](const Spoil &spoil) {
             xoMatX R, Q = qr(R);
             xoVecX v = Grown(1), w = RandomVec(kN + 1, 2);
             float alpha = 0;
             spoil(R, v, w, alpha);
             return Q.QR_UpdateIncrement(R, v, w);
         }},
        {"QR_UpdateDecrement", true, false,
         [&](const Spoil &spoil) {
             xoMatX R, Q = qr(R);
             xoVecX v, w;
             ColumnAndRow(General(), r, v, w);
             float alpha = 0;
             spoil(Q, v, w, alpha);
             return Q.QR_UpdateDecrement(R, v, w, r);
         }},
    };
    // Copied to a vector so that the Cholesky and LDLt variants can be added in the loop below.
    std::vector<UpdateCase> all(std::begin(cases), std::end(cases));
    for (bool ldlt : {false, true}) {
        // ldlt is captured by value because the lambda is stored and runs after the loop variable
        // is gone. The names captured by reference, such as cholesky, live until the end of the
        // test.
        auto rankOne = [&, ldlt](const Spoil &spoil) {
            xoMatX m = cholesky(ldlt);
            // w stays empty and only fills the parameter of spoil. usesW is false for these cases,
            // so no spoiler indexes into it.
            xoVecX v = RandomVec(kN, 1), w;
            float alpha = 0.5f;
            spoil(m, v, w, alpha);
            return ldlt ? m.LDLT_UpdateRankOne(v, alpha) : m.Cholesky_UpdateRankOne(v, alpha);
        };
        auto rowColumn = [&, ldlt](const Spoil &spoil) {
            xoMatX m = cholesky(ldlt);
            xoVecX v = Small(1), w;
            float alpha = 0;
            spoil(m, v, w, alpha);
            return ldlt ? m.LDLT_UpdateRowColumn(v, r) : m.Cholesky_UpdateRowColumn(v, r);
        };
        auto increment = [&, ldlt](const Spoil &spoil) {
            xoMatX m = cholesky(ldlt);
            xoVecX v = Grown(1), w;
            float alpha = 0;
            spoil(m, v, w, alpha);
            return ldlt ? m.LDLT_UpdateIncrement(v) : m.Cholesky_UpdateIncrement(v);
        };
        auto decrement = [&, ldlt](const Spoil &spoil) {
            xoMatX m = cholesky(ldlt);
            xoVecX v, w;
            // Spd() is rebuilt from its fixed seed and matches the matrix that was factored, so v
            // is truly its column r. The row is the same by symmetry, and the update takes only v.
            ColumnAndRow(Spd(), r, v, w);
            float alpha = 0;
            spoil(m, v, w, alpha);
            return ldlt ? m.LDLT_UpdateDecrement(v, r) : m.Cholesky_UpdateDecrement(v, r);
        };
        all.push_back({ldlt ? "LDLT_UpdateRankOne" : "Cholesky_UpdateRankOne", false, true, rankOne});
        all.push_back({ldlt ? "LDLT_UpdateRowColumn" : "Cholesky_UpdateRowColumn", false, false, rowColumn});
        all.push_back({ldlt ? "LDLT_UpdateIncrement" : "Cholesky_UpdateIncrement", false, false, increment});
        all.push_back({ldlt ? "LDLT_UpdateDecrement" : "Cholesky_UpdateDecrement", false, false, decrement});
    }

    // Runs each update once untouched, then spoils one input at a time, so a failure message
    // points at the single input that was let through.
    for (const UpdateCase &c : all) {
        EXPECT_TRUE(c.run([](xoMatX &, xoVecX &, xoVecX &, float &) {})) << c.name << " on finite input";
        for (const Spot &s : kSpots) {
            EXPECT_FALSE(c.run([&s](xoMatX &, xoVecX &v, xoVecX &, float &) { v[s.r] = s.value; }))
                << c.name << ": v with " << s.what;
            // Only (r, c) is written here, without the mirror. The spots are on or below the
            // diagonal, the half that the Cholesky and LDLt factors use.
            EXPECT_FALSE(c.run([&s](xoMatX &held, xoVecX &, xoVecX &, float &) { held[s.r][s.c] = s.value; }))
                << c.name << ": the held matrix with " << s.what;
            if (c.usesW) {
                // w is spoilt at the column number, which gives positions 0, 1, 5 and 1 for the
                // four spots.
                EXPECT_FALSE(c.run([&s](xoMatX &, xoVecX &, xoVecX &w, float &) { w[s.c] = s.value; }))
                    << c.name << ": w with " << s.what;
            }
            if (c.usesAlpha) {
                EXPECT_FALSE(c.run([&s](xoMatX &, xoVecX &, xoVecX &, float &alpha) { alpha = s.value; }))
                    << c.name << ": alpha " << s.what;
            }
        }
    }
}

TEST_F(XoMatXNonFinite, ResultsThatOverflowAreNoSuccess) {
    // Finite input, eigenvalues 1e20 +- 2.45e20 i, whose computation overflows.
    xoMatX a = Mat(2, 2, {1e20f, 2e20f, -3e20f, 1e20f});
    // The product 2e20 * 3e20 = 6e40 is above the largest float, about 3.4e38, although the
    // eigenvalues themselves would fit.
    xoVecX re, im;
    EXPECT_FALSE(a.Eigen_Solve(re, im));

    // An LU whose determinant overflows: the factors are fine, so the
    // factorisation holds and the determinant is infinite.
    xoMatX big = Identity(kN);
    // Six pivots of 1e10 multiply to 1e60, which a float can only hold as infinity.
    for (int i = 0; i < kN; i++) big[i][i] = 1e10f;
    int index[kN];
    float det = 0;
    EXPECT_TRUE(big.LU_Factor(index, &det));
    EXPECT_EQ(det, std::numeric_limits<float>::infinity());

    // The same shapes at ordinary sizes are unchanged.
    xoMatX small = Mat(2, 2, {1, 2, -3, 1});
    // (1 - x)^2 = -6 gives 1 +- i sqrt(6), the shape of the first case without its scale. fabs
    // makes the check independent of which of the pair comes first.
    ASSERT_TRUE(small.Eigen_Solve(re, im));
    EXPECT_NEAR(re[0], 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(im[0]), std::sqrt(6.0f), 1e-5f);
    xoMatX unit = Identity(kN);
    ASSERT_TRUE(unit.LU_Factor(index, &det));
    EXPECT_EQ(det, 1.0f);
}
