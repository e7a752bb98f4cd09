#pragma once
#include "Game/GameObject.h"
#include "Math/Vector3.h"

// An item the player takes by tapping it: a model that spins about the
// vertical axis and bobs above where it was placed, touched through a
// sphere of its own radius. What it gives is read by the player from the
// construction bag ("type", "amount", "IsSecret").
class PickupItem : public GameObject {
public:
    explicit PickupItem(Properties &props);
    ~PickupItem() override {}

    void OnDraw() override;
    void OnDrawDebug() override;
    void OnFrameTick() override;
    // A hidden pickup cannot be touched.
    bool IsTouchingLine(CollisionInfo &info, const Vector3 &start, const Vector3 &dir, float &t,
                        float &t2) const override;

    Vector3 basePos;
    float radius;
    float spinAngle;
    bool isSecret;
};
