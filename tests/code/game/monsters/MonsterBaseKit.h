#pragma once
#include "MonsterKit.h"

// What the tests of the monster base (its body, death and sight) and of the
// gibs share.
namespace monstertest {

const float kPi = 3.14159265f;

inline bool Near(const Vector3 &a, const Vector3 &b, float tolerance = 1e-4f) {
    return a.DistanceFrom(b) <= tolerance;
}

// The player's eye 200 behind the origin, looking along +z past it.
const Vector3 kEye(0.0f, 72.0f, -200.0f);

}  // namespace monstertest
