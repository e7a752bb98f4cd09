#pragma once
// A rotation by an angle in degrees about an axis through an origin, with its
// matrix cached on first use.

#include "xo/xoMatrix.h"

namespace vesk {

class xoAngles;
class xoQuat;

class xoRotation {
public:
    xoRotation() {}
    xoRotation(const xoVec3 &rotationOrigin, const xoVec3 &rotationVec, float rotationAngle)
        : origin(rotationOrigin), axis(rotationVec), angle(rotationAngle), matrixValid(false) {}

    void Set(const xoVec3 &rotationOrigin, const xoVec3 &rotationVec, float rotationAngle) {
        origin = rotationOrigin;
        axis = rotationVec;
        angle = rotationAngle;
        matrixValid = false;
    }
    void SetOrigin(const xoVec3 &rotationOrigin) { origin = rotationOrigin; }
    // Changing the axis or angle drops the cached matrix.
    void SetVec(const xoVec3 &rotationVec) { axis = rotationVec; matrixValid = false; }
    void SetAngle(float rotationAngle) { angle = rotationAngle; matrixValid = false; }

    const xoVec3 &GetOrigin() const { return origin; }
    const xoVec3 &GetVec() const { return axis; }
    float GetAngle() const { return angle; }
    bool IsMatrixValid() const { return matrixValid; }

    void Normalize360();  // angle into [0, 360]
    void Normalize180();  // angle into [-180, 180]

    const xoMat3 &ToMat3() const;
    xoMat4 ToMat4() const;
    xoAngles ToAngles() const;
    xoQuat ToQuat() const;
    xoVec3 ToAngularVelocity() const;

private:
    friend class xoAngles;
    friend class xoQuat;
    friend class xoMat3;

    xoVec3 origin;        // a point on the axis
    xoVec3 axis;          // unit direction
    float angle;          // degrees
    mutable xoMat3 matrix;  // cached rotation matrix
    mutable bool matrixValid;
};

}  // namespace vesk
