// An allocator that keeps the blocks it is given back, by size, for the
// next one asked of that size. The frame checks read the screen into
// buffers of a frame's size many times a pass; under the sanitizers each
// such block is mapped and unmapped afresh (with its shadow), which was
// most of a ride's time.
#pragma once

#include <cstddef>
#include <map>
#include <new>
#include <vector>

namespace testkit {

class KeptBlockPool {
public:
    static KeptBlockPool &OfThisThread() {
        thread_local KeptBlockPool pool;
        return pool;
    }
    void *Take(size_t bytes) {
        if (bytes < kSmall) return ::operator new(bytes);
        auto it = mFree.find(bytes);
        if (it == mFree.end()) return ::operator new(bytes);
        void *block = it->second;
        mFree.erase(it);
        return block;
    }
    void Give(void *block, size_t bytes) {
        if (bytes < kSmall || mFree.size() >= kKept) {
            ::operator delete(block);
            return;
        }
        mFree.emplace(bytes, block);
    }
    ~KeptBlockPool() {
        for (auto &entry : mFree) ::operator delete(entry.second);
    }

private:
    // Smaller blocks come from the allocator's own pools at no such cost.
    static const size_t kSmall = 64 * 1024;
    static const size_t kKept = 32;
    std::multimap<size_t, void *> mFree;
};

template <typename T>
struct KeptBlocks {
    using value_type = T;
    KeptBlocks() = default;
    template <typename U>
    KeptBlocks(const KeptBlocks<U> &) {}
    T *allocate(size_t n) { return static_cast<T *>(KeptBlockPool::OfThisThread().Take(n * sizeof(T))); }
    void deallocate(T *block, size_t n) { KeptBlockPool::OfThisThread().Give(block, n * sizeof(T)); }
    template <typename U>
    bool operator==(const KeptBlocks<U> &) const { return true; }
    template <typename U>
    bool operator!=(const KeptBlocks<U> &) const { return false; }
};

// Pixels or per-pixel flags of a frame.
using FrameBytes = std::vector<unsigned char, KeptBlocks<unsigned char>>;

}  // namespace testkit
