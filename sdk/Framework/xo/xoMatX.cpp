/*
 * Manages the storage of a row-major float matrix of variable size and edits, tests and inverts
 * it. The values are an owned malloc block, a caller's buffer marked by capacity -1, or a slice of
 * the static temp region that UseTemp hands out in turn; Release frees only the first kind.
 * Inverse updates and inversions work in place and return false on failure, in some cases after
 * the matrix has been partly changed. Tests that have to reduce the matrix do so on scratch
 * storage.
 */
#include "xo/xoMatX.h"

#include <cmath>
#include <cstdlib>

#include "xo/xoMatXLocal.h"

namespace vesk {

alignas(16) float xoMatX::temp[xoMatX::TEMP_LIMIT + 4];
float *const xoMatX::tempPtr = xoMatX::temp;
// One index serves every matrix and is changed without a lock, by assignment too, so threads must
// not do such work at the same time.
int xoMatX::tempIndex = 0;

//---------------------------------------------------------------- storage

void xoMatX::Release() {
    // The pointer is left as it was, so a caller must give values a new target straight
    // afterwards.
    if (values != nullptr && capacity != -1 && !InTemp(values)) std::free(values);
}

xoMatX &xoMatX::operator=(const xoMatX &a) {
    Resize(a.rows, a.columns);
    const int n = a.rows * a.columns;
    if (n > 0 && values != a.values) std::memmove(values, a.values, n * sizeof(float));
    // An assignment ends the expression that used the temporaries, so the region starts over. A
    // temporary still held after this can be overwritten by the next UseTemp.
    tempIndex = 0;
    return *this;
}

void xoMatX::Resize(int rows_, int columns_) {
    const int alloc = Round4(rows_ * columns_);
    // Storage only grows here, and old contents are not carried over to a new block. A borrowed
    // buffer is never replaced, so it must already have room for the new size.
    if (alloc > capacity && capacity != -1) {
        Release();
        values = static_cast<float *>(std::malloc(alloc * sizeof(float)));
        capacity = alloc;
    }
    rows = rows_;
    columns = columns_;
    ClearTail();
}

void xoMatX::UseBuffer(int rows_, int columns_, float *buffer) {
    Release();
    values = buffer;
    // Marks the memory as the caller's: it is neither freed nor reallocated, and must outlive its
    // use here.
    capacity = -1;
    rows = rows_;
    columns = columns_;
    ClearTail();
}

void xoMatX::UseTemp(int rows_, int columns_) {
    const int alloc = Round4(rows_ * columns_);
    if (alloc > TEMP_LIMIT) {
        // Larger than the whole region: an owned block rather than a write past it.
        if (capacity == -1 || InTemp(values)) {
            // Forgetting the borrowed or temp pointer, with capacity 0, makes Resize allocate a
            // block of its own.
            values = nullptr;
            capacity = 0;
        }
        Resize(rows_, columns_);
        return;
    }
    Release();
    // Wrapping round reuses the start of the region, so the oldest temporaries of a very long
    // expression lose their values.
    if (tempIndex + alloc > TEMP_LIMIT) tempIndex = 0;
    values = tempPtr + tempIndex;
    tempIndex += alloc;
    capacity = alloc;
    rows = rows_;
    columns = columns_;
    ClearTail();
}

bool xoMatX::Compare(const xoMatX &a, float epsilon) const {
    if (rows != a.rows || columns != a.columns) return false;
    // Written as a negated <= so that a NaN difference counts as unequal.
    for (int i = 0; i < rows * columns; i++)
        if (!(std::fabs(values[i] - a.values[i]) <= epsilon)) return false;
    return true;
}

bool xoMatX::IsSymmetric(float epsilon) const {
    if (rows != columns) return false;
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++)
            if (std::fabs((*this)[i][j] - (*this)[j][i]) > epsilon) return false;
    return true;
}

//---------------------------------------------------------------- edits

