/*
 * Answers geometric questions about an oriented box: line and segment hits, overlap with another
 * box, position against a plane, its corners and its outline. The intersection tests project onto
 * the box axes with dot products and compare the results with the extents, so they rely on the
 * axes being unit length and square to each other. The outline queries reduce the view to two bits
 * per axis and look up a row of corner numbers. Those numbers are the ones ToPoints assigns, so
 * the table and ToPoints must change together.
 */
#include "xo/xoBox.h"

#include <cmath>
#include <cstring>

#include "xo/xoMath.h"

namespace vesk {

// Built from literals so it does not depend on the start-up order of the
// vector and matrix constants.
const xoBox box_zero(xoVec3(0.0f, 0.0f, 0.0f), xoVec3(0.0f, 0.0f, 0.0f),
                     xoMat3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f));

// Rows with both bits of one axis set have count 0, because a view cannot face two opposite sides
// at once. Row 0 is empty as well: no side faces the viewer. Zeros after the counted corners are
// padding, not corner 0.
const int boxPlaneBitsSilVerts[64][7] = {
    {0, 0, 0, 0, 0, 0, 0},  // 000000 = 0
    {4, 7, 4, 0, 3, 0, 0},  // 000001 = 1
    {4, 5, 6, 2, 1, 0, 0},  // 000010 = 2
    {0, 0, 0, 0, 0, 0, 0},  // 000011 = 3
    {4, 4, 5, 1, 0, 0, 0},  // 000100 = 4
    {6, 3, 7, 4, 5, 1, 0},  // 000101 = 5
    {6, 4, 5, 6, 2, 1, 0},  // 000110 = 6
    {0, 0, 0, 0, 0, 0, 0},  // 000111 = 7
    {4, 6, 7, 3, 2, 0, 0},  // 001000 = 8
    {6, 6, 7, 4, 0, 3, 2},  // 001001 = 9
    {6, 5, 6, 7, 3, 2, 1},  // 001010 = 10
    {0, 0, 0, 0, 0, 0, 0},  // 001011 = 11
    {0, 0, 0, 0, 0, 0, 0},  // 001100 = 12
    {0, 0, 0, 0, 0, 0, 0},  // 001101 = 13
    {0, 0, 0, 0, 0, 0, 0},  // 001110 = 14
    {0, 0, 0, 0, 0, 0, 0},  // 001111 = 15
    {4, 0, 1, 2, 3, 0, 0},  // 010000 = 16
    {6, 0, 1, 2, 3, 7, 4},  // 010001 = 17
    {6, 3, 2, 6, 5, 1, 0},  // 010010 = 18
    {0, 0, 0, 0, 0, 0, 0},  // 010011 = 19
    {6, 1, 2, 3, 0, 4, 5},  // 010100 = 20
    {6, 1, 2, 3, 7, 4, 5},  // 010101 = 21
    {6, 2, 3, 0, 4, 5, 6},  // 010110 = 22
    {0, 0, 0, 0, 0, 0, 0},  // 010111 = 23
    {6, 0, 1, 2, 6, 7, 3},  // 011000 = 24
    {6, 0, 1, 2, 6, 7, 4},  // 011001 = 25
    {6, 0, 1, 5, 6, 7, 3},  // 011010 = 26
    {0, 0, 0, 0, 0, 0, 0},  // 011011 = 27
    {0, 0, 0, 0, 0, 0, 0},  // 011100 = 28
    {0, 0, 0, 0, 0, 0, 0},  // 011101 = 29
    {0, 0, 0, 0, 0, 0, 0},  // 011110 = 30
    {0, 0, 0, 0, 0, 0, 0},  // 011111 = 31
    {4, 7, 6, 5, 4, 0, 0},  // 100000 = 32
    {6, 7, 6, 5, 4, 0, 3},  // 100001 = 33
    {6, 5, 4, 7, 6, 2, 1},  // 100010 = 34
    {0, 0, 0, 0, 0, 0, 0},  // 100011 = 35
    {6, 4, 7, 6, 5, 1, 0},  // 100100 = 36
    {6, 3, 7, 6, 5, 1, 0},  // 100101 = 37
    {6, 4, 7, 6, 2, 1, 0},  // 100110 = 38
    {0, 0, 0, 0, 0, 0, 0},  // 100111 = 39
    {6, 6, 5, 4, 7, 3, 2},  // 101000 = 40
    {6, 6, 5, 4, 0, 3, 2},  // 101001 = 41
    {6, 5, 4, 7, 3, 2, 1},  // 101010 = 42
    {0, 0, 0, 0, 0, 0, 0},  // 101011 = 43
    {0, 0, 0, 0, 0, 0, 0},  // 101100 = 44
    {0, 0, 0, 0, 0, 0, 0},  // 101101 = 45
    {0, 0, 0, 0, 0, 0, 0},  // 101110 = 46
    {0, 0, 0, 0, 0, 0, 0},  // 101111 = 47
    {0, 0, 0, 0, 0, 0, 0},  // 110000 = 48
    {0, 0, 0, 0, 0, 0, 0},  // 110001 = 49
    {0, 0, 0, 0, 0, 0, 0},  // 110010 = 50
    {0, 0, 0, 0, 0, 0, 0},  // 110011 = 51
    {0, 0, 0, 0, 0, 0, 0},  // 110100 = 52
    {0, 0, 0, 0, 0, 0, 0},  // 110101 = 53
    {0, 0, 0, 0, 0, 0, 0},  // 110110 = 54
    {0, 0, 0, 0, 0, 0, 0},  // 110111 = 55
    {0, 0, 0, 0, 0, 0, 0},  // 111000 = 56
    {0, 0, 0, 0, 0, 0, 0},  // 111001 = 57
    {0, 0, 0, 0, 0, 0, 0},  // 111010 = 58
    {0, 0, 0, 0, 0, 0, 0},  // 111011 = 59
    {0, 0, 0, 0, 0, 0, 0},  // 111100 = 60
    {0, 0, 0, 0, 0, 0, 0},  // 111101 = 61
    {0, 0, 0, 0, 0, 0, 0},  // 111110 = 62
    {0, 0, 0, 0, 0, 0, 0},  // 111111 = 63
};

