// LU factorisation with optional partial pivoting, and its updates.
#include <cmath>

#include "xo/xoMatX.h"
#include "xo/xoMatXLocal.h"

namespace vesk {

// Eliminates in place: the multipliers of L go below the diagonal, its ones are implied, and U
// takes the rest. With an index, {{2,1},{4,3}} swaps its rows and ends as {4,3} and {0.5,-0.5},
// with index {1,0} and determinant -1 * 4 * -0.5 = 2. A false return can leave the matrix partly
// factored.
bool xoMatX::LU_Factor(int *index, float *det) {
    if (!xoAllFinite(*this)) return false;
    if (index != nullptr)
        for (int i = 0; i < rows; i++) index[i] = i;
    float d = 1.0f;
    const int k = rows < columns ? rows : columns;
    for (int i = 0; i < k; i++) {
        int p = i;
        // The last row has nothing below it to swap with, so it takes the plain zero test, as
        // every step does when index is null.
        if (index != nullptr && i < rows - 1) {
            float best = std::fabs((*this)[i][i]);
            for (int j = i + 1; j < rows; j++) {
                const float a = std::fabs((*this)[j][i]);
                if (a > best) {
                    best = a;
                    p = j;
                }
            }
            if (best == 0.0f) return false;
        } else if ((*this)[i][i] == 0.0f) {
            return false;
        }
        if (p != i) {
            // Whole rows are exchanged, stored multipliers included, so index[i] keeps naming the
            // original row that now sits in row i.
            const int t = index[i];
            index[i] = index[p];
            index[p] = t;
            float *a = (*this)[i], *b = (*this)[p];
            for (int c = 0; c < columns; c++) {
                const float f = a[c];
                a[c] = b[c];
                b[c] = f;
            }
            d = -d;
        }
        const float *pivot = (*this)[i];
        const float s = 1.0f / pivot[i];
        for (int j = i + 1; j < rows; j++) (*this)[j][i] *= s;
        // At the last step there are no rows below or no columns to the right, so nothing is left
        // to eliminate.
        if (i < k - 1) {
            for (int j = i + 1; j < rows; j++) {
                float *row = (*this)[j];
                const float m = row[i];
                for (int c = i + 1; c < columns; c++) row[c] -= m * pivot[c];
            }
        }
    }
    if (det != nullptr) {
        for (int i = 0; i < rows; i++) d *= (*this)[i][i];
        *det = d;
    }
    // Only a factor that is not finite fails: finite factors whose product
    // overflows give a determinant of +-infinity, which is no reason to call
    // the matrix singular.
    return xoAllFinite(*this);
}

// Substitutes forward through L, then backward through U, whose diagonal must be nonzero. With an
// index, x and b must be separate vectors, because x[0] is written before later rows fetch their
// b[index[i]].
void xoMatX::LU_Solve(xoVecX &x, const xoVecX &b, const int *index) const {
    const int n = rows;
    for (int i = 0; i < n; i++) {
        const float *row = (*this)[i];
        float s = b[index != nullptr ? index[i] : i];
        for (int j = 0; j < i; j++) s -= row[j] * x[j];
        x[i] = s;
    }
    for (int i = n - 1; i >= 0; i--) {
        const float *row = (*this)[i];
        float s = x[i];
        for (int j = i + 1; j < n; j++) s -= row[j] * x[j];
        x[i] = s / row[i];
    }
}

void xoMatX::LU_Inverse(xoMatX &inv, const int *index) const {
    inv.Resize(rows, columns);
    // Each solve applies index, so the result inverts the matrix in its original row order. inv
    // must be another matrix, as its columns are written while the factors are still being read.
    xoInverseByColumns(inv, rows, [this, index](xoVecX &x, const xoVecX &e) { LU_Solve(x, e, index); });
}

void xoMatX::LU_UnpackFactors(xoMatX &L, xoMatX &U) const {
    L.Zero(rows, columns);
    U.Zero(rows, columns);
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < i && j < columns; j++) L[i][j] = (*this)[i][j];
        if (i < columns) L[i][i] = 1.0f;
        for (int j = i; j < columns; j++) U[i][j] = (*this)[i][j];
    }
}

