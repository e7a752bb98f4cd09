/*
 * Takes damage until health runs out, then replaces itself with what it leaves behind.
 * MSG_TakeDamage either breaks the object at once or, for an explosive hit by an explosion, only
 * marks it, and OnFrameTick breaks it later. Both paths end in OnDestruction, which spawns the
 * item, hurts the surroundings, puts the broken model in place and releases the object last. The
 * touch tests refuse an object whose health is used up, so a marked one answers no to lines and
 * spheres while it waits.
 */
#include "code/game/objects/BreakableObject.h"

#include <luabind/luabind.hpp>

#include <climits>
#include <cstdint>
#include <vector>

#include "Engine/DebugDraw.h"
#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "Game/ScriptUtil.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "code/game/objects/AmbientModel.h"
#include "code/game/objects/Blow.h"
#include "code/game/objects/ObjectVisManager.h"
#include "code/game/objects/ScriptCount.h"
#include "xo/xoSphere.h"

const char *const BreakableObject::kItemFromBreakableKey = "isFromBreakable";

namespace {

// True for a value of whatever type, which lets callers tell a missing key from one of the wrong
// type.
bool HasKey(const Properties &bag, const char *key) {
    Properties::const_iterator where;
    return bag.Find(Hash(key), where);
}

// health - damage, kept within the count range whatever the two are.
int Subtract(int health, int damage) {
    // Widened first because int overflow is undefined. Negative damage heals: health 2147483600
    // less -100 would be 2147483700, and is held at 2147483647.
    const int64_t left = int64_t(health) - int64_t(damage);
    if (left > INT_MAX) return INT_MAX;
    if (left < -INT_MAX) return -INT_MAX;
    return int(left);
}

}  // namespace

BreakableObject::BreakableObject(Properties &props)
    : GameObject(props),
      health(1),
      height(24.0f),
      radius(24.0f),
      doesExplode(false),
      explosionRadius(192.0f),
      explosionDamage(100.0f),
      breakPending(false),
      breakDelayTicks(0) {
    HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &BreakableObject::MSG_TakeDamage));
    UseCachedModel(*this);

    float healthValue = float(health);
    if (properties.Get<float>("health", healthValue)) health = ScriptCountFromNumber(healthValue);
    properties.Get<std::string>("break_soundbank", breakSound);
    properties.Get<float>("height", height);
    properties.Get<float>("radius", radius);
    // Counted whether or not the item is ever dropped.
    if (HasKey(properties, "spawn_item") && Game()) Game()->AddSecretToLevelTotal();
    properties.Get<bool>("does_explode", doesExplode);
    properties.Get<float>("explosion_radius", explosionRadius);
    properties.Get<float>("explosion_damage", explosionDamage);

    modelController.PlayAnimation(kStringIdle, true, 1.0f);
}

// With the default height and radius of 24 the sphere's lowest point sits at the object's
// position: a position y of 0 gives a centre at 24 and a bottom at 0.
Vector3 BreakableObject::SphereCentre() const {
    return Vector3(transform.position.x, transform.position.y + height, transform.position.z);
}

void BreakableObject::MSG_TakeDamage(Properties &payload) {
    // A payload without damage counts as 0, which still breaks an object whose health is already 0
    // or less.
    const Blow blow = ReadBlow(payload, 0.0f, true);
    if (health > 0) health = Subtract(health, ScriptCountFromNumber(blow.damage));
    if (health > 0) return;

    // Breaking at once here would set off a second explosion inside the first one's loop, and a
    // row of explosives would nest call in call. Another explosion during the wait does not
    // restart the count; a blow of another kind breaks the object without further delay.
    if (blow.fromExplosion && doesExplode) {
        breakPending = true;
        return;
    }
    OnDestruction();
}

void BreakableObject::OnFrameTick() {
    if (!breakPending) return;
    ++breakDelayTicks;
    // Equality, not "at least": the count passes 15 once, so a further tick after the break can't
    // set it off again.
    if (breakDelayTicks == kChainDelayTicks) OnDestruction();
}

void BreakableObject::OnDestruction() {
    if (!breakSound.empty() && gSound) gSound->PlaySound(breakSound.c_str(), transform.position);
    DoSpawnItem();
    DoExplosion();
    SpawnBrokenVersion();
    // Last, as it may destroy the object, and the steps above still read its properties, name and
    // transform.
    ReleaseFromManager();
}

void BreakableObject::SetTransformKeys(Properties &bag, const Vector3 &at) const {
    bag.Set<float>("tx", at.x);
    bag.Set<float>("ty", at.y);
    bag.Set<float>("tz", at.z);
    bag.Set<float>("sx", transform.scale.x);
    bag.Set<float>("sy", transform.scale.y);
    bag.Set<float>("sz", transform.scale.z);
    bag.Set<float>("qx", transform.rotation.x);
    bag.Set<float>("qy", transform.rotation.y);
    bag.Set<float>("qz", transform.rotation.z);
    bag.Set<float>("qw", transform.rotation.w);
}

