#pragma once
#include "Game/GameObject.h"

// A named position and rotation with no model, behaviour or collision.
class Dummy : public GameObject {
public:
    explicit Dummy(Properties &props) : GameObject(props) {}
    ~Dummy() override {}

    void OnDrawDebug() override;
    void OnFrameTick() override {}
};