void xoMatX::LU_MultiplyFactors(xoMatX &m, const int *index) const {
    m.Resize(rows, columns);
    for (int r = 0; r < rows; r++) {
        // Factor row r came from original row index[r], so writing there undoes the row exchanges.
        float *out = m[index != nullptr ? index[r] : r];
        const float *row = (*this)[r];
        for (int c = 0; c < columns; c++) {
            float s = r <= c ? row[c] : 0.0f;
            // Stops where either factor runs out. For r = 2, c = 1 the sum is L[2][0] * U[0][1] +
            // L[2][1] * U[1][1]; for r = 1, c = 2 it is U[1][2], from the implied one, plus
            // L[1][0] * U[0][2].
            const int last = c < r - 1 ? c : r - 1;
            for (int k = 0; k <= last; k++) s += row[k] * (*this)[k][c];
            out[c] = s;
        }
    }
}

// Turns the factors of A into those of A + alpha * v * transpose(w) in one sweep. index only
// brings v into factor order; no rows are exchanged, so a pivot that becomes zero ends the update
// with false, the rows before it already changed.
bool xoMatX::LU_UpdateRankOne(const xoVecX &v, const xoVecX &w, float alpha, int *index) {
    if (!xoAllFinite(*this, v, w, alpha)) return false;
    xoScratchVecX ys(rows), zs(w.GetSize());
    xoVecX &y = ys.v, &z = zs.v;
    for (int i = 0; i < rows; i++) y[i] = alpha * v[index != nullptr ? index[i] : i];
    z = w;
    const int k = rows < columns ? rows : columns;
    for (int i = 0; i < k; i++) {
        float *row = (*this)[i];
        const float d = row[i] + z[i] * y[i];
        if (d == 0.0f) return false;
        row[i] = d;
        const float s = z[i] / d;
        for (int c = i + 1; c < columns; c++) {
            const float u = row[c] + y[i] * z[c];
            z[c] = z[c] - s * u;
            row[c] = u;
        }
        for (int j = i + 1; j < rows; j++) {
            // y[j] has to be reduced with the old multiplier, before the next statement replaces
            // it.
            y[j] = y[j] - y[i] * (*this)[j][i];
            (*this)[j][i] = (*this)[j][i] + s * y[j];
        }
    }
    return xoAllFinite(*this);
}

// Adds v to column r and w to row r, as two rank-one updates merged into one sweep. Element [r][r]
// receives both v[r] and w[r], so a caller normally leaves one of them zero.
bool xoMatX::LU_UpdateRowColumn(const xoVecX &v, const xoVecX &w, int r, int *index) {
    if (!xoAllFinite(*this, v, w)) return false;
    // p is the factor row that holds original row r; v is an original column and gets permuted,
    // while w runs along columns and does not.
    int p = r;
    if (index != nullptr) {
        for (int i = 0; i < rows; i++)
            if (index[i] == r) {
                p = i;
                break;
            }
    }
    const int n = rows > columns ? rows : columns;
    xoScratchVecX y1s(n), z1s(n), y2s(n), z2s(n);
    xoVecX &y1 = y1s.v, &z1 = z1s.v, &y2 = y2s.v, &z2 = z2s.v;
    for (int i = 0; i < rows; i++) y1[i] = v[index != nullptr ? index[i] : i];
    z1.Zero();
    z1[r] = 1.0f;
    y2.Zero();
    y2[p] = 1.0f;
    for (int i = 0; i < columns; i++) z2[i] = w[i];

    // Before this point z1 and y2 are still zero, so the general step shrinks to one changed
    // element in column r of U and one in row p of L.
    const int first = p < r ? p : r;
    for (int i = 0; i < first; i++) {
        float *row = (*this)[i];
        const float s = z2[i] / row[i];
        row[r] += y1[i];
        for (int c = i + 1; c < columns; c++) z2[c] -= s * row[c];
        for (int j = i + 1; j < rows; j++) y1[j] -= y1[i] * (*this)[j][i];
        (*this)[p][i] += s;
    }
    const int k = rows < columns ? rows : columns;
    for (int i = first; i < k; i++) {
        float *row = (*this)[i];
        const float d1 = row[i] + z1[i] * y1[i];
        if (d1 == 0.0f) return false;
        const float s1 = z1[i] / d1;
        const float d2 = d1 + y2[i] * z2[i];
        if (d2 == 0.0f) return false;
        row[i] = d2;
        const float s2 = z2[i] / d2;
        for (int c = i + 1; c < columns; c++) {
            const float u1 = row[c] + y1[i] * z1[c];
            z1[c] -= s1 * u1;
            const float u2 = u1 + y2[i] * z2[c];
            z2[c] -= s2 * u2;
            row[c] = u2;
        }
        for (int j = i + 1; j < rows; j++) {
            y1[j] -= y1[i] * (*this)[j][i];
            // l1 is the multiplier after the first update only. The second update must start from
            // it, just as u2 starts from u1 above.
            const float l1 = (*this)[j][i] + s1 * y1[j];
            y2[j] -= y2[i] * l1;
            (*this)[j][i] = l1 + s2 * y2[j];
        }
    }
    return xoAllFinite(*this);
}

