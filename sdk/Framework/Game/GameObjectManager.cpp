/*
 * Builds named world objects from property bags and answers line and sphere queries by walking the
 * whole object table. Creation runs a fixed chain of checks before the base store constructs
 * anything. Both line queries share one walk that drops contacts behind the start and hands the
 * rest to a callback, which either keeps the nearest or collects them all. Queries hold the
 * table's lock while object code runs.
 */
#include "Game/GameObjectManager.h"

#include "Engine/GameInterface.h"
#include "Engine/MadeRecord.h"
#include "Engine/ScriptLedger.h"
#include "System/SystemModulePlatform.h"

GameObjectManager::WalkLock::WalkLock(const ObjectMap &objects)
    : mObjects(const_cast<ObjectMap &>(objects)), mWasLocked(objects.locked) {
    // The earlier state is remembered so that walks can nest: an inner walk finds true and puts
    // true back, leaving the outer walk still locked.
    mObjects.locked = true;
}

GameObjectManager::WalkLock::~WalkLock() { mObjects.locked = mWasLocked; }

GameInterface *GameObjectManager::Host() const { return host ? host : gGame; }

GameObjectManager::Ptr GameObjectManager::Instance(Properties &props) {
    // Read afresh on every call: a bag without a key must not inherit the
    // previous call's name or class.
    std::string className;
    std::string objectName;
    props.Get<std::string>("classname", className);
    props.Get<std::string>("name", objectName);

    GameObject::Manager *self = this;
    Properties::iterator where;
    // Done before the ledger check, so the bag is measured with this entry and keeps it even when
    // creation is refused.
    if (!props.Find(Hash("manager"), where)) props.Set<GameObject::Manager *>("manager", self);

    if (!ScriptLedger::Admit("a world object", ScriptLedger::ThingBytes(props))) return Ptr();
    // Tested before construction, so a taken name costs no constructor run and leaves the existing
    // object in place.
    if (Get(objectName)) {
        if (gPlatform)
            gPlatform->DebugError("ERROR: GameObjectManager::Instance failed because '%s' already exists\n",
                                  objectName.c_str());
        return Ptr();
    }
    Ptr object = ObjectManager<std::string, GameObject>::Instance(className, props);
    if (object) MadeRecord::Note("world object", className);
    return object;
}

template <class Hit>
void GameObjectManager::WalkLineContacts(const Vector3 &start, const Vector3 &direction, Hit hit) const {
    WalkLock lock(objects);
    // Asked of every object for every line: held by the walk's locked table,
    // not copied (a copy is two atomic counts each).
    for (ObjectMap::const_iterator it = objects.Begin(); it != objects.End(); ++it) {
        const Ptr &object = it->second;
        if (!object) continue;
        CollisionInfo collision;
        float t = 0.0f, t2 = 0.0f;
        if (!object->IsTouchingLine(collision, start, direction, t, t2)) continue;
        // Either contact may qualify: t -2 with t2 3 means the start lies inside and is kept,
        // while -5 with -1 lies wholly behind and is dropped.
        if (!(t >= 0.0f || t2 >= 0.0f)) continue;
        hit(object, collision, t, t2);
    }
}

bool GameObjectManager::GetFirstObjectTouchingLine(GetFirstObjectTouchingLineInfo &info) const {
    WalkLineContacts(info.start, info.direction,
                     [&info](const Ptr &object, const CollisionInfo &collision, float t, float t2) {
        // Strictly less, so the earlier of two equal contacts stays. With a bound of 10, contacts
        // at 12, 4 and 4 give the first 4; the 12 never passes.
        if (!(t < info.t)) return;
        info.collision.headHit = collision.headHit;
        // For a start inside an object t can be negative, which puts this point behind the start.
        info.collision.point = info.start + info.direction * t;
        info.object = object;
        info.t = t;
        info.t2 = t2;
    });
    return bool(info.object);
}

bool GameObjectManager::GetObjectsTouchingLine(GetObjectsTouchingLineInfo &info) const {
    WalkLineContacts(info.start, info.direction,
                     [&info](const Ptr &object, const CollisionInfo &collision, float t, float t2) {
        GetObjectsTouchingLineInfo::Result result;
        result.collision.headHit = collision.headHit;
        result.collision.point = info.start + info.direction * t;
        result.object = object;
        result.t = t;
        result.t2 = t2;
        info.results.push_back(result);
    });
    return !info.results.empty();
}

bool GameObjectManager::GetObjectsTouchingSphere(GetObjectsTouchingSphereInfo &info) const {
    WalkLock lock(objects);
    for (ObjectMap::const_iterator it = objects.Begin(); it != objects.End(); ++it) {
        const Ptr &object = it->second;
        if (!object) continue;
        Vector3 point;
        if (!object->IsTouchingSphere(info.centre, info.radius, point)) continue;
        GetObjectsTouchingSphereInfo::Result result;
        result.object = object;
        result.point = point;
        info.results.push_back(result);
    }
    // Results are appended, never cleared, so the answer also counts entries the caller left in
    // the list.
    return !info.results.empty();
}
