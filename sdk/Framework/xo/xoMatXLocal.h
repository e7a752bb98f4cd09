#pragma once
// Working storage of the xoMatX operations. Small scratch lives on the
// stack; anything larger goes to the heap so a big matrix cannot run the
// stack out.

#include <cmath>

#include "xo/xoHeap.h"
#include "xo/xoMatX.h"
#include "xo/xoMath.h"

namespace vesk {

template <typename T, int LOCAL = 256>
class xoScratch {
public:
    explicit xoScratch(int n) : ptr(local), heap(nullptr) {
        if (n > LOCAL) ptr = heap = static_cast<T *>(Mem_Alloc16(n * static_cast<int>(sizeof(T))));
    }
    ~xoScratch() { if (heap != nullptr) Mem_Free16(heap); }
    xoScratch(const xoScratch &) = delete;
    xoScratch &operator=(const xoScratch &) = delete;

    T *Get() { return ptr; }
    T &operator[](int i) { return ptr[i]; }

private:
    T local[LOCAL];
    T *ptr;
    T *heap;
};

// A vector or matrix over scratch storage (borrowed, capacity -1).
class xoScratchVecX {
public:
    explicit xoScratchVecX(int n) : buffer(xoVecX::Round4(n) + 1), v(n, buffer.Get()) {}

private:
    xoScratch<float> buffer;

public:
    xoVecX v;
};

class xoScratchMatX {
public:
    xoScratchMatX(int rows, int columns) : buffer(xoMatX::Round4(rows * columns) + 1), m(rows, columns, buffer.Get()) {}

private:
    xoScratch<float> buffer;

public:
    xoMatX m;
};

// Fills the n x n inverse column by column: solve(x, e) for each unit vector e.
template <typename Solve>
void xoInverseByColumns(xoMatX &inv, int n, Solve &&solve) {
    xoScratchVecX es(n), xs(n);
    xoVecX &e = es.v, &x = xs.v;
    e.Zero();
    x.Zero();
    for (int i = 0; i < n; i++) {
        e[i] = 1.0f;
        solve(x, e);
        for (int j = 0; j < n; j++) inv[j][i] = x[j];
        e[i] = 0.0f;
    }
}

// Whether every value is a finite number. A factorisation, inverse, update or
// eigen solve whose input or result holds a NaN or an infinity reports failure
// instead of handing such values on as a success.
inline bool xoAllFiniteN(const float *p, int n) {
    for (int i = 0; i < n; i++)
        if (!std::isfinite(p[i])) return false;
    return true;
}
inline bool xoAllFinite(float f) { return std::isfinite(f); }
inline bool xoAllFinite(const xoVecX &v) { return xoAllFiniteN(v.ToFloatPtr(), v.GetSize()); }
inline bool xoAllFinite(const xoMatX &m) { return xoAllFiniteN(m.ToFloatPtr(), m.GetNumRows() * m.GetNumColumns()); }
template <typename First, typename Second, typename... Rest>
bool xoAllFinite(const First &first, const Second &second, const Rest &...rest) {
    return xoAllFinite(first) && xoAllFinite(second, rest...);
}
// The lower triangle and diagonal only: what the symmetric factorisations read and write.
inline bool xoLowerFinite(const xoMatX &m) {
    for (int i = 0; i < m.GetNumRows(); i++)
        if (!xoAllFiniteN(m[i], i + 1 < m.GetNumColumns() ? i + 1 : m.GetNumColumns())) return false;
    return true;
}

// The square root the solvers use: s * InvSqrt(s).
inline float xoSqrtX(float s) { return s * xoMath::InvSqrt(s); }

}  // namespace vesk
