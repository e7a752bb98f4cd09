/*
 * Manages the storage of run-time sized vectors and computes their expressions. Operators place
 * results in a shared ring of temporary floats, and an assignment copies the result out and
 * rewinds the ring. That shared index means expressions must not be evaluated on several threads
 * at once.
 */
#include "xo/xoVecX.h"

#include <cmath>

#include "xo/xoHeap.h"

namespace vesk {

alignas(16) float xoVecX::temp[xoVecX::TEMP_LIMIT + 4];
float *const xoVecX::tempPtr = xoVecX::temp;
int xoVecX::tempIndex = 0;

void xoVecX::Release() {
    if (values != nullptr && capacity != -1 && !InTemp(values)) Mem_Free(values);
}

xoVecX &xoVecX::operator=(const xoVecX &a) {
    Resize(a.length);
    // Slices of the temp region may overlap, hence memmove. The rewind comes after the copy, when
    // the source is no longer needed.
    if (a.length > 0 && values != a.values) std::memmove(values, a.values, a.length * sizeof(float));
    tempIndex = 0;
    return *this;
}

void xoVecX::Resize(int length_) {
    const int alloc = Round4(length_);
    if (alloc > capacity && capacity != -1) {
        Release();
        values = static_cast<float *>(Mem_Alloc(alloc * sizeof(float)));
        capacity = alloc;
    }
    length = length_;
    ClearTail();
}

void xoVecX::UseBuffer(int length_, float *buffer) {
    Release();
    values = buffer;
    capacity = -1;
    length = length_;
    ClearTail();
}

void xoVecX::UseTemp(int length_) {
    const int alloc = Round4(length_);
    if (alloc > TEMP_LIMIT) {
        // Larger than the whole region: an owned block rather than a write past it.
        if (capacity == -1 || InTemp(values)) {
            // Forgets storage the vector does not own; Resize would refuse to replace a borrowed
            // buffer while capacity is -1.
            values = nullptr;
            capacity = 0;
        }
        Resize(length_);
        return;
    }
    Release();
    // With 1000 floats used, a request for 40 starts over at 0 and overwrites the oldest results,
    // so the live temporaries of one expression must fit in TEMP_LIMIT together.
    if (tempIndex + alloc > TEMP_LIMIT) tempIndex = 0;
    values = tempPtr + tempIndex;
    tempIndex += alloc;
    capacity = alloc;
    length = length_;
    ClearTail();
}

xoVecX xoVecX::operator-() const {
    xoVecX r;
    r.UseTemp(length);
    for (int i = 0; i < length; i++) r.values[i] = -values[i];
    return r;
}

xoVecX xoVecX::operator+(const xoVecX &a) const {
    xoVecX r;
    r.UseTemp(length);
    for (int i = 0; i < length; i++) r.values[i] = values[i] + a.values[i];
    return r;
}

xoVecX xoVecX::operator-(const xoVecX &a) const {
    xoVecX r;
    r.UseTemp(length);
    for (int i = 0; i < length; i++) r.values[i] = values[i] - a.values[i];
    return r;
}

xoVecX xoVecX::operator*(float a) const {
    xoVecX r;
    r.UseTemp(length);
    for (int i = 0; i < length; i++) r.values[i] = values[i] * a;
    return r;
}

bool xoVecX::Compare(const xoVecX &a, float epsilon) const {
    if (length != a.length) return false;
    // Written as a negated test so that a NaN counts as a difference.
    for (int i = 0; i < length; i++)
        if (!(std::fabs(values[i] - a.values[i]) <= epsilon)) return false;
    return true;
}

}  // namespace vesk
