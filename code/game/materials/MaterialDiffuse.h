/*
 * Declares the single-texture material, which is also an event client so that it can scroll on
 * frame ticks.
 */
#pragma once
#include <cstdint>

#include "Engine/Event.h"
#include "Engine/Material.h"

// One opaque texture, optionally scrolling.
class MaterialDiffuse : public Material, public EventClient<Properties> {
public:
    explicit MaterialDiffuse(Properties &props);
    ~MaterialDiffuse() override;

    void RestoreStateSettings() override;
    void SetCombinerOperations() override;
    void OnFrameTick(Properties &);

    // Decides both the push and the pop of the texture matrix, so the speeds must not change
    // between them.
    bool Scrolls() const { return scrollSpeedX != 0.0f || scrollSpeedY != 0.0f; }

    uint32_t tickCount = 0;
    float scrollSpeedX = 0.0f;
    float scrollSpeedY = 0.0f;
    float scrollOffsetX = 0.0f;
    float scrollOffsetY = 0.0f;
};
