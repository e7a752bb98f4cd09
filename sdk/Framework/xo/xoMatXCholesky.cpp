// Cholesky (A = L Lt) and LDLt factorisations of symmetric matrices, in the
// lower triangle; the upper triangle is never read or written.
#include <cstring>

#include "xo/xoMatX.h"
#include "xo/xoMatXLocal.h"

namespace vesk {

//---------------------------------------------------------------- Cholesky

namespace {

// Four floats in one vector register (SSE on x86-64, NEON on ARM).
typedef float xoFloat4 __attribute__((vector_size(16)));

// Copying through memcpy puts no alignment demand on p. That matters because row r starts at
// values + r * columns, which is off a 16-byte boundary for many widths.
inline xoFloat4 Load4(const float *p) {
    xoFloat4 v;
    memcpy(&v, p, sizeof(v));
    return v;
}

inline float Sum4(xoFloat4 v) { return (v[0] + v[2]) + (v[1] + v[3]); }

// a . b over n floats, in vector partial sums; the order of the additions
// differs from a single running sum only by rounding.
inline float CholeskyDot(const float *a, const float *b, int n) {
    // Two partial sums take eight floats a step, then at most one group of four, then single
    // floats. With n = 15 the loop takes 8, the block after it 4 and the tail 3. With n = 0 the
    // result is 0.
    xoFloat4 s0 = {0.0f, 0.0f, 0.0f, 0.0f}, s1 = s0;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        s0 += Load4(a + k) * Load4(b + k);
        s1 += Load4(a + k + 4) * Load4(b + k + 4);
    }
    if (k + 4 <= n) {
        s0 += Load4(a + k) * Load4(b + k);
        k += 4;
    }
    float s = Sum4(s0 + s1);
    for (; k < n; k++) s += a[k] * b[k];
    return s;
}

}  // namespace

