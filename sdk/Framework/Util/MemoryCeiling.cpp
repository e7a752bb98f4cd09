#include "Util/MemoryCeiling.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> sTaken{0};
std::atomic<long long> sCeiling{(long long)MemoryCeiling::kCeiling};
std::atomic<bool> sPassed{false};

inline void Grew(long long bytes) {
    const long long now = sTaken.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (now > sCeiling.load(std::memory_order_relaxed) && !sPassed.load(std::memory_order_relaxed))
        sPassed.store(true, std::memory_order_relaxed);
}

inline void *Take(size_t size) {
    void *block = std::malloc(size ? size : 1);
    if (block) Grew((long long)malloc_usable_size(block));
    return block;
}

inline void *TakeAligned(size_t size, size_t alignment) {
    if (alignment < sizeof(void *)) alignment = sizeof(void *);
    void *block = nullptr;
    if (posix_memalign(&block, alignment, size ? size : 1) != 0) return nullptr;
    Grew((long long)malloc_usable_size(block));
    return block;
}

inline void Give(void *block) {
    if (!block) return;
    sTaken.fetch_sub((long long)malloc_usable_size(block), std::memory_order_relaxed);
    std::free(block);
}

void *TakeOrThrow(size_t size) {
    for (;;) {
        if (void *block = Take(size)) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void *TakeAlignedOrThrow(size_t size, size_t alignment) {
    for (;;) {
        if (void *block = TakeAligned(size, alignment)) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

namespace MemoryCeiling {

size_t Taken() {
    const long long taken = sTaken.load(std::memory_order_relaxed);
    return taken > 0 ? size_t(taken) : 0;
}

bool Passed() { return sPassed.load(std::memory_order_relaxed); }

void Rearm() { sPassed.store(sTaken.load() > sCeiling.load()); }

void Note(long long bytes) {
    if (bytes > 0)
        Grew(bytes);
    else
        sTaken.fetch_add(bytes, std::memory_order_relaxed);
}

size_t Ceiling() { return size_t(sCeiling.load()); }

void SetCeiling(size_t bytes) { sCeiling.store((long long)(bytes ? bytes : kCeiling)); }

}  // namespace MemoryCeiling

// The program's allocations, counted. Whatever malloc is (the C library's or
// a sanitizer's), it tells the size of a block it gave.
void *operator new(size_t size) { return TakeOrThrow(size); }
void *operator new[](size_t size) { return TakeOrThrow(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept { return Take(size); }
void *operator new[](size_t size, const std::nothrow_t &) noexcept { return Take(size); }
void *operator new(size_t size, std::align_val_t alignment) { return TakeAlignedOrThrow(size, size_t(alignment)); }
void *operator new[](size_t size, std::align_val_t alignment) { return TakeAlignedOrThrow(size, size_t(alignment)); }
void *operator new(size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
    return TakeAligned(size, size_t(alignment));
}
void *operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
    return TakeAligned(size, size_t(alignment));
}
void operator delete(void *block) noexcept { Give(block); }
void operator delete[](void *block) noexcept { Give(block); }
void operator delete(void *block, size_t) noexcept { Give(block); }
void operator delete[](void *block, size_t) noexcept { Give(block); }
void operator delete(void *block, const std::nothrow_t &) noexcept { Give(block); }
void operator delete[](void *block, const std::nothrow_t &) noexcept { Give(block); }
void operator delete(void *block, std::align_val_t) noexcept { Give(block); }
void operator delete[](void *block, std::align_val_t) noexcept { Give(block); }
void operator delete(void *block, size_t, std::align_val_t) noexcept { Give(block); }
void operator delete[](void *block, size_t, std::align_val_t) noexcept { Give(block); }
void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept { Give(block); }
void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept { Give(block); }
