#pragma once
// MD4 message digest and the 32-bit block checksum folded from it.

namespace vesk {

struct MD4_CTX {
    unsigned int state[4];
    unsigned int count[2];  // bits hashed, modulo 2^64, low word first
    unsigned char buffer[64];
};

void MD4Init(MD4_CTX *context);
void MD4Update(MD4_CTX *context, const unsigned char *input, unsigned int inputLen);
void MD4Final(unsigned char digest[16], MD4_CTX *context);
void MD4Transform(unsigned int state[4], const unsigned char block[64]);
unsigned int MD4_BlockChecksum(const void *data, int length);

}  // namespace vesk
