#pragma once
#include "Game/GameObject.h"
#include "Math/Vector3.h"

// An invisible sphere around a fixed point. Armed by "EnableTrigger", it
// raises "TouchedPlayer" {"triggername"} the first time the player is inside
// and disarms itself. It never leaves the level by itself.
class Trigger : public GameObject {
public:
    explicit Trigger(Properties &props);
    ~Trigger() override {}

    void OnDrawDebug() override;
    void OnFrameTick() override;

    void MSG_Enable(Properties &payload);

    bool IsEnabled() const { return enabled; }

    // Taken once at construction: moving the object later does not move the sphere.
    Vector3 triggerPoint;
    float radius;
    bool enabled;
};
