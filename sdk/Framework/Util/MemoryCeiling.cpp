#include "Util/MemoryCeiling.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOLVANE_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TOLVANE_SANITIZED_HEAP 1
#endif
#endif
#ifdef TOLVANE_SANITIZED_HEAP
// The sanitizers' runtime answers it; not every compiler ships its header.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

std::atomic<long long> sTaken{0};
std::atomic<long long> sCeiling{(long long)MemoryCeiling::kCeiling};
std::atomic<bool> sPassed{false};
std::atomic<long long> sPassedAt{0};
std::atomic<long long> sProcess{0};
// When the process was last looked at.
std::atomic<long long> sLastLookNs{0};
constexpr long long kLookEveryNs = 30LL * 1000000;

// The first to see the ceiling passed says by how much.
inline void PassAt(long long held) {
    bool was = false;
    if (sPassed.compare_exchange_strong(was, true, std::memory_order_relaxed))
        sPassedAt.store(held, std::memory_order_relaxed);
}

// An atomic add per block is most of the count's cost: each thread counts
// its blocks against a reserve of its own instead, taken from sTaken in one
// add and topped up as it runs out. sTaken holds the reserves whole; what is
// taken is sTaken less what is left of them, so never more than sTaken. A
// block is counted against a reserve only while sTaken is within the
// ceiling (then no block can pass it); past it, every block is counted in
// sTaken itself and the ceiling is passed by the very block that passes it,
// as before.
constexpr long long kReserve = 64 * 1024;

enum SlotState : int { kSlotNew, kSlotCounting, kSlotDone };

struct Slot {
    // Written by its own thread only; read by any (Taken).
    std::atomic<long long> unused{0};
    int state = kSlotNew;
    Slot *next = nullptr;
};

thread_local Slot tSlot;
// The threads' slots, while their threads live.
std::mutex sSlotsLock;
Slot *sSlots = nullptr;
pthread_key_t sSlotKey;
bool sSlotKeyMade = false;

long long UnusedReserves() {
    std::lock_guard<std::mutex> hold(sSlotsLock);
    long long unused = 0;
    for (const Slot *slot = sSlots; slot; slot = slot->next) unused += slot->unused.load(std::memory_order_relaxed);
    return unused;
}

