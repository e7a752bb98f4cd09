#include <gtest/gtest.h>

#include "Engine/hash_32a.h"
#include "Engine/hash_64a.h"

TEST(NameHash, KnownValues) {
    EXPECT_EQ(fnv_64a_str("", kFnv64aInit), 0xCBF29CE484222325ULL);
    EXPECT_EQ(fnv_64a_str("a", kFnv64aInit), 0xAF63DC4C8601EC8CULL);
    EXPECT_EQ(fnv_64a_str("abc", kFnv64aInit), 0xE71FA2190541574BULL);
    EXPECT_EQ(HashName("abc"), 0xE71FA2190541574BULL);
    EXPECT_NE(HashName("A"), HashName("a"));
}

TEST(NameHash, BytesAreUnsigned) {
    const char e9[] = {char(0xE9), 0};
    EXPECT_EQ(fnv_64a_str(e9, kFnv64aInit), 0xAF64644C8602D3A4ULL);
    EXPECT_EQ(fnv_64a_buf(e9, 1, kFnv64aInit), 0xAF64644C8602D3A4ULL);
}

TEST(NameHash, ContinuesFromAPreviousResult) {
    EXPECT_EQ(fnv_64a_str("b", fnv_64a_str("a", kFnv64aInit)), fnv_64a_str("ab", kFnv64aInit));
    EXPECT_EQ(fnv_32a_str("b", fnv_32a_str("a", kFnv32aInit)), fnv_32a_str("ab", kFnv32aInit));
}

TEST(NameHash, BufferForms) {
    EXPECT_EQ(fnv_64a_buf("xyz", 0, 1234u), 1234u);
    EXPECT_EQ(fnv_64a_buf("hello", 5, kFnv64aInit), fnv_64a_str("hello", kFnv64aInit));
    // NUL bytes count in the buffer form.
    EXPECT_NE(fnv_64a_buf("a\0b", 3, kFnv64aInit), fnv_64a_str("a", kFnv64aInit));
    EXPECT_EQ(fnv_32a_buf("hello", 5, kFnv32aInit), fnv_32a_str("hello", kFnv32aInit));
    // Published 32-bit FNV-1a values.
    EXPECT_EQ(fnv_32a_str("", kFnv32aInit), 0x811C9DC5u);
    EXPECT_EQ(fnv_32a_str("a", kFnv32aInit), 0xE40C292Cu);
}