void BreakableObject::DoSpawnItem() {
    if (!HasKey(properties, "spawn_item")) return;
    luabind::object table;
    if (!properties.GetRequired<luabind::object>("spawn_item", table) || !ScriptUtil::IsTable(table)) {
        Log(kLogError, "BreakableObject: had a spawn_item that wasn't a table\n");
        return;
    }
    Properties bag;
    ScriptUtil::PropertiesFromTable(bag, table);
    if (!HasKey(bag, "classname")) {
        Log(kLogError, "BreakableObject: Can't spawn an item without a classname\n");
        return;
    }
    bag.Set("name", name + "_pickupitem");
    bag.Set<bool>("IsSecret", true);
    bag.Set<bool>(kItemFromBreakableKey, true);
    SetTransformKeys(bag, SphereCentre());
    if (!Game()) return;
    boost::shared_ptr<GameObject> item = Game()->GetObjectManager().Instance(bag);
    if (item) AddSpawnedObjectToVisManager(item);
}

void BreakableObject::DoExplosion() {
    if (!doesExplode || !Game()) return;
    GameObjectManager::GetObjectsTouchingSphereInfo query;
    query.centre = SphereCentre();
    query.radius = explosionRadius;
    // The results hold every object reached until the loop is done, even
    // those that break and leave the level inside it.
    Game()->GetObjectManager().GetObjectsTouchingSphere(query);
    for (const GameObjectManager::GetObjectsTouchingSphereInfo::Result &hit : query.results) {
        if (!hit.object->HasHealth()) continue;
        // Full damage at whatever distance within the radius. The multiplier lifts a pain chance
        // of 0.5 to 50, above every roll from 0 to 1. A new payload per target keeps one handler's
        // changes from reaching the next.
        Properties payload = TakeDamagePayload(Blow(explosionDamage).FromExplosion().Pain(100.0f));
        hit.object->RecvMessage("TakeDamage", payload);
        hit.object->PlayHitEffect(hit.point, false);
    }

    std::string effect;
    if (properties.Get<std::string>("explosion_effect", effect)) Game()->SpawnParticleEmitter(effect, SphereCentre());
}

void BreakableObject::SpawnBrokenVersion() {
    if (!Game()) return;
    // A copy of our own keys, so without "brokenmodelname" the replacement keeps this object's
    // "modelname" and plays "dobreak" on that.
    Properties bag(properties);
    bag.Set("classname", "AmbientModel");
    bag.Set("name", name + "_broken_ambient_model");
    SetTransformKeys(bag, transform.position);
    bag.Set<bool>("use_boss_meter", false);
    std::string brokenModel;
    if (properties.Get<std::string>("brokenmodelname", brokenModel)) bag.Set("modelname", brokenModel);

    boost::shared_ptr<GameObject> broken = Game()->GetObjectManager().Instance(bag);
    if (!broken) return;
    // No "loop" key, so it plays once, in place of the idle loop the AmbientModel constructor
    // began.
    Properties play;
    play.Set("anim", "dobreak");
    broken->RecvMessage("PlayAnim", play);
    AddSpawnedObjectToVisManager(broken);
}

void BreakableObject::AddSpawnedObjectToVisManager(const boost::shared_ptr<GameObject> &object) {
    std::string managerName;
    if (!properties.Get<std::string>("objectVisManager", managerName) || managerName.empty()) return;
    GameInterface *game = Game();
    if (!game) return;
    boost::shared_ptr<ObjectVisManager> visManager = FindObjectVisManager(game->GetObjectManager(), managerName);
    if (!visManager) return;
    float distance = visManager->GetObjectDrawDistance(name);
    // A draw distance of 0 counts as none: the level's fog end is used instead, and without one
    // the object stays out of the manager.
    if (distance == 0.0f && !game->GetLevelFogEnd(distance)) return;
    visManager->AddObject(object, distance, true);
}

void BreakableObject::PlayHitEffect(const Vector3 &point, bool headShot) {
    static const char *const kHitEffectKeys[] = {"hit_effect1", "hit_effect2", "hit_effect"};
    // Each key present starts its own effect, so one hit can show all three.
    for (const char *key : kHitEffectKeys)
        if (HasKey(properties, key)) StartHitEffect(key, point);
}

void BreakableObject::StartHitEffect(const char *key, const Vector3 &point) {
    std::string effect;
    properties.GetRequired<std::string>(key, effect);
    if (Game()) Game()->SpawnParticleEmitter(effect, point);
}

bool BreakableObject::IsTouchingLine(CollisionInfo &info, const Vector3 &start, const Vector3 &dir, float &t1,
                                     float &t2) const {
    if (!drawEnabled || health < 1) return false;
    const Vector3 c = SphereCentre();
    const vesk::xoSphere sphere(vesk::xoVec3(c.x, c.y, c.z), radius);
    return sphere.RayIntersection(vesk::xoVec3(start.x, start.y, start.z), vesk::xoVec3(dir.x, dir.y, dir.z), t1, t2);
}

bool BreakableObject::IsTouchingSphere(const Vector3 &centre, float r, Vector3 &point) const {
    if (!drawEnabled || health < 1) return false;
    const Vector3 c = SphereCentre();
    const float reach = r + radius;
    // Negated so that a NaN distance counts as a miss. With r 10 and radius 24 the reach is 34: at
    // distance 30, 900 <= 1156 touches, and the point lies 24 from our centre.
    if (!(c.DistanceSquaredFrom(centre) <= reach * reach)) return false;
    Vector3 toward = centre - c;
    toward.Normalize();
    point = c + toward * radius;
    return true;
}

void BreakableObject::OnDraw() { DrawModelAtTransform(*this); }

void BreakableObject::OnDrawDebug() {
    DrawDebugSphere(SphereCentre(), Vector3(radius, radius, radius), Vector3(0.0f, 1.0f, 0.0f));
}
