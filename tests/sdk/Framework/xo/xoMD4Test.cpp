/*
 * Checks an MD4 implementation against known digests and against itself when the same message
 * arrives in different pieces. Most tests go through a helper that runs the required sequence of
 * MD4Init, MD4Update and MD4Final and turns the 16 digest bytes into hex for comparison. Others
 * drive the context directly to look at buffering, the 64-bit message length and the state left
 * after the final call.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "xo/xoMD4.h"

using namespace vesk;

namespace {

std::string Hex(const unsigned char *d, int n) {
    std::string s;
    // Room for two hex digits and the terminator that snprintf writes.
    char b[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", d[i]);
        s += b;
    }
    return s;
}

std::string Digest(const std::string &msg) {
    MD4_CTX ctx;
    MD4Init(&ctx);
    MD4Update(&ctx, reinterpret_cast<const unsigned char *>(msg.data()), unsigned(msg.size()));
    unsigned char d[16];
    MD4Final(d, &ctx);
    return Hex(d, 16);
}

} // namespace

TEST(MD4, PublishedTestSuite) {
    const struct {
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
    for (const auto &c : cases) EXPECT_EQ(Digest(c.msg), c.digest) << '"' << c.msg << '"';
}

TEST(MD4, BlockChecksum) {
    // The checksum is the XOR of the digest's four little-endian words. For empty input that is
    // e0cfd631 ^ 31e96ad1 ^ d7593cb7 ^ c089c0e0 = c6f640b7.
    EXPECT_EQ(MD4_BlockChecksum("", 0), 0xC6F640B7u);
    EXPECT_EQ(MD4_BlockChecksum("abc", 3), 0x5DA10E2Eu);
    // A null pointer with length 0 and a negative length both count as an empty message.
    EXPECT_EQ(MD4_BlockChecksum(nullptr, 0), 0xC6F640B7u);
    EXPECT_EQ(MD4_BlockChecksum("abc", -5), 0xC6F640B7u);
}

TEST(MD4, PiecewiseUpdatesMatchOneCall) {
    std::vector<unsigned char> msg(1000);
    // The pattern repeats only after 256 bytes, so neighbouring 64-byte blocks differ and a lost
    // or swapped block changes the digest.
    for (size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<unsigned char>(i * 7 + 3);
    const std::string whole = Digest(std::string(msg.begin(), msg.end()));
    // The sizes fall just under, on and over the 64-byte block, with empty updates in between. No
    // list may add up to more than 1000.
    const std::vector<std::vector<unsigned>> splits = {
        {0, 1, 63, 64, 65}, {64, 64, 64}, {1, 1, 1, 1}, {63, 0, 1}, {65, 129, 200}, {500}, {999, 1}};
    for (const auto &pieces : splits) {
        MD4_CTX ctx;
        MD4Init(&ctx);
        size_t at = 0;
        for (unsigned n : pieces) {
            MD4Update(&ctx, msg.data() + at, n);
            at += n;
        }
        // Feeds what the pieces left over, which is 0 bytes after {999, 1}.
        MD4Update(&ctx, msg.data() + at, unsigned(msg.size() - at));
        unsigned char d[16];
        MD4Final(d, &ctx);
        EXPECT_EQ(Hex(d, 16), whole);
    }
}

TEST(MD4, PaddingBoundaries) {
    // 55 bytes pad into one block, 56 need a second. Digests from another
    // MD4 implementation; byte-at-a-time feeding must agree too.
    const struct {
        size_t len;
        const char *digest;
    } cases[] = {
        {55, "92f32bb82c95ad10e8f87ae58ab06807"},  {56, "374d5f08103b7092c83b4626ebceffab"},
        {63, "2870452596e98fffd48332289b3472b9"},  {64, "b1abf956a5ae6f3221e5fe85e300fbb0"},
        {119, "b55ae15e41e55643b0c3daad5e05c905"}, {120, "d8f9adfc41ec43552619606c70cfd287"},
    };
    for (const auto &c : cases) {
        const std::string msg(c.len, 'x');
        EXPECT_EQ(Digest(msg), c.digest) << c.len;
        MD4_CTX ctx;
        MD4Init(&ctx);
        for (char ch : msg) MD4Update(&ctx, reinterpret_cast<const unsigned char *>(&ch), 1);
        unsigned char d[16];
        MD4Final(d, &ctx);
        EXPECT_EQ(Hex(d, 16), c.digest) << c.len;
    }
}

TEST(MD4, FinalClearsTheContext) {
    MD4_CTX ctx;
    MD4Init(&ctx);
    MD4Update(&ctx, reinterpret_cast<const unsigned char *>("secret"), 6);
    unsigned char d[16];
    MD4Final(d, &ctx);
    // The whole context is zero after MD4Final, so it needs MD4Init before it can be used again.
    const MD4_CTX zero = {};
    EXPECT_EQ(0, std::memcmp(&ctx, &zero, sizeof ctx));
}

TEST(MD4, BitCountCarriesIntoTheHighWord) {
    MD4_CTX ctx;
    MD4Init(&ctx);
    ctx.count[0] = 0xFFFFFFF8u;  // one byte short of 2^32 bits
    // Two bytes add 16 bits: 0xFFFFFFF8 + 16 is 2^32 + 8, which leaves 8 in the low word and
    // carries 1 into the high word.
    const unsigned char two[2] = {1, 2};
    MD4Update(&ctx, two, 2);
    EXPECT_EQ(ctx.count[0], 8u);
    EXPECT_EQ(ctx.count[1], 1u);
}