// Overwrites the lower triangle of A with L, row by row, and keeps the reciprocal of each diagonal
// entry so that later rows multiply where they would divide. A pivot that is not positive ends
// with false, and the rows done up to then already hold factor entries, so the caller needs its
// own copy of A to try again.
bool xoMatX::Cholesky_Factor() {
    const int n = rows;
    xoScratchVecX invs(n), panels(4 * n);
    xoVecX &invDiag = invs.v;
    // The block's four rows side by side, column by column: a product with a
    // row above is then one vector sum with no lanes to add up at its end.
    float *panel = panels.v.ToFloatPtr();
    int i0 = 0;
    // Four rows at a time: their entries left of the block depend only on
    // rows already done, so each of those rows is read once for all four.
    for (; i0 + 4 <= n; i0 += 4) {
        float *r0 = (*this)[i0], *r1 = (*this)[i0 + 1], *r2 = (*this)[i0 + 2], *r3 = (*this)[i0 + 3];
        // Forward substitution for all four rows at once: L(i,j) = (A(i,j) - sum over k < j of
        // L(i,k) L(j,k)) / L(j,j). Column j needs columns 0 to j - 1 of the block, so j has to run
        // upward.
        for (int j = 0; j < i0; j++) {
            const float *rj = (*this)[j];
            xoFloat4 a = {r0[j], r1[j], r2[j], r3[j]}, b = {0.0f, 0.0f, 0.0f, 0.0f};
            int k = 0;
            // Even and odd columns go to separate sums so that one subtraction need not wait for
            // the last. Only a starts from the matrix entries; b starts from zero, so a + b is the
            // full remainder.
            for (; k + 2 <= j; k += 2) {
                a -= Load4(panel + 4 * k) * rj[k];
                b -= Load4(panel + 4 * k + 4) * rj[k + 1];
            }
            if (k < j) a -= Load4(panel + 4 * k) * rj[k];
            const xoFloat4 l = (a + b) * invDiag[j];
            // The panel copy must be written before the next j, whose sum reads it. The four
            // scalar stores below put the same values in the matrix itself.
            memcpy(panel + 4 * j, &l, sizeof(l));
            r0[j] = l[0];
            r1[j] = l[1];
            r2[j] = l[2];
            r3[j] = l[3];
        }
        // The block's own products over the columns left of it, then the
        // few columns inside it one by one.
        xoFloat4 gc[4] = {};
        // After this loop gc[c] holds in lane r the product of block rows r and c over the columns
        // before i0. Only the entries with c <= r are used further on.
        for (int k = 0; k < i0; k++) {
            const xoFloat4 t = Load4(panel + 4 * k);
            gc[0] += t * t[0];
            gc[1] += t * t[1];
            gc[2] += t * t[2];
            gc[3] += t * t[3];
        }
        float g[4][4];
        float *const block[4] = {r0, r1, r2, r3};
        for (int c = 0; c < 4; c++)
            for (int r = 0; r < 4; r++) g[r][c] = gc[c][r];
        for (int r = 0; r < 4; r++) {
            float *ri = block[r];
            const int i = i0 + r;
            // Columns inside the block: g already covers every k below i0, so only k from i0 to j
            // - 1 is still to be subtracted. Rows go downward because row r needs the finished
            // rows above it and their invDiag.
            for (int c = 0; c < r; c++) {
                const int j = i0 + c;
                const float *rj = block[c];
                float sum = g[r][c];
                for (int k = i0; k < j; k++) sum += ri[k] * rj[k];
                ri[j] = (ri[j] - sum) * invDiag[j];
            }
            float sum = g[r][r];
            for (int k = i0; k < i; k++) sum += ri[k] * ri[k];
            const float s = ri[i] - sum;
            if (!(s > 0.0f)) return false;  // NaN fails too
            // One reciprocal root serves twice: s times 1/sqrt(s) is sqrt(s). For s = 4 invDiag is
            // 0.5 and the diagonal entry becomes 2.
            invDiag[i] = xoMath::InvSqrt(s);
            ri[i] = invDiag[i] * s;
        }
    }
    // The rows left over when n is not a multiple of four. With n = 10 the blocks cover rows 0 to
    // 7 and this loop does rows 8 and 9, using the invDiag values the blocks left behind.
    for (int i = i0; i < n; i++) {
        float *ri = (*this)[i];
        for (int j = 0; j < i; j++) ri[j] = (ri[j] - CholeskyDot(ri, (*this)[j], j)) * invDiag[j];
        const float s = ri[i] - CholeskyDot(ri, ri, i);
        if (!(s > 0.0f)) return false;
        invDiag[i] = xoMath::InvSqrt(s);
        ri[i] = invDiag[i] * s;
    }
    return true;
}

// Solves L y = b downward and then Lt x = y upward, both in x. The matrix must hold the result of
// a successful Cholesky_Factor, and x must already have room for n values. b[i] is read before
// x[i] is written and not again, so x and b may be the same vector. With L rows (2) and (1, 3) and
// b = (4, 11), y is (2, 3) and x is (0.5, 1).
void xoMatX::Cholesky_Solve(xoVecX &x, const xoVecX &b) const {
    const int n = rows;
    float *xs = x.ToFloatPtr();
    // The reciprocals first: divisions that do not wait on each other overlap,
    // where inside the substitutions each would stall the next unknown.
    xoScratchVecX invs(n);
    float *inv = invs.v.ToFloatPtr();
    for (int i = 0; i < n; i++) inv[i] = 1.0f / (*this)[i][i];
    for (int i = 0; i < n; i++) {
        const float *ri = (*this)[i];
        xs[i] = (b[i] - CholeskyDot(ri, xs, i)) * inv[i];
    }
    // Lt x = y by rows of L: each solved unknown is taken out of those before it.
    for (int i = n - 1; i >= 0; i--) {
        // Going by rows keeps the reads contiguous in the row-major storage, where a plain
        // back-substitution would step down a column of L.
        const float *ri = (*this)[i];
        const float xi = xs[i] * inv[i];
        xs[i] = xi;
        for (int j = 0; j < i; j++) xs[j] -= ri[j] * xi;
    }
}

