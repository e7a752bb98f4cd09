/*
 * Checks the scalar math helpers against exact bit patterns, hand-picked values and
 * double-precision results from the standard library. The fixture runs the library's Init first,
 * which fills the seed table behind the inverse square root tests. Accuracy tests sweep a range of
 * inputs and bound the error, while edge tests cover zero, values out of range and NaN. The last
 * test packs floats into small sign, exponent and mantissa fields and unpacks them again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "xo/xoMath.h"

using vesk::xoMath;

namespace {

class XoMath : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so Init runs many times in one process and
    // has to leave the same table every time.
    void SetUp() override { xoMath::Init(); }
};

TEST_F(XoMath, ConstantsHaveTheirExactBits) {
    struct Row {
        const char *name;
        float value;
        uint32_t bits;
    };
    const Row rows[] = {
        {"PI", xoMath::PI, 0x40490FDB},
        {"TWO_PI", xoMath::TWO_PI, 0x40C90FDB},
        {"HALF_PI", xoMath::HALF_PI, 0x3FC90FDB},
        {"ONEFOURTH_PI", xoMath::ONEFOURTH_PI, 0x3F490FDB},
        {"E", xoMath::E, 0x402DF854},
        {"SQRT_TWO", xoMath::SQRT_TWO, 0x3FB504F3},
        {"SQRT_THREE", xoMath::SQRT_THREE, 0x3FDDB3D7},
        {"SQRT_1OVER2", xoMath::SQRT_1OVER2, 0x3F3504F3},
        {"SQRT_1OVER3", xoMath::SQRT_1OVER3, 0x3F13CD3A},
        {"M_DEG2RAD", xoMath::M_DEG2RAD, 0x3C8EFA36},
        {"M_RAD2DEG", xoMath::M_RAD2DEG, 0x42652EE0},
        {"M_SEC2MS", xoMath::M_SEC2MS, 0x447A0000},
        {"M_MS2SEC", xoMath::M_MS2SEC, 0x3A83126F},
        {"INFINITY", xoMath::INFINITY, 0x7149F2CA},
    };
    // Comparing bits catches a difference in the last place that a printed decimal or a tolerance
    // would hide.
    for (const Row &r : rows) EXPECT_EQ(xoMath::FloatAsBits(r.value), r.bits) << r.name;
    // Despite its name the constant is an ordinary large float, so arithmetic on it follows the
    // finite rules.
    EXPECT_TRUE(std::isfinite(xoMath::INFINITY));
}

TEST_F(XoMath, InitFillsTheSeedTable) {
    EXPECT_TRUE(xoMath::initialized);
    // The table has two halves of 256 entries. Read as mantissas, the first falls from about 1.414
    // to 1.0 and the second from about 1.996 to 1.414, so the checks sit at the ends and at the
    // seam.
    EXPECT_EQ(xoMath::iSqrt[0], 0x350000u);
    EXPECT_EQ(xoMath::iSqrt[255], 0u);
    EXPECT_EQ(xoMath::iSqrt[256], 0x7F8000u);
    EXPECT_EQ(xoMath::iSqrt[257], 0x7F8000u);
    EXPECT_EQ(xoMath::iSqrt[511], 0x350000u);
    // The mask covers bits 15 to 22, the top eight mantissa bits of a float; a bit set elsewhere
    // would spill into the exponent or sign, or claim more precision than a seed has.
    for (int i = 0; i < 512; i++) EXPECT_EQ(xoMath::iSqrt[i] & ~0x7F8000u, 0u) << i;
}

TEST_F(XoMath, InvSqrtKnownValues) {
    EXPECT_EQ(xoMath::InvSqrt(1.0f), 1.0f);
    EXPECT_EQ(xoMath::InvSqrt(4.0f), 0.5f);
    EXPECT_EQ(xoMath::InvSqrt(0.25f), 2.0f);
    EXPECT_EQ(xoMath::InvSqrt(100.0f), 0.100000001f);
    EXPECT_EQ(xoMath::FloatAsBits(xoMath::InvSqrt(2.0f)), 0x3F3504F3u);
    EXPECT_EQ(xoMath::InvSqrt(3.0f), 0.57735026f);
}

TEST_F(XoMath, TableSquareRootOfZeroIsZero) {
    const float r = xoMath::InvSqrt(0.0f);
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_NEAR(r, 2.93e19f, 0.01e19f);
    // A square root formed as x * InvSqrt(x) gives 0 at zero because the factor is finite; with a
    // true infinity, 0 * inf would be NaN.
    EXPECT_EQ(0.0f * xoMath::InvSqrt(0.0f), 0.0f);
}

TEST_F(XoMath, InvSqrtAccurateOverManyMagnitudes) {
    // Both exponent parities and every table row, from tiny to huge values.
    for (float x = 1e-30f; x < 1e30f; x *= 1.0371f) {
        // The step of 3.71 percent gives about 19 samples per doubling. The ratio to the reference
        // measures relative error, so one bound serves tiny and huge inputs alike.
        const double want = 1.0 / std::sqrt(static_cast<double>(x));
        EXPECT_NEAR(xoMath::InvSqrt(x) / want, 1.0, 2e-7) << x;
    }
}

TEST_F(XoMath, FastATan2) {
    EXPECT_NEAR(xoMath::FastATan2(1.0f, 1.0f), 0.785398163, 4e-8);
    // With y larger than x the angle follows from the swapped ratio: pi/2 - atan(1/2) = 1.5708 -
    // 0.4636 = 1.1071.
    EXPECT_NEAR(xoMath::FastATan2(2.0f, 1.0f), 1.10714877f, 2e-7);
    // Steep branch below the axis adds -pi/2.
    EXPECT_NEAR(xoMath::FastATan2(-2.0f, 1.0f), -1.10714877f, 2e-7);
    double worst = 0.0;
    for (int i = 0; i <= 1000; i++) {
        const double a = i * (M_PI / 2) / 1000;
        const float y = static_cast<float>(std::sin(a)), x = static_cast<float>(std::cos(a));
        // The reference uses the same rounded y and x, so the rounding of the inputs is not
        // counted as error of the function.
        worst = std::max(worst, std::fabs(xoMath::FastATan2(y, x) - std::atan2(static_cast<double>(y), x)));
    }
    EXPECT_LT(worst, 2e-7);
}

TEST_F(XoMath, FastSin) {
    // The approximation ends slightly below 1 at its peak, and the exact comparison pins that
    // value.
    EXPECT_EQ(xoMath::FastSin(xoMath::HALF_PI), 0.99999988f);
    EXPECT_NEAR(xoMath::FastSin(3.0f * xoMath::PI / 2.0f), -1.0f, 1e-7f);
    EXPECT_NEAR(xoMath::FastSin(-xoMath::HALF_PI), -1.0f, 1e-6f);
    // An angle beyond a full turn is first reduced. The float sum has already lost some low bits
    // of the 1, hence the wider tolerance.
    EXPECT_NEAR(xoMath::FastSin(xoMath::TWO_PI + 1.0f), std::sin(1.0), 2e-6);
    double worst = 0.0;
    for (int i = 0; i < 2000; i++) {
        const float a = i * xoMath::TWO_PI / 2000;
        worst = std::max(worst, std::fabs(xoMath::FastSin(a) - std::sin(static_cast<double>(a))));
    }
    EXPECT_LT(worst, 5e-7);
}

TEST_F(XoMath, FloatBitsFields) {
    const int minBits = (30 << 10) | 1;            // exponent field 11110, mantissa 1
    // The sign is bit 15, the exponent takes bits 10 to 14 and the mantissa bits 0 to 9. The
    // largest value is 2^15 * (1 + 1023/1024) = 65504, which the unpacking below confirms.
    const int maxBits = (15 << 10) | 0x3FF;        // exponent +15, full mantissa
    const int signBit = 1 << 15;
    EXPECT_EQ(xoMath::FloatToBits(0.0f, 5, 10), minBits);
    EXPECT_EQ(xoMath::FloatToBits(-0.0f, 5, 10), minBits);  // -0 compares >= 0
    EXPECT_EQ(xoMath::FloatToBits(1e-30f, 5, 10), minBits);
    // Values too small or too large for the field are clamped to its limits, and the sign bit is
    // kept.
    EXPECT_EQ(xoMath::FloatToBits(-1e-30f, 5, 10), minBits | signBit);
    EXPECT_EQ(xoMath::FloatToBits(1e9f, 5, 10), maxBits);
    EXPECT_EQ(xoMath::FloatToBits(-1e9f, 5, 10), maxBits | signBit);
    EXPECT_EQ(xoMath::BitsToFloat(maxBits, 5, 10), 65504.0f);

    // These survive the round trip exactly because ten mantissa bits are enough for them; 1000,
    // for example, is 1.953125 * 2^9.
    const float exact[] = {1.5f, 1.0f, -2.75f, 0.375f, -0.0078125f, 1000.0f};
    for (float v : exact) EXPECT_EQ(xoMath::BitsToFloat(xoMath::FloatToBits(v, 5, 10), 5, 10), v) << v;

    // The mantissa is cut, not rounded.
    EXPECT_EQ(xoMath::BitsToFloat(xoMath::FloatToBits(1.0f + 0x1.fp-11f, 5, 10), 5, 10), 1.0f);
    // Wider fields keep more.
    EXPECT_EQ(xoMath::BitsToFloat(xoMath::FloatToBits(3.14159274f, 8, 23), 8, 23), 3.14159274f);
    // A NaN goes the negative way and yields some field without trapping.
    (void)xoMath::FloatToBits(std::numeric_limits<float>::quiet_NaN(), 5, 10);
}

}  // namespace
