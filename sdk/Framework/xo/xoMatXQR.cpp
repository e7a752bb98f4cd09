// Householder QR: compact form in place for solving, explicit Q and R kept
// current by Givens rotations under updates.
#include <cmath>

#include "Util/Log.h"
#include "xo/xoMatX.h"
#include "xo/xoMatXLocal.h"

namespace vesk {

// Stores reflection vector k in column k from the diagonal down, R's upper part above it, and R's
// diagonal in d. Reflection k subtracts (v.x / c[k]) * v from x. A column {3,4} scales to
// {0.75,1}, giving sigma 1.25, v = {2,1}, c = 2.5 and d = -5. Entry n - 1 of c is not set.
bool xoMatX::QR_Factor(xoVecX &c, xoVecX &d) {
    const int n = rows;
    if (n < 1) {
        LogPrintf("xoMatX::QR_Factor: empty matrix\n");
        return false;
    }
    if (!xoAllFinite(*this)) return false;
    bool singular = false;
    for (int k = 0; k < n - 1; k++) {
        float scale = 0.0f;
        for (int i = k; i < n; i++) {
            const float a = std::fabs((*this)[i][k]);
            if (a > scale) scale = a;
        }
        if (scale == 0.0f) {
            // A zero c marks a step without a reflection, which BuildQ skips. Factoring goes on,
            // so the factors can still be unpacked although the result is false.
            c[k] = d[k] = 0.0f;
            singular = true;
            continue;
        }
        const float invScale = 1.0f / scale;
        float s = 0.0f;
        for (int i = k; i < n; i++) {
            (*this)[i][k] = invScale * (*this)[i][k];
            s += (*this)[i][k] * (*this)[i][k];
        }
        float sigma = xoSqrtX(s);
        // Giving sigma the sign of the pivot makes the addition below grow the pivot instead of
        // cancelling it, so c[k] cannot become zero through subtraction.
        if ((*this)[k][k] < 0.0f) sigma = -sigma;
        (*this)[k][k] += sigma;
        c[k] = sigma * (*this)[k][k];
        // The column was divided by scale, so scale is put back here; c[k] and the stored vector
        // stay in scaled units, where the factor cancels out.
        d[k] = -scale * sigma;
        for (int j = k + 1; j < n; j++) {
            float t = 0.0f;
            for (int i = k; i < n; i++) t += (*this)[i][k] * (*this)[i][j];
            const float f = t / c[k];
            for (int i = k; i < n; i++) (*this)[i][j] -= f * (*this)[i][k];
        }
    }
    d[n - 1] = (*this)[n - 1][n - 1];
    if (d[n - 1] == 0.0f) singular = true;
    return !singular && xoAllFinite(*this) && xoAllFiniteN(c.ToFloatPtr(), n - 1) &&
           xoAllFiniteN(d.ToFloatPtr(), n);
}

// Applies the reflections to b in the order they were made, which yields transpose(Q) * b, then
// substitutes backward through R. It divides by each c[k] and d[i], so it needs the output of a
// QR_Factor that returned true.
void xoMatX::QR_Solve(xoVecX &x, const xoVecX &b, const xoVecX &c, const xoVecX &d) const {
    const int n = rows;
    for (int i = 0; i < n; i++) x[i] = b[i];
    for (int k = 0; k < n - 1; k++) {
        float t = 0.0f;
        for (int i = k; i < n; i++) t += (*this)[i][k] * x[i];
        const float f = t / c[k];
        for (int i = k; i < n; i++) x[i] -= f * (*this)[i][k];
    }
    for (int i = n - 1; i >= 0; i--) {
        const float *row = (*this)[i];
        float s = x[i];
        for (int j = i + 1; j < n; j++) s -= row[j] * x[j];
        x[i] = s / d[i];
    }
}

void xoMatX::QR_Inverse(xoMatX &inv, const xoVecX &c, const xoVecX &d) const {
    inv.Resize(rows, columns);
    xoInverseByColumns(inv, rows, [&](xoVecX &x, const xoVecX &e) { QR_Solve(x, e, c, d); });
}

namespace {

// Q = product of the stored reflections.
void BuildQ(const xoMatX &a, xoMatX &Q, const xoVecX &c) {
    const int n = a.GetNumRows();
    Q.Identity(a.GetNumRows(), a.GetNumColumns());
    for (int k = 0; k < a.GetNumColumns() - 1; k++) {
        if (c[k] == 0.0f) continue;
        // Multiplies Q by the reflection from the right, row by row. Starting from the identity
        // and going up in k gives the product in the order that makes Q * R the original matrix.
        for (int i = 0; i < Q.GetNumRows(); i++) {
            float *q = Q[i];
            float t = 0.0f;
            for (int j = k; j < n; j++) t += a[j][k] * q[j];
            const float f = t / c[k];
            for (int j = k; j < n; j++) q[j] -= f * a[j][k];
        }
    }
}

}  // namespace

void xoMatX::QR_UnpackFactors(xoMatX &Q, xoMatX &R, const xoVecX &c, const xoVecX &d) const {
    BuildQ(*this, Q, c);
    R.Zero(rows, columns);
    for (int i = 0; i < rows; i++) {
        R[i][i] = d[i];
        for (int j = i + 1; j < columns; j++) R[i][j] = (*this)[i][j];
    }
}

void xoMatX::QR_MultiplyFactors(xoMatX &product, const xoVecX &c, const xoVecX &d) const {
    xoMatX Q;
    BuildQ(*this, Q, c);
    product.Resize(rows, columns);
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++) {
            // Column j of R ends at its diagonal, which lives in d; the elements above it are read
            // from this matrix.
            float s = Q[i][j] * d[j];
            for (int k = 0; k < j; k++) s += Q[i][k] * (*this)[k][j];
            product[i][j] = s;
        }
}

