/*
 * The 64-bit twin of the string and buffer hashes; the string form stops before the NUL.
 */
#include "Engine/hash_64a.h"

Fnv64_t fnv_64a_str(const char *str, Fnv64_t hval) {
    const unsigned char *s = reinterpret_cast<const unsigned char *>(str);
    while (*s) {
        hval ^= static_cast<Fnv64_t>(*s++);
        hval *= kFnv64Prime;
    }
    return hval;
}

// A zero len returns hval unchanged; zero bytes inside the range count.
Fnv64_t fnv_64a_buf(const void *buf, size_t len, Fnv64_t hval) {
    const unsigned char *bp = static_cast<const unsigned char *>(buf);
    const unsigned char *be = bp + len;
    while (bp < be) {
        hval ^= static_cast<Fnv64_t>(*bp++);
        hval *= kFnv64Prime;
    }
    return hval;
}