void xoMatX::Cholesky_Inverse(xoMatX &inv) const {
    // inv must be another matrix than this one: Resize does not keep contents, and the solver
    // still reads the factor for each right-hand side.
    inv.Resize(rows, columns);
    xoInverseByColumns(inv, rows, [this](xoVecX &x, const xoVecX &e) { Cholesky_Solve(x, e); });
}

void xoMatX::Cholesky_MultiplyFactors(xoMatX &product) const {
    product.Resize(rows, columns);
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++) {
            // L is zero right of its diagonal, so terms past the smaller index drop out. For i = 2
            // and j = 5 the sum runs over k = 0 to 2, and the stored upper triangle is not
            // touched.
            const int last = i < j ? i : j;
            product[i][j] = CholeskyDot((*this)[i], (*this)[j], last + 1);
        }
}

// Turns the factor of A into the factor of A + alpha v vt, one column at a time. The first offset
// rows and entries of v are left out, as if those entries were zero. A negative alpha takes the
// product away and can leave a matrix that is not positive definite, which shows as p <= 0. A
// false from inside the loop leaves the earlier columns already changed.
bool xoMatX::Cholesky_UpdateRankOne(const xoVecX &v, float alpha, int offset) {
    if (!(xoLowerFinite(*this) && xoAllFinite(v, alpha))) return false;
    const int n = rows;
    xoScratchVecX ys(v.GetSize());
    xoVecX &y = ys.v;
    y = v;
    for (int i = offset; i < n; i++) {
        const float d = y[i];
        const float old = (*this)[i][i];
        // p is the square of the new diagonal entry. With old = 3, alpha = 1 and d = 4, p is 25,
        // the entry becomes 5, and the alpha carried to the remaining columns is 9/25.
        const float p = old * old + alpha * d * d;
        if (!(p > 0.0f)) return false;
        const float q = xoSqrtX(p);
        const float beta = alpha / p;
        (*this)[i][i] = q;
        alpha = old * old * beta;
        const float invOld = 1.0f / old;
        for (int j = i + 1; j < n; j++) {
            // m is the entry of the column scaled to a unit diagonal. y[j] must lose its part in
            // this column first, since the new entry is built from the reduced y[j]; the factor q
            // then undoes the scaling.
            const float m = invOld * (*this)[j][i];
            y[j] = y[j] - d * m;
            (*this)[j][i] = q * (m + d * beta * y[j]);
        }
    }
    return xoLowerFinite(*this);
}

namespace {

// Rank-two pass from r that adds z to row and column r (z(r) once on the
// diagonal): u1 u1t - u2 u2t with u1, u2 built around sqrt(1/2).
void SplitRowColumn(const xoVecX &z, int r, int n, xoVecX &u1, xoVecX &u2) {
    const float c = xoMath::SQRT_1OVER2;
    // The squares differ by exactly z[r] at the diagonal, the cross terms give z[j], and the equal
    // tails cancel everywhere else. For z[r] = 4 the two entries are 3c and c, and with c * c =
    // 1/2 that is 4.5 - 0.5 = 4.
    u1[r] = c * (z[r] * 0.5f + 1.0f);
    u2[r] = c * (z[r] * 0.5f - 1.0f);
    for (int j = r + 1; j < n; j++) u1[j] = u2[j] = c * z[j];
}

}  // namespace

