/*
 * Builds, grows and measures a hash table made of two int arrays: hash holds the first index of
 * each bucket, and indexChain links an index to the next one in its bucket, with -1 as the end.
 * Until storage is made, both pointers share INVALID_INDEX and lookupMask is 0, so a lookup reads
 * that single -1 without testing for the empty state. Init only records sizes, Allocate makes the
 * arrays, and Free returns to the empty state.
 */
#include "xo/xoHashIndex.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "Util/Log.h"

namespace vesk {

int xoHashIndex::INVALID_INDEX[1] = {-1};

namespace {
// Returns null instead of throwing; sizes below 1 make no array.
int *NewInts(int count) {
    if (count < 1) return nullptr;
    return new (std::nothrow) int[size_t(count)];
}
} // namespace

xoHashIndex::xoHashIndex() { Init(DEFAULT_HASH_SIZE, DEFAULT_HASH_SIZE); }

xoHashIndex::xoHashIndex(int initialHashSize, int initialIndexSize) { Init(initialHashSize, initialIndexSize); }

xoHashIndex::~xoHashIndex() { Free(); }

void xoHashIndex::Init(int initialHashSize, int initialIndexSize) {
    hashSize = initialHashSize;
    hash = INVALID_INDEX;
    indexSize = initialIndexSize;
    indexChain = INVALID_INDEX;
    granularity = DEFAULT_HASH_GRANULARITY;
    // Buckets are chosen by key & hashMask, so hashSize must be a power of two for every bucket to
    // be reachable: with 1024 the mask is 1023, and key 1025 falls in bucket 1.
    hashMask = hashSize - 1;
    lookupMask = 0;
}

void xoHashIndex::Allocate(int newHashSize, int newIndexSize) {
    Free();
    hashSize = newHashSize;
    indexSize = newIndexSize;
    hashMask = hashSize - 1;
    int *newHash = NewInts(newHashSize);
    int *newChain = NewInts(newIndexSize);
    if (!newHash || !newChain) {
        // Stay unallocated: lookups keep finding nothing and Add does nothing.
        LogPrintf("xoHashIndex::Allocate: cannot allocate %i buckets and %i entries\n", newHashSize, newIndexSize);
        delete[] newHash;
        delete[] newChain;
        return;
    }
    hash = newHash;
    for (int i = 0; i < hashSize; i++) hash[i] = -1;
    indexChain = newChain;
    for (int i = 0; i < indexSize; i++) indexChain[i] = -1;
    lookupMask = -1;
}

void xoHashIndex::Free() {
    if (hash != INVALID_INDEX) {
        delete[] hash;
        hash = INVALID_INDEX;
    }
    if (indexChain != INVALID_INDEX) {
        delete[] indexChain;
        indexChain = INVALID_INDEX;
    }
    lookupMask = 0;
}

void xoHashIndex::ResizeIndex(int newIndexSize) {
    if (newIndexSize <= indexSize) return;
    // Sizes are rounded up to a multiple of granularity: 1025 with a step of 1024 leaves mod 1 and
    // gives 2048.
    const int mod = newIndexSize % granularity;
    int newSize = newIndexSize;
    if (mod) {
        // Growing to the next step must not wrap past the largest int.
        if (newIndexSize > 0x7FFFFFFF - (granularity - mod)) return;
        newSize = newIndexSize + granularity - mod;
    }
    if (indexChain == INVALID_INDEX) {
        indexSize = newSize;
        return;
    }
    int *newChain = NewInts(newSize);
    // On failure the old chain and indexSize stay as they were; Add compares indexSize again and
    // then drops the index.
    if (!newChain) {
        LogPrintf("xoHashIndex::ResizeIndex: cannot allocate %i entries\n", newSize);
        return;
    }
    for (int i = 0; i < indexSize; i++) newChain[i] = indexChain[i];
    for (int i = indexSize; i < newSize; i++) newChain[i] = -1;
    delete[] indexChain;
    indexChain = newChain;
    indexSize = newSize;
}

int xoHashIndex::GetSpread() const {
    if (hash == INVALID_INDEX) return 100;
    int *numHashItems = NewInts(hashSize);
    if (!numHashItems) return 100;
    int totalItems = 0;
    for (int i = 0; i < hashSize; i++) {
        numHashItems[i] = 0;
        for (int index = hash[i]; index >= 0; index = indexChain[index]) numHashItems[i]++;
        totalItems += numHashItems[i];
    }
    if (totalItems <= 1) {
        delete[] numHashItems;
        return 100;
    }
    // With 8 items in 4 buckets the average is 2. Counts of 5, 1, 1 and 1 miss it by 3, 1, 1 and
    // 1; a miss of one costs nothing, so error is 2 and the result is 100 - 200 / 8 = 75.
    const int average = totalItems / hashSize;
    int error = 0;
    for (int i = 0; i < hashSize; i++) {
        int e = std::abs(numHashItems[i] - average);
        if (e > 1) error += e - 1;
    }
    delete[] numHashItems;
    return 100 - (error * 100 / totalItems);
}

} // namespace vesk
