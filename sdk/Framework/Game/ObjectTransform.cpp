/*
 * Reads each component straight from the property bag, so a bag holding only "sx" as 2 gives scale
 * (2, 1, 1) and a default position.
 */
#include "Game/ObjectTransform.h"

#include "Engine/Properties.h"

ObjectTransform::ObjectTransform(Properties &props) : scale(1.0f, 1.0f, 1.0f) {
    props.Get<float>("tx", position.x);
    props.Get<float>("ty", position.y);
    props.Get<float>("tz", position.z);
    props.Get<float>("sx", scale.x);
    props.Get<float>("sy", scale.y);
    props.Get<float>("sz", scale.z);
    props.Get<float>("qx", rotation.x);
    props.Get<float>("qy", rotation.y);
    props.Get<float>("qz", rotation.z);
    props.Get<float>("qw", rotation.w);
}