namespace {

float Dot(const xoVec3 &u, const xoVec3 &v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

xoVec3 Cross(const xoVec3 &u, const xoVec3 &v) {
    return xoVec3(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
}

float Comp(const xoVec3 &v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Reads the top bit of the float, so -0.0 counts as negative here although -0.0 < 0.0f is false.
bool SignBit(float f) {
    unsigned int u;
    std::memcpy(&u, &f, sizeof u);
    return (u >> 31) != 0;
}

// One slab side of the box ray test; false when the line misses.
bool BoxClip(float denom, float numer, float &scale0, float &scale1) {
    // The side demands t * denom >= numer. With a positive denom that is a lower limit on t, so it
    // can only raise scale0, and the line misses if the limit lies beyond scale1. Comparing
    // products first avoids dividing when the limit changes nothing.
    if (denom > 0.0f) {
        if (numer > denom * scale1) return false;
        if (numer > denom * scale0) scale0 = numer / denom;
        return true;
    }
    // Dividing by a negative denom turns the inequality round, so this side is an upper limit and
    // can only lower scale1.
    if (denom < 0.0f) {
        if (numer > denom * scale0) return false;
        if (numer > denom * scale1) scale1 = numer / denom;
        return true;
    }
    // The line runs parallel to this side: t has no influence, and a positive numer means the
    // whole line lies outside.
    return !(numer > 0.0f);
}

// Takes the row's corner numbers in order; no row counts more than 6, which is what silVerts must
// have room for.
int SilhouetteFromBits(const xoBox &box, int planeBits, xoVec3 silVerts[6]) {
    xoVec3 points[8];
    box.ToPoints(points);
    const int *row = boxPlaneBitsSilVerts[planeBits];
    int count = row[0];
    for (int i = 0; i < count; i++) silVerts[i] = points[row[i + 1]];
    return count;
}

}  // namespace

bool xoBox::RayIntersection(const xoVec3 &start, const xoVec3 &dir, float &scale1, float &scale2) const {
    xoVec3 rel(start.x - center.x, start.y - center.y, start.z - center.z);
    float s[3], d[3];
    for (int k = 0; k < 3; k++) {
        // In the box's own axes the box is three slabs, -extent to +extent, and each axis can be
        // handled alone.
        s[k] = Dot(rel, axis[k]);
        d[k] = Dot(dir, axis[k]);
    }
    // The outputs are the clip interval itself: a miss leaves them where
    // the clipping had got to.
    scale1 = -xoMath::INFINITY;
    // The interval begins as practically the whole line, so hits behind start are found too and
    // give negative scales.
    scale2 = xoMath::INFINITY;
    for (int k = 0; k < 3; k++) {
        float e = Comp(extents, k);
        // The low side needs s + t*d >= -e, the high side s + t*d <= e, written with both signs
        // turned to suit BoxClip. With s = -5, d = 1 and e = 1, the first call raises scale1 to 4
        // and the second lowers scale2 to 6.
        if (!BoxClip(d[k], -s[k] - e, scale1, scale2)) return false;
        if (!BoxClip(-d[k], s[k] - e, scale1, scale2)) return false;
    }
    return true;
}

// Separating-axis test with the segment held as its midpoint relative to the box centre and half
// its length vector. It tries the three box axes, then the three cross products of the segment
// with them. The comparisons are strict, so mere touching counts as a hit.
bool xoBox::LineIntersection(const xoVec3 &start, const xoVec3 &end) const {
    xoVec3 lineDir(0.5f * (end.x - start.x), 0.5f * (end.y - start.y), 0.5f * (end.z - start.z));
    xoVec3 lineCenter(start.x + lineDir.x - center.x, start.y + lineDir.y - center.y,
                      start.z + lineDir.z - center.z);
    float ld[3];
    for (int k = 0; k < 3; k++) {
        ld[k] = std::fabs(Dot(lineDir, axis[k]));
        if (std::fabs(Dot(lineCenter, axis[k])) > Comp(extents, k) + ld[k]) return false;
    }
    // The scalar triple product lets one cross product serve all three remaining axes: its
    // component along a box axis is the midpoint's distance measured along segment x that axis, up
    // to sign. The right-hand sides are the box's radius on the same unnormalised axis, so no
    // division is needed.
    xoVec3 cross = Cross(lineDir, lineCenter);
    if (std::fabs(Dot(cross, axis[0])) > extents.y * ld[2] + extents.z * ld[1]) return false;
    if (std::fabs(Dot(cross, axis[1])) > extents.x * ld[2] + extents.z * ld[0]) return false;
    if (std::fabs(Dot(cross, axis[2])) > extents.x * ld[1] + extents.y * ld[0]) return false;
    return true;
}

// Separating-axis test for two boxes: they are apart if, on one of 15 axes, the distance between
// centres exceeds the sum of both projected radii. The axes are three from each box and nine cross
// products. The first gap found ends the test, and touching boxes count as intersecting.
bool xoBox::IntersectsBox(const xoBox &a) const {
    xoVec3 dir(a.center.x - center.x, a.center.y - center.y, a.center.z - center.z);
    float c[3][3], ac[3][3], axisdir[3];
    float ea[3] = {extents.x, extents.y, extents.z};
    float eb[3] = {a.extents.x, a.extents.y, a.extents.z};

    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            // c[i][j] is the cosine between this box's axis i and the other's axis j. All later
            // radii come from its absolute values, so no corner is ever computed.
            c[i][j] = Dot(axis[i], a.axis[j]);
            ac[i][j] = std::fabs(c[i][j]);
        }
        axisdir[i] = Dot(dir, axis[i]);
    }

    for (int i = 0; i < 3; i++) {
        float d = std::fabs(axisdir[i]);
        float e0 = ea[i];
        float e1 = eb[0] * ac[i][0] + eb[1] * ac[i][1] + eb[2] * ac[i][2];
        if (d > e0 + e1) return false;
    }
    for (int j = 0; j < 3; j++) {
        float d = std::fabs(Dot(dir, a.axis[j]));
        float e0 = ea[0] * ac[0][j] + ea[1] * ac[1][j] + ea[2] * ac[2][j];
        float e1 = eb[j];
        if (d > e0 + e1) return false;
    }
    // Axis i of this box crossed with axis j of the other. The axis need not be normalised, as
    // both sides scale alike. A box has no radius along a product of its own axis, so only the
    // other two extents of each box enter: for i = 0, e0 uses extents y and z.
    for (int i = 0; i < 3; i++) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; j++) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float d = std::fabs(axisdir[i2] * c[i1][j] - axisdir[i1] * c[i2][j]);
            float e0 = ea[i1] * ac[i2][j] + ea[i2] * ac[i1][j];
            float e1 = eb[j1] * ac[i][j2] + eb[j2] * ac[i][j1];
            if (d > e0 + e1) return false;
        }
    }
    return true;
}

