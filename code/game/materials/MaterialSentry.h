#pragma once
#include <cstdint>

#include "Engine/Event.h"
#include "Engine/Material.h"

// A blended glow: the material's colour times a sine pulse of the frame
// tick, shaped by the texture's alpha.
class MaterialSentry : public Material, public EventClient<Properties> {
public:
    explicit MaterialSentry(Properties &props);
    ~MaterialSentry() override;

    void RestoreStateSettings() override;
    void SetCombinerOperations() override;
    void OnFrameTick(Properties &);

    uint32_t tickCount = 0;
    float pulse = 0.0f;  // black until the first tick
};
