#include "TolvaneGameObjectManager.h"

#include "Engine/FactoryCreators.h"
#include "objects/ParticleEmitter.h"
#include "objects/WorldObjects.h"

TolvaneGameObjectManager::TolvaneGameObjectManager() {
    RegisterWorldObjects(factory);
    factory.Register("ParticleEmitter", &NewFromProperties<GameObject, ParticleEmitter>);
}
