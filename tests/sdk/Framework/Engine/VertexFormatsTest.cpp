/*
 * Pins the byte layout, default values and conversions of the vertex records. The offsets matter
 * because such records are handed to GL as raw memory with a stride and byte offsets, so a moved
 * field would be misread without any compile error.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "Engine/VertexFormats.h"

TEST(VertexFormats, FieldsLieAtTheirFileOffsets) {
    EXPECT_EQ(offsetof(VertexPos16Clr, color), 6u);
    EXPECT_EQ(offsetof(VertexPosClr, color), 12u);
    EXPECT_EQ(offsetof(VertexPosClrTex, color), 12u);
    EXPECT_EQ(offsetof(VertexPosClrTex, uv), 16u);
    EXPECT_EQ(offsetof(VertexPosTex, uv), 12u);
    EXPECT_EQ(offsetof(VertexPosNrmTex, nx), 12u);
    // The extra floats fill bytes 24 to 47, six of them, between the normal and the texture
    // coordinates.
    EXPECT_EQ(offsetof(VertexPosNrmTex, reserved), 24u);
    EXPECT_EQ(offsetof(VertexPosNrmTex, uv), 48u);
}

TEST(VertexFormats, DefaultsAreZero) {
    VertexPosNrmTex n;
    const unsigned char zero[sizeof n] = {};
    EXPECT_EQ(std::memcmp(&n, zero, sizeof n), 0);
    VertexPos16Clr p;
    // The OR is zero only if each operand is zero.
    EXPECT_EQ(p.x | p.y | p.z | p.color[0] | p.color[1] | p.color[2] | p.color[3], 0);
    VertexPosClrTex c;
    EXPECT_EQ(c.uv.x, 0.0f);
    EXPECT_EQ(c.color[3], 0);
}

TEST(VertexFormats, ColourWordKeepsItsMemoryBytes) {
    VertexPosClrTex v(1, 2, 3, 0x80402010u, 0.25f, 0.75f);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&v);
    // On a little-endian machine the lowest byte of the word comes first in memory, so 0x80402010
    // is stored as 10 20 40 80.
    EXPECT_EQ(bytes[12], 0x10);
    EXPECT_EQ(bytes[13], 0x20);
    EXPECT_EQ(bytes[14], 0x40);
    EXPECT_EQ(bytes[15], 0x80);
    EXPECT_EQ(v.uv.x, 0.25f);
    EXPECT_EQ(v.uv.y, 0.75f);
    VertexPos16Clr s(short(-5), short(6), short(7), 0x04030201u);
    const unsigned char *sb = reinterpret_cast<const unsigned char *>(&s);
    EXPECT_EQ(sb[6], 1);
    EXPECT_EQ(sb[9], 4);
    EXPECT_EQ(VertexClr(0xAABBCCDDu).color[0], 0xDD);
}

TEST(VertexFormats, FloatPositionsScaleBy127AndTruncate) {
    VertexPos16Clr v(1.0f, -1.0f, 0.5f, 0u);
    EXPECT_EQ(v.x, 127);
    EXPECT_EQ(v.y, -127);
    // 0.5 x 127 = 63.5, and the fraction is cut off, not rounded.
    EXPECT_EQ(v.z, 63);
    // Only the low 16 bits are kept: 300 * 127 = 38100 wraps.
    VertexPos16Clr w(300.0f, 0.0f, 0.0f, 0u);
    // 38100 does not fit a signed 16-bit value and becomes -27436.
    EXPECT_EQ(w.x, short(38100 - 65536));
}

TEST(VertexFormats, NormalRecordClearsItsExtraFloats) {
    VertexPosNrmTex v(1, 2, 3, 0, 1, 0, 0.5f, 0.25f);
    for (float f : v.reserved) EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(v.ny, 1.0f);
    EXPECT_EQ(v.uv.y, 0.25f);
}
