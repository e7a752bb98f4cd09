/*
 * Connects the class names used in the game's tables to the functions that build each material
 * kind, by filling the material factory of the store it is given. It has to run before a material
 * of these kinds can be created through that factory.
 */
#include "code/game/materials/GameMaterials.h"

#include "Engine/FactoryCreators.h"
#include "Engine/ResourceManager.h"
#include "code/game/materials/MaterialBlend.h"
#include "code/game/materials/MaterialDOT3.h"
#include "code/game/materials/MaterialDiffuse.h"
#include "code/game/materials/MaterialDiffuseMulti.h"
#include "code/game/materials/MaterialGlow.h"
#include "code/game/materials/MaterialParticle.h"
#include "code/game/materials/MaterialSentry.h"

bool RegisterGameMaterials(ResourceManager &resources) {
    auto &factory = resources.materials.factory;
    bool all = true;
    // The &= evaluates its right side even when all is already false, so one refused name does not
    // keep the later kinds from being registered.
    all &= factory.Register("MaterialBlend", &NewMaterial<MaterialBlend>);
    all &= factory.Register("MaterialDiffuseMulti", &NewMaterial<MaterialDiffuseMulti>);
    all &= factory.Register("MaterialDiffuse", &NewMaterial<MaterialDiffuse>);
    all &= factory.Register("MaterialDOT3", &NewMaterial<MaterialDOT3>);
    all &= factory.Register("MaterialGlow", &NewMaterial<MaterialGlow>);
    all &= factory.Register("MaterialParticle", &NewMaterial<MaterialParticle>);
    all &= factory.Register("MaterialSentry", &NewMaterial<MaterialSentry>);
    return all;
}
