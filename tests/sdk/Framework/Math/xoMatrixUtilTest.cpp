/*
 * Checks the matrix helpers for xoMat4 against formulas worked out in the test and against the
 * engine's own Matrix functions. Rotations must match the engine element for element, while the
 * projection is its transpose. The view matrices are tested by what they do to a point, written as
 * a row vector on the left. Library initialisation in the fixture comes before any of this.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Math/Matrix.h"
#include "Math/xoMatrixUtil.h"
#include "xo/xoMath.h"

using vesk::xoMat4;
using vesk::xoVec3;
using vesk::xoVec4;

namespace {

class XoMatrixUtil : public ::testing::Test {
protected:
    // Runs once, before the first test of the fixture, so every case finds the math library
    // initialised.
    static void SetUpTestSuite() { vesk::xoMath::Init(); }
};

// An eps of 0 selects exact equality, under which -0 and 0 still count as equal; any other value
// is the allowed difference per element.
void ExpectRow(const xoMat4 &m, int r, float a, float b, float c, float d, float eps = 0.0f) {
    const float want[4] = {a, b, c, d};
    for (int i = 0; i < 4; i++) {
        if (eps == 0.0f) {
            EXPECT_EQ(m[r][i], want[i]) << "row " << r << " col " << i;
        }
        else EXPECT_NEAR(m[r][i], want[i], eps) << "row " << r << " col " << i;
    }
}

}  // namespace

TEST_F(XoMatrixUtil, RotationsRewriteWholeMatrix) {
    xoMat4 a, b;
    // One matrix starts full of nines and the other as identity. Equal results show that the
    // rotation overwrites its target and does not multiply into it.
    for (int r = 0; r < 4; r++) a[r] = xoVec4(9, 9, 9, 9);
    b = vesk::mat4_identity;
    MatrixRotateZ(a, 90);
    MatrixRotateZ(b, 90);
    for (int r = 0; r < 4; r++) EXPECT_EQ(a[r], b[r]);
    // The comparison is exact, so the degree factor has to be the same float the rotation uses; a
    // more precise one could change the last bit.
    const float c = std::cos(90 * 0.0174532942f), s = std::sin(90 * 0.0174532942f);
    ExpectRow(a, 0, c, -s, 0, 0);
    ExpectRow(a, 1, s, c, 0, 0);
    ExpectRow(a, 2, 0, 0, 1, 0);
    ExpectRow(a, 3, 0, 0, 0, 1);

    MatrixRotateX(a, 30);
    const float c30 = std::cos(30 * 0.0174532942f), s30 = std::sin(30 * 0.0174532942f);
    ExpectRow(a, 1, 0, c30, -s30, 0);
    ExpectRow(a, 2, 0, s30, c30, 0);
    MatrixRotateY(a, 30);
    ExpectRow(a, 0, c30, 0, s30, 0);
    ExpectRow(a, 2, -s30, 0, c30, 0);

    // The same elements as the engine versions.
    Matrix e;
    MatrixRotateY(e, 30);
    for (int i = 0; i < 16; i++) EXPECT_EQ(a[i / 4][i % 4], e.m[i]);
}

TEST_F(XoMatrixUtil, PerspectiveRH) {
    const float fov = 1.2f, aspect = 1.5f, n = 1.0f, f = 50.0f;
    const float k = 1.0f / std::tan(fov * 0.5f);
    xoMat4 m;
    MatrixPerspectiveFovRH(m, fov, aspect, n, f, false);
    ExpectRow(m, 0, k / aspect, 0, 0, 0);
    ExpectRow(m, 1, 0, k, 0, 0);
    ExpectRow(m, 2, 0, 0, (n + f) / (n - f), -1);
    ExpectRow(m, 3, 0, 0, 2 * n * f / (n - f), 0);

    // The transpose of the engine layout.
    Matrix e;
    MatrixPerspectiveFovRH(e, fov, aspect, n, f, 0);
    // Swapped indices compare across the diagonal: element 11, row 2 and column 3 in the engine,
    // is checked against row 3, column 2 here.
    for (int i = 0; i < 16; i++) EXPECT_EQ(m[i % 4][i / 4], e.m[i]) << i;

    MatrixPerspectiveFovRH(m, fov, aspect, n, f, true);
    // Rotated, the aspect is inverted and the screen axes turn by 90 degrees, so k / aspect
    // becomes k * aspect and moves to column 1. The cosine of 90 degrees is not exactly 0 in
    // float, hence the tolerance.
    ExpectRow(m, 0, 0, k * aspect, 0, 0, 1e-5f);
    ExpectRow(m, 1, -k, 0, 0, 0, 1e-5f);
    ExpectRow(m, 2, 0, 0, (n + f) / (n - f), -1, 1e-6f);
}

TEST_F(XoMatrixUtil, PerspectiveLH) {
    const float fov = 1.0f, aspect = 2.0f, n = 0.5f, f = 10.0f;
    const float k = 1.0f / std::tan(fov * 0.5f);
    xoMat4 m;
    MatrixPerspectiveFovLH(m, fov, aspect, n, f, false);
    ExpectRow(m, 0, k / aspect, 0, 0, 0);
    ExpectRow(m, 2, 0, 0, f / (n - f), -1);
    ExpectRow(m, 3, 0, 0, -n * f / (n - f), 0);
    MatrixPerspectiveFovLH(m, fov, aspect, n, f, true);
    // A turn of +90 on the right: row 0 (0, -k·aspect), row 1 (k, 0).
    ExpectRow(m, 0, 0, -k * aspect, 0, 0, 1e-5f);
    ExpectRow(m, 1, k, 0, 0, 0, 1e-5f);
}

TEST_F(XoMatrixUtil, LookAt) {
    xoMat4 m;
    xoVec3 up(0, 5, 0);
    MatrixLookAtRH(m, xoVec3(1, 2, 3), xoVec3(1, 2, 2), up);
    ExpectRow(m, 0, 1, 0, 0, 0);
    ExpectRow(m, 1, 0, 1, 0, 0);
    ExpectRow(m, 2, 0, 0, 1, 0);
    ExpectRow(m, 3, -1, -2, -3, 1);
    // The up vector is normalised in place, here from length 5 to 1, so a caller who needs the
    // original must keep a copy.
    EXPECT_EQ(up, xoVec3(0, 1, 0));

    // A row vector (p, 1) times the view matrix puts the target straight ahead (-z).
    xoVec3 eye(4, -2, 7), target(-3, 5, 1);
    up = xoVec3(0, 0, 3);
    MatrixLookAtRH(m, eye, target, up);
    EXPECT_NEAR(up.Length(), 1.0f, 1e-6f);
    const xoVec4 t = xoVec4(target.x, target.y, target.z, 1) * m;
    EXPECT_NEAR(t.x, 0.0f, 1e-4f);
    EXPECT_NEAR(t.y, 0.0f, 1e-4f);
    // The offset to the target is (-7, 7, -6), so the expected depth is minus the square root of
    // 134, about -11.58.
    EXPECT_NEAR(t.z, -(target - eye).Length(), 1e-3f);

    // Left-handed: the target lies along +z.
    up = xoVec3(0, 0, 1);
    MatrixLookAtLH(m, eye, target, up);
    const xoVec4 l = xoVec4(target.x, target.y, target.z, 1) * m;
    EXPECT_NEAR(l.x, 0.0f, 1e-4f);
    EXPECT_NEAR(l.y, 0.0f, 1e-4f);
    EXPECT_NEAR(l.z, (target - eye).Length(), 1e-3f);
}
