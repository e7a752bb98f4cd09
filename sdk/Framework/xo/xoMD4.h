#pragma once

#include <cstdint>

// MD4 message digest (RFC 1320) and a 32-bit block checksum folded from it.
namespace vesk {

struct MD4_CTX {
    uint32_t state[4];        // A, B, C, D
    uint32_t count[2];        // message bits so far, modulo 2^64, low word first
    unsigned char buffer[64]; // input not yet transformed
};

void MD4Init(MD4_CTX *context);
void MD4Update(MD4_CTX *context, const unsigned char *input, unsigned int inputLen);
// Writes the 16-byte digest and clears the context.
void MD4Final(unsigned char digest[16], MD4_CTX *context);
void MD4Transform(uint32_t state[4], const unsigned char block[64]);

// A xor B xor C xor D of the digest of the block. A negative length counts as 0.
unsigned int MD4_BlockChecksum(const void *data, int length);

} // namespace vesk
