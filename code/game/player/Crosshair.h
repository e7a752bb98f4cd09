#pragma once
#include "Engine/Event.h"
#include "Engine/ModelController.h"
#include "Engine/Properties.h"
#include "Math/Vector2.h"
#include "Math/Vector4.h"

// A reticle on the 480 x 320 landscape screen: a cached model drawn at a
// point with a uniform scale, a turn about the screen's normal and a tint.
// Its owner moves it and draws it from inside a 2-D pass.
class Crosshair : public EventClient<Properties> {
public:
    // The model is the cached one named by "crosshair"; none without it.
    explicit Crosshair(Properties &properties);
    ~Crosshair() override {}

    // Kept on the screen: x within 0..480, y within 0..320.
    void SetPos(const Vector2 &p);
    const Vector2 &GetPos() const { return pos; }
    Vector2 &GetPos() { return pos; }
    // Nothing, and no render state touched, without a model.
    void Draw();

    ModelController controller;
    float scale;
    // Degrees about the axis perpendicular to the screen.
    float rotation;
    Vector4 color;

private:
    Vector2 pos;
};
