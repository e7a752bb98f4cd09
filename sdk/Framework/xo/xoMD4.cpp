/*
 * Computes the MD4 digest of a byte stream. MD4Init must come first, MD4Update may then be called
 * repeatedly with pieces of differing size, and MD4Final ends the message. Full blocks of 64 bytes
 * go through MD4Transform, while a shorter rest waits in the context's buffer, its length derived
 * from the bit count rather than stored. MD4_BlockChecksum runs the whole sequence on one block of
 * memory and folds the digest into 32 bits.
 */
#include "xo/xoMD4.h"

#include <cstring>

namespace vesk {

namespace {

// The first byte carries the single set bit that starts the padding; the language zeroes the rest.
// MD4Final takes at most 64 bytes of it.
const unsigned char kPadding[64] = {0x80};

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (x & z) | (y & z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline void FF(uint32_t &a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s) { a = Rotl(a + F(b, c, d) + x, s); }
inline void GG(uint32_t &a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s) {
    a = Rotl(a + G(b, c, d) + x + 0x5A827999u, s);
}
inline void HH(uint32_t &a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s) {
    a = Rotl(a + H(b, c, d) + x + 0x6ED9EBA1u, s);
}

// Words are read least significant byte first on every machine.
void Decode(uint32_t *out, const unsigned char *in, unsigned len) {
    for (unsigned i = 0, j = 0; j < len; i++, j += 4)
        out[i] = uint32_t(in[j]) | (uint32_t(in[j + 1]) << 8) | (uint32_t(in[j + 2]) << 16) |
                 (uint32_t(in[j + 3]) << 24);
}

void Encode(unsigned char *out, const uint32_t *in, unsigned len) {
    for (unsigned i = 0, j = 0; j < len; i++, j += 4) {
        out[j] = static_cast<unsigned char>(in[i] & 0xFF);
        out[j + 1] = static_cast<unsigned char>((in[i] >> 8) & 0xFF);
        out[j + 2] = static_cast<unsigned char>((in[i] >> 16) & 0xFF);
        out[j + 3] = static_cast<unsigned char>((in[i] >> 24) & 0xFF);
    }
}

} // namespace

void MD4Init(MD4_CTX *context) {
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301u;
    context->state[1] = 0xEFCDAB89u;
    context->state[2] = 0x98BADCFEu;
    context->state[3] = 0x10325476u;
}

void MD4Update(MD4_CTX *context, const unsigned char *input, unsigned int inputLen) {
    // The count is in bits, so this yields the bytes waiting in the buffer: after 100 bytes, 800
    // >> 3 is 100 and 100 & 63 is 36.
    unsigned index = (context->count[0] >> 3) & 0x3F;
    const uint32_t bits = inputLen << 3;
    context->count[0] += bits;
    // An unsigned sum below its addend has wrapped, so a carry is due. The next line adds the
    // three top bits that the shift by 3 pushed out.
    if (context->count[0] < bits) context->count[1]++;
    context->count[1] += inputLen >> 29;

    const unsigned partLen = 64 - index;
    unsigned i = 0;
    if (inputLen >= partLen) {
        std::memcpy(&context->buffer[index], input, partLen);
        MD4Transform(context->state, context->buffer);
        // Whole blocks straight from the caller's memory.
        for (i = partLen; i + 63 < inputLen; i += 64) MD4Transform(context->state, &input[i]);
        index = 0;
    }
    if (inputLen > i) std::memcpy(&context->buffer[index], &input[i], inputLen - i);
}

void MD4Final(unsigned char digest[16], MD4_CTX *context) {
    unsigned char bits[8];
    // The length must be saved before padding, because MD4Update counts the padding as well.
    Encode(bits, context->count, 8);
    const unsigned index = (context->count[0] >> 3) & 0x3F;
    // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes. An index of 36 takes 20
    // bytes; an index of 60 takes 60 and spills into a further block.
    const unsigned padLen = index < 56 ? 56 - index : 120 - index;
    MD4Update(context, kPadding, padLen);
    MD4Update(context, bits, 8);
    Encode(digest, context->state, 16);
    std::memset(context, 0, sizeof *context);
}

void MD4Transform(uint32_t state[4], const unsigned char block[64]) {
    // Each step overwrites its first argument, and the next call names the registers one place
    // further round, so no values need to be shuffled.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], x[16];
    Decode(x, block, 64);

    // Round 1
    FF(a, b, c, d, x[0], 3);  FF(d, a, b, c, x[1], 7);  FF(c, d, a, b, x[2], 11);  FF(b, c, d, a, x[3], 19);
    FF(a, b, c, d, x[4], 3);  FF(d, a, b, c, x[5], 7);  FF(c, d, a, b, x[6], 11);  FF(b, c, d, a, x[7], 19);
    FF(a, b, c, d, x[8], 3);  FF(d, a, b, c, x[9], 7);  FF(c, d, a, b, x[10], 11); FF(b, c, d, a, x[11], 19);
    FF(a, b, c, d, x[12], 3); FF(d, a, b, c, x[13], 7); FF(c, d, a, b, x[14], 11); FF(b, c, d, a, x[15], 19);

    // Round 2
    GG(a, b, c, d, x[0], 3);  GG(d, a, b, c, x[4], 5);  GG(c, d, a, b, x[8], 9);   GG(b, c, d, a, x[12], 13);
    GG(a, b, c, d, x[1], 3);  GG(d, a, b, c, x[5], 5);  GG(c, d, a, b, x[9], 9);   GG(b, c, d, a, x[13], 13);
    GG(a, b, c, d, x[2], 3);  GG(d, a, b, c, x[6], 5);  GG(c, d, a, b, x[10], 9);  GG(b, c, d, a, x[14], 13);
    GG(a, b, c, d, x[3], 3);  GG(d, a, b, c, x[7], 5);  GG(c, d, a, b, x[11], 9);  GG(b, c, d, a, x[15], 13);

    // Round 3
    HH(a, b, c, d, x[0], 3);  HH(d, a, b, c, x[8], 9);  HH(c, d, a, b, x[4], 11);  HH(b, c, d, a, x[12], 15);
    HH(a, b, c, d, x[2], 3);  HH(d, a, b, c, x[10], 9); HH(c, d, a, b, x[6], 11);  HH(b, c, d, a, x[14], 15);
    HH(a, b, c, d, x[1], 3);  HH(d, a, b, c, x[9], 9);  HH(c, d, a, b, x[5], 11);  HH(b, c, d, a, x[13], 15);
    HH(a, b, c, d, x[3], 3);  HH(d, a, b, c, x[11], 9); HH(c, d, a, b, x[7], 11);  HH(b, c, d, a, x[15], 15);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;

    // Leave no copy of the block behind.
    volatile uint32_t *wipe = x;
    // The volatile pointer keeps these stores from being dropped, although x is not read again.
    for (int i = 0; i < 16; i++) wipe[i] = 0;
}

unsigned int MD4_BlockChecksum(const void *data, int length) {
    unsigned char digest[16];
    MD4_CTX ctx;
    MD4Init(&ctx);
    if (length > 0) MD4Update(&ctx, static_cast<const unsigned char *>(data), unsigned(length));
    MD4Final(digest, &ctx);
    uint32_t w[4];
    // Decoding by bytes, not by a cast, gives the same checksum on either byte order.
    Decode(w, digest, 16);
    return w[0] ^ w[1] ^ w[2] ^ w[3];
}

} // namespace vesk
