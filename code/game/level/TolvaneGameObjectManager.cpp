/*
 * Construction fills the factory with the creators of the world objects, the monsters and the
 * particle emitter, which is registered under its class name.
 */
#include "code/game/level/TolvaneGameObjectManager.h"

#include "Engine/FactoryCreators.h"
#include "code/game/monsters/Monster.h"
#include "code/game/objects/ParticleEmitter.h"
#include "code/game/objects/WorldObjects.h"

TolvaneGameObjectManager::TolvaneGameObjectManager() {
    RegisterWorldObjects(factory);
    RegisterMonsterObjects(factory);
    factory.Register("ParticleEmitter", &NewFromProperties<GameObject, ParticleEmitter>);
}
