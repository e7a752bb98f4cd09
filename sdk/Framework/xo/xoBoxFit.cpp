// Fitting an oriented box to points, and growing it by points and boxes.
#include <cmath>

#include "Util/Log.h"
#include "xo/xoBounds.h"
#include "xo/xoBox.h"
#include "xo/xoMatX.h"
#include "xo/xoMath.h"

namespace vesk {

namespace {

// Here * between two vectors is a dot product and between a vector and a float a scaling; the code
// below relies on both.
xoVec3 TableNormal(const xoVec3 &v) { return v * xoMath::InvSqrt(v.LengthSqr()); }

// A box flat in some direction has volume 0 and therefore wins the comparisons in AddPoint and
// AddBox against a box with thickness.
float Volume(const xoBounds &b) {
    float v = 1.0f;
    for (int k = 0; k < 3; k++) {
        const float size = b[1][k] - b[0][k];
        if (size <= 0.0f) return 0.0f;
        v *= size;
    }
    return v;
}

// Measures a world position along each axis without subtracting a centre, so all bounds in this
// code are offsets from the world origin and can be merged directly.
xoVec3 InAxes(const xoVec3 &p, const xoMat3 &ax) { return xoVec3(p * ax[0], p * ax[1], p * ax[2]); }

// Bounds of a box measured along other axes.
xoBounds Project(const xoBox &box, const xoMat3 &ax) {
    xoBounds b;
    for (int k = 0; k < 3; k++) {
        const float c = box.center * ax[k];
        float r = 0.0f;
        // Each half side adds the length of its shadow on the target axis. The absolute value
        // picks the corner that reaches furthest, so the interval just encloses the box.
        for (int j = 0; j < 3; j++) r += std::fabs((ax[k] * box.axis[j]) * box.extents[j]);
        b[0][k] = c - r;
        b[1][k] = c + r;
    }
    return b;
}

// A box in its own axes.
xoBounds OwnBounds(const xoBox &box) {
    xoBounds b;
    for (int k = 0; k < 3; k++) {
        const float c = box.center * box.axis[k];
        b[0][k] = c - box.extents[k];
        b[1][k] = c + box.extents[k];
    }
    return b;
}

// Axes led by the direction dir, the second taken from the box axis that is
// most opposed to it.
xoMat3 AxesAlong(const xoVec3 &dir, const xoMat3 &axis) {
    xoMat3 ax;
    ax[0] = dir;
    int i = 0;
    float best = dir * axis[0];
    for (int k = 1; k < 3; k++) {
        const float d = dir * axis[k];
        // With <= the later axis wins a tie: dots of 0.5, 0.2 and 0.2 select axis 2.
        if (d <= best) {
            best = d;
            i = k;
        }
    }
    ax[1] = TableNormal(axis[i] - (axis[i] * dir) * dir);
    ax[2] = ax[0].Cross(ax[1]);
    return ax;
}

// Bounds of 2 to 6 along an axis give a middle of 4 and an extent of 2. The middle is still in the
// coordinates of ax, so it is turned back into a world position by summing the axes weighted by
// it.
void TakeBounds(xoBox &box, const xoMat3 &ax, const xoBounds &b) {
    const xoVec3 l = (b[0] + b[1]) * 0.5f;
    box.axis = ax;
    box.extents = b[1] - l;
    box.center = l.x * ax[0] + l.y * ax[1] + l.z * ax[2];
}

}  // namespace

// Uses the covariance of the points about their mean to choose the axes, then measures the points
// along those axes to size the box. Null or empty input is logged and leaves a cleared box.
void xoBox::FromPoints(const xoVec3 *points, int count) {
    if (points == nullptr || count < 1) {
        LogPrintf("xoBox::FromPoints: no points\n");
        Clear();
        return;
    }
    xoVec3 sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < count; i++) sum += points[i];
    const float inv = 1.0f / count;
    // The mean serves only the covariance; the final centre comes from the bounds. Points at x =
    // 0, 0, 0 and 4 have mean 1, but the box is centred at 2.
    const xoVec3 c = sum * inv;

