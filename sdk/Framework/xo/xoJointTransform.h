#pragma once
#include "xo/xoQuat.h"
#include "xo/xoVec.h"

namespace vesk {

// A joint's rotation and translation as a quaternion and a vector.
struct xoJointPose {
    xoQuat q;
    xoVec3 t;
};

// A joint transform: three rows of four floats, rotation in the first three
// columns, translation in the fourth.
class xoJointMat {
public:
    float mat[3 * 4];

    xoJointPose ToJointQuat() const;
};

}  // namespace vesk