// Adds v to row r and to column r of A, with v[r] counted once on the diagonal. Rows above r keep
// their factor entries. Row r left of the diagonal is solved anew, and the part from the diagonal
// on is repaired by one added and one subtracted rank-one term.
bool xoMatX::Cholesky_UpdateRowColumn(const xoVecX &v, int r) {
    if (!(xoLowerFinite(*this) && xoAllFinite(v))) return false;
    const int n = rows;
    if (r == 0 && n == 1) {
        const float p = (*this)[0][0] * (*this)[0][0] + v[0];
        if (!(p > 0.0f)) return false;
        (*this)[0][0] = xoSqrtX(p);
        return xoLowerFinite(*this);
    }
    xoScratchVecX zs(n), olds(n), u1s(n), u2s(n);
    xoVecX &z = zs.v, &old = olds.v, &u1 = u1s.v, &u2 = u2s.v;
    if (r == 0) {
        for (int j = 0; j < n; j++) z[j] = v[j];
    } else {
        // Rebuilds row r of the old A from the factor. This has to finish before the next loop
        // overwrites row r of L.
        const float *rr = (*this)[r];
        for (int j = 0; j < n; j++) {
            const int last = r < j ? r : j;
            float s = 0.0f;
            for (int k = 0; k <= last; k++) s += rr[k] * (*this)[j][k];
            old[j] = s;
        }
        float *row = (*this)[r];
        // The new row r comes from forward substitution against the rows above it, which do not
        // change.
        for (int i = 0; i < r; i++) {
            float s = old[i] + v[i];
            for (int k = 0; k < i; k++) s -= row[k] * (*this)[i][k];
            row[i] = s / (*this)[i][i];
        }
        // With no rows below, only the diagonal entry remains, and the rank-one passes are not
        // needed.
        if (r == n - 1) {
            float s = old[r] + v[r];
            for (int k = 0; k < r; k++) s -= row[k] * row[k];
            if (!(s > 0.0f)) return false;
            row[r] = xoSqrtX(s);
            return xoLowerFinite(*this);
        }
        // z is the change still owed to row r of the trailing block: the wanted entries less what
        // the new row and the old column r of L already give. row[r] still holds the old diagonal
        // here, and the passes below start from it.
        for (int j = r; j < n; j++) {
            float s = old[j];
            for (int k = 0; k <= r; k++) s -= row[k] * (*this)[j][k];
            z[j] = s + v[j];
        }
    }
    SplitRowColumn(z, r, n, u1, u2);
    // Both rank-one passes run in one sweep. The added term goes first, so that the pivot grows
    // before the subtracted term shrinks it; a p2 that is not positive means the changed matrix
    // has no Cholesky factor.
    float a1 = 1.0f, a2 = -1.0f;
    for (int i = r; i < n; i++) {
        const float d1 = u1[i], d2 = u2[i], g = (*this)[i][i];
        const float p1 = g * g + a1 * d1 * d1;
        if (!(p1 > 0.0f)) return false;
        const float b1 = a1 / p1;
        a1 = g * g * b1;
        const float p2 = p1 + a2 * d2 * d2;
        if (!(p2 > 0.0f)) return false;
        const float q = xoSqrtX(p2);
        const float b2 = a2 / p2;
        (*this)[i][i] = q;
        a2 = p1 * b2;
        const float invG = 1.0f / g;
        for (int j = i + 1; j < n; j++) {
            // m leaves the first pass as the unit-diagonal entry of the intermediate factor, and
            // the second pass must start from that value, not from the stored one.
            float m = invG * (*this)[j][i];
            u1[j] -= d1 * m;
            m += d1 * b1 * u1[j];
            u2[j] -= d2 * m;
            (*this)[j][i] = q * (m + d2 * b2 * u2[j]);
        }
    }
    return xoLowerFinite(*this);
}

