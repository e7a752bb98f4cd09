// Property tests and generic inverses of the variable-size matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "XoMatXKit.h"

using namespace vesk;
using namespace xokit;

using XoMatXProperty = MatXTest;

TEST_F(XoMatXProperty, OrthogonalTestsTheSquareNotTheTransposeProduct) {
    // The square of a rotation by 0.3 is a rotation by 0.6, whose diagonal is cos 0.6 = 0.825, so
    // a test on the square rejects rot, although rot times its transpose is the identity.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    const xoMatX rot = Mat(2, 2, {c, -s, s, c});
    EXPECT_FALSE(rot.IsOrthogonal(1e-4f));
    // The swap matrix is its own inverse and its own transpose, so its square and its transpose
    // product are both the identity.
    const xoMatX swap = Mat(2, 2, {0, 1, 1, 0});
    EXPECT_TRUE(swap.IsOrthogonal(1e-6f));
    EXPECT_TRUE(swap.IsOrthonormal(1e-6f));
    EXPECT_TRUE(Mat(2, 2, {1, 0, 0, -1}).IsOrthonormal(1e-6f));
    // A matrix that is not square is refused on its shape, and even a tolerance of 1.0 does not
    // let it pass.
    EXPECT_FALSE(Mat(2, 3, {1, 0, 0, 0, 1, 0}).IsOrthogonal(1.0f));
}

TEST_F(XoMatXProperty, ZAndPMatrices) {
    const float eps = 1e-3f;
    // The off-diagonal limit is inclusive: an entry equal to eps still passes, while 2 * eps on
    // the next line fails. The large positive diagonal plays no part.
    EXPECT_TRUE(Mat(2, 2, {100, eps, -5, 50}).IsZMatrix(eps));
    EXPECT_FALSE(Mat(2, 2, {100, 2 * eps, -5, 50}).IsZMatrix(eps));
    EXPECT_TRUE(Mat(0, 0, {}).IsZMatrix(eps));
    // Here the limit is strict, the other way round from the Z test: a minor equal to eps fails
    // and has to be above it.
    EXPECT_FALSE(Mat(1, 1, {eps}).IsPMatrix(eps));
    EXPECT_TRUE(Mat(1, 1, {2 * eps}).IsPMatrix(eps));
    // The principal minors are 2, 2 and 2 * 2 - (-1) * (-1) = 3, all above eps.
    EXPECT_TRUE(Mat(2, 2, {2, -1, -1, 2}).IsPMatrix(eps));
    EXPECT_FALSE(Mat(2, 2, {1, 2, 2, 1}).IsPMatrix(eps));  // determinant -3
    EXPECT_TRUE(RandomSpd(6, 4).IsPMatrix(eps));
}

TEST_F(XoMatXProperty, Definiteness) {
    const float eps = 1e-5f;
    EXPECT_TRUE(Mat(2, 2, {1, 5, -5, 1}).IsPositiveDefinite(eps));  // the skew part does not matter
    EXPECT_FALSE(Mat(2, 2, {1, 2, 2, 1}).IsPositiveDefinite(eps));
    EXPECT_TRUE(Mat(2, 2, {0, 0, 0, 0}).IsPositiveSemiDefinite(eps));
    // Eigenvalues 1 and -1 make this indefinite although its diagonal is not negative, so looking
    // at the diagonal alone would not do.
    EXPECT_FALSE(Mat(2, 2, {0, 1, 1, 0}).IsPositiveSemiDefinite(eps));
    // Eigenvalues 0 and 2: the zero one is accepted by the semi-definite test and refused by the
    // definite one below.
    EXPECT_TRUE(Mat(2, 2, {1, 1, 1, 1}).IsPositiveSemiDefinite(eps));
    EXPECT_FALSE(Mat(2, 2, {1, 1, 1, 1}).IsPositiveDefinite(eps));
    EXPECT_TRUE(RandomSpd(8, 2).IsSymmetricPositiveDefinite(eps));
    // The same matrix passed the plain test at the top; it fails here because 5 and -5 are not
    // symmetric.
    EXPECT_FALSE(Mat(2, 2, {1, 5, -5, 1}).IsSymmetricPositiveDefinite(eps));
    EXPECT_TRUE(Mat(2, 2, {1, 1, 1, 1}).IsSymmetricPositiveSemiDefinite(eps));
    EXPECT_FALSE(Mat(2, 2, {1, 2, 1, 1}).IsSymmetricPositiveSemiDefinite(eps));
}

