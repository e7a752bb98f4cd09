#include "xo/xoMD4.h"

#include <cstring>

namespace vesk {

namespace {

inline unsigned int F(unsigned int x, unsigned int y, unsigned int z) { return (x & y) | (~x & z); }
inline unsigned int G(unsigned int x, unsigned int y, unsigned int z) { return (x & y) | (x & z) | (y & z); }
inline unsigned int H(unsigned int x, unsigned int y, unsigned int z) { return x ^ y ^ z; }
inline unsigned int Rotl(unsigned int x, int n) { return (x << n) | (x >> (32 - n)); }

const unsigned char kPadding[64] = {0x80};

// Words are read least significant byte first, whatever the machine.
void Decode(unsigned int *out, const unsigned char *in, unsigned int len) {
    for (unsigned int i = 0, j = 0; j < len; i++, j += 4)
        out[i] = (unsigned int)in[j] | ((unsigned int)in[j + 1] << 8) | ((unsigned int)in[j + 2] << 16) |
                 ((unsigned int)in[j + 3] << 24);
}

void Encode(unsigned char *out, const unsigned int *in, unsigned int len) {
    for (unsigned int i = 0, j = 0; j < len; i++, j += 4) {
        out[j] = (unsigned char)(in[i] & 0xff);
        out[j + 1] = (unsigned char)((in[i] >> 8) & 0xff);
        out[j + 2] = (unsigned char)((in[i] >> 16) & 0xff);
        out[j + 3] = (unsigned char)((in[i] >> 24) & 0xff);
    }
}

}  // namespace

void MD4Init(MD4_CTX *context) {
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void MD4Transform(unsigned int state[4], const unsigned char block[64]) {
    unsigned int a = state[0], b = state[1], c = state[2], d = state[3], x[16];
    Decode(x, block, 64);
    static const int r1[4] = {3, 7, 11, 19}, r2[4] = {3, 5, 9, 13}, r3[4] = {3, 9, 11, 15};
    static const int order3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int i = 0; i < 16; i++) {
        unsigned int t = Rotl(a + F(b, c, d) + x[i], r1[i & 3]);
        a = d, d = c, c = b, b = t;
    }
    for (int i = 0; i < 16; i++) {
        int k = (i & 3) * 4 + (i >> 2);
        unsigned int t = Rotl(a + G(b, c, d) + x[k] + 0x5a827999, r2[i & 3]);
        a = d, d = c, c = b, b = t;
    }
    for (int i = 0; i < 16; i++) {
        unsigned int t = Rotl(a + H(b, c, d) + x[order3[i]] + 0x6ed9eba1, r3[i & 3]);
        a = d, d = c, c = b, b = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    memset(x, 0, sizeof(x));
}

void MD4Update(MD4_CTX *context, const unsigned char *input, unsigned int inputLen) {
    unsigned int index = (context->count[0] >> 3) & 0x3F;
    if ((context->count[0] += (inputLen << 3)) < (inputLen << 3)) context->count[1]++;
    context->count[1] += (inputLen >> 29);
    unsigned int partLen = 64 - index;
    unsigned int i = 0;
    if (inputLen >= partLen) {
        memcpy(&context->buffer[index], input, partLen);
        MD4Transform(context->state, context->buffer);
        for (i = partLen; i + 63 < inputLen; i += 64) MD4Transform(context->state, &input[i]);
        index = 0;
    }
    if (inputLen > i) memcpy(&context->buffer[index], &input[i], inputLen - i);
}

void MD4Final(unsigned char digest[16], MD4_CTX *context) {
    unsigned char bits[8];
    Encode(bits, context->count, 8);
    unsigned int index = (context->count[0] >> 3) & 0x3f;
    unsigned int padLen = (index < 56) ? (56 - index) : (120 - index);
    MD4Update(context, kPadding, padLen);
    MD4Update(context, bits, 8);
    Encode(digest, context->state, 16);
    memset(context, 0, sizeof(*context));
}

unsigned int MD4_BlockChecksum(const void *data, int length) {
    MD4_CTX ctx;
    unsigned char digest[16];
    unsigned int words[4];
    MD4Init(&ctx);
    if (length > 0) MD4Update(&ctx, (const unsigned char *)data, (unsigned int)length);
    MD4Final(digest, &ctx);
    Decode(words, digest, 16);
    return words[0] ^ words[1] ^ words[2] ^ words[3];
}

}  // namespace vesk
