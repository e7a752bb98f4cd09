/*
 * Folds bytes into hval by XOR, then multiplication, so text hashed in pieces matches the whole.
 */
#include "Engine/hash_32a.h"

Fnv32_t fnv_32a_str(const char *str, Fnv32_t hval) {
    // Unsigned, so bytes from 128 up are not sign-extended.
    const unsigned char *s = reinterpret_cast<const unsigned char *>(str);
    while (*s) {
        hval ^= static_cast<Fnv32_t>(*s++);
        hval *= kFnv32Prime;
    }
    return hval;
}

Fnv32_t fnv_32a_buf(const void *buf, size_t len, Fnv32_t hval) {
    const unsigned char *bp = static_cast<const unsigned char *>(buf);
    const unsigned char *be = bp + len;
    while (bp < be) {
        hval ^= static_cast<Fnv32_t>(*bp++);
        hval *= kFnv32Prime;
    }
    return hval;
}