TEST_F(XoMatXProperty, TriangularInverses) {
    const xoMatX lower = Mat(3, 3, {2, 0, 0, 1, 4, 0, -1, 3, 5});
    // The inverse is built in place, so the source stays in a separate constant for the product
    // check.
    xoMatX inv = lower;
    ASSERT_TRUE(inv.LowerTriangularInverse());
    EXPECT_TRUE(Near(Multiply(lower, inv), Identity(3), 1e-6f));
    const xoMatX upper = Transpose(lower);
    inv = upper;
    ASSERT_TRUE(inv.UpperTriangularInverse());
    EXPECT_TRUE(Near(Multiply(upper, inv), Identity(3), 1e-6f));

    // The zero sits in the last diagonal entry, so the first two rows are finished before the
    // failure shows: 1/2, 1/4 and -(1 * 0.5) * 0.25 = -0.125. After a false return the matrix is
    // partly overwritten, and a caller that needs the input has to keep a copy.
    xoMatX bad = Mat(3, 3, {2, 0, 0, 1, 4, 0, -1, 3, 0});
    EXPECT_FALSE(bad.LowerTriangularInverse());
    EXPECT_FLOAT_EQ(bad[0][0], 0.5f);  // rows before the zero were inverted
    EXPECT_FLOAT_EQ(bad[1][1], 0.25f);
    EXPECT_FLOAT_EQ(bad[1][0], -0.125f);
}

TEST_F(XoMatXProperty, GaussJordanAndGenericInverse) {
    // The first pivot is 0, so this inverts only if rows or columns are exchanged. The result is
    // the same matrix, compared with a tolerance of 0.
    xoMatX swap = Mat(2, 2, {0, 1, 1, 0});
    ASSERT_TRUE(swap.Inverse_GaussJordan());
    EXPECT_TRUE(Near(swap, Mat(2, 2, {0, 1, 1, 0}), 0));
    xoMatX zero = Mat(2, 2, {0, 0, 0, 0});
    EXPECT_FALSE(zero.Inverse_GaussJordan());
    // Comparisons with NaN are false, so a pivot test written the wrong way round would accept
    // this input.
    xoMatX nan = Mat(2, 2, {NAN, 0, 0, NAN});
    EXPECT_FALSE(nan.Inverse_GaussJordan());

    for (int n : {1, 2, 5, 17, 32}) {
        const xoMatX a = Random(n, n, 300 + n, 0.5f);
        // Both routes invert their own copy of a, and each result is multiplied by the untouched
        // original.
        xoMatX gj = a, lu = a;
        ASSERT_TRUE(gj.Inverse_GaussJordan()) << n;
        ASSERT_TRUE(lu.InverseSelfGeneric()) << n;
        EXPECT_TRUE(Near(Multiply(a, gj), Identity(n), 2e-4f)) << n;
        EXPECT_TRUE(Near(Multiply(a, lu), Identity(n), 2e-4f)) << n;
    }
    xoMatX singular = Mat(2, 2, {1, 2, 2, 4});
    EXPECT_FALSE(singular.InverseSelfGeneric());
    EXPECT_TRUE(Near(singular, Mat(2, 2, {1, 2, 2, 4}), 0));  // unchanged on failure
}

TEST_F(XoMatXProperty, Determinant) {
    EXPECT_EQ(Mat(2, 2, {1, 2, 2, 4}).DeterminantGeneric(), 0.0f);
    EXPECT_EQ(Mat(2, 2, {0, 1, 1, 0}).DeterminantGeneric(), -1.0f);
    // Expanding along the first row gives 2 * (3 * 4 - 0 * 1) + 1 * (1 * 1 - 3 * 0) = 24 + 1 = 25.
    EXPECT_NEAR(Mat(3, 3, {2, 0, 1, 1, 3, 0, 0, 1, 4}).DeterminantGeneric(), 25.0f, 1e-5f);
}

TEST_F(XoMatXProperty, ADeterminantThatOverflowsIsInfiniteNotSingular) {
    // Each factor is finite; only their product passes the largest float.
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Mat(2, 2, {1e20f, 0, 0, 1e20f}).DeterminantGeneric(), inf);
    EXPECT_EQ(Mat(2, 2, {1e20f, 0, 0, -1e20f}).DeterminantGeneric(), -inf);
    // The product 1e40 is past the float range of about 3.4e38, and the one row exchange turns the
    // sign negative.
    EXPECT_EQ(Mat(2, 2, {0, 1e20f, 1e20f, 0}).DeterminantGeneric(), -inf);
    // Singular stays 0, and a matrix with a value that is not finite has no determinant.
    EXPECT_EQ(Mat(2, 2, {1e20f, 1e20f, 1e20f, 1e20f}).DeterminantGeneric(), 0.0f);
    EXPECT_EQ(Mat(2, 2, {inf, 0, 0, 1}).DeterminantGeneric(), 0.0f);
}