    float xx = 0.0f, xy = 0.0f, xz = 0.0f, yy = 0.0f, yz = 0.0f, zz = 0.0f;
    for (int i = 0; i < count; i++) {
        const xoVec3 q = points[i] - c;
        xx += q.x * q.x;
        xy += q.x * q.y;
        xz += q.x * q.z;
        yy += q.y * q.y;
        yz += q.y * q.z;
        zz += q.z * q.z;
    }
    float store[12];  // Round4(9)
    xoMatX cov(3, 3, store);
    cov[0][0] = xx * inv; cov[0][1] = xy * inv; cov[0][2] = xz * inv;
    cov[1][0] = xy * inv; cov[1][1] = yy * inv; cov[1][2] = yz * inv;
    cov[2][0] = xz * inv; cov[2][1] = yz * inv; cov[2][2] = zz * inv;
    float valueStore[4];
    xoVecX eigenValues(3, valueStore);
    // The solver replaces the matrix with its eigenvectors, and the sort has to run before the
    // columns are read as axes.
    cov.Eigen_SolveSymmetric(eigenValues);
    cov.Eigen_SortIncreasing(eigenValues);
    // The eigenvectors are the columns.
    for (int k = 0; k < 3; k++) axis[k] = xoVec3(cov[0][k], cov[1][k], cov[2][k]);

    xoBounds b;
    b.Clear();
    for (int i = 0; i < count; i++) b.AddPoint(InAxes(points[i], axis));
    TakeBounds(*this, axis, b);
}

// Grows the box in its present axes and also in a frame pointing from the centre to the new point,
// then keeps the smaller volume. On equal volumes the new frame wins.
bool xoBox::AddPoint(const xoVec3 &v) {
    if (IsCleared()) {
        center = v;
        extents = xoVec3(0.0f, 0.0f, 0.0f);
        axis = mat3_identity;
        return true;
    }
    xoBounds b1 = OwnBounds(*this);
    // Bounds that did not grow mean the point is already inside, so the box stays as it is.
    if (!b1.AddPoint(InAxes(v, axis))) return false;

    const xoMat3 ax = AxesAlong(TableNormal(v - center), axis);
    xoBounds b2 = Project(*this, ax);
    b2.AddPoint(InAxes(v, ax));

    if (Volume(b2) <= Volume(b1)) TakeBounds(*this, ax, b2);
    else TakeBounds(*this, axis, b1);
    return true;
}

// Tries up to four frames, the axes of either box and two led by the line between the centres, and
// keeps the one enclosing both boxes in the least volume. If one box already contains the other,
// the containing box is the result.
bool xoBox::AddBox(const xoBox &other) {
    if (other.IsCleared()) return false;
    if (IsCleared()) {
        *this = other;
        return true;
    }
    xoMat3 ax[4];
    xoBounds b[4];
    int candidates = 2;
    ax[0] = axis;
    b[0] = OwnBounds(*this);
    if (!b[0].AddBounds(Project(other, axis))) return false;
    ax[1] = other.axis;
    b[1] = OwnBounds(other);
    // Nothing of this box sticks out of the other, so the other box is taken whole instead of
    // being measured again.
    if (!b[1].AddBounds(Project(*this, other.axis))) {
        *this = other;
        return true;
    }
    const xoVec3 delta = other.center - center;
    // Coinciding centres give no direction; the two frames above are all there is.
    if (delta.LengthSqr() > 0.0f) {
        const xoVec3 dir = TableNormal(delta);
        ax[2] = AxesAlong(dir, axis);
        ax[3] = AxesAlong(dir, other.axis);
        for (int k = 2; k < 4; k++) {
            b[k] = Project(*this, ax[k]);
            b[k].AddBounds(Project(other, ax[k]));
        }
        candidates = 4;
    }
    int best = 0;
    float bestVolume = xoMath::INFINITY;
    for (int k = 0; k < candidates; k++) {
        const float v = Volume(b[k]);
        // The strict test keeps the earliest frame on a tie, so this box's own axes are preferred
        // when volumes are equal.
        if (v < bestVolume) {
            bestVolume = v;
            best = k;
        }
    }
    const xoMat3 chosen = ax[best];
    TakeBounds(*this, chosen, b[best]);
    return true;
}

}  // namespace vesk