void xoMatX::ChangeSize(int rows_, int columns_, bool zeroFill) {
    const int alloc = Round4(rows_ * columns_);
    const int keepRows = rows < rows_ ? rows : rows_;
    if (alloc > capacity && capacity != -1) {
        float *old = values;
        values = static_cast<float *>(std::malloc(alloc * sizeof(float)));
        if (zeroFill) std::memset(values, 0, alloc * sizeof(float));
        capacity = alloc;
        if (old != nullptr) {
            const int keepColumns = columns < columns_ ? columns : columns_;
            // The two strides differ: the new block steps by columns_, the old one by columns.
            for (int j = 0; j < keepRows; j++)
                for (int k = 0; k < keepColumns; k++) values[j * columns_ + k] = old[j * columns + k];
            if (!InTemp(old)) std::free(old);
        }
    } else {
        if (columns_ < columns) {
            // Narrowing moves elements towards the front, so going forward never overwrites one
            // that is still to be read.
            for (int j = 0; j < keepRows; j++)
                for (int k = 0; k < columns_; k++) values[j * columns_ + k] = values[j * columns + k];
        } else if (columns_ > columns) {
            // Widening moves elements towards the back, so rows and columns are taken last to
            // first. From 2 to 3 columns, element (1,1) goes from index 3 to 4 before (1,0) goes
            // from 2 to 3.
            for (int j = keepRows - 1; j >= 0; j--) {
                if (zeroFill)
                    for (int k = columns_ - 1; k >= columns; k--) values[j * columns_ + k] = 0.0f;
                for (int k = columns - 1; k >= 0; k--) values[j * columns_ + k] = values[j * columns + k];
            }
        }
        if (zeroFill && rows_ > rows) std::memset(values + rows * columns_, 0, (rows_ - rows) * columns_ * sizeof(float));
    }
    rows = rows_;
    columns = columns_;
    ClearTail();
}

xoMatX &xoMatX::RemoveRow(int r) {
    rows--;
    // The row count is already reduced, so row i + 1 still exists on the last pass.
    for (int i = r; i < rows; i++) std::memmove(values + i * columns, values + (i + 1) * columns, columns * sizeof(float));
    return *this;
}

xoMatX &xoMatX::RemoveColumn(int c) {
    int to = 0;
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++)
            if (j != c) values[to++] = values[i * columns + j];
    columns--;
    return *this;
}

xoMatX &xoMatX::RemoveRowColumn(int r) {
    // One size serves for both directions, so the matrix must be square.
    const int n = rows;
    int to = 0;
    for (int i = 0; i < n; i++) {
        if (i == r) continue;
        for (int j = 0; j < n; j++)
            if (j != r) values[to++] = values[i * n + j];
    }
    rows = n - 1;
    columns = n - 1;
    return *this;
}

xoMatX &xoMatX::SwapRows(int r1, int r2) {
    xoScratch<float> row(columns);
    std::memcpy(row.Get(), (*this)[r1], columns * sizeof(float));
    // memmove, because the two rows are the same memory when r1 equals r2.
    std::memmove((*this)[r1], (*this)[r2], columns * sizeof(float));
    std::memcpy((*this)[r2], row.Get(), columns * sizeof(float));
    return *this;
}

// Adds alpha times v[i] * w[j] to each element; v needs an entry per row and w one per column.
void xoMatX::Update_RankOne(const xoVecX &v, const xoVecX &w, float alpha) {
    for (int i = 0; i < rows; i++) {
        const float s = alpha * v[i];
        float *row = (*this)[i];
        for (int j = 0; j < columns; j++) row[j] += s * w[j];
    }
}

void xoMatX::Update_RankOneSymmetric(const xoVecX &v, float alpha) { Update_RankOne(v, v, alpha); }

// Adds v to column r and w to row r. Element (r,r) receives both v[r] and w[r], so pass w[r] as 0
// if v[r] alone is meant to change it.
void xoMatX::Update_RowColumn(const xoVecX &v, const xoVecX &w, int r) {
    for (int i = 0; i < rows; i++) (*this)[i][r] += v[i];
    for (int j = 0; j < columns; j++) (*this)[r][j] += w[j];
}

