#pragma once
#include "Engine/Material.h"

// A normal map dotted with the primary colour, times a diffuse map, with an
// adjustable RGB scale; an optional alpha test with blending lets a model
// dissolve.
class MaterialDOT3 : public Material {
public:
    explicit MaterialDOT3(Properties &props);
    ~MaterialDOT3() override;

    void RestoreStateSettings() override;
    void SetCombinerOperations() override;
    // Takes 1, 2 or 4; anything else is ignored.
    void SetRgbScale(float scale);

    // Doubles the scale of world textures; set from the saved settings at
    // start and by the brightness toggle, read at every draw.
    static bool sIsOverbrightEnabled;
    static void SetOverbrightEnabled(bool on) { sIsOverbrightEnabled = on; }
    static bool IsOverbrightEnabled() { return sIsOverbrightEnabled; }

    float rgbScale = 2.0f;
    bool isWorldTexture = false;
    // Written by the users before each draw; the reference is read only
    // while the test is on.
    bool alphaTestEnabled = false;
    float alphaTestRef = 0.0f;
};
