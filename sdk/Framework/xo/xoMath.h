#pragma once
// Constants, the square-root seed table and fast approximations of the
// larger math library (Z up, degrees unless a name says otherwise).

#include <cmath>
#include <cstdint>
#include <cstring>

// The C library's INFINITY macro would hide xoMath::INFINITY (the finite 1e30
// that bounds and clipping start from). Code that wants the IEEE infinity uses
// std::numeric_limits<float>::infinity() or HUGE_VALF.
#ifdef INFINITY
#undef INFINITY
#endif

namespace vesk {

class xoMath {
public:
    // Fills the seed table of InvSqrt; call once before any table square root.
    static void Init();

    // Reciprocal square root seeded from iSqrt and refined twice in double.
    // Finite for 0 (about 2.93e19), so s * InvSqrt(s) is 0 at s = 0.
    static float InvSqrt(float x);
    // atan2 for x >= 0 by an odd polynomial; no quadrant correction for x < 0.
    static float FastATan2(float y, float x);
    // Sine by folding into [-pi/2, pi/2] and an odd polynomial.
    static float FastSin(float a);

    // Narrow float fields: sign, exponent sign, exponent magnitude, mantissa.
    static float BitsToFloat(int bits, int exponentBits, int mantissaBits);
    static int FloatToBits(float value, int exponentBits, int mantissaBits);

    static float BitsAsFloat(uint32_t u) {
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }
    static uint32_t FloatAsBits(float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }

    static constexpr float PI = 0x1.921fb6p+1f;            // 3.14159274
    static constexpr float TWO_PI = 2.0f * PI;             // 6.28318548
    static constexpr float HALF_PI = 0.5f * PI;            // 1.57079637
    static constexpr float ONEFOURTH_PI = 0.25f * PI;      // 0.785398185
    static constexpr float E = 0x1.5bf0a8p+1f;             // 2.71828175
    static constexpr float SQRT_TWO = 0x1.6a09e6p+0f;      // 1.41421354
    static constexpr float SQRT_THREE = 0x1.bb67aep+0f;    // 1.73205078
    static constexpr float SQRT_1OVER2 = 0x1.6a09e6p-1f;   // 0.707106769
    static constexpr float SQRT_1OVER3 = 0x1.279a74p-1f;   // 0.577350259
    static constexpr float M_DEG2RAD = 0x1.1df46cp-6f;     // 0.0174532942, one ulp above pi/180
    static constexpr float M_RAD2DEG = 180.0f / PI;        // 57.2957764
    static constexpr float M_SEC2MS = 1000.0f;
    static constexpr float M_MS2SEC = 0.001f;
    static constexpr float INFINITY = 1e30f;               // finite on purpose

    static uint32_t iSqrt[512];
    static bool initialized;
};

inline float xoMath::InvSqrt(float x) {
    const uint32_t a = FloatAsBits(x);
    const uint32_t seed = iSqrt[(a >> 15) & 0x1FF] | (((380u - ((a >> 23) & 0xFF)) >> 1) << 23);
    const float h = x * 0.5f;
    double r = BitsAsFloat(seed);
    r = r * (1.5 - h * r * r);
    r = r * (1.5 - h * r * r);
    return static_cast<float>(r);
}

inline float xoMath::FastATan2(float y, float x) {
    float a, d;
    bool steep = std::fabs(y) > std::fabs(x);
    if (steep) {
        a = x / y;
        d = (FloatAsBits(a) & 0x80000000u) ? -HALF_PI : HALF_PI;
    } else {
        a = y / x;
        d = 0.0f;
    }
    const float s = a * a;
    float p = -0.0028662258f;
    p = p * s + 0.016165737f;
    p = p * s - 0.042909615f;
    p = p * s + 0.07528964f;
    p = p * s - 0.10656264f;
    p = p * s + 0.142089f;
    p = p * s - 0.19993551f;
    p = p * s + 0.33333147f;
    if (steep) return a * (s * p - 1.0f) + d;
    return a * (1.0f - s * p);
}

inline float xoMath::FastSin(float a) {
    if (a < 0.0f || a >= TWO_PI) a -= std::floor(a / TWO_PI) * TWO_PI;
    if (a < PI) {
        if (a > HALF_PI) a = PI - a;
    } else {
        if (a > PI + HALF_PI) a = a - TWO_PI;
        else a = PI - a;
    }
    const float s = a * a;
    return a * (((((-2.39e-8f * s + 2.7526e-6f) * s - 1.98409e-4f) * s + 8.333332e-3f) * s - 1.6666667e-1f) * s + 1.0f);
}

}  // namespace vesk