// The diagonal element is left out of the loop and gets v[r] once, not twice.
void xoMatX::Update_RowColumnSymmetric(const xoVecX &v, int r) {
    for (int i = 0; i < rows; i++) {
        if (i == r) continue;
        (*this)[i][r] += v[i];
        (*this)[r][i] += v[i];
    }
    (*this)[r][r] += v[r];
}

void xoMatX::Update_Increment(const xoVecX &v, const xoVecX &w) {
    // No zero fill is needed, as the loops write the whole new row and column. The counts are
    // already the new ones: v supplies the last column with the corner, w the last row without it.
    ChangeSize(rows + 1, columns + 1, false);
    for (int i = 0; i < rows; i++) (*this)[i][columns - 1] = v[i];
    for (int j = 0; j < columns - 1; j++) (*this)[rows - 1][j] = w[j];
}

void xoMatX::Update_IncrementSymmetric(const xoVecX &v) {
    ChangeSize(rows + 1, columns + 1, false);
    for (int i = 0; i < rows - 1; i++) (*this)[i][columns - 1] = v[i];
    for (int j = 0; j < columns; j++) (*this)[rows - 1][j] = v[j];
}

//---------------------------------------------------------------- inverse updates

void xoMatX::Inverse_Solve(xoVecX &x, const xoVecX &b) const {
    for (int i = 0; i < rows; i++) {
        const float *m = (*this)[i];
        float s = m[0] * b[0];
        for (int j = 1; j < columns; j++) s += m[j] * b[j];
        x[i] = s;
    }
}

// Turns the inverse of A into the inverse of A + alpha * v * wT by the Sherman-Morrison formula,
// without a new inversion. For the 1 by 1 case A = 2, with inverse 0.5, v = w = 1 and alpha = 2:
// y, z and dot are 0.5, q is 2, and 0.5 - 0.5 * 0.5 gives 0.25, the inverse of 4.
bool xoMatX::Inverse_UpdateRankOne(const xoVecX &v, const xoVecX &w, float alpha) {
    if (!xoAllFinite(*this, v, w, alpha)) return false;
    xoScratchVecX ys(rows), zs(columns);
    xoVecX &y = ys.v, &z = zs.v;
    for (int i = 0; i < rows; i++) {
        const float *m = (*this)[i];
        float s = m[0] * v[0];
        for (int j = 1; j < columns; j++) s += m[j] * v[j];
        y[i] = s;
    }
    for (int j = 0; j < columns; j++) {
        float s = w[0] * (*this)[0][j];
        for (int i = 1; i < rows; i++) s += w[i] * (*this)[i][j];
        z[j] = s;
    }
    float dot = 0.0f;
    for (int i = 0; i < w.GetSize(); i++) dot += w[i] * y[i];
    const float q = 1.0f + alpha * dot;
    // A zero q means the updated matrix is singular. The inverse is still untouched at this point,
    // unlike when the final check fails.
    if (q == 0.0f) return false;
    for (int i = 0; i < rows; i++) {
        const float c = (alpha / q) * y[i];
        float *m = (*this)[i];
        for (int j = 0; j < columns; j++) m[j] -= c * z[j];
    }
    return xoAllFinite(*this);
}

// Splits the change into two rank-one updates: v added to column r, then w to row r, as in
// Update_RowColumn. If the second fails, the first has already been applied.
bool xoMatX::Inverse_UpdateRowColumn(const xoVecX &v, const xoVecX &w, int r) {
    if (!xoAllFinite(*this, v, w)) return false;
    xoScratchVecX es(rows > columns ? rows : columns);
    xoVecX &e = es.v;
    e.Zero();
    e[r] = 1.0f;
    if (!Inverse_UpdateRankOne(v, e, 1.0f)) return false;
    return Inverse_UpdateRankOne(e, w, 1.0f);
}

