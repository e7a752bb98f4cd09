/*
 * Turns the text of a number token into its integer and floating values. The subtype bits alone
 * choose how the text is read, tested in a fixed order with float first, and the characters are
 * not checked against that choice. For floats the integer is derived from the floating value; for
 * the other kinds it is the reverse. A final bit in subtype marks the values as computed, so that
 * callers can skip the work next time.
 */
#include "xo/xoToken.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vesk {

namespace {

float BitsToFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// Single precision first, then truncation toward zero, saturating.
unsigned int FloatToUnsigned(double value) {
    const float f = (float)value;
    if (std::isnan(f) || f < 0.0f) return 0;
    // The bound is 2 to the 32nd. Converting a value at or above it to unsigned int would be
    // undefined, so it is capped first.
    if (f >= 4294967296.0f) return 4294967295u;
    return (unsigned int)f;
}

}  // namespace

void xoToken::NumberValue() {
    // Both values start from zero, and stay zero when no known kind bit is set.
    integerValue = 0;
    floatValue = 0.0;
    const char *p = c_str();
    // Digit values in unsigned arithmetic: merged texts may hold any byte.
    auto digit = [](char c) { return (unsigned int)(c - '0'); };

    if (subtype & NUMBER_FLOAT) {
        if (subtype & NUMBER_INFINITE) {
            floatValue = HUGE_VAL;
        } else if (subtype & NUMBER_INDEFINITE) {
            floatValue = BitsToFloat(0xFFC00000u);
        } else if (subtype & NUMBER_NAN) {
            floatValue = BitsToFloat(0x7FC00000u);
        } else {
            while (*p && *p != '.' && *p != 'e') {
                floatValue = floatValue * 10.0 + (double)(p[0] - '0');
                p++;
            }
            if (*p == '.') {
                p++;
                double m = 0.1;
                while (*p && *p != 'e') {
                    // Each further digit weighs a tenth of the one before: "12.5" gives 12 + 0.1 *
                    // 5.
                    floatValue += m * (double)(p[0] - '0');
                    m *= 0.1;
                    p++;
                }
            }
            if (*p == 'e') {
                p++;
                bool divide = false;
                if (*p == '-') {
                    divide = true;
                    p++;
                } else if (*p == '+') {
                    p++;
                }
                unsigned int e = 0;
                for (; *p; p++) e = e * 10u + digit(*p);
                const int exponent = (int)e;
                // Once the power is infinite more factors change nothing.
                double power = 1.0;
                for (int i = 0; i < exponent && !std::isinf(power); i++) power *= 10.0;
                // For "25e-1" power is 10 and the result 25 / 10 = 2.5, from which integerValue
                // becomes 2.
                floatValue = divide ? floatValue / power : floatValue * power;
            }
        }
        integerValue = FloatToUnsigned(floatValue);
    } else if (subtype & NUMBER_DECIMAL) {
        // Values past 32 bits wrap: "4294967296" gives 0.
        for (; *p; p++) integerValue = integerValue * 10u + digit(*p);
        floatValue = integerValue;
    } else if (subtype & NUMBER_IP_ADDRESS) {
        // Each group counts as three digits, padded on the right; a longer
        // group is taken as it stands and not padded.
        int c = 0;
        for (; *p && *p != ':'; p++) {
            if (*p == '.') {
                for (; c < 3; c++) integerValue *= 10u;
                c = 0;
            } else {
                integerValue = integerValue * 10u + digit(*p);
                c++;
            }
        }
        // The last group has no dot after it, so it is padded here: "1.2" becomes 100 and then
        // 100200. A port after ':' is left out.
        for (; c < 3; c++) integerValue *= 10u;
        floatValue = integerValue;
    } else if (subtype & NUMBER_OCTAL) {
        // Skips the leading 0; "017" then gives 1 * 8 + 7 = 15.
        if (*p) p++;
        for (; *p; p++) integerValue = integerValue * 8u + digit(*p);
        floatValue = integerValue;
    } else if (subtype & NUMBER_HEX) {
        // Skips the two-character prefix but stops at the end of a shorter text. "0x1F" gives 1 *
        // 16 + 15 = 31.
        for (int i = 0; i < 2 && *p; i++) p++;
        for (; *p; p++) {
            unsigned int d;
            if (*p >= 'a' && *p <= 'f') d = (unsigned int)(*p - 'a' + 10);
            else if (*p >= 'A' && *p <= 'F') d = (unsigned int)(*p - 'A' + 10);
            else d = digit(*p);
            integerValue = integerValue * 16u + d;
        }
        floatValue = integerValue;
    } else if (subtype & NUMBER_BINARY) {
        for (int i = 0; i < 2 && *p; i++) p++;
        for (; *p; p++) integerValue = integerValue * 2u + digit(*p);
        floatValue = integerValue;
    }
    // Appending to the text later does not clear this bit, so the values would then be those of
    // the old text.
    subtype |= NUMBER_VALUES_VALID;
}

}  // namespace vesk
