/*
 * Hands out bytes from a bounded block through Take, which checks with Has before it advances;
 * Skip, Bytes and the typed reads all build on it.
 */
#include "Util/ByteReader.h"

// Divides first so the product below cannot wrap: with 10 bytes left and items of 4, a count of 3
// exceeds 10 / 4 = 2 and fails.
bool ByteReader::Has(size_t count, size_t itemSize) const {
    if (itemSize != 0 && count > Remaining() / itemSize) return false;
    return count * itemSize <= Remaining();
}

bool ByteReader::Seek(size_t offset) {
    // An offset equal to the size is allowed and leaves nothing to read.
    if (offset > mSize) return Fail();
    mOffset = offset;
    return true;
}

bool ByteReader::Skip(size_t count, size_t itemSize) { return Take(count, itemSize) != nullptr; }

const unsigned char *ByteReader::Take(size_t count, size_t itemSize) {
    if (!Has(count, itemSize)) {
        Fail();
        return nullptr;
    }
    const unsigned char *at = Here();
    mOffset += count * itemSize;
    // An empty take from an empty block still succeeds; it answers a pointer
    // to nothing that is never read.
    static const unsigned char kNothing = 0;
    return at ? at : &kNothing;
}

bool ByteReader::U8(uint8_t &out) {
    const unsigned char *at = Take(1);
    if (!at) return false;
    out = at[0];
    return true;
}

bool ByteReader::U16(uint16_t &out) {
    const unsigned char *at = Take(2);
    if (!at) return false;
    out = LoadU16(at);
    return true;
}

bool ByteReader::U32(uint32_t &out) {
    const unsigned char *at = Take(4);
    if (!at) return false;
    out = LoadU32(at);
    return true;
}

bool ByteReader::F32(float &out) {
    uint32_t bits;
    if (!U32(bits)) return false;
    std::memcpy(&out, &bits, 4);
    return true;
}

bool ByteReader::Bytes(void *out, size_t count) {
    const unsigned char *at = Take(count);
    if (!at) return false;
    // memcpy must not be given a null pointer, even for zero bytes.
    if (count) std::memcpy(out, at, count);
    return true;
}