bool xoMatX::Inverse_UpdateIncrement(const xoVecX &v, const xoVecX &w) {
    if (!xoAllFinite(*this, v, w)) return false;
    const int n = rows;
    // With the corner set to 1, the grown matrix is the inverse of the old one bordered by a unit
    // row and column. The update below then brings in the real border.
    ChangeSize(n + 1, n + 1, true);
    (*this)[n][n] = 1.0f;
    xoScratchVecX ss(n + 1);
    xoVecX &s = ss.v;
    for (int i = 0; i <= n; i++) s[i] = v[i];
    // Takes back the 1 of the unit border. The corner ends as v[n] + w[n], so w[n] must be 0 to
    // agree with Update_Increment.
    s[n] -= 1.0f;
    return Inverse_UpdateRowColumn(s, w, n);
}

// Expects v and w to be column r and row r of the matrix whose inverse this is. It first turns
// that row and column into those of the identity; the rest of the inverse is then the inverse of
// the rest.
bool xoMatX::Inverse_UpdateDecrement(const xoVecX &v, const xoVecX &w, int r) {
    if (!xoAllFinite(*this, v, w)) return false;
    const int n = rows;
    xoScratchVecX ss(n), ts(n);
    xoVecX &s = ss.v, &t = ts.v;
    s = -v;
    t = -w;
    // The corner becomes old - v[r] + 1 = 1, and t[r] is cleared so that it is not subtracted
    // twice.
    s[r] += 1.0f;
    t[r] = 0.0f;
    if (!Inverse_UpdateRowColumn(s, t, r)) return false;
    RemoveRowColumn(r);
    return xoAllFinite(*this);
}

//---------------------------------------------------------------- tests

namespace {

// Row i of M times M equals row i of the identity within epsilon.
bool SquareRowIsUnit(const xoMatX &m, int i, float epsilon) {
    const int n = m.GetNumRows();
    for (int j = 0; j < n; j++) {
        float s = m[i][0] * m[0][j] - (i == j ? 1.0f : 0.0f);
        for (int k = 1; k < n; k++) s += m[i][k] * m[k][j];
        if (!(std::fabs(s) <= epsilon)) return false;
    }
    return true;
}

}  // namespace

bool xoMatX::IsOrthogonal(float epsilon) const {
    if (!IsSquare()) return false;
    for (int i = 0; i < rows; i++)
        if (!SquareRowIsUnit(*this, i, epsilon)) return false;
    return true;
}

bool xoMatX::IsOrthonormal(float epsilon) const {
    if (!IsSquare()) return false;
    const int n = rows;
    for (int i = 0; i < n; i++) {
        if (!SquareRowIsUnit(*this, i, epsilon)) return false;
        float len = -1.0f;
        for (int k = 0; k < n; k++) len += (*this)[k][i] * (*this)[k][i];
        if (!(std::fabs(len) <= epsilon)) return false;
    }
    return true;
}

// Only elements off the diagonal are tested; each must be at most epsilon, and NaN fails.
bool xoMatX::IsZMatrix(float epsilon) const {
    if (!IsSquare()) return false;
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++)
            if (i != j && !((*this)[i][j] <= epsilon)) return false;
    return true;
}

// Checks that the principal minors are positive by recursion. Those without index 0 lie in the
// submatrix; those with it are the first element times a minor of the Schur complement. Each level
// makes two calls of size n - 1, so the cost roughly doubles with each added row.
bool xoMatX::IsPMatrix(float epsilon) const {
    if (!IsSquare()) return false;
    const int n = rows;
    if (n == 0) return true;
    if (!((*this)[0][0] > epsilon)) return false;
    if (n == 1) return true;
    xoScratchMatX ts(n - 1, n - 1);
    xoMatX &t = ts.m;
    for (int i = 1; i < n; i++)
        for (int j = 1; j < n; j++) t[i - 1][j - 1] = (*this)[i][j];
    if (!t.IsPMatrix(epsilon)) return false;
    for (int i = 1; i < n; i++) {
        const float d = (*this)[i][0] / (*this)[0][0];
        // For rows (2, 1) and (1, 2), d is 0.5 and the complement is 2 - 0.5 * 1 = 1.5. The first
        // recursion has finished, so t can be reused.
        for (int j = 1; j < n; j++) t[i - 1][j - 1] = (*this)[i][j] - d * (*this)[0][j];
    }
    return t.IsPMatrix(epsilon);
}