// The result is signed and measured to the nearest part of the box: with r = 2, a centre distance
// of 5 gives 3, -5 gives -3, and anything from -2 to 2 gives 0.
float xoBox::PlaneDistance(const xoPlane &plane) const {
    float d = plane.Distance(center);
    float r = std::fabs(extents.x * plane.a) + std::fabs(extents.y * plane.b) + std::fabs(extents.z * plane.c);
    if (d - r > 0.0f) return d - r;
    if (d + r < 0.0f) return d + r;
    return 0.0f;
}

// Epsilon widens the plane on both sides, so a box that clears it by no more than epsilon is still
// reported as SIDE_CROSS.
int xoBox::PlaneSide(const xoPlane &plane, float epsilon) const {
    float d = plane.Distance(center);
    float r = std::fabs(extents.x * plane.a) + std::fabs(extents.y * plane.b) + std::fabs(extents.z * plane.c);
    if (d - r > epsilon) return SIDE_FRONT;
    if (d + r < -epsilon) return SIDE_BACK;
    return SIDE_CROSS;
}

void xoBox::ToPoints(xoVec3 points[8]) const {
    xoVec3 a0(axis[0].x * extents.x, axis[0].y * extents.x, axis[0].z * extents.x);
    xoVec3 a1(axis[1].x * extents.y, axis[1].y * extents.y, axis[1].z * extents.y);
    xoVec3 a2(axis[2].x * extents.z, axis[2].y * extents.z, axis[2].z * extents.z);
    xoVec3 t0(center.x - a0.x, center.y - a0.y, center.z - a0.z);
    xoVec3 t1(center.x + a0.x, center.y + a0.y, center.z + a0.z);
    // Corners 0..3 go round the -a2 face, 4..7 the +a2 face in the same order.
    const xoVec3 *x01[4] = {&t0, &t1, &t1, &t0};
    // Together with x01 this walks round a face instead of counting in binary. For extents (1, 2,
    // 3) on world axes about the origin, corner 0 is (-1, -2, -3), corner 2 is (1, 2, -3) and
    // corner 6 is (1, 2, 3), opposite corner 0.
    const float ySign[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    for (int face = 0; face < 2; face++) {
        float zSign = face == 0 ? -1.0f : 1.0f;
        for (int k = 0; k < 4; k++) {
            const xoVec3 &b = *x01[k];
            points[face * 4 + k] = xoVec3(b.x + ySign[k] * a1.x + zSign * a2.x, b.y + ySign[k] * a1.y + zSign * a2.y,
                                          b.z + ySign[k] * a1.z + zSign * a2.z);
        }
    }
}

// An axis square to the direction sets neither of its bits. On world axes, direction (1, 0, 0)
// gives bits 1 and a four-corner outline, (1, 1, 0) gives bits 5 and six corners, and a zero
// direction gives none.
int xoBox::GetParallelProjectionSilhouetteVerts(const xoVec3 &projectionDir, xoVec3 silVerts[6]) const {
    int planeBits = 0;
    for (int k = 0; k < 3; k++) {
        float f = Dot(projectionDir, axis[k]);
        if (f > 0.0f) planeBits |= 1 << (k * 2);
        else if (f < 0.0f) planeBits |= 1 << (k * 2 + 1);
    }
    return SilhouetteFromBits(*this, planeBits, silVerts);
}

// Corners 0 and 6 are opposite and lie on all six sides between them, so they suffice to tell
// which sides face the origin. For a box from -1 to 1 seen from (5, 0, 0), p6 is -4 along axis 0
// and sets bit 1, while axes 1 and 2 set nothing, giving four corners. An origin strictly inside
// sets no bits and returns 0.
int xoBox::GetProjectionSilhouetteVerts(const xoVec3 &projectionOrigin, xoVec3 silVerts[6]) const {
    xoVec3 points[8];
    ToPoints(points);
    xoVec3 p0(points[0].x - projectionOrigin.x, points[0].y - projectionOrigin.y, points[0].z - projectionOrigin.z);
    xoVec3 p6(points[6].x - projectionOrigin.x, points[6].y - projectionOrigin.y, points[6].z - projectionOrigin.z);
    int planeBits = 0;
    for (int k = 0; k < 3; k++) {
        if (!SignBit(Dot(p0, axis[k]))) planeBits |= 1 << (k * 2);
        if (SignBit(Dot(p6, axis[k]))) planeBits |= 1 << (k * 2 + 1);
    }
    return SilhouetteFromBits(*this, planeBits, silVerts);
}

}  // namespace vesk
