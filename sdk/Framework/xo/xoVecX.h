#pragma once
// Dense float vector whose length is chosen at run time. Storage is owned
// (Mem_Alloc), borrowed from the caller (capacity -1, never released or
// replaced) or a slice of the class's temp region, which holds the results
// of vector expressions until the next assignment of any xoVecX.

#include <cstring>

namespace vesk {

class xoVecX {
public:
    // Floats in the shared region for expression results.
    static constexpr int TEMP_LIMIT = 1024;

    xoVecX() : length(0), capacity(0), values(nullptr) {}
    explicit xoVecX(int length_) : xoVecX() { Resize(length_); }
    xoVecX(int length_, float *buffer) : xoVecX() { UseBuffer(length_, buffer); }
    xoVecX(const xoVecX &a) : xoVecX() { *this = a; }
    ~xoVecX() { Release(); }

    xoVecX &operator=(const xoVecX &a);

    float operator[](int i) const { return values[i]; }
    float &operator[](int i) { return values[i]; }

    // Expression results live in the temp region.
    xoVecX operator-() const;
    xoVecX operator+(const xoVecX &a) const;
    xoVecX operator-(const xoVecX &a) const;
    xoVecX operator*(float a) const;

    // Grows the storage when needed; contents are neither kept nor set.
    void Resize(int length_);
    // Takes a caller's buffer of at least Round4(length_) floats.
    void UseBuffer(int length_, float *buffer);
    // Places the vector in the temp region.
    void UseTemp(int length_);
    void Zero() { if (length > 0) std::memset(values, 0, length * sizeof(float)); }
    void Zero(int length_) { Resize(length_); Zero(); }

    bool Compare(const xoVecX &a, float epsilon) const;

    int GetSize() const { return length; }
    int GetCapacity() const { return capacity; }
    const float *ToFloatPtr() const { return values; }
    float *ToFloatPtr() { return values; }

    static int Round4(int n) { return (n + 3) & ~3; }
    static bool InTemp(const float *p) { return p >= tempPtr && p < tempPtr + TEMP_LIMIT; }

    alignas(16) static float temp[TEMP_LIMIT + 4];
    static float *const tempPtr;
    static int tempIndex;

private:
    int length;
    int capacity;  // -1: borrowed
    float *values;

    void ClearTail() {
        for (int i = length; i < Round4(length); i++) values[i] = 0.0f;
    }
    void Release();
};

}  // namespace vesk
