#pragma once
#include "Math/Quat.h"
#include "Math/Vector3.h"

class Properties;

// Scale, rotation and position of a world object. The rotation is kept as
// given: it is not normalised.
class ObjectTransform {
public:
    ObjectTransform() : scale(1.0f, 1.0f, 1.0f) {}
    // The defaults, then whichever of "tx", "ty", "tz", "sx", "sy", "sz",
    // "qx", "qy", "qz", "qw" the bag holds as float.
    explicit ObjectTransform(Properties &props);

    Vector3 scale;
    Quat rotation;
    Vector3 position;
};
