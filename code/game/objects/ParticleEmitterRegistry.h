#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <map>
#include <string>

#include "Engine/Properties.h"
#include "Engine/ScriptLedger.h"
#include "Engine/UtilMap.h"
#include "Math/Vector3.h"
#include "code/game/objects/ParticleEmitterDefinition.h"

class GameObject;
class GameObjectManager;

// The level's particle effects by name: the definitions its script caches
// and the emitters made from them in the world's store. Emitters are named
// after their effect and a number that wraps after 999; an effect with a
// cap on live instances spawns nothing while that many live.
class ParticleEmitterRegistry {
public:
    explicit ParticleEmitterRegistry(GameObjectManager &objects) : objects(objects) {}

    // The first definition of a name stays until ClearDefinitions.
    void CacheParticleEmitterDefinition(Properties &props);
    // Every definition goes (a level load, shutdown); live emitters stay counted.
    void ClearDefinitions() {
        emitterDefinitions.pairs.clear();
        definitionsShare.Force(0);
    }

    // Empty, with a printed reason, for an unknown name or a capped effect
    // already at its cap.
    boost::shared_ptr<GameObject> SpawnParticleEmitter(const std::string &name, const Vector3 &position);
    boost::shared_ptr<GameObject> SpawnParticleEmitterWithVelocity(const std::string &name, const Vector3 &position,
                                                                   const Vector3 &velocity);
    // At the parent's position and following it; empty without the parent.
    boost::shared_ptr<GameObject> SpawnParticleEmitterWithParent(const std::string &name,
                                                                 const std::string &parentName);
    boost::shared_ptr<GameObject> DoSpawnParticleEmitter(const std::string &name, const Vector3 &position,
                                                         const Vector3 *velocity, const std::string *parentName);
    // Live emitters of a capped effect; the dead are forgotten on the way.
    unsigned int GetNumActiveEmittersOfName(const std::string &name);

private:
    GameObjectManager &objects;
    UtilMap<std::string, ParticleEmitterDefinition> emitterDefinitions;
    std::multimap<std::string, boost::weak_ptr<GameObject> > activeEmitters;
    unsigned int emitterSpawnCount = 0;
    // What the definitions hold, in the ledger of what the game holds for the scripts.
    ScriptLedger::Share definitionsShare;
};
