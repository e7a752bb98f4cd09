/*
 * Converts a joint matrix to a quaternion and a translation, working from a large quaternion
 * component so that no division by nearly zero occurs.
 */
#include "xo/xoJointTransform.h"

#include "xo/xoMath.h"

namespace vesk {

xoJointPose xoJointMat::ToJointQuat() const {
    static const int next[3] = {1, 2, 0};
    const float *m = mat;
    float q[4];  // x, y, z, w

    float trace = m[0 * 4 + 0] + m[1 * 4 + 1] + m[2 * 4 + 2];
    // A positive trace means w is large: the identity gives t = 4, s = 0.25 and w = 1.
    if (trace > 0.0f) {
        float t = trace + 1.0f;
        float s = xoMath::InvSqrt(t) * 0.5f;
        q[3] = t * s;
        q[0] = (m[1 * 4 + 2] - m[2 * 4 + 1]) * s;
        q[1] = (m[2 * 4 + 0] - m[0 * 4 + 2]) * s;
        q[2] = (m[0 * 4 + 1] - m[1 * 4 + 0]) * s;
    } else {
        int i = 0;
        if (m[1 * 4 + 1] > m[0 * 4 + 0]) i = 1;
        if (m[2 * 4 + 2] > m[i * 4 + i]) i = 2;
        int j = next[i];
        int k = next[j];
        // Half a turn about x, with diagonal 1, -1, -1, gives i = 0, t = 4 and x = 1.
        float t = (m[i * 4 + i] - (m[j * 4 + j] + m[k * 4 + k])) + 1.0f;
        float s = xoMath::InvSqrt(t) * 0.5f;
        q[i] = t * s;
        q[3] = (m[j * 4 + k] - m[k * 4 + j]) * s;
        q[j] = (m[i * 4 + j] + m[j * 4 + i]) * s;
        q[k] = (m[i * 4 + k] + m[k * 4 + i]) * s;
    }

    xoJointPose pose;
    pose.q.x = q[0];
    pose.q.y = q[1];
    pose.q.z = q[2];
    pose.q.w = q[3];
    pose.t = xoVec3(m[0 * 4 + 3], m[1 * 4 + 3], m[2 * 4 + 3]);
    return pose;
}

}  // namespace vesk