namespace {

// T = M + Mt, the symmetric part the definiteness tests work on.
void SymmetricSum(const xoMatX &m, xoMatX &t) {
    const int n = m.GetNumRows();
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) t[i][j] = m[i][j] + m[j][i];
}

// Expects a nonzero t[i][i]. Row i itself stays as it is.
void EliminateBelow(xoMatX &t, int i) {
    const int n = t.GetNumRows();
    const float s = 1.0f / t[i][i];
    for (int j = i + 1; j < n; j++) {
        const float d = t[j][i] * s;
        t[j][i] = 0.0f;
        for (int k = i + 1; k < n; k++) t[j][k] -= d * t[i][k];
    }
}

}  // namespace

bool xoMatX::IsPositiveDefinite(float epsilon) const {
    if (!IsSquare()) return false;
    const int n = rows;
    xoScratchMatX ts(n, n);
    xoMatX &t = ts.m;
    SymmetricSum(*this, t);
    // Rows (1, 2) and (2, 1) sum to (2, 4) and (4, 2); elimination leaves 2 - 2 * 4 = -6 on the
    // diagonal, so the next pass returns false.
    for (int i = 0; i < n; i++) {
        for (int j = i; j < n; j++)
            if (!(t[j][j] > epsilon)) return false;
        EliminateBelow(t, i);
    }
    return true;
}

bool xoMatX::IsPositiveSemiDefinite(float epsilon) const {
    if (!IsSquare()) return false;
    const int n = rows;
    xoScratchMatX ts(n, n);
    xoMatX &t = ts.m;
    SymmetricSum(*this, t);
    for (int i = 0; i < n; i++) {
        for (int j = i; j < n; j++) {
            if (t[j][j] < -epsilon) return false;
            if (t[j][j] > epsilon) continue;
            // A zero pivot needs its row and column zero in what is left to
            // eliminate; rows above i keep their pivot rows and do not count.
            for (int k = i; k < n; k++)
                if (std::fabs(t[k][j]) > epsilon || std::fabs(t[j][k]) > epsilon) return false;
        }
        // A pivot within epsilon of zero is not divided by; its remaining row and column have just
        // been found to be zero within epsilon, so there is nothing to eliminate.
        if (t[i][i] > epsilon) EliminateBelow(t, i);
    }
    return true;
}

bool xoMatX::IsSymmetricPositiveDefinite(float epsilon) const {
    if (!IsSymmetric(epsilon)) return false;
    xoScratchMatX cs(rows, columns);
    // The factorization runs on a copy, and epsilon applies only to the symmetry test above.
    cs.m = *this;
    return cs.m.Cholesky_Factor();
}

bool xoMatX::IsSymmetricPositiveSemiDefinite(float epsilon) const {
    if (!IsSymmetric(epsilon)) return false;
    return IsPositiveSemiDefinite(epsilon);
}

//---------------------------------------------------------------- generic inverses

bool xoMatX::LowerTriangularInverse() {
    if (!xoAllFinite(*this)) return false;
    const int n = rows;
    for (int i = 0; i < n; i++) {
        if ((*this)[i][i] == 0.0f) return false;
        const float d = 1.0f / (*this)[i][i];
        (*this)[i][i] = d;
        for (int j = 0; j < i; j++) {
            float s = 0.0f;
            // Rows above i already hold the inverse, while row i from column j on still holds the
            // original. That is why j must ascend.
            for (int k = j; k < i; k++) s -= (*this)[i][k] * (*this)[k][j];
            (*this)[i][j] = s * d;
        }
    }
    return xoAllFinite(*this);
}

