#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "xo/xoMD4.h"

using namespace vesk;

namespace {
std::string Hex(const std::string &msg, int piece = 0) {
    MD4_CTX ctx;
    MD4Init(&ctx);
    const unsigned char *p = (const unsigned char *)msg.data();
    if (piece <= 0) {
        MD4Update(&ctx, p, (unsigned)msg.size());
    } else {
        for (size_t i = 0; i < msg.size(); i += piece)
            MD4Update(&ctx, p + i, (unsigned)std::min<size_t>(piece, msg.size() - i));
    }
    unsigned char d[16];
    MD4Final(d, &ctx);
    char out[33];
    for (int i = 0; i < 16; i++) snprintf(out + 2 * i, 3, "%02x", d[i]);
    return out;
}
}  // namespace

TEST(xoMD4, PublishedTestSuite) {
    struct Case {
        const char *msg, *digest;
    } cases[] = {
        {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
        {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"message digest", "d9130a8164549fe818874806e1c7014b"},
        {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "043f8582f241db351ce627e153e7f0e4"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "e33b4ddc9c38f2199c3e7b164fcc0536"},
    };
    for (auto &c : cases) {
        EXPECT_EQ(Hex(c.msg), c.digest) << c.msg;
        for (int piece : {1, 63, 64, 65}) EXPECT_EQ(Hex(c.msg, piece), c.digest) << c.msg << " in " << piece;
    }
}

TEST(xoMD4, BlockChecksum) {
    EXPECT_EQ(MD4_BlockChecksum("", 0), 0xC6F640B7u);
    EXPECT_EQ(MD4_BlockChecksum("abc", 3), 0x5DA10E2Eu);
    std::string s55(55, 'x'), s56(56, 'x');  // one padded block, then two
    EXPECT_NE(MD4_BlockChecksum(s55.data(), 55), MD4_BlockChecksum(s56.data(), 56));
}
