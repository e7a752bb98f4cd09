#pragma once
#include "Game/GameObject.h"
#include "xo/xoBox.h"

// An invisible oriented box that stops line traces while it is drawn. It
// never touches spheres and never moves after construction.
class CollisionBounds : public GameObject {
public:
    explicit CollisionBounds(Properties &props);
    ~CollisionBounds() override {}

    void OnDrawDebug() override;
    void OnFrameTick() override {}
    bool IsTouchingLine(CollisionInfo &info, const Vector3 &start, const Vector3 &dir, float &t,
                        float &t2) const override;
    bool IsTouchingSphere(const Vector3 &centre, float radius, Vector3 &point) const override { return false; }

    vesk::xoBox box;
};