// A thread that ends gives its reserve back; what it frees from then on is
// counted in sTaken itself.
void SlotDone(void *data) {
    Slot *slot = static_cast<Slot *>(data);
    {
        std::lock_guard<std::mutex> hold(sSlotsLock);
        for (Slot **at = &sSlots; *at; at = &(*at)->next)
            if (*at == slot) {
                *at = slot->next;
                break;
            }
    }
    slot->state = kSlotDone;
    sTaken.fetch_sub(slot->unused.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
}

// A fork's child has the list as it was, whole: never half changed.
void LockSlots() { sSlotsLock.lock(); }
void UnlockSlots() { sSlotsLock.unlock(); }

void SlotStart(Slot &slot) {
    std::lock_guard<std::mutex> hold(sSlotsLock);
    if (!sSlotKeyMade) {
        if (pthread_key_create(&sSlotKey, &SlotDone) != 0) {
            slot.state = kSlotDone;
            return;
        }
        pthread_atfork(&LockSlots, &UnlockSlots, &UnlockSlots);
        sSlotKeyMade = true;
    }
    if (pthread_setspecific(sSlotKey, &slot) != 0) {
        slot.state = kSlotDone;
        return;
    }
    slot.next = sSlots;
    sSlots = &slot;
    slot.state = kSlotCounting;
}

// Counted straight in sTaken, checked against the ceiling: what is taken is
// sTaken less the other threads' reserves.
inline void GrewExactly(long long bytes) {
    const long long now = sTaken.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (now > sCeiling.load(std::memory_order_relaxed) && !sPassed.load(std::memory_order_relaxed)) {
        const long long held = now - UnusedReserves();
        if (held > sCeiling.load(std::memory_order_relaxed)) PassAt(held);
    }
}

inline void Grew(long long bytes) {
    Slot &slot = tSlot;
    if (slot.state == kSlotNew) SlotStart(slot);
    if (slot.state != kSlotCounting) {
        GrewExactly(bytes);
        return;
    }
    const long long unused = slot.unused.load(std::memory_order_relaxed);
    const long long ceiling = sCeiling.load(std::memory_order_relaxed);
    long long now = sTaken.load(std::memory_order_relaxed);
    if (unused >= bytes && now <= ceiling) {
        slot.unused.store(unused - bytes, std::memory_order_relaxed);
        return;
    }
    // A new reserve for the block and as much again as a reserve holds,
    // while sTaken with it stays within the ceiling. The reserve is noted
    // first: a thread that looks meanwhile sees less taken, never more.
    const long long more = bytes - unused + kReserve;
    if (more > 0) {
        slot.unused.store(unused + more - bytes, std::memory_order_relaxed);
        while (now + more <= ceiling)
            if (sTaken.compare_exchange_weak(now, now + more, std::memory_order_relaxed)) return;
    }
    // Near the ceiling or past it: this thread's reserve goes back, and the
    // block is counted as it is.
    slot.unused.store(0, std::memory_order_relaxed);
    if (unused > 0) sTaken.fetch_sub(unused, std::memory_order_relaxed);
    GrewExactly(bytes);
}

inline void Shrank(long long bytes) {
    Slot &slot = tSlot;
    if (slot.state != kSlotCounting) {
        sTaken.fetch_sub(bytes, std::memory_order_relaxed);
        return;
    }
    long long unused = slot.unused.load(std::memory_order_relaxed) + bytes;
    // A thread that frees more than it takes gives the rest back.
    if (unused > 2 * kReserve) {
        sTaken.fetch_sub(unused - kReserve, std::memory_order_relaxed);
        unused = kReserve;
    }
    slot.unused.store(unused, std::memory_order_relaxed);
}

long long NowNs() {
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    return (long long)now.tv_sec * 1000000000 + now.tv_nsec;
}

// What the process holds, whoever took it: the sanitizer's heap in use in
// a sanitizer build, else the resident size. Nothing is allocated here.
long long MeasureProcess() {
#ifdef TOLVANE_SANITIZED_HEAP
    return (long long)__sanitizer_get_current_allocated_bytes();
#else
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    text[n] = '\0';
    unsigned long long pages = 0, resident = 0;
    if (sscanf(text, "%llu %llu", &pages, &resident) != 2) return 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    return (long long)(resident * (unsigned long long)(pageSize > 0 ? pageSize : 4096));
#endif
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
    const long long bytes = (long long)malloc_usable_size(block);
    std::free(block);
    Shrank(bytes);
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
    const long long taken = sTaken.load(std::memory_order_relaxed) - UnusedReserves();
    return taken > 0 ? size_t(taken) : 0;
}

size_t ProcessHeld() {
    const long long held = sProcess.load(std::memory_order_relaxed);
    return held > 0 ? size_t(held) : 0;
}

size_t Held() {
    const size_t taken = Taken(), process = ProcessHeld();
    return taken > process ? taken : process;
}

bool Passed() { return sPassed.load(std::memory_order_relaxed); }

size_t PassedAt() { return Passed() ? size_t(sPassedAt.load(std::memory_order_relaxed)) : 0; }

void GiveBackFreed() {
#ifndef TOLVANE_SANITIZED_HEAP
    malloc_trim(0);
#endif
}

void Rearm() {
    // What was let go goes back to the system before the process is measured.
    GiveBackFreed();
    LookAtProcessNow();
    const long long held = (long long)Held();
    const bool over = held > sCeiling.load();
    sPassedAt.store(over ? held : 0);
    sPassed.store(over);
}

void LookAtProcess() {
    const long long last = sLastLookNs.load(std::memory_order_relaxed);
    if (last != 0 && NowNs() - last < kLookEveryNs) return;
    LookAtProcessNow();
}

void LookAtProcessNow() {
    sLastLookNs.store(NowNs(), std::memory_order_relaxed);
    const long long held = MeasureProcess();
    sProcess.store(held, std::memory_order_relaxed);
    if (held > sCeiling.load(std::memory_order_relaxed) && !sPassed.load(std::memory_order_relaxed)) PassAt(held);
}

bool Admit(size_t bytes) {
    const size_t ceiling = Ceiling(), held = Held();
    if (held <= ceiling && bytes <= ceiling - held) return true;
    // Refused, it still passed the ceiling: the scripts that asked for it
    // stop as at any other passing, instead of asking again each tick.
    const size_t over = bytes > size_t(LLONG_MAX) - held ? size_t(LLONG_MAX) : held + bytes;
    PassAt((long long)over);
    return false;
}

void Note(long long bytes) {
    if (bytes > 0)
        Grew(bytes);
    else if (bytes < 0)
        Shrank(-bytes);
}

void *Allocate(size_t bytes) { return Take(bytes); }

void Release(void *block) { Give(block); }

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
