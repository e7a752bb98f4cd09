#pragma once
#include <cstdint>

#include "Engine/Event.h"
#include "Engine/Material.h"

// One texture blended into the frame by two named factors, optionally
// scrolling. Drawn after the opaque objects.
class MaterialBlend : public Material, public EventClient<Properties> {
public:
    explicit MaterialBlend(Properties &props);
    ~MaterialBlend() override;

    void RestoreStateSettings() override;
    void SetCombinerOperations() override;
    virtual void OnFrameTick(Properties &);

    bool Scrolls() const { return scrollSpeedX != 0.0f || scrollSpeedY != 0.0f; }

    uint32_t tickCount = 0;
    float scrollSpeedX = 0.0f;
    float scrollSpeedY = 0.0f;
    float scrollOffsetX = 0.0f;
    float scrollOffsetY = 0.0f;
    unsigned int srcBlend;
    unsigned int dstBlend;
};
