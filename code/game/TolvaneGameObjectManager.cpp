#include "code/game/TolvaneGameObjectManager.h"

#include "Engine/FactoryCreators.h"
#include "code/game/monsters/Monster.h"
#include "code/game/objects/ParticleEmitter.h"
#include "code/game/objects/WorldObjects.h"
#include "code/game/player/PlayerObjects.h"

TolvaneGameObjectManager::TolvaneGameObjectManager() {
    RegisterWorldObjects(factory);
    RegisterPlayerObjects(factory);
    RegisterMonsterObjects(factory);
    factory.Register("ParticleEmitter", &NewFromProperties<GameObject, ParticleEmitter>);
}
