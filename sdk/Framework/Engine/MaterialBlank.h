/*
 * Overrides Begin and End to apply blankColor, while the base class still tracks the streams.
 */
#pragma once
#include "Engine/Material.h"

// A plain coloured, untextured material.
class MaterialBlank : public Material {
public:
    explicit MaterialBlank(Properties &props);
    ~MaterialBlank() override;
    void Begin() override;
    void End() override;

    float blankColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
