/*
 * Checks square matrices of sizes 2 to 6 against arithmetic done outside them, then the 3x3
 * conversions to angles, quaternions and rotations and the moves of an inertia tensor. MatOf turns
 * a size into a matrix type with its identity and zero constants, so one template body serves the
 * five sizes. Row-major float arrays are the common input: FromArray copies them into a matrix,
 * while ReferenceDet works on the same array in double. The random generator is passed by
 * reference from size to size, so the order of those calls decides which numbers a size gets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "xo/xoAngles.h"
#include "xo/xoMatrix.h"
#include "xo/xoQuat.h"
#include "xo/xoRotation.h"

using namespace vesk;

namespace {

class XoMatrix : public ::testing::Test {
protected:
    void SetUp() override { xoMath::Init(); }
};

// Left without a body, so that a size outside 2 to 6 fails to compile.
template <int N>
struct MatOf;
template <> struct MatOf<2> { using T = xoMat2; static const T &Identity() { return mat2_identity; } static const T &Zero() { return mat2_zero; } };
template <> struct MatOf<3> { using T = xoMat3; static const T &Identity() { return mat3_identity; } static const T &Zero() { return mat3_zero; } };
template <> struct MatOf<4> { using T = xoMat4; static const T &Identity() { return mat4_identity; } static const T &Zero() { return mat4_zero; } };
template <> struct MatOf<5> { using T = xoMat5; static const T &Identity() { return mat5_identity; } static const T &Zero() { return mat5_zero; } };
template <> struct MatOf<6> { using T = xoMat6; static const T &Identity() { return mat6_identity; } static const T &Zero() { return mat6_zero; } };

// v must hold N * N floats. The raw copy needs a matrix without padding, which LayoutIsRowMajor
// checks, and it keeps NaN bits as they are for a later memcmp.
template <int N>
typename MatOf<N>::T FromArray(const float *v) {
    typename MatOf<N>::T m;
    std::memcpy(m.ToFloatPtr(), v, sizeof(float) * N * N);
    return m;
}

// Determinant by Gaussian elimination with partial pivoting, in double.
template <int N>
double ReferenceDet(const float *v) {
    double a[N][N];
    for (int r = 0; r < N; r++)
        for (int c = 0; c < N; c++) a[r][c] = v[r * N + c];
    double det = 1.0;
    for (int k = 0; k < N; k++) {
        int p = k;
        for (int r = k + 1; r < N; r++)
            if (std::fabs(a[r][k]) > std::fabs(a[p][k])) p = r;
        // p marks the largest entry left in the column, so a zero here means the rest of the
        // column is zero and the determinant with it. Returning now also avoids a division by zero
        // below.
        if (a[p][k] == 0.0) return 0.0;
        if (p != k) {
            for (int c = 0; c < N; c++) std::swap(a[p][c], a[k][c]);
            det = -det;
        }
        // The determinant is the product of the pivots, with one sign change per row swap. For {1,
        // 2, 3, 4} the rows swap, det becomes -1 * 3 = -3, f is 1/3, the last entry becomes 2 -
        // 4/3 = 2/3, and det ends at -2.
        det *= a[k][k];
        for (int r = k + 1; r < N; r++) {
            const double f = a[r][k] / a[k][k];
            for (int c = k; c < N; c++) a[r][c] -= f * a[k][c];
        }
    }
    return det;
}

template <int N>
void ExpectNearIdentity(const typename MatOf<N>::T &m, float eps, const char *what) {
    const float *v = m.ToFloatPtr();
    for (int r = 0; r < N; r++)
        for (int c = 0; c < N; c++)
            EXPECT_NEAR(v[r * N + c], r == c ? 1.0f : 0.0f, eps) << what << " N=" << N << " (" << r << "," << c << ")";
}

template <int N>
void CheckSize(std::mt19937 &rng) {
    using M = typename MatOf<N>::T;
    const char *name = "";

    // Identities invert to themselves, zero is singular.
    M id = MatOf<N>::Identity();
    EXPECT_TRUE(id.InverseSelf());
    EXPECT_TRUE(id.Compare(MatOf<N>::Identity()));
    EXPECT_TRUE(id.InverseFastSelf());
    EXPECT_TRUE(id.Compare(MatOf<N>::Identity()));
    M zero = MatOf<N>::Zero();
    EXPECT_FALSE(zero.InverseSelf());
    EXPECT_FALSE(zero.InverseFastSelf());
    EXPECT_TRUE(zero.Compare(MatOf<N>::Zero()));

    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_real_distribution<float> real(-1.0f, 1.0f);
    for (int trial = 0; trial < 50; trial++) {
        // Small integers: every minor is exact, so the determinant must be too.
        float ints[N * N];
        for (float &f : ints) f = static_cast<float>(small(rng));
        const M mi = FromArray<N>(ints);
        // A 6x6 determinant adds up 720 products of size 729 at most, 524880 in total, which is
        // below 2^24 and so exact in float. The reference divides and may miss the integer by a
        // tiny fraction, which the rounding removes.
        EXPECT_EQ(static_cast<double>(mi.Determinant()), std::round(ReferenceDet<N>(ints))) << "N=" << N;

        // Diagonally dominant matrices are well conditioned for both inversions.
        float v[N * N];
        for (int r = 0; r < N; r++)
            for (int c = 0; c < N; c++) v[r * N + c] = real(rng) + (r == c ? 4.0f : 0.0f);
        const M m = FromArray<N>(v);
        EXPECT_NEAR(m.Determinant(), ReferenceDet<N>(v), 1e-5 * std::fabs(ReferenceDet<N>(v)));
        M inv = m;
        // A failed ASSERT returns from CheckSize alone. The test goes on with the next size, but
        // the generator then stands at another place.
        ASSERT_TRUE(inv.InverseSelf());
        ExpectNearIdentity<N>(inv * m, 2e-6f, "InverseSelf");
        ExpectNearIdentity<N>(m * inv, 2e-6f, "InverseSelf");
        M fast = m;
        ASSERT_TRUE(fast.InverseFastSelf());
        ExpectNearIdentity<N>(fast * m, 2e-6f, "InverseFastSelf");
        EXPECT_TRUE(fast.Compare(inv, 1e-6f));
        EXPECT_TRUE(m.Inverse().Compare(inv));

        // Transpose round trip.
        M t = m.Transpose();
        // Compares row 0, column 1 with row 1, column 0 directly, because a Transpose and a
        // TransposeSelf that both did nothing would pass the round trip below.
        EXPECT_EQ(t.ToFloatPtr()[1], m.ToFloatPtr()[N]);
        EXPECT_TRUE(t.TransposeSelf().Compare(m));
    }

    // A repeated row makes the matrix exactly singular: false, untouched.
    float dup[N * N];
    for (float &f : dup) f = static_cast<float>(small(rng));
    for (int c = 0; c < N; c++) dup[(N - 1) * N + c] = dup[c];
    const M singular = FromArray<N>(dup);
    EXPECT_EQ(singular.Determinant(), 0.0f);
    M s = singular;
    EXPECT_FALSE(s.InverseSelf());
    EXPECT_TRUE(s.Compare(singular));
    (void)name;
}

TEST_F(XoMatrix, LayoutIsRowMajor) {
    EXPECT_EQ(sizeof(xoMat2), 4 * sizeof(float));
    EXPECT_EQ(sizeof(xoMat3), 9 * sizeof(float));
    EXPECT_EQ(sizeof(xoMat4), 16 * sizeof(float));
    EXPECT_EQ(sizeof(xoMat5), 25 * sizeof(float));
    EXPECT_EQ(sizeof(xoMat6), 36 * sizeof(float));
    xoMat3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // Row 1, column 2 of a 3x3 matrix is index 1 * 3 + 2 = 5, which holds the sixth value.
    EXPECT_EQ(m.ToFloatPtr()[1 * 3 + 2], 6.0f);
    EXPECT_EQ(m[1][2], 6.0f);
    // Column-vector and row-vector products.
    EXPECT_TRUE((m * xoVec3(1, 0, 0)).Compare(xoVec3(1, 4, 7)));
    EXPECT_TRUE((xoVec3(1, 0, 0) * m).Compare(xoVec3(1, 2, 3)));
    xoMat4 m4 = mat4_identity;
    m4[2][3] = 5;
    EXPECT_EQ(m4.ToFloatPtr()[11], 5.0f);
}

TEST_F(XoMatrix, EverySizeInvertsAndTransposes) {
    std::mt19937 rng(1234);
    CheckSize<2>(rng);
    CheckSize<3>(rng);
    CheckSize<4>(rng);
    CheckSize<5>(rng);
    CheckSize<6>(rng);
    EXPECT_EQ(mat6_identity.Determinant(), 1.0f);
    EXPECT_EQ(mat6_zero.Determinant(), 0.0f);
    EXPECT_EQ(mat5_identity.Determinant(), 1.0f);
    EXPECT_EQ(mat4_identity.Determinant(), 1.0f);
}

// The matrices are diagonal with one entry other than 1, so that entry is the determinant: 1e-15
// must be refused and 1e-13 accepted, which puts the limit between them.
TEST_F(XoMatrix, SingularThreshold) {
    xoMat2 tiny2(1e-15f, 0, 0, 1);
    const xoMat2 keep2 = tiny2;
    EXPECT_FALSE(tiny2.InverseSelf());
    EXPECT_TRUE(tiny2.Compare(keep2));
    EXPECT_FALSE(tiny2.InverseFastSelf());
    xoMat2 ok2(1e-13f, 0, 0, 1);
    EXPECT_TRUE(ok2.InverseSelf());
    // Neighbouring floats near 1e13 are 2^20 = 1048576 apart, so a tolerance of 1e7 allows about
    // nine steps.
    EXPECT_NEAR(ok2[0][0], 1e13f, 1e7f);

    xoMat3 tiny3(1e-15f, 0, 0, 0, 1, 0, 0, 0, 1);
    const xoMat3 keep3 = tiny3;
    EXPECT_FALSE(tiny3.InverseSelf());
    EXPECT_TRUE(tiny3.Compare(keep3));
    EXPECT_FALSE(tiny3.InverseFastSelf());
    xoMat3 ok3(1e-13f, 0, 0, 0, 1, 0, 0, 0, 1);
    EXPECT_TRUE(ok3.InverseFastSelf());
    EXPECT_FLOAT_EQ(ok3[1][1], 1.0f);

    // The larger sizes too, on the last diagonal element.
    xoMat6 tiny6 = mat6_identity;
    // The top-left 3x3 block stays the identity, so the fast inverse gets past it and has to find
    // the small value in the rest of the matrix.
    tiny6[5][5] = 1e-15f;
    EXPECT_FALSE(tiny6.InverseSelf());
    EXPECT_FALSE(tiny6.InverseFastSelf());
    EXPECT_EQ(tiny6[5][5], 1e-15f);
    // Reuses the matrix after two refused inversions, which works because they left it unchanged.
    tiny6[5][5] = 1e-13f;
    EXPECT_TRUE(tiny6.InverseSelf());
    EXPECT_NEAR(tiny6[5][5], 1e13f, 1e7f);
}

template <int N>
void CheckNonFiniteInverses() {
    using M = typename MatOf<N>::T;
    // Finite in, but 1 / 1e-39 overflows: the determinant (1e-9) passes the
    // singularity test and only the result shows the failure.
    float overflow[N * N] = {};
    for (int i = 0; i < N; i++) overflow[i * N + i] = 1.0f;
    overflow[0] = 1e-39f;
    // Index N + 1 is row 1, column 1. It lifts the determinant to 1e-39 * 1e30 = 1e-9, while 1 /
    // 1e-39 = 1e39 is beyond the float maximum of about 3.4e38.
    overflow[N + 1] = 1e30f;
    float nan[N * N] = {};
    for (int i = 0; i < N; i++) nan[i * N + i] = 2.0f;
    nan[N * N - 1] = std::nanf("");
    float inf[N * N] = {};
    for (int i = 0; i < N; i++) inf[i * N + i] = 2.0f;
    // Off the diagonal the infinity meets a zero: in the 2x2 case 2 * 2 - inf * 0 is NaN. Ordered
    // comparisons with NaN are false, so a plain test for a determinant that is too small would
    // let it pass.
    inf[1] = std::numeric_limits<float>::infinity();
    const float *inputs[] = {overflow, nan, inf};
    for (const float *v : inputs) {
        M a = FromArray<N>(v), b = FromArray<N>(v);
        EXPECT_FALSE(a.InverseSelf()) << "N=" << N;
        EXPECT_FALSE(b.InverseFastSelf()) << "N=" << N;
        // Compares bytes, since a NaN differs from itself and a comparison by value could not
        // confirm an untouched matrix.
        EXPECT_EQ(std::memcmp(a.ToFloatPtr(), v, sizeof(float) * N * N), 0) << "N=" << N << ": left untouched";
        EXPECT_EQ(std::memcmp(b.ToFloatPtr(), v, sizeof(float) * N * N), 0) << "N=" << N << ": left untouched";
    }
}

TEST_F(XoMatrix, NonFiniteInputOrResultFailsAndLeavesTheMatrix) {
    CheckNonFiniteInverses<2>();
    CheckNonFiniteInverses<3>();
    CheckNonFiniteInverses<4>();
    CheckNonFiniteInverses<5>();
    CheckNonFiniteInverses<6>();
}

TEST_F(XoMatrix, FastInverseNeedsAnInvertibleTopLeftBlock) {
    // Swaps rows 0 and 2: the top-left 2x2 block is singular.
    const xoMat4 swap(0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1);
    xoMat4 fast = swap;
    // The top-left block is {0, 0, 0, 1} with determinant 0, though the whole matrix has
    // determinant -1. The fast inverse gives up here and the full one does not, so the two are not
    // interchangeable.
    EXPECT_FALSE(fast.InverseFastSelf());
    EXPECT_TRUE(fast.Compare(swap));
    xoMat4 full = swap;
    EXPECT_TRUE(full.InverseSelf());
    EXPECT_TRUE(full.Compare(swap));  // a swap is its own inverse

    // Singular Schur complement: top block fine, whole matrix singular.
    xoMat4 schur = mat4_identity;
    schur[2] = xoVec4(1, 0, 0, 0);
    schur[3] = xoVec4(0, 1, 0, 0);
    const xoMat4 keep = schur;
    // The left half holds two identity blocks and the right half is zero below the top, so the
    // complement is 0 - I * I * 0 = 0.
    EXPECT_FALSE(schur.InverseFastSelf());
    EXPECT_TRUE(schur.Compare(keep));

    // Same for 6x6 with a singular 3x3 corner.
    xoMat6 m6 = mat6_identity;
    m6[0] = xoVec6(0, 0, 0, 1, 0, 0);
    m6[3] = xoVec6(1, 0, 0, 0, 0, 0);
    xoMat6 f6 = m6;
    // Rows 0 and 3 are swapped, which leaves the top row of the 3x3 corner zero. f6 is still whole
    // after the refusal and goes straight into the full inversion.
    EXPECT_FALSE(f6.InverseFastSelf());
    EXPECT_TRUE(f6.InverseSelf());
    EXPECT_TRUE(f6.Compare(m6));
}

TEST_F(XoMatrix, ToAngles) {
    EXPECT_TRUE(mat3_identity.ToAngles().Compare(ang_zero));
    EXPECT_TRUE(xoAngles(30, 45, 60).ToMat3().ToAngles().Compare(xoAngles(30, 45, 60), 1e-4f));
    EXPECT_TRUE(xoAngles(-60, -150, -100).ToMat3().ToAngles().Compare(xoAngles(-60, -150, -100), 1e-4f));

    // Straight down (m[0][2] = -1 means pitch +90): roll folds into yaw.
    const xoAngles down = xoAngles(90, 30, 0).ToMat3().ToAngles();
    // The arc sine is steep near 1: an entry one float step below 1 already means about 0.02
    // degrees. The tolerance therefore asks for an entry that is -1 to the last bit.
    EXPECT_NEAR(down.pitch, 90.0f, 1e-3f);
    EXPECT_NEAR(down.yaw, 30.0f, 1e-3f);
    EXPECT_EQ(down.roll, 0.0f);
    const xoMat3 gimbal(0, 0, -1, -0.5f, 0.8660254f, 0, 0.8660254f, 0.5f, 0);
    const xoAngles g = gimbal.ToAngles();
    EXPECT_NEAR(g.pitch, 90.0f, 1e-5f);
    // Row 0 is (0, 0, -1) and tells nothing about yaw, so it has to come from the other rows: -0.5
    // and 0.8660254 in row 1 are -sin 30 and cos 30.
    EXPECT_NEAR(g.yaw, 30.0f, 1e-4f);
    EXPECT_EQ(g.roll, 0.0f);
    // Slightly out of range entries are clamped before the arc sine.
    const xoMat3 over(0, 0, 1.0000001f, 0, 1, 0, -1, 0, 0);
    EXPECT_FALSE(std::isnan(over.ToAngles().pitch));
    EXPECT_NEAR(over.ToAngles().pitch, -90.0f, 1e-4f);
}

TEST_F(XoMatrix, ToQuatBranches) {
    EXPECT_TRUE(mat3_identity.ToQuat().Compare(xoQuat(0, 0, 0, 1)));
    struct Row {
        xoMat3 m;
        xoQuat q;
    };
    // A half turn has trace -1 and w = 0, so the conversion cannot divide by w and has to start
    // from the largest diagonal entry. The rows make each axis the largest once.
    const Row rows[] = {
        {xoMat3(-1, 0, 0, 0, -1, 0, 0, 0, 1), xoQuat(0, 0, 1, 0)},  // half turn about z, i = 2
        {xoMat3(1, 0, 0, 0, -1, 0, 0, 0, -1), xoQuat(1, 0, 0, 0)},  // about x, i = 0
        {xoMat3(-1, 0, 0, 0, 1, 0, 0, 0, -1), xoQuat(0, 1, 0, 0)},  // about y, i = 1
    };
    for (const Row &r : rows) EXPECT_TRUE(r.m.ToQuat().Compare(r.q, 1e-7f));

    // 200 degrees about x: negative trace, x is taken positive and w comes out negative.
    const xoMat3 m = xoRotation(vec3_origin, xoVec3(1, 0, 0), 200.0f).ToMat3();
    // The trace is 1 + 2 * cos 200 = -0.879. Half the angle is 100 degrees, so x = sin 100 = 0.985
    // and w = cos 100 = -0.174.
    const xoQuat q = m.ToQuat();
    EXPECT_LT(q.w, 0.0f);
    // The compact form is built from x, y and z, so the sign of w is lost. q and -q are the same
    // rotation, hence the flipped signs when w is negative.
    const xoCQuat c = m.ToCQuat();
    EXPECT_NEAR(c.x, -q.x, 0.0f);
    EXPECT_EQ(c.y, -q.y);
    EXPECT_EQ(c.z, -q.z);
    EXPECT_GT(mat3_identity.ToCQuat().Compare(xoCQuat(0, 0, 0)), 0);
}

TEST_F(XoMatrix, ToRotation) {
    xoRotation r = mat3_identity.ToRotation();
    EXPECT_TRUE(r.GetVec().Compare(xoVec3(0, 0, 1)));
    EXPECT_EQ(r.GetAngle(), 0.0f);
    EXPECT_TRUE(r.IsMatrixValid());

    const xoMat3 quarterX(1, 0, 0, 0, 0, -1, 0, 1, 0);
    r = quarterX.ToRotation();
    EXPECT_TRUE(r.GetVec().Compare(xoVec3(1, 0, 0)));
    EXPECT_NEAR(r.GetAngle(), 90.0f, 1e-4f);
    EXPECT_TRUE(r.GetOrigin().Compare(vec3_origin));
    EXPECT_TRUE(r.ToMat3().Compare(quarterX));

    // The vector is the axis times the angle in radians, so 90 degrees about x gives (pi / 2, 0,
    // 0).
    const xoVec3 w = quarterX.ToAngularVelocity();
    EXPECT_EQ(w.y, 0.0f);
    EXPECT_EQ(w.z, 0.0f);
    EXPECT_NEAR(w.x, xoMath::HALF_PI, 1e-6f);
    EXPECT_TRUE(mat3_identity.ToAngularVelocity().Compare(vec3_origin));
}

TEST_F(XoMatrix, InertiaTensor) {
    const xoMat3 inertia(2, 0.5f, 0.25f, 0.5f, 3, -0.5f, 0.25f, -0.5f, 4);
    EXPECT_TRUE(inertia.InertiaTranslate(5.0f, xoVec3(1, 2, 3), vec3_origin).Compare(inertia));
    EXPECT_TRUE(inertia.InertiaRotate(mat3_identity).Compare(inertia));

    // Mass 2 with its centre at (1, 0, 0) moved by (0, 1, 1): n = (1, 1, 1).
    const xoMat3 moved = mat3_zero.InertiaTranslate(2.0f, xoVec3(1, 0, 0), xoVec3(0, 1, 1));
    // Starting from a zero tensor leaves just the shift. A diagonal entry is mass times the old
    // squared distance from that axis minus the new one: for x, 2 * (0 - (1 + 1)) = -4. The others
    // are mass times the new product of coordinates minus the old: for x and y, 2 * (1 * 1 - 1 *
    // 0) = 2.
    const xoMat3 want(2 * (0 - 2), 2 * (1 - 0), 2 * (1 - 0),
                      2 * (1 - 0), 2 * (1 - 2), 2 * (1 - 0),
                      2 * (1 - 0), 2 * (1 - 0), 2 * (1 - 2));
    EXPECT_TRUE(moved.Compare(want));
    xoMat3 self = mat3_zero;
    EXPECT_TRUE(self.InertiaTranslateSelf(2.0f, xoVec3(1, 0, 0), xoVec3(0, 1, 1)).Compare(want));

    // A quarter turn about z swaps the x and y moments.
    const xoMat3 diag(1, 0, 0, 0, 2, 0, 0, 0, 3);
    const xoMat3 rz = xoAngles(0, 90, 0).ToMat3();
    EXPECT_TRUE(diag.InertiaRotate(rz).Compare(xoMat3(2, 0, 0, 0, 1, 0, 0, 0, 3), 1e-6f));
    xoMat3 rotated = inertia;
    const xoMat3 r = xoAngles(20, 30, 40).ToMat3();
    // The diagonal case above gives the same answer for a turn and its transpose. This tilted turn
    // fixes the order of the product.
    EXPECT_TRUE(rotated.InertiaRotateSelf(r).Compare(r.Transpose() * inertia * r, 1e-5f));
}

}  // namespace
