#pragma once
#include <cstdint>

#include "Engine/Event.h"
#include "Engine/Material.h"

// One texture whose brightness pulses between 0.5 and 1.5 with the game's
// frame tick. Its own colour keys do not show.
class MaterialGlow : public Material, public EventClient<Properties> {
public:
    explicit MaterialGlow(Properties &props);
    ~MaterialGlow() override;

    void SetCombinerOperations() override;
    void OnFrameTick(Properties &);

    uint32_t tickCount = 0;
    float glow = 0.0f;  // black until the first tick
};
