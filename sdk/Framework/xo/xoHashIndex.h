#pragma once

// Maps integer keys to chains of indices into an array the caller owns. Only
// bucket heads and chain links are stored; callers compare elements themselves.
// Storage is made on the first Add.
namespace vesk {

class xoHashIndex {
public:
    static constexpr int DEFAULT_HASH_SIZE = 1024;
    static constexpr int DEFAULT_HASH_GRANULARITY = 1024;

    xoHashIndex();
    xoHashIndex(int initialHashSize, int initialIndexSize);
    ~xoHashIndex();

    xoHashIndex(const xoHashIndex &) = delete;
    xoHashIndex &operator=(const xoHashIndex &) = delete;

    void Init(int initialHashSize, int initialIndexSize);
    void Allocate(int newHashSize, int newIndexSize);
    void Free();
    void ResizeIndex(int newIndexSize);
    // 100 for a perfectly even spread; lower (even negative) as it worsens.
    int GetSpread() const;

    // Inserts index at the head of key's chain. Negative indices are ignored.
    void Add(int key, int index) {
        if (index < 0) return;
        if (hash == INVALID_INDEX) {
            Allocate(hashSize, index >= indexSize ? index + 1 : indexSize);
            if (hash == INVALID_INDEX) return;
        } else if (index >= indexSize) {
            ResizeIndex(index + 1);
            if (index >= indexSize) return;
        }
        const int b = key & hashMask;
        indexChain[index] = hash[b];
        hash[b] = index;
    }
    // First index with key's bucket, or -1.
    int First(int key) const { return hash[key & hashMask & lookupMask]; }
    // Next index in the same bucket, or -1.
    int Next(int index) const { return indexChain[index & lookupMask]; }

    int GetHashSize() const { return hashSize; }
    int GetIndexSize() const { return indexSize; }
    int GetGranularity() const { return granularity; }
    bool IsAllocated() const { return lookupMask != 0; }

private:
    int hashSize;
    int *hash;
    int indexSize;
    int *indexChain;
    int granularity;
    int hashMask;
    int lookupMask;

    static int INVALID_INDEX[1];
};

} // namespace vesk