// Borders the matrix with column v and row w. v needs n + 1 entries, the last being the new
// corner, and index needs room for one more.
bool xoMatX::LU_UpdateIncrement(const xoVecX &v, const xoVecX &w, int *index) {
    if (!xoAllFinite(*this, v, w)) return false;
    const int n = rows;
    ChangeSize(n + 1, n + 1, true);
    float *last = (*this)[n];
    for (int i = 0; i < n; i++) {
        float s = w[i];
        // Solves last * U = w from left to right, which gives the new row of L; the old factors
        // stay as they are.
        for (int j = 0; j < i; j++) s -= last[j] * (*this)[j][i];
        last[i] = s / (*this)[i][i];
    }
    if (index != nullptr) index[n] = n;
    for (int i = 0; i <= n; i++) {
        float s = v[index != nullptr ? index[i] : i];
        for (int j = 0; j < i; j++) s -= (*this)[i][j] * (*this)[j][n];
        (*this)[i][n] = s;
    }
    return xoAllFinite(*this);
}

// Turns row and column r into those of the identity, after which they can be dropped without
// touching the rest. v is column r and w row r of the original matrix; with an index, u must be
// original row index[r], as index stands on entry.
bool xoMatX::LU_UpdateDecrement(const xoVecX &v, const xoVecX &w, const xoVecX &u, int r, int *index) {
    if (!xoAllFinite(*this, v, w, u)) return false;
    const int n = rows;
    xoScratchVecX ss(n), ts(n);
    xoVecX &s = ss.v, &t = ts.v;
    if (index == nullptr) {
        s = -v;
        t = -w;
        s[r] += 1.0f;
        t[r] = 0.0f;
        if (!LU_UpdateRowColumn(s, t, r, nullptr)) return false;
        RemoveRowColumn(r);
        return xoAllFinite(*this);
    }
    int p = 0;
    for (int i = 0; i < n; i++)
        if (index[i] == r) {
            p = i;
            break;
        }
    s = -v;
    t = -u;
    if (p != r) {
        // Row and column r must leave the factors at the same position, so index is changed to
        // make factor row r stand for original row r. The factors now describe a matrix with two
        // rows swapped, hence the same swap in s and the use of u for row r.
        const float f = s[index[r]];
        s[index[r]] = s[index[p]];
        s[index[p]] = f;
        const int k = index[r];
        index[r] = index[p];
        index[p] = k;
    }
    s[r] += 1.0f;
    t[r] = 0.0f;
    if (!LU_UpdateRowColumn(s, t, r, index)) return false;
    if (p != r) {
        s.Zero();
        s[index[p]] = 1.0f;
        // The other swapped row still holds the values of w; adding u - w gives it its own.
        t = u - w;
        if (!LU_UpdateRankOne(s, t, 1.0f, index)) return false;
    }
    // Closes the gap and renumbers the rows after r: with r = 1, {2,1,3,0} becomes {2,3,0} and
    // then {1,2,0}.
    for (int i = r; i < n - 1; i++) index[i] = index[i + 1];
    for (int i = 0; i < n - 1; i++)
        if (index[i] > r) index[i]--;
    RemoveRowColumn(r);
    return xoAllFinite(*this);
}

}  // namespace vesk