// Appends a row and column to A: v holds the new row, with its last entry on the diagonal. The
// matrix has already grown when the pivot is tested, so a false leaves it at the larger size.
bool xoMatX::Cholesky_UpdateIncrement(const xoVecX &v) {
    if (!(xoLowerFinite(*this) && xoAllFinite(v))) return false;
    ChangeSize(rows + 1, columns + 1, false);
    const int N = rows;
    // The pointer is taken after ChangeSize, since resizing may move the storage.
    float *last = (*this)[N - 1];
    // The new row doubles as y: each entry is final once computed.
    for (int i = 0; i < N - 1; i++) {
        float s = v[i];
        for (int j = 0; j < i; j++) s -= (*this)[i][j] * last[j];
        last[i] = s / (*this)[i][i];
    }
    // What the new row leaves of the diagonal. With L = (2) and v = (6, 13), last[0] is 3 and s is
    // 13 - 9 = 4, so the new diagonal entry is 2.
    float s = v[N - 1];
    for (int j = 0; j < N - 1; j++) s -= last[j] * last[j];
    if (!(s > 0.0f)) return false;
    last[N - 1] = xoSqrtX(s);
    return xoLowerFinite(*this);
}

// v must be row r of the A now factored. Adding the unit row minus v turns row and column r of A
// into those of the identity. L then has only a 1 on the diagonal there, and striking out that row
// and column leaves the exact factor of the smaller matrix.
bool xoMatX::Cholesky_UpdateDecrement(const xoVecX &v, int r) {
    if (!(xoLowerFinite(*this) && xoAllFinite(v))) return false;
    xoScratchVecX ss(rows);
    xoVecX &s = ss.v;
    s = -v;
    s[r] += 1.0f;
    if (!Cholesky_UpdateRowColumn(s, r)) return false;
    RemoveRowColumn(r);
    return xoLowerFinite(*this);
}

//---------------------------------------------------------------- LDLt

bool xoMatX::LDLT_Factor() {
    if (!xoLowerFinite(*this)) return false;
    const int n = rows;
    xoScratchVecX ws(n);
    xoVecX &w = ws.v;
    // Each step finds pivot i from row i and then fills column i below it. The 1s on the diagonal
    // of L are implied, and D takes their place in storage. There are no row exchanges, and
    // negative pivots are accepted: for rows (2, 4) and (4, 5) the pivots are 2 and 5 - 2 * 4 =
    // -3.
    for (int i = 0; i < n; i++) {
        const float *ri = (*this)[i];
        float d = ri[i];
        for (int j = 0; j < i; j++) {
            w[j] = ri[j] * (*this)[j][j];
            d -= ri[j] * w[j];
        }
        if (d == 0.0f) return false;
        (*this)[i][i] = d;
        const float invD = 1.0f / d;
        // w still holds row i of L times D from the loop above, so each entry below the pivot
        // costs one plain dot product.
        for (int j = i + 1; j < n; j++) {
            float *rj = (*this)[j];
            float s = rj[i];
            for (int k = 0; k < i; k++) s -= rj[k] * w[k];
            rj[i] = invD * s;
        }
    }
    return xoLowerFinite(*this);
}

void xoMatX::LDLT_Solve(xoVecX &x, const xoVecX &b) const {
    const int n = rows;
    // Three passes in x: L with its implied unit diagonal, then D, then Lt. As in Cholesky_Solve,
    // x and b may be the same vector, and x must already have n entries.
    for (int i = 0; i < n; i++) {
        const float *ri = (*this)[i];
        float s = b[i];
        for (int j = 0; j < i; j++) s -= ri[j] * x[j];
        x[i] = s;
    }
    for (int i = 0; i < n; i++) x[i] = x[i] / (*this)[i][i];
    for (int i = n - 2; i >= 0; i--) {
        float s = x[i];
        for (int j = i + 1; j < n; j++) s -= (*this)[j][i] * x[j];
        x[i] = s;
    }
}

void xoMatX::LDLT_Inverse(xoMatX &inv) const {
    inv.Resize(rows, columns);
    xoInverseByColumns(inv, rows, [this](xoVecX &x, const xoVecX &e) { LDLT_Solve(x, e); });
}

