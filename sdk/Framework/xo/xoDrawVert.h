#pragma once
#include "xo/xoVec.h"

namespace vesk {

// A render vertex with its tangent frame.
class xoDrawVert {
public:
    xoVec3 xyz;
    xoVec2 st;
    xoVec3 normal;
    xoVec3 tangents[2];
    unsigned char color[4];

    // Makes the normal unit length and rebuilds both tangents square to it.
    void Normalize();
};

}  // namespace vesk
