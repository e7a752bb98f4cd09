#include "code/game/level/TolvaneGameObjectManager.h"

#include "Engine/FactoryCreators.h"
#include "monsters/Monster.h"
#include "objects/ParticleEmitter.h"
#include "objects/WorldObjects.h"

TolvaneGameObjectManager::TolvaneGameObjectManager() {
    RegisterWorldObjects(factory);
    RegisterMonsterObjects(factory);
    factory.Register("ParticleEmitter", &NewFromProperties<GameObject, ParticleEmitter>);
}
