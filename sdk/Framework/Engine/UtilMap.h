#pragma once
#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Engine/hash_64a.h"

// The key of a name: its 64-bit FNV-1a hash up to the first NUL.
inline unsigned long long Hash(const std::string &name) { return fnv_64a_str(name.c_str(), kFnv64aInit); }
// Tables whose owners hash the name themselves are keyed by the hash.
inline unsigned long long Hash(unsigned long long hash) { return hash; }

// A table keyed by name hash: (hash, value) pairs in ascending hash order,
// searched by bisection. The text of a name is never kept or compared.
// K is what callers hand in: a name (std::string) or a ready hash
// (unsigned long long).
template <class K, class V>
class UtilMap {
public:
    typedef std::pair<unsigned long long, V> Pair;
    typedef std::deque<Pair> Sequence;
    typedef typename Sequence::iterator iterator;
    typedef typename Sequence::const_iterator const_iterator;

    UtilMap() : locked(false) {}

    static bool IsNameLess(const Pair &a, const Pair &b) { return a.first < b.first; }

    // A copy of the value stored under name; out untouched when absent.
    bool Get(const K &name, V &out) const {
        const_iterator where;
        if (!Find(Hash(name), where)) return false;
        out = where->second;
        return true;
    }

    // Replaces a present key's value, locked or not; inserts a new key only
    // while the map is not locked.
    void Set(const K &name, const V &value) {
        unsigned long long key = Hash(name);
        iterator where;
        if (Find(key, where)) {
            where->second = value;
        } else if (!locked) {
            pairs.insert(where, Pair(key, value));
        }
    }

    // Stores every pair of batch as Set would, one after the other (a later
    // pair of the same key wins), but in one sort and one merge instead of
    // an insertion each: loading many keys takes n log n, not n squared.
    // batch is consumed.
    void SetAll(std::vector<Pair> &batch) {
        std::stable_sort(batch.begin(), batch.end(), IsNameLess);
        Sequence merged;
        typename std::vector<Pair>::iterator in = batch.begin();
        iterator old = pairs.begin();
        while (in != batch.end()) {
            typename std::vector<Pair>::iterator last = in;
            while (last + 1 != batch.end() && (last + 1)->first == in->first) ++last;
            while (old != pairs.end() && old->first < in->first) merged.push_back(std::move(*old++));
            if (old != pairs.end() && old->first == in->first) {
                merged.push_back(std::move(*old++));
                merged.back().second = std::move(last->second);
            } else if (!locked) {
                merged.push_back(std::move(*last));
            }
            in = last + 1;
        }
        while (old != pairs.end()) merged.push_back(std::move(*old++));
        pairs.swap(merged);
        batch.clear();
    }

    // where = the pair with hash, or the first with a larger one, or the end.
    bool Find(unsigned long long hash, iterator &where) {
        where = LowerBound(pairs.begin(), pairs.end(), hash);
        return where != pairs.end() && where->first == hash;
    }
    bool Find(unsigned long long hash, const_iterator &where) const {
        where = LowerBound(pairs.begin(), pairs.end(), hash);
        return where != pairs.end() && where->first == hash;
    }

    const_iterator Begin() const { return pairs.begin(); }
    const_iterator End() const { return pairs.end(); }
    iterator Begin() { return pairs.begin(); }
    iterator End() { return pairs.end(); }
    size_t Size() const { return pairs.size(); }
    bool Empty() const { return pairs.empty(); }
    // Empties the table for re-use; locked stays as it is.
    void Clear() { pairs.clear(); }

    // Owners may walk and erase the pairs directly; erasing ignores locked.
    Sequence pairs;
    // While set, Set adds no new key (owners set it around walks).
    bool locked;

private:
    template <class It>
    static It LowerBound(It first, It last, unsigned long long hash) {
        return std::lower_bound(first, last, hash,
                                [](const Pair &p, unsigned long long h) { return p.first < h; });
    }
};
