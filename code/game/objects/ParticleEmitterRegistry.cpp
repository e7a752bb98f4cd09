/*
 * Keeps parsed effect definitions by name and builds emitters from them through the object
 * manager. The public spawn calls all end in DoSpawnParticleEmitter, which copies the cached
 * definition, adjusts the copy and passes it on in a property bag. Emitters of capped effects are
 * also remembered by weak pointer, so counting them never keeps them alive.
 */
#include "code/game/objects/ParticleEmitterRegistry.h"

#include <cstdio>

#include "Game/GameObject.h"
#include "Game/GameObjectManager.h"
#include "Util/Log.h"

// A name already cached returns before the ledger is asked, so repeating a definition costs
// nothing.
void ParticleEmitterRegistry::CacheParticleEmitterDefinition(Properties &props) {
    std::string name;
    props.Get<std::string>("name", name);
    ParticleEmitterDefinition existing;
    if (emitterDefinitions.Get(name, existing)) return;
    // Asks for the new total, not the increase. The size is that of the raw bag, taken before
    // parsing, and a refusal leaves the name uncached.
    if (!definitionsShare.Take(definitionsShare.Bytes() + ScriptLedger::ThingBytes(props))) {
        ScriptLedger::Refuse("a particle effect");
        return;
    }
    ParticleEmitterDefinition definition;
    definition.Preparse(props);
    emitterDefinitions.Set(name, definition);
}

boost::shared_ptr<GameObject> ParticleEmitterRegistry::SpawnParticleEmitter(const std::string &name,
                                                                           const Vector3 &position) {
    return DoSpawnParticleEmitter(name, position, nullptr, nullptr);
}

boost::shared_ptr<GameObject> ParticleEmitterRegistry::SpawnParticleEmitterWithVelocity(const std::string &name,
                                                                                       const Vector3 &position,
                                                                                       const Vector3 &velocity) {
    return DoSpawnParticleEmitter(name, position, &velocity, nullptr);
}

boost::shared_ptr<GameObject> ParticleEmitterRegistry::SpawnParticleEmitterWithParent(const std::string &name,
                                                                                     const std::string &parentName) {
    boost::shared_ptr<GameObject> parent = objects.Get(parentName);
    if (!parent) {
        Log(kLogPrint, "Tried to spawn emitter '%s' to parent '%s', but the parent was not found\n", name.c_str(),
            parentName.c_str());
        return boost::shared_ptr<GameObject>();
    }
    // The position is only the starting point; the parent goes along by name, for the emitter to
    // look up itself.
    return DoSpawnParticleEmitter(name, parent->transform.position, nullptr, &parentName);
}

boost::shared_ptr<GameObject> ParticleEmitterRegistry::DoSpawnParticleEmitter(const std::string &name,
                                                                             const Vector3 &position,
                                                                             const Vector3 *velocity,
                                                                             const std::string *parentName) {
    // One counter serves all effects. After 999 it restarts, so the numbers run from 1 to 999.
    if (emitterSpawnCount > 998) emitterSpawnCount = 0;
    ParticleEmitterDefinition definition;
    if (!emitterDefinitions.Get(name, definition)) {
        Log(kLogPrint, "Tried to spawn emitter '%s', wasn't in the emitter definitions\n", name.c_str());
        return boost::shared_ptr<GameObject>();
    }
    // A cap of 0 means no limit, and such emitters are not tracked at all.
    const bool capped = definition.maxInstancesActive > 0;
    if (capped && GetNumActiveEmittersOfName(name) >= definition.maxInstancesActive)
        return boost::shared_ptr<GameObject>();

    // Counted only once the lookup and the cap have passed, so a refused spawn uses no number.
    ++emitterSpawnCount;
    char number[16];
    // Padded with spaces to three places: number 7 of "smoke" is named "smoke", two spaces, then
    // 7.
    snprintf(number, sizeof number, "%3d", emitterSpawnCount);
    // Changes the local copy, leaving the cached definition's velocity for later spawns.
    if (velocity) definition.velocity = *velocity;

    Properties props;
    props.Set("classname", std::string("ParticleEmitter"));
    props.Set("name", name + number);
    props.Set("tx", position.x);
    props.Set("ty", position.y);
    props.Set("tz", position.z);
    if (parentName) props.Set("parent", *parentName);
    props.Set("ParticleEmitterDefinition", definition);
    boost::shared_ptr<GameObject> emitter = objects.Instance(props);
    // If no emitter was made, the weak pointer is already expired and the next count drops it.
    if (capped) activeEmitters.insert(std::make_pair(name, boost::weak_ptr<GameObject>(emitter)));
    return emitter;
}

// An emitter holds its place under the cap until its last shared pointer goes. With three entries
// of which one has expired, this erases that one and returns 2. Other effects' expired entries
// stay until their own name is counted.
unsigned int ParticleEmitterRegistry::GetNumActiveEmittersOfName(const std::string &name) {
    unsigned int count = 0;
    auto range = activeEmitters.equal_range(name);
    for (auto it = range.first; it != range.second;) {
        if (it->second.expired()) {
            it = activeEmitters.erase(it);
        } else {
            ++count;
            ++it;
        }
    }
    return count;
}