void xoMatX::LDLT_UnpackFactors(xoMatX &L, xoMatX &D) const {
    // L and D must be matrices other than this one, because they are cleared before the factor is
    // read.
    L.Zero(rows, columns);
    D.Zero(rows, columns);
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < i; j++) L[i][j] = (*this)[i][j];
        L[i][i] = 1.0f;
        D[i][i] = (*this)[i][i];
    }
}

void xoMatX::LDLT_MultiplyFactors(xoMatX &product) const {
    const int n = rows;
    product.Resize(rows, columns);
    xoScratchVecX ws(n);
    xoVecX &w = ws.v;
    for (int i = 0; i < n; i++) {
        const float *ri = (*this)[i];
        for (int k = 0; k < i; k++) w[k] = ri[k] * (*this)[k][k];
        for (int j = 0; j < n; j++) {
            const float *rj = (*this)[j];
            float s;
            // This is the term with k at the smaller of i and j, where one factor is the implied 1
            // of L; the stored diagonal entry is D and must not be read as L. The loop below adds
            // the terms before it.
            if (j < i) s = rj[j] * ri[j];
            else if (j == i) s = ri[i];
            else s = ri[i] * rj[i];
            const int last = i < j ? i : j;
            for (int k = 0; k < last; k++) s += rj[k] * w[k];
            product[i][j] = s;
        }
    }
}

// The rank-one update of Cholesky_UpdateRankOne without the square roots: p is the new entry of D
// itself. It may be negative, but zero ends with false, with that zero already stored.
bool xoMatX::LDLT_UpdateRankOne(const xoVecX &v, float alpha, int offset) {
    if (!(xoLowerFinite(*this) && xoAllFinite(v, alpha))) return false;
    const int n = rows;
    xoScratchVecX ys(v.GetSize());
    xoVecX &y = ys.v;
    y = v;
    for (int i = offset; i < n; i++) {
        const float d = y[i];
        const float old = (*this)[i][i];
        const float p = old + alpha * d * d;
        (*this)[i][i] = p;
        if (p == 0.0f) return false;
        const float beta = alpha / p;
        alpha = old * beta;
        for (int j = i + 1; j < n; j++) {
            const float l = (*this)[j][i];
            // y[j] is reduced by the old l before the new l is formed from it; swapping the two
            // steps would give a wrong column.
            y[j] -= d * l;
            (*this)[j][i] = l + d * beta * y[j];
        }
    }
    return xoLowerFinite(*this);
}

