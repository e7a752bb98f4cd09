#pragma once
#include <cstdint>

#include "Engine/Event.h"
#include "Engine/Material.h"

// Two textures multiplied together, each layer with its own scrolling.
class MaterialDiffuseMulti : public Material, public EventClient<Properties> {
public:
    explicit MaterialDiffuseMulti(Properties &props);
    ~MaterialDiffuseMulti() override;

    void RestoreStateSettings() override;
    void SetCombinerOperations() override;
    virtual void OnFrameTick(Properties &);

    bool Layer1Scrolls() const { return scrollSpeedX1 != 0.0f || scrollSpeedY1 != 0.0f; }
    bool Layer2Scrolls() const { return scrollSpeedX2 != 0.0f || scrollSpeedY2 != 0.0f; }

    uint32_t tickCount = 0;
    // Layer 1: texture slot and unit 0.
    float scrollSpeedX1 = 0.0f;
    float scrollSpeedY1 = 0.0f;
    float scrollOffsetX1 = 0.0f;
    float scrollOffsetY1 = 0.0f;
    // Layer 2: texture slot and unit 1.
    float scrollSpeedX2 = 0.0f;
    float scrollSpeedY2 = 0.0f;
    float scrollOffsetX2 = 0.0f;
    float scrollOffsetY2 = 0.0f;
};
