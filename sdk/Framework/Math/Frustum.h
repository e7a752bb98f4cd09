#pragma once
#include "Math/Matrix.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"

// The six clipping planes of a view volume, taken from the rows of a matrix
// that maps points to clip space as M * (p, 1). A plane (a, b, c, d) gives
// a*x + b*y + c*z + d, non-negative inside; the planes are not normalised.
class Frustum {
public:
    enum { kNear, kFar, kTop, kBottom, kLeft, kRight, kPlaneCount };

    // Sixteen floats in Matrix storage order (row 0 first).
    explicit Frustum(const float *m);
    explicit Frustum(Matrix m);

    // Inside or on every plane.
    bool PointInFrustum(const Vector3 &point) const;
    // No plane has the whole sphere outside it. Near a corner of the volume
    // a sphere just outside may still count as inside.
    bool SphereInFrustum(const Vector3 &centre, float radius) const;

    Vector4 planes[kPlaneCount];

private:
    void FromRows(const float *m);
};
