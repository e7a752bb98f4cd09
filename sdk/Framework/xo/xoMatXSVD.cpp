// Singular value decomposition by bidiagonalisation and implicit-shift QR.
#include <cmath>

#include "xo/xoMatX.h"
#include "xo/xoMatXLocal.h"

namespace vesk {

namespace {

// Singular values below this count as zero in solves, inverses and products.
constexpr float SVD_THRESHOLD = 1.1920929e-07f;
// Sweeps allowed per singular value before giving up.
constexpr int SVD_MAX_PASSES = 30;

// Negative values and NaN fail the comparison too and give 0, so a vanished singular value drops
// out of the inverse instead of turning it infinite.
inline float Reciprocal(float w) { return w >= SVD_THRESHOLD ? 1.0f / w : 0.0f; }

}  // namespace

// Length of the hypotenuse, with the larger magnitude factored out so that squaring cannot
// overflow. For 3 and 4 the ratio is 0.75 and the result 4 * sqrt(1.5625) = 5.
float xoMatX::Pythag(float a, float b) const {
    const float p = std::fabs(a), q = std::fabs(b);
    if (p > q) {
        const float t = q / p;
        return p * xoSqrtX(1.0f + t * t);
    }
    // p is not above q here, so q == 0 means that both are zero and the division below would be 0
    // / 0.
    if (q == 0.0f) return 0.0f;
    const float t = p / q;
    return q * xoSqrtX(1.0f + t * t);
}

// Reduces the matrix to upper bidiagonal form with Householder reflections, alternating between
// column i and the rest of row i. The diagonal goes to w, and e[i] gets the element above w[i].
// The reflection vectors stay behind in the matrix itself, where SVD_InitialWV needs them.
void xoMatX::SVD_BiDiag(xoVecX &w, xoVecX &e, float &bnorm) {
    const int m = rows, n = columns;
    float g = 0.0f, scale = 0.0f;
    bnorm = 0.0f;
    for (int i = 0; i < n; i++) {
        const int l = i + 1;
        // scale and g still come from the previous row step, so this stores the superdiagonal
        // element over whatever scratch value that step left in e[i]. Both are 0 on the first
        // turn, which makes e[0] zero.
        e[i] = scale * g;
        scale = 0.0f;
        // Dividing by the sum of magnitudes keeps the squares below in range. A sum of zero means
        // that there is nothing to eliminate in this column.
        for (int k = i; k < m; k++) scale += std::fabs((*this)[k][i]);
        if (scale != 0.0f) {
            float s = 0.0f;
            for (int k = i; k < m; k++) {
                (*this)[k][i] /= scale;
                s += (*this)[k][i] * (*this)[k][i];
            }
            const float f = (*this)[i][i];
            // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits. A
            // column (3, 4) has scale 7, s = 25/49 and g = -5/7, which makes w[i] = -5.
            g = f >= 0.0f ? -xoSqrtX(s) : xoSqrtX(s);
            const float h = f * g - s;
            (*this)[i][i] = f - g;
            if (i != n - 1) {
                for (int j = l; j < n; j++) {
                    float t = 0.0f;
                    for (int k = i; k < m; k++) t += (*this)[k][i] * (*this)[k][j];
                    // h is minus half the squared length of the reflection vector, so adding t / h
                    // times that vector reflects column j.
                    const float f2 = t / h;
                    for (int k = i; k < m; k++) (*this)[k][j] += f2 * (*this)[k][i];
                }
            }
            for (int k = i; k < m; k++) (*this)[k][i] *= scale;
        } else {
            g = 0.0f;
        }
        w[i] = scale * g;

        if (i != n - 1) {
            float *row = (*this)[i];
            scale = 0.0f;
            for (int k = l; k < n; k++) scale += std::fabs(row[k]);
            if (scale == 0.0f) {
                g = 0.0f;
            } else {
                float s = 0.0f;
                for (int k = l; k < n; k++) {
                    row[k] /= scale;
                    s += row[k] * row[k];
                }
                const float f = row[l];
                g = f >= 0.0f ? -xoSqrtX(s) : xoSqrtX(s);
                const float h = f * g - s;
                row[l] = f - g;
                const float invH = 1.0f / h;
                // The entries of e past i serve as scratch for the row vector divided by h; their
                // final values are written when the loop reaches them.
                for (int k = l; k < n; k++) e[k] = invH * row[k];
                if (i != m - 1) {
                    for (int j = l; j < m; j++) {
                        float *rj = (*this)[j];
                        float t = 0.0f;
                        for (int k = l; k < n; k++) t += rj[k] * row[k];
                        for (int k = l; k < n; k++) rj[k] += t * e[k];
                    }
                }
                for (int k = l; k < n; k++) row[k] *= scale;
            }
        } else {
            g = scale = 0.0f;
        }
        // The largest sum of a diagonal element and its superdiagonal neighbour is the yardstick
        // for the negligible test in SVD_Factor.
        const float span = std::fabs(w[i]) + std::fabs(e[i]);
        if (span > bnorm) bnorm = span;
    }
}

// Expands the stored reflections into explicit matrices: V from the row vectors, then the left
// factor in place from the column vectors. V must come first, because the second loop clears the
// row vectors. Both loops run backwards, so each reflection only has to touch the block already
// built.
void xoMatX::SVD_InitialWV(xoVecX &w, xoMatX &V, xoVecX &e) {
    const int m = rows, n = columns;
    for (int i = n - 1; i >= 0; i--) {
        const int l = i + 1;
        if (i < n - 1) {
            const float g = e[i + 1];
            const float *row = (*this)[i];
            if (g != 0.0f) {
                // g * row[l] equals h of SVD_BiDiag times its scale squared, so this undoes the
                // scaling of the stored vector. The two factors of the reflection are row and
                // column i of V, which is cleared again afterwards.
                for (int j = l; j < n; j++) V[j][i] = row[j] / (g * row[l]);
                for (int j = l; j < n; j++) {
                    float t = 0.0f;
                    for (int k = l; k < n; k++) t += row[k] * V[k][j];
                    for (int k = l; k < n; k++) V[k][j] += t * V[k][i];
                }
            }
            for (int j = l; j < n; j++) V[i][j] = V[j][i] = 0.0f;
        }
        V[i][i] = 1.0f;
    }
    for (int i = n - 1; i >= 0; i--) {
        const int l = i + 1;
        float g = w[i];
        if (i < n - 1)
            for (int j = l; j < n; j++) (*this)[i][j] = 0.0f;
        if (g != 0.0f) {
            g = 1.0f / g;
            if (i < n - 1) {
                for (int j = l; j < n; j++) {
                    float t = 0.0f;
                    // Row i can be left out of the sum because its entries right of the diagonal
                    // were just set to zero.
                    for (int k = l; k < m; k++) t += (*this)[k][i] * (*this)[k][j];
                    const float f = (t / (*this)[i][i]) * g;
                    for (int k = i; k < m; k++) (*this)[k][j] += f * (*this)[k][i];
                }
            }
            for (int j = i; j < m; j++) (*this)[j][i] *= g;
        } else {
            // A zero diagonal element leaves no reflection to expand, so from row i down the
            // column becomes a unit vector.
            for (int j = i; j < m; j++) (*this)[j][i] = 0.0f;
        }
        (*this)[i][i] += 1.0f;
    }
}

namespace {

// Columns j and i of a: (p, q) -> (p c + q s, q c - p s).
void RotateColumns(xoMatX &a, int count, int j, int i, float c, float s) {
    for (int r = 0; r < count; r++) {
        float *row = a[r];
        const float p = row[j], q = row[i];
        row[j] = p * c + q * s;
        row[i] = q * c - p * s;
    }
}

}  // namespace

// Factors the matrix A into U * diag(w) * transpose(V), with U replacing A. The values in w are
// not sorted. Fails on non-finite input, on fewer rows than columns, when a value does not
// converge and when a result is not finite; in the last two cases the matrix has already been
// overwritten.
bool xoMatX::SVD_Factor(xoVecX &w, xoMatX &V) {
    if (!xoAllFinite(*this)) return false;
    const int m = rows, n = columns;
    if (m < n) return false;
    xoScratchVecX es(n);
    xoVecX &e = es.v;
    e.Zero();
    w.Zero(n);
    V.Zero(n, n);
    float bnorm = 0.0f;
    SVD_BiDiag(w, e, bnorm);
    SVD_InitialWV(w, V, e);

    // True when x is too small to change bnorm in float addition, which ties the tolerance to the
    // size of the matrix.
    auto negligible = [&bnorm](float x) { return bnorm + std::fabs(x) == bnorm; };
    // Singular values are settled from last to first. Each pass finds the unsplit block l..k and
    // runs one QR sweep on it, until the block has shrunk to k alone.
    for (int k = n - 1; k >= 0; k--) {
        for (int pass = 1;; pass++) {
            int l;
            bool cancel = true;
            for (l = k; l >= 0; l--) {
                // e(0) is zero by construction: the block always starts there at
                // the latest, even when NaN makes every test fail.
                if (l == 0 || negligible(e[l])) {
                    cancel = false;
                    break;
                }
                // A negligible w[l - 1] splits the block as well, but e[l] must first be rotated
                // away, so cancel stays true.
                if (negligible(w[l - 1])) break;
            }
            // Rotates e[l] out of the block against column l - 1. These rotations act from the
            // left, so only U changes and V does not.
            if (cancel) {
                float c = 0.0f, s = 1.0f;
                for (int i = l; i <= k; i++) {
                    const float f = s * e[i];
                    e[i] = c * e[i];
                    if (negligible(f)) break;
                    const float g = w[i];
                    const float h = Pythag(f, g);
                    w[i] = h;
                    const float invH = 1.0f / h;
                    c = g * invH;
                    s = -f * invH;
                    for (int j = 0; j < m; j++) {
                        float *row = (*this)[j];
                        const float y = row[l - 1], z = row[i];
                        row[l - 1] = y * c + z * s;
                        row[i] = z * c - y * s;
                    }
                }
            }
            float z = w[k];
            if (l == k) {
                // Flipping the sign of w[k] together with column k of V leaves the product
                // unchanged and keeps singular values non-negative.
                if (z < 0.0f) {
                    w[k] = -z;
                    for (int j = 0; j < n; j++) V[j][k] = -V[j][k];
                }
                break;
            }
            // Placed after the convergence check, so the last pass may still accept a value but
            // starts no further sweep.
            if (pass == SVD_MAX_PASSES) return false;

            // Computes the shift from the lower end of the block. Getting here with l < k means
            // that the search found e[k] and w[k - 1] not negligible; both are divisors below.
            float x = w[l], y = w[k - 1], g = e[k - 1], h = e[k];
            float f = ((y - z) * (y + z) + (g - h) * (g + h)) * (1.0f / (2.0f * h * y));
            g = Pythag(f, 1.0f);
            if (f < 0.0f) g = -g;
            f = ((x - z) * (x + z) + h * (y / (f + g) - h)) / x;

            float c = 1.0f, s = 1.0f;
            // Each step applies one rotation from the right, collected in V, and one from the
            // left, collected in U, pushing the unwanted element down until it leaves the block.
            for (int j = l; j < k; j++) {
                const int i = j + 1;
                g = e[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = Pythag(f, h);
                e[j] = z;
                float invZ = 1.0f / z;
                c = f * invZ;
                s = h * invZ;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y = y * c;
                RotateColumns(V, n, j, i, c, s);
                z = Pythag(f, h);
                w[j] = z;
                // With z zero, f and h are both zero and any rotation will do, so the previous c
                // and s are kept.
                if (z != 0.0f) {
                    invZ = 1.0f / z;
                    c = f * invZ;
                    s = h * invZ;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                RotateColumns(*this, m, j, i, c, s);
            }
            e[l] = 0.0f;
            e[k] = f;
            w[k] = x;
        }
    }
    return xoAllFinite(*this, w, V);
}

// Computes x = V * diag(1 / w) * transpose(U) * b, with this matrix holding U from SVD_Factor.
// Directions with a tiny singular value contribute nothing. x is not resized here and needs an
// entry per column.
void xoMatX::SVD_Solve(xoVecX &x, const xoVecX &b, const xoVecX &w, const xoMatX &V) const {
    const int m = rows, n = columns;
    xoScratchVecX ts(n);
    xoVecX &t = ts.v;
    for (int i = 0; i < n; i++) {
        if (w[i] >= SVD_THRESHOLD) {
            float s = 0.0f;
            for (int j = 0; j < m; j++) s += (*this)[j][i] * b[j];
            t[i] = s / w[i];
        } else {
            t[i] = 0.0f;
        }
    }
    for (int i = 0; i < n; i++) {
        const float *v = V[i];
        float s = 0.0f;
        for (int j = 0; j < n; j++) s += v[j] * t[j];
        x[i] = s;
    }
}

// Forms V * diag(1 / w) * transpose(U). inv must be neither this matrix nor V, since it is resized
// before they are read.
void xoMatX::SVD_Inverse(xoMatX &inv, const xoVecX &w, const xoMatX &V) const {
    const int n = columns;
    // n x rows: the pseudo-inverse when the matrix was taller than wide.
    inv.Resize(n, rows);
    xoMatX scaled;
    scaled = V;
    for (int i = 0; i < n; i++)
        for (int k = 0; k < n; k++) scaled[i][k] *= Reciprocal(w[k]);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < rows; j++) {
            const float *u = (*this)[j];
            float s = 0.0f;
            for (int k = 0; k < n; k++) s += scaled[i][k] * u[k];
            inv[i][j] = s;
        }
}

// Multiplies the factors back together, which restores the matrix given to SVD_Factor except for
// the singular values under the threshold. product must be a separate matrix.
void xoMatX::SVD_MultiplyFactors(xoMatX &product, const xoVecX &w, const xoMatX &V) const {
    const int n = columns;
    product.Resize(rows, V.GetNumRows());
    for (int i = 0; i < rows; i++) {
        const float *u = (*this)[i];
        for (int j = 0; j < V.GetNumRows(); j++) {
            float s = 0.0f;
            for (int k = 0; k < n; k++)
                if (w[k] >= SVD_THRESHOLD) s += u[k] * w[k] * V[j][k];
            product[i][j] = s;
        }
    }
}

}  // namespace vesk
