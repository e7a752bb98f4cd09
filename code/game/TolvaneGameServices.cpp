// Particle effects by name, screen-point tracing, the centre print, the
// kill-all cheat and the player reference.
#include <cstdio>
#include <string>

#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "Util/Log.h"
#include "code/game/TolvaneGame.h"

void TolvaneGame::CacheParticleEmitterDefinition(Properties &props) {
    std::string name;
    props.Get<std::string>("name", name);
    ParticleEmitterDefinition existing;
    // The first definition of a name stays until the next level load.
    if (emitterDefinitions.Get(name, existing)) return;
    ParticleEmitterDefinition definition;
    definition.Preparse(props);
    emitterDefinitions.Set(name, definition);
}

boost::shared_ptr<GameObject> TolvaneGame::SpawnParticleEmitter(const std::string &name, const Vector3 &position) {
    return DoSpawnParticleEmitter(name, position, nullptr, nullptr);
}

boost::shared_ptr<GameObject> TolvaneGame::SpawnParticleEmitterWithVelocity(const std::string &name,
                                                                            const Vector3 &position,
                                                                            const Vector3 &velocity) {
    return DoSpawnParticleEmitter(name, position, &velocity, nullptr);
}

boost::shared_ptr<GameObject> TolvaneGame::SpawnParticleEmitterWithParent(const std::string &name,
                                                                          const std::string &parentName) {
    boost::shared_ptr<GameObject> parent = objectManager.Get(parentName);
    if (!parent) {
        Log(kLogPrint, "Tried to spawn emitter '%s' to parent '%s', but the parent was not found\n", name.c_str(),
            parentName.c_str());
        return boost::shared_ptr<GameObject>();
    }
    return DoSpawnParticleEmitter(name, parent->transform.position, nullptr, &parentName);
}

boost::shared_ptr<GameObject> TolvaneGame::DoSpawnParticleEmitter(const std::string &name, const Vector3 &position,
                                                                  const Vector3 *velocity,
                                                                  const std::string *parentName) {
    if (emitterSpawnCount > 998) emitterSpawnCount = 0;
    ParticleEmitterDefinition definition;
    if (!emitterDefinitions.Get(name, definition)) {
        Log(kLogPrint, "Tried to spawn emitter '%s', wasn't in the emitter definitions\n", name.c_str());
        return boost::shared_ptr<GameObject>();
    }
    const bool capped = definition.maxInstancesActive > 0;
    if (capped && GetNumActiveEmittersOfName(name) >= definition.maxInstancesActive)
        return boost::shared_ptr<GameObject>();

    ++emitterSpawnCount;
    char number[16];
    snprintf(number, sizeof number, "%3d", emitterSpawnCount);
    if (velocity) definition.velocity = *velocity;

    Properties props;
    props.Set("classname", std::string("ParticleEmitter"));
    props.Set("name", name + number);
    props.Set("tx", position.x);
    props.Set("ty", position.y);
    props.Set("tz", position.z);
    if (parentName) props.Set("parent", *parentName);
    props.Set("ParticleEmitterDefinition", definition);
    boost::shared_ptr<GameObject> emitter = objectManager.Instance(props);
    if (capped) activeEmitters.insert(std::make_pair(name, boost::weak_ptr<GameObject>(emitter)));
    return emitter;
}

unsigned int TolvaneGame::GetNumActiveEmittersOfName(const std::string &name) {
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

bool TolvaneGame::DoTraceLineFromScreenPoint(const Vector2 &point,
                                             GameObjectManager::GetFirstObjectTouchingLineInfo &info,
                                             Vector3 *direction) {
    GameObjectManager::GetFirstObjectTouchingLineInfo trace;
    trace.start = Vector3(0.0f, 0.0f, 0.0f);
    trace.direction = Vector3(0.0f, 0.0f, 0.0f);
    const Camera *camera = client.GetCamera();
    Vector3 start, along;
    const bool unprojected = camera && camera->Unproject(point, start, along);
    if (unprojected) {
        trace.start = start;
        trace.direction = along;
    }
    if (direction) *direction = trace.direction;
    // A ray of no direction would touch whatever holds the origin.
    if (!unprojected) return false;
    if (!objectManager.GetFirstObjectTouchingLine(trace)) return false;
    info = trace;
    return bool(info.object);
}

void TolvaneGame::CenterPrint(const std::string &text) {
    if (centerPrint.expired()) return;
    Properties payload;
    payload.Set("text", text);
    SetElementRecvMessage(centerPrint, "Print", payload);
}

void TolvaneGame::KillEnemiesCheat() {
    GameObjectManager::GetObjectsTouchingSphereInfo sphere;
    sphere.centre = Vector3(0.0f, 0.0f, 0.0f);
    sphere.radius = 10000.0f;
    if (!objectManager.GetObjectsTouchingSphere(sphere)) return;
    for (const auto &found : sphere.results) {
        if (!found.object || !found.object->IsMonster()) continue;
        Properties damage;
        damage.Set("damage", 100000.0f);
        damage.Set("isFromExplosion", true);
        found.object->RecvMessage("TakeDamage", damage);
    }
}

void TolvaneGame::CachePlayerPointer() { player = objectManager.Get("player1"); }

ShotHooks *CurrentShotHooks() { return dynamic_cast<ShotHooks *>(gGame); }

bool TolvaneGame::IsActiveChallengeWonAtEndOfLevel() {
    return challengeManager && challengeManager->IsActiveChallengeWonAtEndOfLevel();
}

float TolvaneGame::GetChallengeCheckpointEnd() const {
    const Challenge::Challenge *active = challengeManager ? challengeManager->GetActiveChallenge() : nullptr;
    return active ? float(active->GetCheckpointEnd()) : -1.0f;
}

void TolvaneGame::CompleteActiveChallenge() {
    if (!challengeManager) return;
    challengeManager->CompleteActiveChallengeAndSave();
    challengeManager->ClearActiveChallenge();
}

void TolvaneGame::ActiveChallengeEnterLevel(LuaVM &levelScript) {
    if (challengeManager) challengeManager->ActiveChallengeEnterLevel(levelScript);
}
