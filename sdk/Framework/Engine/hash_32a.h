/*
 * Start from kFnv32aInit, or pass an earlier result as hval to continue it.
 */
#pragma once
#include <cstddef>
#include <cstdint>

// 32-bit FNV-1a.
typedef uint32_t Fnv32_t;

constexpr Fnv32_t kFnv32aInit = 0x811C9DC5U;
constexpr Fnv32_t kFnv32Prime = 0x01000193U;

Fnv32_t fnv_32a_str(const char *str, Fnv32_t hval);
Fnv32_t fnv_32a_buf(const void *buf, size_t len, Fnv32_t hval);
