/*
 * Checks the 4x4 float matrix: element order, comparison, arithmetic, products, inversion, and the
 * functions that build rotation, translation, view and projection matrices. Elements lie row by
 * row in m and vectors are multiplied as columns, so the translation of a transform sits in m[3],
 * m[7] and m[11]. Expected values are literal matrices worked out beforehand, or follow from
 * properties such as inverse times matrix giving the identity. EXPECT_EQ on two matrices compares
 * bytes and suits results that must match to the bit; MatNear and VecNear take a tolerance. The
 * random tests seed their own generator with a fixed number, so each run sees the same values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Math/Matrix.h"
#include "MathKit.h"

using mathtest::MatNear;
using mathtest::VecNear;

namespace {
// Each element equals its own index, 4 * row + column, so a misplaced element shows up as a wrong
// number.
Matrix Sequence() {
    return Matrix(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}
}  // namespace

TEST(EngineMatrix, ConstructionStorageAndRows) {
    Matrix id;
    EXPECT_EQ(id, Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    // Sixteen floats leave no room for padding, so a comparison of raw bytes sees the elements and
    // nothing else.
    EXPECT_EQ(sizeof(Matrix), 16 * sizeof(float));

    Matrix s = Sequence();
    for (int i = 0; i < 16; i++) EXPECT_EQ(s.m[i], float(i));
    // These read rows 0, 1 and 2: Up spans m[4] to m[7], hence x = 4 and w = 7.
    Vector4 r = s.Right(), u = s.Up(), f = s.Forward();
    EXPECT_EQ(r.x, 0); EXPECT_EQ(r.w, 3);
    EXPECT_EQ(u.x, 4); EXPECT_EQ(u.w, 7);
    EXPECT_EQ(f.x, 8); EXPECT_EQ(f.w, 11);
    Vector3 v3;
    s.Forward(v3);
    EXPECT_EQ(v3, Vector3(8, 9, 10));
    s.Up(v3);
    EXPECT_EQ(v3, Vector3(4, 5, 6));
    s.Right(v3);
    EXPECT_EQ(v3, Vector3(0, 1, 2));

    // The Vector3 setters keep the fourth element; the Vector4 ones replace the row.
    s.SetUp(Vector3(-1, -2, -3));
    EXPECT_EQ(s.Up().x, -1); EXPECT_EQ(s.Up().z, -3); EXPECT_EQ(s.Up().w, 7);
    s.SetForward(Vector4(20, 21, 22, 23));
    EXPECT_EQ(s.m[8], 20); EXPECT_EQ(s.m[11], 23);
    // The first call puts 33 into m[3]; the second replaces x, y and z alone, so m[0] becomes 40
    // while 33 survives.
    s.SetRight(Vector4(30, 31, 32, 33));
    s.SetRight(Vector3(40, 41, 42));
    EXPECT_EQ(s.m[0], 40); EXPECT_EQ(s.m[3], 33);
    EXPECT_EQ(s.m[12], 12);  // row 3 untouched throughout

    s.Identity();
    EXPECT_EQ(s, id);
}

// Comparing bytes is stricter than comparing floats for zeros of opposite sign, and looser for
// NaN, which as a float is unequal even to itself.
TEST(EngineMatrix, BytewiseEquality) {
    Matrix a, b;
    EXPECT_TRUE(a == b);
    b.m[1] = -0.0f;  // numerically equal, different bytes
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    float nan = std::numeric_limits<float>::quiet_NaN();
    a.m[7] = nan;
    Matrix c = a;
    EXPECT_TRUE(a == c);  // identical NaN bits compare equal
}

TEST(EngineMatrix, TransposeAndArithmetic) {
    Matrix s = Sequence();
    Matrix t = s;
    t.Transpose();
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_EQ(t.m[4 * r + c], s.m[4 * c + r]);
    // Transpose works in place, so a second call must restore the bytes; an element overwritten
    // before it was swapped would be lost here.
    t.Transpose();
    EXPECT_EQ(t, s);

    Matrix neg = -Matrix();
    // The bits are checked because -0.0f == 0.0f holds for floats. Computing 0 - x instead of
    // flipping the sign would give +0 and fail here.
    EXPECT_EQ(mathtest::Bits(neg.m[1]), 0x80000000u);  // 0 becomes -0
    EXPECT_EQ(neg.m[0], -1.0f);
    EXPECT_EQ(+s, s);

    // Whole numbers up to 30 are exact in a float, so adding and then subtracting s brings back
    // the same bytes.
    Matrix two = s + s;
    Matrix diff = two - s;
    EXPECT_EQ(diff, s);
    Matrix acc = s;
    acc += s;
    EXPECT_EQ(acc, two);
    acc -= s;
    EXPECT_EQ(acc, s);

    for (int i = 0; i < 16; i++) {
        EXPECT_EQ((s + 2.0f).m[i], float(i) + 2.0f);
        EXPECT_EQ((s - 2.0f).m[i], float(i) - 2.0f);
        EXPECT_EQ((s * 3.0f).m[i], float(i) * 3.0f);
        // Division multiplies by the reciprocal.
        EXPECT_EQ((s / 3.0f).m[i], float(i) * (1.0f / 3.0f));
    }
    Matrix scaled = s;
    scaled *= 3.0f;
    EXPECT_EQ(scaled, s * 3.0f);
    scaled = s;
    scaled /= 3.0f;
    EXPECT_EQ(scaled, s / 3.0f);
}

TEST(EngineMatrix, ProductAndVectorTransforms) {
    // Hand-computed: row r of A times column c of B.
    Matrix a(1, 2, 0, 0,
             0, 1, 0, 0,
             0, 0, 2, 0,
             0, 0, 0, 1);
    Matrix b(1, 0, 0, 5,
             3, 1, 0, 0,
             0, 0, 1, 0,
             0, 0, 0, 1);
    // Element (0,0) is 1 * 1 + 2 * 3 = 7 and element (0,3) is 1 * 5 + 2 * 0 = 5. With the operands
    // swapped, (0,0) would be 1, so the test also fixes the order.
    EXPECT_EQ(a * b, Matrix(7, 2, 0, 5,
                            3, 1, 0, 0,
                            0, 0, 2, 0,
                            0, 0, 0, 1));
    EXPECT_EQ(Sequence() * Matrix(), Sequence());
    EXPECT_EQ(Matrix() * Sequence(), Sequence());

    // Column vectors: the translation of a transform is the fourth column.
    Matrix move;
    // A Vector3 is transformed as a point, as if w were 1: x becomes 1 + 10 = 11.
    move.m[3] = 10; move.m[7] = 20; move.m[11] = 30;
    EXPECT_EQ(move * Vector3(1, 2, 3), Vector3(11, 22, 33));

    // MatrixTranslation writes its offsets into the fourth row, which the
    // point transform ignores and the Vector4 product picks up in w.
    Matrix tr;
    MatrixTranslation(tr, 1, 2, 3);
    EXPECT_EQ(tr.m[12], 1); EXPECT_EQ(tr.m[13], 2); EXPECT_EQ(tr.m[14], 3);
    EXPECT_EQ(tr * Vector3(4, 5, 6), Vector3(4, 5, 6));
    Vector4 v = tr * Vector4(4, 5, 6, 1);
    EXPECT_EQ(v.x, 4); EXPECT_EQ(v.y, 5); EXPECT_EQ(v.z, 6);
    EXPECT_EQ(v.w, 4 + 2 * 5 + 3 * 6 + 1);

    // (A B) v = A (B v)
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(-2, 2);
    for (int n = 0; n < 20; n++) {
        Matrix x, y;
        for (float &e : x.m) e = d(rng);
        for (float &e : y.m) e = d(rng);
        Vector4 p(d(rng), d(rng), d(rng), d(rng));
        // The two groupings round differently, so they agree within a tolerance and not bit for
        // bit.
        Vector4 l = (x * y) * p, r = x * (y * p);
        EXPECT_NEAR(l.x, r.x, 1e-4); EXPECT_NEAR(l.y, r.y, 1e-4);
        EXPECT_NEAR(l.z, r.z, 1e-4); EXPECT_NEAR(l.w, r.w, 1e-4);
    }
}

// Angles are in degrees and positive turns are right-handed: X takes +Y to +Z, Y takes +Z to +X,
// and Z takes +X to +Y.
TEST(EngineMatrix, AxisRotations) {
    Matrix m;
    struct Case {
        void (*make)(Matrix &, float);
        Vector3 in, out;
    } cases[] = {
        {MatrixRotateX, {0, 1, 0}, {0, 0, 1}},
        {MatrixRotateX, {0, 0, 1}, {0, -1, 0}},
        {MatrixRotateY, {0, 0, 1}, {1, 0, 0}},
        {MatrixRotateY, {1, 0, 0}, {0, 0, -1}},
        {MatrixRotateZ, {1, 0, 0}, {0, 1, 0}},
        {MatrixRotateZ, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case &c : cases) {
        // The same m serves all cases, so each function has to overwrite what the previous one
        // left behind.
        c.make(m, 90.0f);
        EXPECT_TRUE(VecNear(m * c.in, c.out, 1e-6f));
        c.make(m, -90.0f);
        EXPECT_TRUE(VecNear(m * c.out, c.in, 1e-6f));
    }
    // Exact element layout, single-precision trigonometry of degrees * DEG2RAD.
    MatrixRotateY(m, 30.0f);
    float a = 30.0f * TOLVANE_M_DEG2RAD;
    EXPECT_EQ(m, Matrix(std::cos(a), 0, std::sin(a), 0,
                        0, 1, 0, 0,
                        -std::sin(a), 0, std::cos(a), 0,
                        0, 0, 0, 1));
}

TEST(EngineMatrix, InvertKnownCases) {
    Matrix id;
    EXPECT_TRUE(id.Invert());
    EXPECT_TRUE(MatNear(id, Matrix(), 0.0f));  // cofactors may carry -0

    Matrix rot;
    MatrixRotateY(rot, 30.0f);
    Matrix inv = rot;
    EXPECT_TRUE(inv.Invert());
    // The inverse of a pure rotation is its transpose, which gives an expected value that does not
    // depend on Invert.
    Matrix tr = rot;
    tr.Transpose();
    EXPECT_TRUE(MatNear(inv, tr, 1e-6f));

    // Rigid transform: the inverse undoes the rotation and the translation.
    Matrix rigid;
    MatrixRotateZ(rigid, 40.0f);
    rigid.m[3] = 5; rigid.m[7] = -3; rigid.m[11] = 2;
    Matrix rinv = rigid;
    ASSERT_TRUE(rinv.Invert());
    EXPECT_TRUE(VecNear(rinv * (rigid * Vector3(1, 2, 3)), Vector3(1, 2, 3), 1e-5f));

    // Hand-computed inverse of a scale with a translation in the last row.
    Matrix st(2, 0, 0, 0,
              0, 4, 0, 0,
              0, 0, 8, 0,
              1, 2, 3, 1);
    ASSERT_TRUE(st.Invert());
    // The last row is the old translation, negated and divided by each scale: -1 / 2 = -0.5, -2 /
    // 4 = -0.5, -3 / 8 = -0.375.
    EXPECT_TRUE(MatNear(st, Matrix(0.5f, 0, 0, 0,
                                   0, 0.25f, 0, 0,
                                   0, 0, 0.125f, 0,
                                   -0.5f, -0.5f, -0.375f, 1), 1e-7f));
}

// Invert returns false for a determinant too close to zero, and 1e-6 itself is still accepted. The
// limit does not adapt to the scale of the matrix: a uniform 0.01 has determinant 0.01^4 = 1e-8
// and is refused, although mathematically it has an inverse.
TEST(EngineMatrix, InvertSingular) {
    struct Case {
        const char *name;
        Matrix m;
        bool invertible;
    } cases[] = {
        {"det 5e-7", Matrix(5e-7f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), false},
        {"det exactly 1e-6", Matrix(1e-6f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), true},
        {"negative det -5e-7", Matrix(0, 1, 0, 0, 5e-7f, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), false},
        {"repeated row", Matrix(1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 0, 0, 0, 1), false},
        {"zero column", Matrix(1, 0, 3, 4, 5, 0, 7, 8, 2, 0, 1, 4, 0, 0, 0, 1), false},
        {"zero", Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), false},
        {"tiny uniform scale (det 1e-8)", Matrix(0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.01f),
         false},
    };
    for (const Case &c : cases) {
        // Invert writes in place, so it runs on a copy and c.m remains as the reference for the
        // unchanged check.
        Matrix m = c.m;
        EXPECT_EQ(m.Invert(), c.invertible) << c.name;
        if (!c.invertible) {
            EXPECT_EQ(m, c.m) << c.name << ": left unchanged";
        }
    }
}

TEST(EngineMatrix, InverseTimesMatrixIsIdentity) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-1, 1);
    int inverted = 0;
    for (int n = 0; n < 200; n++) {
        Matrix m;
        for (float &e : m.m) e = d(rng);
        // Indices 0, 5, 10 and 15 are the diagonal. It ends up between about 2 and 4 while the
        // other elements stay within 1, which keeps the determinant away from the limit and the
        // rounding error small.
        for (int i = 0; i < 4; i++) m.m[5 * i] += 3.0f;  // keep it well conditioned
        Matrix inv = m;
        ASSERT_TRUE(inv.Invert());
        inverted++;
        EXPECT_TRUE(MatNear(inv * m, Matrix(), 1e-5f)) << "case " << n;
        EXPECT_TRUE(MatNear(m * inv, Matrix(), 1e-5f)) << "case " << n;
    }
    EXPECT_EQ(inverted, 200);
}

TEST(EngineMatrix, LookAtRH) {
    Matrix m;
    MatrixLookAtRH(m, Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0));
    // This comparison is bytewise, so a -0 in the translation, such as from negating a zero dot
    // product, would fail.
    EXPECT_EQ(m, Matrix());

    MatrixLookAtRH(m, Vector3(1, 2, 3), Vector3(1, 2, 2), Vector3(0, 1, 0));
    EXPECT_TRUE(MatNear(m, Matrix(1, 0, 0, -1,
                                  0, 1, 0, -2,
                                  0, 0, 1, -3,
                                  0, 0, 0, 1), 0.0f));

    // Looking along +X from (1, 2, 3): right is +Z, forward (-row 2) is +X.
    MatrixLookAtRH(m, Vector3(1, 2, 3), Vector3(4, 2, 3), Vector3(0, 1, 0));
    // The fourth column is minus the dot product of each row with the eye: row 0 gives -(1 * 3) =
    // -3 and row 2 gives -(-1 * 1) = 1.
    EXPECT_TRUE(MatNear(m, Matrix(0, 0, 1, -3,
                                  0, 1, 0, -2,
                                  -1, 0, 0, 1,
                                  0, 0, 0, 1), 1e-7f));
    EXPECT_TRUE(VecNear(m * Vector3(4, 2, 3), Vector3(0, 0, -3), 1e-6f));

    // General case: orthonormal rows, the eye at the origin, the target straight ahead.
    Vector3 eye(-2, 5, 1), target(3, -1, 4);
    MatrixLookAtRH(m, eye, target, Vector3(0, 1, 0));
    Vector3 r, u, f;
    // Forward reads row 2, which in this view matrix points from the target back towards the eye.
    m.Right(r); m.Up(u); m.Forward(f);
    EXPECT_NEAR(r.Dot(r), 1, 1e-5); EXPECT_NEAR(u.Dot(u), 1, 1e-5); EXPECT_NEAR(f.Dot(f), 1, 1e-5);
    EXPECT_NEAR(r.Dot(u), 0, 1e-6); EXPECT_NEAR(r.Dot(f), 0, 1e-6); EXPECT_NEAR(u.Dot(f), 0, 1e-6);
    EXPECT_GT(u.y, 0);  // up stays up
    EXPECT_TRUE(VecNear(m * eye, Vector3(0, 0, 0), 1e-5f));
    // The offset is (5, -6, 3), of length sqrt(70), so the target lands at about z = -8.37.
    EXPECT_TRUE(VecNear(m * target, Vector3(0, 0, -(target - eye).Length()), 1e-5f));
    EXPECT_EQ(m.m[12], 0); EXPECT_EQ(m.m[15], 1);
}

TEST(EngineMatrix, LookAtLH) {
    Matrix m;
    // Left-handed: the camera looks along +Z; the up vector is normalised first.
    MatrixLookAtLH(m, Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 3, 0));
    EXPECT_TRUE(MatNear(m, Matrix(), 0.0f));
    MatrixLookAtLH(m, Vector3(1, 2, 3), Vector3(1, 2, 10), Vector3(0, 1, 0));
    EXPECT_TRUE(MatNear(m, Matrix(1, 0, 0, -1,
                                  0, 1, 0, -2,
                                  0, 0, 1, -3,
                                  0, 0, 0, 1), 0.0f));
    // The target is 7 units ahead and gets z = 10 - 3 = +7; the right-handed view would put it at
    // -7.
    EXPECT_TRUE(VecNear(m * Vector3(1, 2, 10), Vector3(0, 0, 7), 1e-6f));
}

TEST(EngineMatrix, PerspectiveRH) {
    const float k = 1.7320508f;  // 1 / tan(30 deg)
    const float fov = 60.0f * TOLVANE_M_DEG2RAD, aspect = 1.5f, zn = 1.0f, zf = 100.0f;
    Matrix m;
    MatrixPerspectiveFovRH(m, fov, aspect, zn, zf, 0);
    // The depth terms are (zf + zn) / (zn - zf) = -101 / 99 and 2 * zf * zn / (zn - zf) = -200 /
    // 99.
    EXPECT_TRUE(MatNear(m, Matrix(k / aspect, 0, 0, 0,
                                  0, k, 0, 0,
                                  0, 0, -101.0f / 99.0f, -200.0f / 99.0f,
                                  0, 0, -1, 0), 1e-6f));
    EXPECT_EQ(m.m[15], 0.0f);

    // Near and far planes land on -1 and +1 after the division by w = -z.
    for (float z : {zn, zf}) {
        // At z = -1 the clip depth is (101 - 200) / 99 = -1 with w = 1. At z = -100 it is (10100 -
        // 200) / 99 = 100 with w = 100, giving +1.
        Vector4 c = m * Vector4(0, 0, -z, 1);
        EXPECT_NEAR(c.w, z, 1e-6);
        EXPECT_NEAR(c.z / c.w, z == zn ? -1.0f : 1.0f, 1e-5);
    }
    // A point on the top-right edge of the view volume maps to (1, 1).
    float z = 10.0f, h = z / k;
    // At distance 10 the half height is 10 / k, about 5.77. Clip y is then h * k = 10, and x is h
    // * aspect * k / aspect = 10; both divide by w = 10 to give 1.
    Vector4 c = m * Vector4(h * aspect, h, -z, 1);
    EXPECT_NEAR(c.x / c.w, 1.0f, 1e-5);
    EXPECT_NEAR(c.y / c.w, 1.0f, 1e-5);

    // A screen turned by 90 degrees: clip-space x and y are turned after the projection.
    Matrix r;
    MatrixPerspectiveFovRH(r, fov, aspect, zn, zf, 90);
    // The turned x is the old -y and the turned y is the old x, so the first two rows trade places
    // and one changes sign. Depth and w are unaffected.
    EXPECT_TRUE(MatNear(r, Matrix(0, -k, 0, 0,
                                  k / aspect, 0, 0, 0,
                                  0, 0, -101.0f / 99.0f, -200.0f / 99.0f,
                                  0, 0, -1, 0), 1e-6f));
    MatrixPerspectiveFovRH(r, fov, aspect, zn, zf, -90);
    EXPECT_TRUE(MatNear(r, Matrix(0, k, 0, 0,
                                  -k / aspect, 0, 0, 0,
                                  0, 0, -101.0f / 99.0f, -200.0f / 99.0f,
                                  0, 0, -1, 0), 1e-6f));
}

TEST(EngineMatrix, PerspectiveLH) {
    Matrix m;
    MatrixPerspectiveFovLH(m, TOLVANE_PI * 0.5f, 2.0f, 1.0f, 100.0f, 0);
    // fov 90 degrees: k = 1.
    EXPECT_TRUE(MatNear(m, Matrix(0.5f, 0, 0, 0,
                                  0, 1, 0, 0,
                                  0, 0, -100.0f / 99.0f, 100.0f / 99.0f,
                                  0, 0, -1, 0), 1e-6f));
    // A half turn negates clip x and y, so the scales 0.5 and 1 change sign while the depth term
    // stays.
    MatrixPerspectiveFovLH(m, TOLVANE_PI * 0.5f, 2.0f, 1.0f, 100.0f, 180);
    EXPECT_NEAR(m.m[0], -0.5f, 1e-6);
    EXPECT_NEAR(m.m[5], -1.0f, 1e-6);
    EXPECT_NEAR(m.m[10], -100.0f / 99.0f, 1e-6);
}
