/*
 * Checks how a token turns its text into an integer and a floating point value, and what copying
 * and clearing do to its fields. The tokens are put together by hand, with text, type and subtype
 * set directly, so no lexer takes part. NumberValue reads the text according to the subtype flags,
 * fills both values and marks them valid in the subtype.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "xo/xoToken.h"

using namespace vesk;

namespace {

xoToken Number(const char *text, int subtype) {
    xoToken t;
    t = text;
    t.type = TOKEN_NUMBER;
    t.subtype = subtype;
    return t;
}

// Compares NaNs by their bits, since a NaN is not equal even to itself. The value is narrowed to
// float first, and memcpy reads the bits without breaking aliasing rules.
uint32_t FloatBits(double d) {
    const float f = (float)d;
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace

TEST(xoToken, NumberValuesFromText) {
    const int dec = NUMBER_DECIMAL | NUMBER_INTEGER;
    const int flt = NUMBER_DECIMAL | NUMBER_FLOAT;
    struct Case {
        const char *text;
        int subtype;
        unsigned int integer;
        double value;
    } cases[] = {
        {"0", NUMBER_OCTAL | NUMBER_INTEGER, 0, 0.0},
        {"017", NUMBER_OCTAL | NUMBER_INTEGER, 15, 15.0},
        {"0x", NUMBER_HEX | NUMBER_INTEGER, 0, 0.0},
        {"0x1F", NUMBER_HEX | NUMBER_INTEGER, 31, 31.0},
        {"0XaBc", NUMBER_HEX | NUMBER_INTEGER, 0xabc, 0xabc},
        {"0xFFFFFFFF", NUMBER_HEX | NUMBER_INTEGER, 4294967295u, 4294967295.0},
        {"0b101", NUMBER_BINARY | NUMBER_INTEGER, 5, 5.0},
        {"123", dec, 123, 123.0},
        {"4294967295", dec, 4294967295u, 4294967295.0},
        {"4294967296", dec, 0, 0.0},
        {"1.5", flt, 1, 1.5},
        {"2.5e3", flt, 2500, 2500.0},
        {"5e-1", flt, 0, 0.5},
        {"1e+2", flt, 100, 100.0},
        {"1e", flt, 1, 1.0},
        {".25", flt, 0, 0.25},
        {"16777217.0", flt, 16777216, 16777217.0},
        {"1e400", flt, 4294967295u, HUGE_VAL},
        {"1e-400", flt, 0, 0.0},
        {"1e99999999999", flt, 4294967295u, HUGE_VAL},  // exponent wraps in 32 bits, still huge
        {"1.2.3.4", NUMBER_IP_ADDRESS, 1416052592u, 1416052592.0},
        {"127.0.0.1:28000", NUMBER_IP_ADDRESS | NUMBER_IP_PORT, 2445948516u, 2445948516.0},
    };
    for (const Case &c : cases) {
        xoToken t = Number(c.text, c.subtype);
        t.NumberValue();
        EXPECT_EQ(t.integerValue, c.integer) << c.text;
        EXPECT_DOUBLE_EQ(t.floatValue, c.value) << c.text;
        // The valid flag is added and the other subtype bits stay as they were.
        EXPECT_EQ(t.subtype, c.subtype | NUMBER_VALUES_VALID) << c.text;
        // A second call recomputes the same values from the text.
        t.integerValue = 7;
        t.NumberValue();
        EXPECT_EQ(t.integerValue, c.integer) << c.text;
    }
}

TEST(xoToken, SpecialFloatForms) {
    xoToken inf = Number("1.#INF", NUMBER_FLOAT | NUMBER_DECIMAL | NUMBER_INFINITE);
    inf.NumberValue();
    EXPECT_TRUE(std::isinf(inf.floatValue) && inf.floatValue > 0);
    EXPECT_EQ(inf.integerValue, 4294967295u);

    xoToken ind = Number("1.#IND", NUMBER_FLOAT | NUMBER_DECIMAL | NUMBER_INDEFINITE);
    ind.NumberValue();
    EXPECT_TRUE(std::isnan(ind.floatValue));
    // The indefinite form and the quiet NaN below differ only in the sign bit. Both give the
    // integer 0, while infinity gives the largest unsigned value.
    EXPECT_EQ(FloatBits(ind.floatValue), 0xFFC00000u);
    EXPECT_EQ(ind.integerValue, 0u);

    xoToken nan = Number("1.#QNAN", NUMBER_FLOAT | NUMBER_DECIMAL | NUMBER_NAN);
    nan.NumberValue();
    EXPECT_EQ(FloatBits(nan.floatValue), 0x7FC00000u);
    EXPECT_EQ(nan.integerValue, 0u);
}

TEST(xoToken, LongIpGroupsEndAndNeverPad) {
    // A group of more than three digits is taken as it stands.
    xoToken t = Number("1234.5.6.7", NUMBER_IP_ADDRESS);
    t.NumberValue();
    // The shorter groups are still filled up to three digits, 5 to 500, 6 to 600 and 7 to 700, and
    // the low 32 bits of the joined number remain.
    EXPECT_EQ(t.integerValue, (unsigned int)(1234500600700ull & 0xFFFFFFFFu));
}

TEST(xoToken, CopyAndClearWhiteSpace) {
    const char source[] = "  x";
    xoToken a = Number("42", NUMBER_DECIMAL | NUMBER_INTEGER);
    a.line = 3;
    a.linesCrossed = 2;
    a.whiteSpaceStart = source;
    a.whiteSpaceEnd = source + 2;
    xoToken other;
    a.next = &other;
    a.NumberValue();

    // The copy is shallow for pointers: next and the white space bounds refer to the same objects
    // as in a, so these must outlive both tokens.
    xoToken b = a;
    EXPECT_STREQ(b.c_str(), "42");
    EXPECT_EQ(b.next, &other);
    EXPECT_EQ(b.whiteSpaceEnd, source + 2);

    // Only the white space bounds and the count of crossed lines are reset. The line number, the
    // text and the computed value with its valid flag survive.
    b.ClearTokenWhiteSpace();
    EXPECT_EQ(b.whiteSpaceStart, nullptr);
    EXPECT_EQ(b.whiteSpaceEnd, nullptr);
    EXPECT_EQ(b.linesCrossed, 0);
    EXPECT_STREQ(b.c_str(), "42");
    EXPECT_EQ(b.type, TOKEN_NUMBER);
    EXPECT_EQ(b.subtype, a.subtype);
    EXPECT_EQ(b.line, 3);
    EXPECT_EQ(b.integerValue, 42u);
}
