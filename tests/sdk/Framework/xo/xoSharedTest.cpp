/*
 * Checks the byte-order conversions for shorts, ints, floats and raw element arrays, and the
 * packing of 24-bit numbers into four six-bit values. The fixture calls Swap_Init first, which
 * readies the conversions for the machine, while the last test leaves that call out in a process
 * of its own. Where exact swapped values are expected they assume a little-endian machine; the
 * round-trip checks do not depend on that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "xo/xoShared.h"

using namespace vesk;

namespace {

// Looks at the byte stored first for the number 1: on a little-endian machine that is the low
// byte, so it reads 1.
bool MachineIsLittleEndian() {
    const uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// Copies the bits instead of converting the value. Comparing patterns is needed because a NaN
// never equals itself and -0.0 equals 0.0.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

class ByteOrder : public ::testing::Test {
protected:
    void SetUp() override { Swap_Init(); }
};

} // namespace

TEST_F(ByteOrder, ConvertsIntegersOnThisMachine) {
    ASSERT_TRUE(MachineIsLittleEndian()) << "the expected values below are for a little-endian machine";
    EXPECT_EQ(LittleLong(0x12345678), 0x12345678);
    EXPECT_EQ(BigLong(0x12345678), 0x78563412);
    // Bytes 80 00 00 01 reversed are 01 00 00 80, so the sign bit must move without dragging
    // copies of itself along.
    EXPECT_EQ(BigLong(int(0x80000001u)), 0x01000080);
    EXPECT_EQ(BigShort(0x0180), short(0x8001));
    // The swapped short 0x8001 has its top bit set, so it must come back as a negative number, not
    // as 32769.
    EXPECT_LT(BigShort(0x0180), 0);
    EXPECT_EQ(LittleShort(-2), -2);
    EXPECT_EQ(BigShort(short(0xFF00)), 0x00FF);
}

TEST_F(ByteOrder, EveryConversionIsItsOwnInverse) {
    const int longs[] = {0, 1, -1, 0x12345678, int(0x80000000u), 0x7FFFFFFF, int(0xDEADBEEFu)};
    for (int v : longs) {
        EXPECT_EQ(BigLong(BigLong(v)), v);
        EXPECT_EQ(LittleLong(LittleLong(v)), v);
    }
    const short shorts[] = {0, 1, -1, 0x1234, short(0x8000), 0x7FFF, short(0xFF01)};
    for (short v : shorts) {
        EXPECT_EQ(BigShort(BigShort(v)), v);
        EXPECT_EQ(LittleShort(LittleShort(v)), v);
    }
}

TEST_F(ByteOrder, FloatsKeepTheirBitPatterns) {
    const uint32_t patterns[] = {
        0x3F800000u,  // 1.0
        0x80000000u,  // -0.0
        0x7FC00001u,  // quiet NaN with a payload
        0x7F800001u,  // signalling NaN
        0xFFFFFFFFu,  // NaN, all bits set
        0x00000001u,  // smallest denormal
        0x7F800000u,  // infinity
    };
    for (uint32_t p : patterns) {
        float f = BitsFloat(p);
        EXPECT_EQ(FloatBits(BigFloat(BigFloat(f))), p);
        EXPECT_EQ(FloatBits(LittleFloat(f)), p);
    }
    // 1.0 stored big-endian reads back on this machine as bytes reversed.
    EXPECT_EQ(FloatBits(BigFloat(1.0f)), 0x0000803Fu);
}

TEST_F(ByteOrder, RevBytesReversesEachElement) {
    struct Case {
        int size, count;
        const char *in, *out;
    };
    // Sizes include an odd one, where the middle byte stays put, and a count of 0, which must
    // leave the data alone. The inputs hold no zero byte, because strlen gives the buffer length
    // below.
    const Case cases[] = {
        {4, 2, "\x01\x02\x03\x04\x05\x06\x07\x08", "\x04\x03\x02\x01\x08\x07\x06\x05"},
        {3, 2, "\x01\x02\x03\x04\x05\x06", "\x03\x02\x01\x06\x05\x04"},
        {2, 3, "\x01\x02\x03\x04\x05\x06", "\x02\x01\x04\x03\x06\x05"},
        {1, 4, "\x01\x02\x03\x04", "\x01\x02\x03\x04"},
        {8, 1, "\x01\x02\x03\x04\x05\x06\x07\x08", "\x08\x07\x06\x05\x04\x03\x02\x01"},
        {4, 0, "\x01\x02\x03\x04", "\x01\x02\x03\x04"},
    };
    for (const Case &c : cases) {
        // Exactly sized heap copy, so a write past the elements is caught.
        const size_t n = std::strlen(c.in);
        unsigned char *buf = new unsigned char[n];
        std::memcpy(buf, c.in, n);
        RevBytes(buf, c.size, c.count);
        EXPECT_EQ(0, std::memcmp(buf, c.out, n)) << "size " << c.size;
        delete[] buf;
    }
}

TEST_F(ByteOrder, NoSwapImplementationsLeaveValuesAlone) {
    unsigned char b[4] = {1, 2, 3, 4};
    RevBytesNoSwap(b, 4, 1);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(LongNoSwap(0x12345678), 0x12345678);
    EXPECT_EQ(ShortNoSwap(-5), -5);
    EXPECT_EQ(LongSwap(0x12345678), 0x78563412);
    EXPECT_EQ(ShortSwap(0x0102), 0x0201);
}

TEST_F(ByteOrder, SixtetsOnThisMachine) {
    unsigned char s[4];
    SixtetsForInt(s, 0x00ABCDEF);
    // In memory the number is EF CD AB. The first six bits of EF give 59; its last two with the
    // top half of CD give 3 * 16 + 12 = 60; then 13 * 4 + 2 = 54; the low six bits of AB are 43.
    EXPECT_EQ(s[0], 59);
    EXPECT_EQ(s[1], 60);
    EXPECT_EQ(s[2], 54);
    EXPECT_EQ(s[3], 43);
    EXPECT_EQ(IntForSixtets(s), 0x00ABCDEF);
}

TEST_F(ByteOrder, SixtetsKeepTheLow24Bits) {
    const int values[] = {0, 1, 63, 64, 0x00FFFFFF, 0x7F123456, -1, int(0x80000001u), 0x00AAAAAA};
    for (int v : values) {
        unsigned char s[4];
        SixtetsForInt(s, v);
        for (unsigned char c : s) EXPECT_LT(c, 64);
        // The top byte is dropped, so -1 comes back as 0x00FFFFFF, without its sign.
        EXPECT_EQ(IntForSixtets(s), v & 0x00FFFFFF) << std::hex << v;
    }
}

TEST(Sixtets, BothLayoutsInvertOnlyThemselves) {
    const int values[] = {0x00ABCDEF, 0x00123456, 0x00FFFFFF, 5};
    for (int v : values) {
        unsigned char little[4], big[4];
        SixtetsForIntLittle(little, v);
        SixtetsForIntBig(big, v);
        EXPECT_EQ(IntForSixtetsLittle(little), v);
        EXPECT_EQ(IntForSixtetsBig(big), v);
    }
    unsigned char big[4];
    SixtetsForIntBig(big, 0x00ABCDEF);
    EXPECT_EQ(big[0], 0x2F);  // bits 0-5
    EXPECT_EQ(big[3], 0x2A);  // bits 18-23
    // The two layouts split the bits differently, so a value packed with one must be unpacked with
    // the same one.
    EXPECT_NE(IntForSixtetsLittle(big), 0x00ABCDEF);
    // Unmasked inputs: the high bits of the last sixtet still reach the result.
    const unsigned char wide[4] = {0, 0, 0, 0xFF};
    // The little layout adds the last value from bit 16 and the big one from bit 18, hence two
    // different results for the same 0xFF.
    EXPECT_EQ(IntForSixtetsLittle(wide), 0x00FF0000);
    EXPECT_EQ(IntForSixtetsBig(wide), 0xFF << 18);
}

// In a fresh process (threadsafe style re-executes this test alone), a
// conversion before Swap_Init still gives the right answer.
TEST(ByteOrderDeathTest, UsableBeforeSwapInit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Declared without the ByteOrder fixture, so nothing calls Swap_Init first. The exit code
    // carries the result: 0 only if both conversions are right.
    auto check = [] { std::exit(LittleLong(0x12345678) == 0x12345678 && BigShort(0x0102) == 0x0201 ? 0 : 1); };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}
