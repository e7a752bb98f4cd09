/*
 * Ties each material class's name to a function that makes it, in the resource manager's material
 * factory; the game module's constructor runs this before OnInitialize can load a level.
 */
#include "code/game/Materials/GameMaterials.h"

#include "Engine/FactoryCreators.h"
#include "Engine/ResourceManager.h"
#include "code/game/Materials/MaterialBlend.h"
#include "code/game/Materials/MaterialDOT3.h"
#include "code/game/Materials/MaterialDiffuse.h"
#include "code/game/Materials/MaterialDiffuseMulti.h"
#include "code/game/Materials/MaterialGlow.h"
#include "code/game/Materials/MaterialParticle.h"
#include "code/game/Materials/MaterialSentry.h"

bool RegisterGameMaterials(ResourceManager &resources) {
    auto &factory = resources.materials.factory;
    bool all = true;
    // Unlike &&, &= still evaluates its right side once all is false, so a failed registration
    // does not keep the later ones from being tried.
    all &= factory.Register("MaterialBlend", &NewMaterial<MaterialBlend>);
    all &= factory.Register("MaterialDiffuseMulti", &NewMaterial<MaterialDiffuseMulti>);
    all &= factory.Register("MaterialDiffuse", &NewMaterial<MaterialDiffuse>);
    all &= factory.Register("MaterialDOT3", &NewMaterial<MaterialDOT3>);
    all &= factory.Register("MaterialGlow", &NewMaterial<MaterialGlow>);
    all &= factory.Register("MaterialParticle", &NewMaterial<MaterialParticle>);
    all &= factory.Register("MaterialSentry", &NewMaterial<MaterialSentry>);
    // One false result above stays false, without telling which name failed.
    return all;
}