// Here this matrix is the explicit Q, whose transpose is its inverse. x and b must be different
// vectors, since all of b is read for every x[i].
void xoMatX::QR_Solve(xoVecX &x, const xoVecX &b, const xoMatX &R) const {
    const int n = rows;
    for (int i = 0; i < n; i++) {
        float s = 0.0f;
        for (int j = 0; j < n; j++) s += (*this)[j][i] * b[j];
        x[i] = s;
    }
    for (int i = n - 1; i >= 0; i--) {
        float s = x[i];
        for (int j = i + 1; j < n; j++) s -= R[i][j] * x[j];
        x[i] = s / R[i][i];
    }
}

namespace {

float InvHypotUnit(float x) { return std::fabs(1.0f / (x * xoMath::InvSqrt(x))); }

// Length of (a, b) without squaring the larger.
float Hypot(float a, float b) {
    const float fa = std::fabs(a), fb = std::fabs(b);
    // Also covers both being zero, which would otherwise divide zero by zero below.
    if (a == 0.0f) return fb;
    if (fa > fb) {
        const float t = b / a;
        return fa * xoSqrtX(1.0f + t * t);
    }
    const float t = a / b;
    return fb * xoSqrtX(1.0f + t * t);
}

}  // namespace

// Rotates rows i and i + 1 of R and the same columns of Q, so Q * R is unchanged. With co = a / h
// and si = b / h, passing (p, -q) turns a pair (p, q) into (h, 0), and passing (-p, q) turns it
// into (-h, 0). For p = 3, q = 4 that is 5 or -5.
void xoMatX::QR_Rotate(xoMatX &R, int i, float a, float b) {
    float co, si;
    if (a == 0.0f) {
        co = 0.0f;
        si = b >= 0.0f ? 1.0f : -1.0f;
    } else if (std::fabs(a) > std::fabs(b)) {
        const float t = b / a;
        co = std::copysign(InvHypotUnit(1.0f + t * t), a);
        si = co * t;
    } else {
        const float t = a / b;
        si = std::copysign(InvHypotUnit(1.0f + t * t), b);
        co = si * t;
    }
    // Columns left of i are zero in both rows for the callers here, so they are skipped.
    for (int j = i; j < rows; j++) {
        const float p = R[i][j], q = R[i + 1][j];
        R[i][j] = co * p - si * q;
        R[i + 1][j] = co * q + si * p;
    }
    for (int k = 0; k < rows; k++) {
        float *row = (*this)[k];
        const float p = row[i], q = row[i + 1];
        row[i] = co * p - si * q;
        row[i + 1] = co * q + si * p;
    }
}

