// Tridiagonal systems, the symmetric eigen solvers (Householder reduction
// and implicit QL) and the general eigen solver (Hessenberg reduction and
// Francis double-shift QR).
#include <cmath>

#include "Util/Log.h"
#include "xo/xoMatX.h"
#include "xo/xoMatXLocal.h"

namespace vesk {

namespace {

// Sweeps allowed for one eigenvalue of the symmetric QL iteration.
constexpr int QL_MAX_SWEEPS = 32;
// Iterations allowed for one root of the general solver: well past both
// exceptional shifts (10 and 30), so only NaN or a pathological matrix hits it.
constexpr int SCHUR_MAX_ITERATIONS = 100;
// The negligibility and overflow constant of the general solver.
constexpr float SCHUR_EPS = 2e-16f;

}  // namespace

//---------------------------------------------------------------- tridiagonal

void xoMatX::TriDiagonal_ClearTriangles() {
    const int n = rows;
    // Zeroes everything outside the three middle diagonals. Matrices of size 2 or less have
    // nothing there and stay as they are.
    for (int i = 0; i < n - 2; i++)
        for (int j = i + 2; j < n; j++) {
            (*this)[i][j] = 0.0f;
            (*this)[j][i] = 0.0f;
        }
}

// Elimination down the three diagonals and substitution back up, in time linear in n apart from
// the check of the input. There are no row exchanges, so a zero pivot on the way ends with false
// and x partly written. x must already have n entries.
bool xoMatX::TriDiagonal_Solve(xoVecX &x, const xoVecX &b) const {
    if (!xoAllFinite(*this, b)) return false;
    const int n = rows;
    if (n == 0) return true;
    xoScratchVecX ts(n);
    xoVecX &t = ts.v;
    if ((*this)[0][0] == 0.0f) return false;
    float q = 1.0f / (*this)[0][0];
    x[0] = q * b[0];
    for (int i = 1; i < n; i++) {
        // t[i] is the entry above the diagonal after its row has been divided by the pivot; the
        // way back needs only these. For rows (2, 1) and (1, 3) with b = (4, 7): x[0] = 2, t[1] =
        // 0.5, p = 2.5, x[1] = 2, and then x[0] = 2 - 0.5 * 2 = 1.
        t[i] = q * (*this)[i - 1][i];
        const float p = (*this)[i][i] - t[i] * (*this)[i][i - 1];
        if (p == 0.0f) return false;
        q = 1.0f / p;
        x[i] = q * (b[i] - (*this)[i][i - 1] * x[i - 1]);
    }
    for (int i = n - 2; i >= 0; i--) x[i] -= t[i + 1] * x[i + 1];
    return xoAllFiniteN(x.ToFloatPtr(), n);
}

void xoMatX::TriDiagonal_Inverse(xoMatX &inv) const {
    inv.Resize(rows, columns);
    // A failed column keeps what the solver left, as a singular matrix gives no inverse anyway.
    xoInverseByColumns(inv, rows, [this](xoVecX &x, const xoVecX &e) { TriDiagonal_Solve(x, e); });
}

//---------------------------------------------------------------- symmetric eigen

void xoMatX::HouseholderReduction(xoVecX &d, xoVecX &e) {
    // Brings a symmetric matrix to tridiagonal form by reflections. d receives the diagonal, e the
    // entries beside it, and the matrix itself becomes the product of the reflections, which QL
    // goes on to rotate. Only the lower triangle of the input is read.
    const int n = rows;
    d.Resize(n);
    e.Resize(n);
    xoMatX &a = *this;
    // Rows are reduced from the last one up, each reflection clearing row i left of its neighbour
    // to the diagonal. Later steps work only on the smaller leading block.
    for (int i = n - 1; i >= 1; i--) {
        const int l = i - 1;
        float h = 0.0f;
        if (l > 0) {
            float scale = 0.0f;
            for (int k = 0; k <= l; k++) scale += std::fabs(a[i][k]);
            // The row is already clear, so no reflection is needed. h stays 0, and that value in
            // d[i] tells the second phase to skip this row.
            if (scale == 0.0f) {
                e[i] = a[i][l];
            } else {
                const float invScale = 1.0f / scale;
                // Dividing by the sum of magnitudes keeps the squares in h from overflowing or
                // vanishing; e[i] multiplies the scale back in.
                for (int k = 0; k <= l; k++) {
                    a[i][k] = invScale * a[i][k];
                    h += a[i][k] * a[i][k];
                }
                float f = a[i][l];
                float g = xoSqrtX(h);
                // g takes the sign opposite to f so that f - g adds magnitudes and loses no
                // digits. A row part (3, 4) has scale 7, f = 4/7 and g = -5/7, which makes e[i] =
                // -5.
                if (f > 0.0f) g = -g;
                e[i] = scale * g;
                h -= f * g;
                a[i][l] = f - g;
                f = 0.0f;
                const float invH = 1.0f / h;
                for (int j = 0; j <= l; j++) {
                    // The reflection vector divided by h is parked in column i above the diagonal,
                    // where the second phase picks it up.
                    a[j][i] = invH * a[i][j];
                    g = 0.0f;
                    // Row j of the symmetric product is put together from the lower triangle
                    // alone: along row j up to the diagonal, then down column j.
                    for (int k = 0; k <= j; k++) g += a[j][k] * a[i][k];
                    for (int k = j + 1; k <= l; k++) g += a[k][j] * a[i][k];
                    e[j] = invH * g;
                    f += e[j] * a[i][j];
                }
                const float c = f * invH * 0.5f;
                for (int j = 0; j <= l; j++) {
                    f = a[i][j];
                    g = e[j] - c * f;
                    e[j] = g;
                    // Subtracts both outer products of the two-sided reflection in one pass. e[k]
                    // for k <= j is already corrected at this point, which is why j runs upward
                    // and e[j] is stored first.
                    for (int k = 0; k <= j; k++) a[j][k] -= f * e[k] + g * a[i][k];
                }
            }
        } else {
            e[i] = a[i][l];
        }
        // d[i] is borrowed to carry h to the second phase; the real diagonal is read out there.
        d[i] = h;
    }
    if (n > 0) {
        d[0] = 0.0f;
        e[0] = 0.0f;
    }
    // Multiplies the reflections together, growing the finished leading block by one row and
    // column each time. g is the product of the stored vector in row i with column j of that
    // block.
    for (int i = 0; i < n; i++) {
        const int l = i - 1;
        if (d[i] != 0.0f && i > 0) {
            for (int j = 0; j <= l; j++) {
                float g = 0.0f;
                for (int k = 0; k <= l; k++) g += a[i][k] * a[k][j];
                for (int k = 0; k <= l; k++) a[k][j] -= g * a[k][i];
            }
        }
        // The diagonal entry must be saved before row and column i are reset to those of the
        // identity, ready for the next larger block.
        d[i] = a[i][i];
        a[i][i] = 1.0f;
        for (int j = 0; j <= l; j++) a[j][i] = a[i][j] = 0.0f;
    }
    // Moves the entries down by one so that e[i] links d[i] and d[i + 1], the layout QL works
    // with.
    for (int i = 1; i < n; i++) e[i - 1] = e[i];
    if (n > 0) e[n - 1] = 0.0f;
}

// Implicit QL on a tridiagonal matrix given as d and e, with e[n - 1] = 0. The eigenvalues end up
// in d, in no set order, and each rotation is also applied to the columns of this matrix, which
// must start as the identity or as the result of HouseholderReduction.
bool xoMatX::QL(xoVecX &d, xoVecX &e) {
    const int n = rows;
    xoMatX &a = *this;
    for (int l = 0; l < n; l++) {
        int sweeps = 0;
        for (;;) {
            int m = l;
            // Looks for the first link at or after l that is too small to change the sum of its
            // neighbours in float. With dd = 2 a link of 1e-8 counts as zero. If none is found m
            // ends at n - 1, and m == l means d[l] is finished.
            for (; m <= n - 2; m++) {
                const float dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
                if (dd + std::fabs(e[m]) == dd) break;
            }
            if (m == l) break;
            // The shift is the eigenvalue of the leading 2 x 2 block nearer to d[l], and the sign
            // in the divisor is picked so that its terms add. For d = (1, 3) and e = 1, g is 1 and
            // the shift is 1 - 1 / 2.414, about 0.586. e[l] is not zero here, since the search
            // went past it.
            float g = (d[l + 1] - d[l]) / (e[l] + e[l]);
            float r = xoSqrtX(g * g + 1.0f);
            g = d[m] - d[l] + e[l] / (g >= 0.0f ? g + r : g - r);
            float s = 1.0f, c = 1.0f, p = 0.0f;
            // Rotations run from m - 1 back to l, each pushing the unwanted entry one place up. p
            // carries the part of the shift still to be taken from the next diagonal entry.
            for (int i = m - 1; i >= l; i--) {
                float f = s * e[i];
                const float b = c * e[i];
                // The smaller value is divided by the larger, so t stays within 1 in magnitude and
                // its square cannot overflow.
                if (std::fabs(f) < std::fabs(g)) {
                    const float t = f / g;
                    r = xoSqrtX(t * t + 1.0f);
                    c = 1.0f / r;
                    e[i + 1] = g * r;
                    s = t * c;
                } else {
                    const float t = g / f;
                    r = xoSqrtX(t * t + 1.0f);
                    s = 1.0f / r;
                    e[i + 1] = f * r;
                    c = t * s;
                }
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2.0f * c * b;
                p = s * r;
                d[i + 1] = g + p;
                g = c * r - b;
                // The same rotation on columns i and i + 1 of the matrix keeps column k matched to
                // d[k].
                for (int k = 0; k < n; k++) {
                    f = a[k][i + 1];
                    a[k][i + 1] = s * a[k][i] + c * f;
                    a[k][i] = c * a[k][i] - s * f;
                }
            }
            d[l] -= p;
            e[l] = g;
            e[m] = 0.0f;
            if (++sweeps == QL_MAX_SWEEPS) return false;
        }
    }
    return true;
}

bool xoMatX::Eigen_SolveSymmetricTriDiagonal(xoVecX &eigenValues) {
    const int n = rows;
    if (n < 1) {
        LogPrintf("xoMatX::Eigen_SolveSymmetricTriDiagonal: empty matrix\n");
        return false;
    }
    if (!xoAllFinite(*this)) return false;
    xoScratchVecX es(n);
    xoVecX &e = es.v;
    eigenValues.Resize(n);
    // Only the diagonal and the entries just below it are taken; the ones above are assumed equal
    // to them.
    for (int i = 0; i < n - 1; i++) {
        eigenValues[i] = (*this)[i][i];
        e[i] = (*this)[i + 1][i];
    }
    eigenValues[n - 1] = (*this)[n - 1][n - 1];
    e[n - 1] = 0.0f;
    // The reset must wait until both diagonals are copied out. From the identity, QL builds the
    // eigenvectors in place of the input.
    Identity();
    return QL(eigenValues, e) && xoAllFinite(*this, eigenValues);
}

bool xoMatX::Eigen_SolveSymmetric(xoVecX &eigenValues) {
    const int n = rows;
    if (n < 1) {
        LogPrintf("xoMatX::Eigen_SolveSymmetric: empty matrix\n");
        return false;
    }
    xoScratchVecX es(n);
    xoVecX &e = es.v;
    eigenValues.Resize(n);
    // Checked before the reduction, so that input which is refused leaves the matrix unchanged.
    if (!xoAllFinite(*this)) return false;
    HouseholderReduction(eigenValues, e);
    return QL(eigenValues, e) && xoAllFinite(*this, eigenValues);
}

namespace {

// Selection sort that swaps whole eigenvector columns along with their values, at most one swap
// for each position. better must be a strict comparison, so that equal values are not exchanged
// for nothing.
template <typename Better>
void SortEigen(xoMatX &a, xoVecX &values, Better better) {
    const int n = a.GetNumRows();
    for (int i = 0; i < n - 1; i++) {
        int p = i;
        for (int j = i + 1; j < n; j++)
            if (better(values[j], values[p])) p = j;
        if (p == i) continue;
        const float t = values[i];
        values[i] = values[p];
        values[p] = t;
        for (int k = 0; k < n; k++) {
            const float f = a[k][i];
            a[k][i] = a[k][p];
            a[k][p] = f;
        }
    }
}

}  // namespace

void xoMatX::Eigen_SortIncreasing(xoVecX &eigenValues) {
    SortEigen(*this, eigenValues, [](float a, float b) { return a < b; });
}

void xoMatX::Eigen_SortDecreasing(xoVecX &eigenValues) {
    SortEigen(*this, eigenValues, [](float a, float b) { return a > b; });
}

//---------------------------------------------------------------- general eigen

void xoMatX::ComplexDivision(float ar, float ai, float br, float bi, float &qr, float &qi) const {
    // Scales by the ratio of the smaller to the larger part of the divisor, which avoids squaring
    // either. For (1 + 2i) / (3 + 4i), t is 0.75 and c is 0.16, giving 0.44 + 0.08i. The operands
    // come by value, so a caller may pass matrix entries that are also the targets.
    if (std::fabs(br) > std::fabs(bi)) {
        const float t = bi / br;
        const float c = 1.0f / (br + t * bi);
        qr = (ar + t * ai) * c;
        qi = (ai - t * ar) * c;
    } else {
        const float t = br / bi;
        const float c = 1.0f / (bi + t * br);
        qr = (t * ar + ai) * c;
        qi = (t * ai - ar) * c;
    }
}

// Eigenvalues of a matrix that need not be symmetric. A copy goes through the two stages below
// while this matrix collects their transformations and ends as the eigenvectors, which are not
// scaled to unit length.
bool xoMatX::Eigen_Solve(xoVecX &realEigenValues, xoVecX &imaginaryEigenValues) {
    const int n = rows;
    if (n < 1) {
        LogPrintf("xoMatX::Eigen_Solve: empty matrix\n");
        return false;
    }
    realEigenValues.Resize(n);
    imaginaryEigenValues.Resize(n);
    if (!xoAllFinite(*this)) return false;
    xoMatX H;
    // The copy is needed because HessenbergReduction sets this matrix to the identity before
    // building the transformation in it.
    H = *this;
    HessenbergReduction(H);
    // An overflow on the way (a large complex pair) gives no eigenvalues to trust.
    return HessenbergToRealSchur(H, realEigenValues, imaginaryEigenValues) &&
           xoAllFinite(*this, realEigenValues, imaginaryEigenValues);
}

// Clears everything below the first subdiagonal of H by reflections applied from both sides, which
// keeps the eigenvalues. This matrix receives the product of the reflections.
void xoMatX::HessenbergReduction(xoMatX &H) {
    const int n = H.GetNumRows();
    const int high = n - 1;
    xoScratchVecX us(n);
    xoVecX &u = us.v;
    u.Zero();
    for (int m = 1; m <= high - 1; m++) {
        float scale = 0.0f;
        for (int i = m; i <= high; i++) scale += std::fabs(H[i][m - 1]);
        if (scale == 0.0f) continue;
        float h = 0.0f;
        for (int i = high; i >= m; i--) {
            u[i] = H[i][m - 1] / scale;
            h += u[i] * u[i];
        }
        float g = xoSqrtX(h);
        if (u[m] > 0.0f) g = -g;
        h = h - u[m] * g;
        u[m] = u[m] - g;
        // The reflection is applied from the left, then from the right in the loop after it. Both
        // skip column m - 1, so its entries below the subdiagonal keep the unreflected values for
        // the accumulation further down.
        for (int j = m; j < n; j++) {
            float f = 0.0f;
            for (int i = high; i >= m; i--) f += u[i] * H[i][j];
            f = f / h;
            for (int i = m; i <= high; i++) H[i][j] -= f * u[i];
        }
        for (int i = 0; i <= high; i++) {
            float f = 0.0f;
            for (int j = high; j >= m; j--) f += u[j] * H[i][j];
            f = f / h;
            for (int j = m; j <= high; j++) H[i][j] -= f * u[j];
        }
        // Only the first entry of the vector has to be kept in u, rescaled to match the rest that
        // still sits in column m - 1. Later reflections touch u only from their own, larger m on.
        u[m] = scale * u[m];
        H[m][m - 1] = scale * g;
    }
    Identity(n, n);
    xoMatX &V = *this;
    // Rebuilds each reflection from H and u, last one first, so that each only has to touch the
    // block from m on.
    for (int m = high - 1; m >= 1; m--) {
        if (H[m][m - 1] == 0.0f) continue;
        for (int i = m + 1; i <= high; i++) u[i] = H[i][m - 1];
        for (int j = m; j <= high; j++) {
            float g = 0.0f;
            for (int i = m; i <= high; i++) g += u[i] * V[i][j];
            // The divisor equals minus h in unscaled terms, which is why the update below adds
            // where the reduction subtracted.
            g = g / (u[m] * H[m][m - 1]);
            for (int i = m; i <= high; i++) V[i][j] += g * u[i];
        }
    }
}

// Francis double-shift QR on a Hessenberg matrix, followed by the eigenvectors. V must hold the
// transformation from HessenbergReduction, and d and e must already have their full size. H is
// used up as working space. False means a zero matrix or a root that did not settle.
bool xoMatX::HessenbergToRealSchur(xoMatX &H, xoVecX &d, xoVecX &e) {
    xoMatX &V = *this;
    const int nn = H.GetNumRows();
    const int low = 0, high = nn - 1;
    const float eps = SCHUR_EPS;
    // Sum of the exceptional shifts taken off the diagonal so far. It is added back whenever a
    // root is split off.
    float acc = 0.0f;
    float p = 0.0f, q = 0.0f, r = 0.0f, s = 0.0f, z = 0.0f, t, w, x, y;

    for (int i = 0; i < nn; i++) d[i] = e[i] = 0.0f;

    float norm = 0.0f;
    for (int i = 0; i < nn; i++)
        for (int j = i > 0 ? i - 1 : 0; j < nn; j++) norm += std::fabs(H[i][j]);
    // Every negligibility test below compares with eps * norm: a zero matrix
    // would never deflate, so it is answered here.
    if (norm == 0.0f) return false;

    // n is the last row of the part still open and moves up by one or two as roots split off;
    // count restarts each time.
    int n = high;
    int count = 0;
    while (n >= low) {
        // Walks up from n to the first subdiagonal entry that is negligible beside its diagonal
        // neighbours. Rows l to n then form an independent block: l == n gives one root, l == n -
        // 1 two, and a larger block needs another sweep.
        int l = n;
        while (l > low) {
            s = std::fabs(H[l - 1][l - 1]) + std::fabs(H[l][l]);
            if (s == 0.0f) s = norm;
            if (std::fabs(H[l][l - 1]) < eps * s) break;
            l--;
        }
        if (l == n) {
            H[n][n] += acc;
            d[n] = H[n][n];
            e[n] = 0.0f;
            n--;
            count = 0;
        } else if (l == n - 1) {
            // Roots of the trailing 2 x 2 block: q is the discriminant, negative for a complex
            // pair. For rows (2, 1) and (1, 2), w = 1, p = 0 and q = 1, so the roots are 3 and 1.
            // For rows (0, -1) and (1, 0), q is -1 and the roots are +i and -i.
            w = H[n][n - 1] * H[n - 1][n];
            p = (H[n - 1][n - 1] - H[n][n]) * 0.5f;
            q = p * p + w;
            z = xoSqrtX(std::fabs(q));
            H[n][n] += acc;
            H[n - 1][n - 1] += acc;
            x = H[n][n];
            if (q >= 0.0f) {
                // p and the root are combined with equal signs to keep digits; the second
                // eigenvalue then comes from w / z instead of a difference.
                z = p >= 0.0f ? p + z : p - z;
                d[n - 1] = x + z;
                d[n] = d[n - 1];
                if (z != 0.0f) d[n] = x - w / z;
                e[n - 1] = 0.0f;
                e[n] = 0.0f;
                // A rotation that clears the subdiagonal entry of a block with real roots. It goes
                // over rows, columns and V, because the back-substitution relies on a true
                // triangle here.
                x = H[n][n - 1];
                s = std::fabs(x) + std::fabs(z);
                const float invS = 1.0f / s;
                p = x * invS;
                q = z * invS;
                r = xoSqrtX(p * p + q * q);
                const float invR = 1.0f / r;
                p = p * invR;
                q = q * invR;
                for (int j = n - 1; j < nn; j++) {
                    z = H[n - 1][j];
                    H[n - 1][j] = q * z + p * H[n][j];
                    H[n][j] = q * H[n][j] - p * z;
                }
                for (int i = 0; i <= n; i++) {
                    z = H[i][n - 1];
                    H[i][n - 1] = q * z + p * H[i][n];
                    H[i][n] = q * H[i][n] - p * z;
                }
                for (int i = low; i <= high; i++) {
                    z = V[i][n - 1];
                    V[i][n - 1] = q * z + p * V[i][n];
                    V[i][n] = q * V[i][n] - p * z;
                }
            } else {
                // The member with the positive imaginary part comes first. The back-substitution
                // uses the signs: a negative e marks the second row of a pair.
                d[n - 1] = x + p;
                d[n] = x + p;
                e[n - 1] = z;
                e[n] = -z;
            }
            n -= 2;
            count = 0;
        } else {
            // x, y and w describe the trailing 2 x 2 block, whose two eigenvalues are the shifts.
            // Using only its sum and determinant keeps the arithmetic real even when they are
            // complex.
            x = H[n][n];
            y = H[n - 1][n - 1];
            w = H[n][n - 1] * H[n - 1][n];
            // Ten sweeps without a split suggest the usual shifts are going in circles, so the
            // diagonal is moved and artificial shift values are used for one sweep.
            if (count == 10) {
                acc += x;
                for (int i = low; i <= n; i++) H[i][i] -= x;
                s = std::fabs(H[n][n - 1]) + std::fabs(H[n - 1][n - 2]);
                x = y = 0.75f * s;
                w = -0.4375f * s * s;
            }
            if (count == 30) {
                s = (y - x) / 2.0f;
                s = s * s + w;
                if (s > 0.0f) {
                    s = xoSqrtX(s);
                    if (y < x) s = -s;
                    s = x - w / ((y - x) / 2.0f + s);
                    for (int i = low; i <= n; i++) H[i][i] -= s;
                    acc += s;
                    x = y = w = 0.964f;
                }
            }
            // The bound that keeps NaN or a pathological matrix from spinning.
            if (++count > SCHUR_MAX_ITERATIONS) return false;

            // Searches upward for a row where the sweep can start because two subdiagonal entries
            // in succession are small together. p, q and r leave the loop as the scaled start of
            // the first column of the double-shifted product, and the first reflection below is
            // made from them.
            int m = n - 2;
            while (m >= l) {
                z = H[m][m];
                r = x - z;
                s = y - z;
                p = (r * s - w) / H[m + 1][m] + H[m][m + 1];
                q = H[m + 1][m + 1] - z - r - s;
                r = H[m + 2][m + 1];
                s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                const float invS = 1.0f / s;
                p = p * invS;
                q = q * invS;
                r = r * invS;
                if (m == l) break;
                if (std::fabs(H[m][m - 1]) * (std::fabs(q) + std::fabs(r)) <
                    eps * (std::fabs(p) * (std::fabs(H[m - 1][m - 1]) + std::fabs(z) + std::fabs(H[m + 1][m + 1]))))
                    break;
                m--;
            }
            // Clears the entries below the subdiagonal that the last sweep left behind, so the new
            // one starts from a proper Hessenberg form.
            for (int i = m + 2; i <= n; i++) {
                H[i][i - 2] = 0.0f;
                if (i > m + 2) H[i][i - 3] = 0.0f;
            }
            // Each step reflects three rows and columns, pushing the extra entries one place down;
            // the last step has only two rows, so r is 0 there.
            for (int k = m; k <= n - 1; k++) {
                const bool notLast = k != n - 1;
                if (k != m) {
                    p = H[k][k - 1];
                    q = H[k + 1][k - 1];
                    r = notLast ? H[k + 2][k - 1] : 0.0f;
                    x = std::fabs(p) + std::fabs(q) + std::fabs(r);
                    if (x != 0.0f) {
                        const float invX = 1.0f / x;
                        p = p * invX;
                        q = q * invX;
                        r = r * invX;
                    }
                }
                if (x == 0.0f) break;
                s = xoSqrtX(p * p + q * q + r * r);
                // s takes the sign of p, so p + s below cannot cancel.
                if (p < 0.0f) s = -s;
                if (s == 0.0f) continue;
                // x puts back the scaling of the column. The entries under this one are not
                // cleared now but at the start of the next sweep.
                if (k != m) H[k][k - 1] = -s * x;
                else if (l != m) H[k][k - 1] = -H[k][k - 1];
                p = p + s;
                const float invS = 1.0f / s;
                x = p * invS;
                y = q * invS;
                z = r * invS;
                const float invP = 1.0f / p;
                q = q * invP;
                r = r * invP;
                // Runs to the full width nn, not just to n, because the eigenvector stage reads
                // the parts of H beside the blocks already split off.
                for (int j = k; j < nn; j++) {
                    p = H[k][j] + q * H[k + 1][j];
                    if (notLast) {
                        p = p + r * H[k + 2][j];
                        H[k + 2][j] -= p * z;
                    }
                    H[k][j] -= p * x;
                    H[k + 1][j] -= p * y;
                }
                // Below row k + 3 these columns are still zero, so the column update can stop
                // there.
                const int last = n < k + 3 ? n : k + 3;
                for (int i = 0; i <= last; i++) {
                    p = x * H[i][k] + y * H[i][k + 1];
                    if (notLast) {
                        p = p + z * H[i][k + 2];
                        H[i][k + 2] -= p * r;
                    }
                    H[i][k] -= p;
                    H[i][k + 1] -= p * q;
                }
                for (int i = low; i <= high; i++) {
                    p = x * V[i][k] + y * V[i][k + 1];
                    if (notLast) {
                        p = p + z * V[i][k + 2];
                        V[i][k + 2] -= p * r;
                    }
                    V[i][k] -= p;
                    V[i][k + 1] -= p * q;
                }
            }
        }
    }

    // Back-substitution for the eigenvectors of the quasi-triangular form.
    for (n = nn - 1; n >= 0; n--) {
        p = d[n];
        q = e[n];
        // A real eigenvalue fills one column. A pair is handled whole at its second member, where
        // q is negative, and the member with positive q is passed over.
        if (q == 0.0f) {
            int l = n;
            // An eigenvector has a free scale, so its last component is set to 1 and the others
            // follow upward. l marks the first row already solved.
            H[n][n] = 1.0f;
            for (int i = n - 1; i >= 0; i--) {
                w = H[i][i] - p;
                r = 0.0f;
                for (int j = l; j <= n; j++) r += H[i][j] * H[j][n];
                // Row i is the lower half of a 2 x 2 block. Its coefficient and right side wait in
                // z and s until row i - 1 supplies the other equation.
                if (e[i] < 0.0f) {
                    z = w;
                    s = r;
                } else {
                    l = i;
                    if (e[i] == 0.0f) {
                        // A repeated eigenvalue makes w zero; a tiny divisor relative to the
                        // matrix size stands in for it and keeps the quotient defined.
                        H[i][n] = w != 0.0f ? -r * (1.0f / w) : -r * (1.0f / (eps * norm));
                    } else {
                        x = H[i][i + 1];
                        y = H[i + 1][i];
                        // Determinant of the 2 x 2 system for the two unknowns in rows i and i +
                        // 1. The second unknown is then taken from whichever equation has the
                        // larger coefficient for it.
                        const float qq = (d[i] - p) * (d[i] - p) + e[i] * e[i];
                        t = (x * s - z * r) / qq;
                        H[i][n] = t;
                        H[i + 1][n] = std::fabs(x) > std::fabs(z) ? (-r - w * t) / x : (-s - y * t) / z;
                    }
                    t = std::fabs(H[i][n]);
                    // Components above about 7e7 cause the whole solved part of the column to be
                    // scaled down. This changes only the length of the vector and prevents
                    // overflow further up.
                    if (eps * t * t > 1.0f)
                        for (int j = i; j <= n; j++) H[j][n] = H[j][n] / t;
                }
            }
        } else if (q < 0.0f) {
            // Column n - 1 takes the real part of the vector and column n the imaginary part. The
            // last component is fixed at 0 + 1i, and the one before it comes from the equation
            // with the larger off-diagonal entry.
            int l = n - 1;
            if (std::fabs(H[n][n - 1]) > std::fabs(H[n - 1][n])) {
                H[n - 1][n - 1] = q / H[n][n - 1];
                H[n - 1][n] = -(H[n][n] - p) / H[n][n - 1];
            } else {
                ComplexDivision(0.0f, -H[n - 1][n], H[n - 1][n - 1] - p, q, H[n - 1][n - 1], H[n - 1][n]);
            }
            H[n][n - 1] = 0.0f;
            H[n][n] = 1.0f;
            for (int i = n - 2; i >= 0; i--) {
                float a1 = 0.0f, a2 = 0.0f;
                for (int j = l; j <= n; j++) {
                    a1 += H[i][j] * H[j][n - 1];
                    a2 += H[i][j] * H[j][n];
                }
                w = H[i][i] - p;
                if (e[i] < 0.0f) {
                    z = w;
                    r = a1;
                    s = a2;
                } else {
                    l = i;
                    if (e[i] == 0.0f) {
                        // A single row gives one complex unknown, divided by w + qi. q is not zero
                        // here, so the divisor cannot vanish.
                        ComplexDivision(-a1, -a2, w, q, H[i][n - 1], H[i][n]);
                    } else {
                        x = H[i][i + 1];
                        y = H[i + 1][i];
                        // b1 and b2 are the real and imaginary parts of the determinant of the
                        // complex 2 x 2 system. If both are zero a small value takes their place,
                        // as for a repeated real root.
                        float b1 = (d[i] - p) * (d[i] - p) + e[i] * e[i] - q * q;
                        const float b2 = (d[i] - p) * 2.0f * q;
                        if (b1 == 0.0f && b2 == 0.0f)
                            b1 = eps * norm * (std::fabs(w) + std::fabs(q) + std::fabs(x) + std::fabs(y) + std::fabs(z));
                        ComplexDivision(x * r - z * a1 + q * a2, x * s - z * a2 - q * a1, b1, b2, H[i][n - 1], H[i][n]);
                        if (std::fabs(x) > std::fabs(z) + std::fabs(q)) {
                            const float invX = 1.0f / x;
                            H[i + 1][n - 1] = (-a1 - w * H[i][n - 1] + q * H[i][n]) * invX;
                            H[i + 1][n] = (-a2 - w * H[i][n] - q * H[i][n - 1]) * invX;
                        } else {
                            ComplexDivision(-r - y * H[i][n - 1], -s - y * H[i][n], z, q, H[i + 1][n - 1], H[i + 1][n]);
                        }
                    }
                    // Both columns are scaled by one factor, since they are two halves of the same
                    // vector.
                    t = std::fmax(std::fabs(H[i][n - 1]), std::fabs(H[i][n]));
                    if (eps * t * t > 1.0f) {
                        const float invT = 1.0f / t;
                        for (int j = i; j <= n; j++) {
                            H[j][n - 1] *= invT;
                            H[j][n] *= invT;
                        }
                    }
                }
            }
        }
    }

    // Multiplies V by the triangular vectors to return to the original coordinates. Column j needs
    // only columns 0 to j of V, so going from the last column down lets the result overwrite V in
    // place.
    for (int j = nn - 1; j >= low; j--)
        for (int i = low; i <= high; i++) {
            const int last = j < high ? j : high;
            z = 0.0f;
            for (int k = low; k <= last; k++) z += V[i][k] * H[k][j];
            V[i][j] = z;
        }
    return true;
}

}  // namespace vesk
