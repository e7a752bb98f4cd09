#pragma once
#include "Game/GameObject.h"
#include "Math/Quat.h"
#include "Math/Vector3.h"

// A chunk of a monster that burst: flies off spinning, falls, bounces on its
// floor until it settles, lies there dissolving for the last half of its rest
// and then lets itself go. Traces and explosions pass through it.
class Gib : public GameObject {
public:
    static const float kGravity;
    static const float kRestSpeed;
    // The floor lies this far above the height it is given.
    static const float kFloorRaise;
    static const int kRestTicks = 30;
    static const int kDissolveFromTick = 15;

    explicit Gib(Properties &props);
    ~Gib() override {}

    void OnDraw() override;
    void OnDrawDebug() override;
    void OnFrameTick() override;

    Quat spin;
    Vector3 velocity;
    float floorHeight;
    bool airborne;
    int restTicks;
};