// Writes A + alpha * v * transpose(w) as Q * (R + u * transpose(w)), with u = alpha * transpose(Q)
// * v. Rotations first fold u into its first element, so that the added term touches only row 0 of
// R.
bool xoMatX::QR_UpdateRankOne(xoMatX &R, const xoVecX &v, const xoVecX &w, float alpha) {
    if (!xoAllFinite(*this, R, v, w, alpha)) return false;
    const int m = v.GetSize();
    xoScratchVecX us(columns > m ? columns : m);
    xoVecX &u = us.v;
    for (int i = 0; i < columns; i++) {
        float s = 0.0f;
        for (int j = 0; j < rows; j++) s += (*this)[j][i] * v[j];
        u[i] = s;
    }
    for (int i = 0; i < m; i++) u[i] = alpha * u[i];
    // Trailing zeros of u need no rotation, so both sweeps stop at the last nonzero element.
    int k = m - 1;
    while (k > 0 && u[k] == 0.0f) k--;
    // Going upward leaves R with just one extra diagonal below the main one; the other direction
    // would fill in more of it.
    for (int i = k - 1; i >= 0; i--) {
        QR_Rotate(R, i, u[i], -u[i + 1]);
        u[i] = Hypot(u[i], u[i + 1]);
    }
    for (int j = 0; j < m; j++) R[0][j] += u[0] * w[j];
    // Going downward clears that extra diagonal again, each step leaving the zeros made before it.
    for (int i = 0; i < k; i++) QR_Rotate(R, i, -R[i][i], R[i + 1][i]);
    return xoAllFinite(*this, R);
}

bool xoMatX::QR_UpdateRowColumn(xoMatX &R, const xoVecX &v, const xoVecX &w, int r) {
    if (!xoAllFinite(*this, R, v, w)) return false;
    xoScratchVecX es(rows > columns ? rows : columns);
    xoVecX &e = es.v;
    e.Zero();
    // v goes into column r through v * transpose(e) and w into row r through e * transpose(w).
    // Element [r][r] receives both v[r] and w[r].
    e[r] = 1.0f;
    if (!QR_UpdateRankOne(R, v, e, 1.0f)) return false;
    return QR_UpdateRankOne(R, e, w, 1.0f);
}

bool xoMatX::QR_UpdateIncrement(xoMatX &R, const xoVecX &v, const xoVecX &w) {
    if (!xoAllFinite(*this, R, v, w)) return false;
    const int n = rows;
    ChangeSize(n + 1, n + 1, true);
    R.ChangeSize(n + 1, n + 1, true);
    (*this)[n][n] = 1.0f;
    R[n][n] = 1.0f;
    xoScratchVecX ts(n + 1);
    xoVecX &t = ts.v;
    for (int i = 0; i <= n; i++) t[i] = v[i];
    // Makes up for that one: a corner of v[n] = 5 comes out as 1 + 4 + w[n], so w needs n + 1
    // entries with the last one zero.
    t[n] -= 1.0f;
    return QR_UpdateRowColumn(R, t, w, n);
}

bool xoMatX::QR_UpdateDecrement(xoMatX &R, const xoVecX &v, const xoVecX &w, int r) {
    if (!xoAllFinite(*this, R, v, w)) return false;
    const int n = rows;
    xoScratchVecX as(n), bs(n);
    xoVecX &a = as.v, &b = bs.v;
    a = -v;
    b = -w;
    // With v as column r and w as row r, this replaces both by those of the identity. b[r] is
    // zeroed because a[r] alone already brings the diagonal to one.
    a[r] += 1.0f;
    b[r] = 0.0f;
    if (!QR_UpdateRowColumn(R, a, b, r)) return false;
    // Row and column r of the updated matrix are now unit vectors, and for an invertible matrix
    // those of Q and R are too, up to sign, so removing them leaves the factors of the smaller
    // matrix.
    RemoveRowColumn(r);
    R.RemoveRowColumn(r);
    return xoAllFinite(*this, R);
}

}  // namespace vesk