bool xoMatX::UpperTriangularInverse() {
    if (!xoAllFinite(*this)) return false;
    const int n = rows;
    // Mirrors the lower case: rows from the bottom up and columns from the right, so that each sum
    // reads finished rows below and original elements of row i.
    for (int i = n - 1; i >= 0; i--) {
        if ((*this)[i][i] == 0.0f) return false;
        const float d = 1.0f / (*this)[i][i];
        (*this)[i][i] = d;
        for (int j = n - 1; j > i; j--) {
            float s = 0.0f;
            for (int k = j; k > i; k--) s -= (*this)[i][k] * (*this)[k][j];
            (*this)[i][j] = d * s;
        }
    }
    return xoAllFinite(*this);
}

bool xoMatX::Inverse_GaussJordan() {
    if (!xoAllFinite(*this)) return false;
    const int n = rows;
    // These record the row exchanges, which have to be undone at the end.
    xoScratch<int> pivotRow(n), pivotColumn(n);
    xoScratch<unsigned char> used(n);
    std::memset(used.Get(), 0, n);
    for (int i = 0; i < n; i++) {
        float best = 0.0f;
        int pr = 0, pc = 0;
        // Searches all unused rows and columns for the largest magnitude. One array marks both,
        // because the swap below puts each pivot on the diagonal.
        for (int j = 0; j < n; j++) {
            if (used[j]) continue;
            for (int k = 0; k < n; k++) {
                if (used[k]) continue;
                const float a = std::fabs((*this)[j][k]);
                if (a > best) {
                    best = a;
                    pr = j;
                    pc = k;
                }
            }
        }
        if (best == 0.0f) return false;  // also stops on NaN: nothing compares greater
        used[pc] = 1;
        if (pr != pc) SwapRows(pr, pc);
        pivotRow[i] = pr;
        pivotColumn[i] = pc;
        float *prow = (*this)[pc];
        const float p = prow[pc];
        // Storing 1 before scaling makes this column collect the inverse in place of the
        // eliminated column, so no second matrix is needed.
        prow[pc] = 1.0f;
        const float inv = 1.0f / p;
        for (int k = 0; k < n; k++) prow[k] *= inv;
        for (int j = 0; j < n; j++) {
            if (j == pc) continue;
            float *row = (*this)[j];
            const float e = row[pc];
            row[pc] = 0.0f;
            for (int k = 0; k < n; k++) row[k] -= e * prow[k];
        }
    }
    // Row swaps made before inverting are undone as column swaps in reverse order. Rows (0, 2) and
    // (4, 0) are swapped and inverted to (0.25, 0) and (0, 0.5); swapping the columns gives (0,
    // 0.25) and (0.5, 0).
    for (int i = n - 1; i >= 0; i--) {
        const int a = pivotRow[i], b = pivotColumn[i];
        if (a == b) continue;
        for (int j = 0; j < n; j++) {
            float *row = (*this)[j];
            const float t = row[a];
            row[a] = row[b];
            row[b] = t;
        }
    }
    return xoAllFinite(*this);
}

bool xoMatX::InverseSelfGeneric() {
    xoScratchMatX cs(rows, columns);
    xoMatX &lu = cs.m;
    // The factors need their own storage, since the columns of the result are written over this
    // matrix while LU_Solve still reads them. If factoring fails, this matrix is unchanged.
    lu = *this;
    xoScratch<int> index(rows);
    if (!lu.LU_Factor(index.Get(), nullptr)) return false;
    xoInverseByColumns(*this, rows, [&lu, &index](xoVecX &x, const xoVecX &e) { lu.LU_Solve(x, e, index.Get()); });
    return xoAllFinite(*this);
}

float xoMatX::DeterminantGeneric() const {
    xoScratchMatX cs(rows, columns);
    xoMatX &lu = cs.m;
    lu = *this;
    xoScratch<int> index(rows);
    float det;
    // A failed factorization yields 0, and det, which has no initial value, is not read.
    if (!lu.LU_Factor(index.Get(), &det)) return 0.0f;
    return det;
}

}  // namespace vesk
