#pragma once
#include <cstddef>
#include <cstdint>

// 64-bit FNV-1a. Every name used as a key is stored as fnv_64a_str(name, kFnv64aInit).
typedef uint64_t Fnv64_t;

constexpr Fnv64_t kFnv64aInit = 0xCBF29CE484222325ULL;
constexpr Fnv64_t kFnv64Prime = 0x100000001B3ULL;

Fnv64_t fnv_64a_str(const char *str, Fnv64_t hval);
Fnv64_t fnv_64a_buf(const void *buf, size_t len, Fnv64_t hval);

// Shorthand for the key of a name.
inline Fnv64_t HashName(const char *name) { return fnv_64a_str(name, kFnv64aInit); }