bool xoMatX::LDLT_UpdateRowColumn(const xoVecX &v, int r) {
    if (!(xoLowerFinite(*this) && xoAllFinite(v))) return false;
    const int n = rows;
    if (r == 0 && n == 1) {
        (*this)[0][0] += v[0];
        return xoLowerFinite(*this);
    }
    xoScratchVecX zs(n), olds(n), u1s(n), u2s(n), ws(n), ys(n);
    xoVecX &z = zs.v, &old = olds.v, &u1 = u1s.v, &u2 = u2s.v, &w = ws.v, &y = ys.v;
    if (r == 0) {
        for (int j = 0; j < n; j++) z[j] = v[j];
    } else {
        float *row = (*this)[r];
        // w is the old row r of L times D, used to rebuild row r of the old A before that row is
        // replaced.
        for (int k = 0; k < r; k++) w[k] = row[k] * (*this)[k][k];
        for (int j = 0; j < n; j++) {
            const float *rj = (*this)[j];
            float s;
            int last;
            if (j < r) {
                s = rj[j] * row[j];
                last = j;
            } else if (j == r) {
                s = row[r];
                last = r;
            } else {
                s = row[r] * rj[r];
                last = r;
            }
            for (int k = 0; k < last; k++) s += rj[k] * w[k];
            old[j] = s;
        }
        // y keeps the new row still multiplied by D, so the substitution needs no extra products;
        // dividing by the pivot gives the entry of L.
        for (int i = 0; i < r; i++) {
            float s = old[i] + v[i];
            for (int k = 0; k < i; k++) s -= (*this)[i][k] * y[k];
            y[i] = s;
            row[i] = s / (*this)[i][i];
        }
        if (r == n - 1) {
            float s = old[r] + v[r];
            for (int k = 0; k < r; k++) s -= row[k] * y[k];
            if (s == 0.0f) return false;
            row[r] = s;
            return xoLowerFinite(*this);
        }
        // w has to be formed again, because row r of L has changed since the first time.
        for (int k = 0; k < r; k++) w[k] = row[k] * (*this)[k][k];
        for (int j = r; j < n; j++) {
            const float *rj = (*this)[j];
            // row[r] is still the old pivot. For j == r the matching entry of L is the implied 1,
            // so the pivot stands alone.
            float s = old[j] + v[j] - (j == r ? row[r] : row[r] * rj[r]);
            for (int k = 0; k < r; k++) s -= rj[k] * w[k];
            z[j] = s;
        }
    }
    SplitRowColumn(z, r, n, u1, u2);
    float a1 = 1.0f, a2 = -1.0f;
    // The same double pass as in Cholesky_UpdateRowColumn, on D directly. Only a zero pivot stops
    // it, after either the added or the subtracted term.
    for (int i = r; i < n; i++) {
        const float d1 = u1[i], d2 = u2[i], dOld = (*this)[i][i];
        const float p1 = dOld + a1 * d1 * d1;
        if (p1 == 0.0f) return false;
        const float b1 = a1 / p1;
        a1 = dOld * b1;
        const float p2 = p1 + a2 * d2 * d2;
        if (p2 == 0.0f) return false;
        const float b2 = a2 / p2;
        (*this)[i][i] = p2;
        a2 = p1 * b2;
        for (int j = i + 1; j < n; j++) {
            float l = (*this)[j][i];
            u1[j] -= d1 * l;
            l += d1 * b1 * u1[j];
            u2[j] -= d2 * l;
            (*this)[j][i] = l + d2 * b2 * u2[j];
        }
    }
    return xoLowerFinite(*this);
}

bool xoMatX::LDLT_UpdateIncrement(const xoVecX &v) {
    if (!(xoLowerFinite(*this) && xoAllFinite(v))) return false;
    ChangeSize(rows + 1, columns + 1, false);
    const int N = rows;
    xoScratchVecX ys(N);
    xoVecX &y = ys.v;
    // y is the new row of L times D; dividing by the pivots comes afterwards. With a single pivot
    // 2 and v = (6, 13), y[0] is 6, last[0] is 3 and the new pivot is 13 - 3 * 6 = -5, which is
    // accepted.
    for (int i = 0; i < N - 1; i++) {
        float s = v[i];
        for (int j = 0; j < i; j++) s -= (*this)[i][j] * y[j];
        y[i] = s;
    }
    float *last = (*this)[N - 1];
    float s = v[N - 1];
    for (int j = 0; j < N - 1; j++) {
        last[j] = y[j] / (*this)[j][j];
        s -= last[j] * y[j];
    }
    if (s == 0.0f) return false;
    last[N - 1] = s;
    return xoLowerFinite(*this);
}

bool xoMatX::LDLT_UpdateDecrement(const xoVecX &v, int r) {
    if (!(xoLowerFinite(*this) && xoAllFinite(v))) return false;
    // Works as Cholesky_UpdateDecrement does: v must be row r of A, which is first turned into a
    // unit row so that it can be cut out without touching the other factors.
    xoScratchVecX ss(rows);
    xoVecX &s = ss.v;
    s = -v;
    s[r] += 1.0f;
    if (!LDLT_UpdateRowColumn(s, r)) return false;
    RemoveRowColumn(r);
    return xoLowerFinite(*this);
}

}  // namespace vesk
