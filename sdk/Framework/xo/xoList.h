/*
 * Keeps elements in one heap array that grows in steps of granularity and is replaced as a whole
 * whenever its capacity changes. Append calls Resize when the array is missing or full, and Resize
 * copies what fits and frees the old block. Pointers and references to elements therefore last
 * only until the next call that reallocates, Sort included. Slots from count up to capacity are
 * constructed but hold no list element.
 */
#pragma once
// The core library's growable array. Elements are always copied with their
// own assignment, never moved bitwise: an xoStr points into its own inline
// buffer, so a bitwise move would leave it pointing into another slot.
#include <cstdlib>

namespace vesk {

template <class type>
class xoList {
public:
    explicit xoList(int newGranularity = 16)
        : count(0), capacity(0), granularity(newGranularity), elements(nullptr) {}
    xoList(const xoList &other) : count(0), capacity(0), granularity(16), elements(nullptr) {
        *this = other;
    }
    ~xoList() { Clear(); }

    xoList &operator=(const xoList &other);

    int Append(const type &element);
    void Clear();
    void RemoveIndex(int i);
    void SetGranularity(int g);
    void Resize(int n);
    // Sorts through an array of element pointers; compare receives two
    // pointers to element pointers, as the C library's sort hands them.
    void Sort(int (*compare)(const void *, const void *));

    int Count() const { return count; }
    int Capacity() const { return capacity; }
    int Granularity() const { return granularity; }
    type &operator[](int i) { return elements[i]; }
    const type &operator[](int i) const { return elements[i]; }

protected:
    int count;
    int capacity;
    int granularity;
    type *elements;
};

template <class type>
xoList<type> &xoList<type>::operator=(const xoList &other) {
    // Without this test Clear would free the very elements about to be copied.
    if (this == &other) return *this;
    Clear();
    count = other.count;
    capacity = other.capacity;
    granularity = other.granularity;
    if (capacity) {
        elements = new type[capacity];
        for (int i = 0; i < count; i++) elements[i] = other.elements[i];
    }
    return *this;
}

template <class type>
void xoList<type>::Clear() {
    delete[] elements;
    elements = nullptr;
    count = 0;
    capacity = 0;
}

template <class type>
void xoList<type>::Resize(int n) {
    if (n <= 0) {
        Clear();
        return;
    }
    if (n == capacity) return;
    type *old = elements;
    elements = new type[n];
    // Shrinking below count drops the elements at the end.
    if (count > n) count = n;
    for (int i = 0; i < count; i++) elements[i] = old[i];
    delete[] old;
    capacity = n;
}

template <class type>
void xoList<type>::SetGranularity(int g) {
    granularity = g;
    if (elements && g > 0) {
        // Rounds count up to a multiple of g, which can also shrink the array: count 17 and g 8
        // give 24.
        int newSize = count + g - 1;
        newSize -= newSize % g;
        Resize(newSize);
    }
}

template <class type>
int xoList<type>::Append(const type &element) {
    if (!elements) {
        if (granularity <= 0)
            Clear();
        else
            Resize(granularity);
    }
    if (count == capacity) {
        if (granularity <= 0) granularity = 16;
        int newSize = capacity + granularity;
        // Rounding down still lands above the old capacity: 20 with granularity 16 gives 36 - 4 =
        // 32.
        Resize(newSize - newSize % granularity);
    }
    elements[count] = element;
    return count++;
}

template <class type>
void xoList<type>::RemoveIndex(int i) {
    if (i < 0 || i >= count) return;
    count--;
    // Order is kept; the vacated last slot holds its old value until it is overwritten or the
    // array is freed.
    for (int j = i; j < count; j++) elements[j] = elements[j + 1];
}

template <class type>
void xoList<type>::Sort(int (*compare)(const void *, const void *)) {
    if (count <= 0) return;
    // qsort moves raw bytes, so it gets pointers, and the elements are then assigned in sorted
    // order into a new array.
    type **order = new type *[count];
    for (int i = 0; i < count; i++) order[i] = &elements[i];
    qsort(order, (size_t)count, sizeof(type *), compare);
    int g = granularity > 0 ? granularity : 16;
    int newCapacity = count + g - 1;
    newCapacity -= newCapacity % g;
    type *sorted = new type[newCapacity];
    for (int i = 0; i < count; i++) sorted[i] = *order[i];
    delete[] order;
    delete[] elements;
    elements = sorted;
    capacity = newCapacity;
}

}  // namespace vesk
