/*
 * Flies a damaging sphere through the level, one step a tick. The first tick spawns the particle
 * effect at the starting point; each tick then moves the ball, releases it if it is out of range,
 * and otherwise damages what it touches. The list of objects already damaged carries over between
 * ticks and limits each to one hit.
 */
#include "code/game/player/NovaProjectile.h"

#include "Engine/DebugDraw.h"
#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "code/game/hooks/ProgressHooks.h"
#include "code/game/hooks/ShotHooks.h"
#include "code/game/objects/Blow.h"
#include "code/game/objects/ParticleEmitter.h"

// The default range is 1024 units, kept squared (1024 * 1024 = 1048576) to compare with squared
// lengths.
NovaProjectile::NovaProjectile(Properties &props)
    : GameObject(props),
      radius(192.0f),
      startPos(transform.position),
      maxDistanceSq(1048576.0f),
      damage(0.0f),
      effectSpawned(false) {
    properties.GetRequired<Vector3>("Direction", velocity);
    float speed = 1.0f;
    properties.Get<float>("speed", speed);
    // Units per tick, and the direction is not normalized: a direction of length 2 at speed 3
    // moves 6 units a tick.
    velocity *= speed;
    properties.Get<std::string>("effect_name", effectName);
    properties.Get<float>("radius", radius);
    float maxDistance = 0.0f;
    if (properties.Get<float>("max_distance", maxDistance)) maxDistanceSq = maxDistance * maxDistance;
    properties.GetRequired<float>("Damage", damage);
}

NovaProjectile::~NovaProjectile() {}

void NovaProjectile::OnDrawDebug() {
    DrawDebugSphere(transform.position, Vector3(radius, radius, radius), Vector3(0.0f, 1.0f, 0.0f));
}

void NovaProjectile::OnFrameTick() {
    if (!effectSpawned) SpawnEffect();
    transform.position += velocity;
    // Tested after the move and before the damage, so the step that leaves the range hurts
    // nothing: at 300 units a tick with the default range, the fourth step (1200) ends the flight.
    if ((transform.position - startPos).LengthSquared() > maxDistanceSq) {
        ReleaseFromManager();
        return;
    }
    DamageTouching();
}

void NovaProjectile::SpawnEffect() {
    // Tried once: a missing definition is not asked for again.
    effectSpawned = true;
    ShotHooks *hooks = CurrentShotHooks();
    if (!hooks) return;
    boost::shared_ptr<GameObject> emitter =
        hooks->SpawnParticleEmitterWithVelocity(effectName, transform.position, velocity);
    // The cast gives null when no emitter was spawned, and the effect is then skipped.
    if (ParticleEmitter *effect = dynamic_cast<ParticleEmitter *>(emitter.get())) effect->SetParentName(name);
}

void NovaProjectile::DamageTouching() {
    if (!Game()) return;
    GameObjectManager::GetObjectsTouchingSphereInfo query;
    query.centre = transform.position;
    query.radius = radius;
    // The results are our own copy: a receiver may release objects,
    // itself included, without disturbing the loop.
    if (!Game()->GetObjectManager().GetObjectsTouchingSphere(query)) return;
    ProgressHooks *progress = CurrentProgressHooks();
    for (const GameObjectManager::GetObjectsTouchingSphereInfo::Result &hit : query.results) {
        // The sphere can overlap the same object for many ticks; without the list it would be hurt
        // on each of them.
        if (!hit.object->HasHealth() || HasObjectBeenDamaged(hit.object)) continue;
        hit.object->PlayHitEffect(hit.point, false);
        float pain = 1.0f;
        properties.Get<float>("PainMultiplier", pain);
        Properties payload = TakeDamagePayload(Blow(damage).Pain(pain));
        hit.object->RecvMessage("TakeDamage", payload);
        // One projectile is one hit however many it damages.
        if (damagedObjects.empty() && progress) progress->CountShotLanded(true, 0.0f);
        // Added after the test above, which counts the shot only while the list is still empty.
        damagedObjects.push_back(hit.object);
    }
}

bool NovaProjectile::HasObjectBeenDamaged(const boost::shared_ptr<GameObject> &object) const {
    for (const boost::weak_ptr<GameObject> &entry : damagedObjects) {
        // Comparing live pointers, not stored addresses, keeps a new object at a reused address
        // from passing for one already hit.
        boost::shared_ptr<GameObject> live = entry.lock();
        if (live && live == object) return true;
    }
    return false;
}
