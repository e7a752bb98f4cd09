/*
 * Builds the seed table that InvSqrt reads and converts between ordinary floats and narrow float
 * fields. Init must run before the first InvSqrt; the two conversions do not use the table.
 * FloatToBits gets its clamping limits by decoding the extreme bit patterns with BitsToFloat, so
 * both must agree on the field layout.
 */
#include "xo/xoMath.h"

namespace vesk {

uint32_t xoMath::iSqrt[512];
bool xoMath::initialized = false;

void xoMath::Init() {
    for (uint32_t i = 0; i < 512; i++) {
        // The low eight index bits become the top mantissa bits and the ninth the lowest exponent
        // bit, so f runs from 0.5 to just under 2; index 256 is exactly 1.
        const float f = BitsAsFloat(0x3F000000u | (i << 15));
        const float r = static_cast<float>(1.0 / std::sqrt(static_cast<double>(f)));
        iSqrt[i] = (((FloatAsBits(r) + 0x2000u) >> 15) & 0xFFu) << 15;
    }
    // At exactly 1 the rounding carries out of the mantissa; keep the seed just below 1.
    iSqrt[256] = 0x7F8000u;
    initialized = true;
}

namespace {
const int exponentSign[2] = {1, -1};
}

float xoMath::BitsToFloat(int bits, int exponentBits, int mantissaBits) {
    const uint32_t u = static_cast<uint32_t>(bits);
    const uint32_t m = u & ((1u << mantissaBits) - 1u);
    const uint32_t mag = (u >> mantissaBits) & ((1u << (exponentBits - 1)) - 1u);
    const uint32_t es = (u >> (exponentBits - 1 + mantissaBits)) & 1u;
    const uint32_t sign = (u >> (exponentBits + mantissaBits)) & 1u;
    // The exponent is stored as sign and magnitude: magnitude 3 with the sign bit set gives -3 +
    // 127 = 124, a factor of 1/8.
    const uint32_t exponent = static_cast<uint32_t>(exponentSign[es] * static_cast<int>(mag) + 127);
    return BitsAsFloat((exponent << 23) | (sign << 31) | (m << (23 - mantissaBits)));
}

int xoMath::FloatToBits(float value, int exponentBits, int mantissaBits) {
    const uint32_t maxBits = (((1u << (exponentBits - 1)) - 1u) << mantissaBits) | ((1u << mantissaBits) - 1u);
    const uint32_t minBits = (((1u << exponentBits) - 2u) << mantissaBits) | 1u;
    const float maxValue = BitsToFloat(static_cast<int>(maxBits), exponentBits, mantissaBits);
    const float minValue = BitsToFloat(static_cast<int>(minBits), exponentBits, mantissaBits);
    const uint32_t signBit = 1u << (exponentBits + mantissaBits);

    if (value >= 0.0f) {
        if (value >= maxValue) return static_cast<int>(maxBits);
        // Zero ends up here too and is stored as the smallest positive value, so it does not
        // survive a round trip.
        if (value <= minValue) return static_cast<int>(minBits);
    } else {  // NaN lands here too
        if (value <= -maxValue) return static_cast<int>(maxBits | signBit);
        if (value >= -minValue) return static_cast<int>(minBits | signBit);
    }

    const uint32_t v = FloatAsBits(value);
    const int e = static_cast<int>((v >> 23) & 0xFFu) - 127;
    const uint32_t magnitude = static_cast<uint32_t>(e < 0 ? -e : e);
    const uint32_t exponentField =
        (magnitude & ((1u << (exponentBits - 1)) - 1u)) | (static_cast<uint32_t>(e < 0) << (exponentBits - 1));
    // Surplus mantissa bits are shifted out, which truncates towards zero.
    return static_cast<int>(((v >> 31) << (exponentBits + mantissaBits)) | (exponentField << mantissaBits) |
                            ((v & 0x7FFFFFu) >> (23 - mantissaBits)));
}

}  // namespace vesk
