#pragma once
#include "Engine/Material.h"

// One texture blended by two named factors, coloured by the vertices. Binds
// its texture itself; drawn after the opaque objects.
class MaterialParticle : public Material {
public:
    explicit MaterialParticle(Properties &props);
    ~MaterialParticle() override;

    void RestoreStateSettings() override;
    void SetCombinerOperations() override;

    unsigned int srcBlend;
    unsigned int dstBlend;
};
