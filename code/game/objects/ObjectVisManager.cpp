/*
 * Switches drawing and ticking of other world objects on and off, either by distance from the view
 * camera or when the player touches one of two named triggers. Script messages arrive as Lua
 * tables, are filtered and become entries in one list, which trigger events and the frame tick
 * then walk. Entries hold weak pointers, so each tick first drops those whose object is gone and
 * remembers its name hash. A checkpoint saves those hashes with the enabled ones; Restore just
 * stores them, and they are applied on a later tick, once entries have been added.
 */
#include "code/game/objects/ObjectVisManager.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <algorithm>
#include <cmath>

#include "Engine/Camera.h"
#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "Game/ScriptUtil.h"
#include "Util/Log.h"
#include "xo/xoFileSystem.h"
#include "code/game/save/CheckpointSavegame.h"

const char *const kObjectVisManagerName = "ObjectVisManager";

namespace {

boost::shared_ptr<GameObject> FindLiveObject(GameInterface *game, const std::string &name) {
    if (!game) return boost::shared_ptr<GameObject>();
    return game->GetObjectManager().Get(name);
}

bool Contains(const std::vector<uint64_t> &hashes, uint64_t hash) {
    return std::find(hashes.begin(), hashes.end(), hash) != hashes.end();
}

// The values of a table whose keys are numbers and whose values are tables,
// in iteration order. Gathered before any is used, so handling one can never
// disturb the walk.
std::vector<luabind::object> NumberedTables(const luabind::object &table) {
    std::vector<luabind::object> found;
    lua_State *L = table.interpreter();
    if (!L || !ScriptUtil::IsTable(table)) return found;
    table.push(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        // luabind::object keeps its own registry reference, so each value outlives the pop below.
        // That pop takes the value alone: lua_next needs the key left on top to find the next
        // pair.
        if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TTABLE)
            found.push_back(luabind::object(luabind::from_stack(L, -1)));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return found;
}

std::string ScriptString(const luabind::object &value) {
    lua_State *L = value.interpreter();
    value.push(L);
    size_t length = 0;
    const char *text = lua_tolstring(L, -1, &length);
    std::string out(text ? text : "", text ? length : 0);
    lua_pop(L, 1);
    return out;
}

float ScriptNumber(const luabind::object &value) {
    lua_State *L = value.interpreter();
    value.push(L);
    const float out = float(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return out;
}

// One key of an entry table, read raw so no script hook runs; nil counts as absent.
struct EntryField {
    EntryField(const luabind::object &entry, const char *key) : value(luabind::rawget(entry, key)) {
        present = value.interpreter() && !ScriptUtil::IsNil(value);
    }
    bool IsString() const { return ScriptUtil::IsString(value); }
    luabind::object value;
    bool present;
};

}  // namespace

boost::shared_ptr<ObjectVisManager> FindObjectVisManager(GameObjectManager &world, const std::string &name) {
    return boost::dynamic_pointer_cast<ObjectVisManager>(world.Get(name));
}

void SaveVisibilityState(GameObjectManager &world, CheckpointSaveData &data) {
    if (boost::shared_ptr<ObjectVisManager> manager = FindObjectVisManager(world)) manager->Save(data);
}

void RestoreVisibilityState(GameObjectManager &world, const CheckpointSaveData &data) {
    if (boost::shared_ptr<ObjectVisManager> manager = FindObjectVisManager(world)) manager->Restore(data);
}

// The name is copied because it must outlive the object: CollectGoneEntries logs and hashes it
// after the weak pointer has expired. The distance is kept squared so TickVis needs no square
// root; 100 is stored as 10000.
ObjectVisManager::Object::Object(const boost::shared_ptr<GameObject> &target, float distance, bool on)
    : name(target->name),
      object(target),
      position(target->transform.position),
      drawDistanceSq(distance * distance),
      enabled(on) {}

// The distance of 0 is what marks a trigger entry: TickVis passes over it, so the camera never
// switches it.
ObjectVisManager::Object::Object(const boost::shared_ptr<GameObject> &target, const std::string &a,
                                 const std::string &b, bool on)
    : name(target->name),
      object(target),
      position(target->transform.position),
      drawDistanceSq(0.0f),
      triggerA(a),
      triggerB(b),
      enabled(on) {}

void ObjectVisManager::Object::Enable() {
    Log(kLogPrint, "@_@   ObjectVisManager: Enabling '%s'\n", name.c_str());
    // Set before the object is touched: its events may reallocate the list this entry sits in, so
    // no member may be used after them.
    enabled = true;
    // Held locally: the object's events may add entries and move this one.
    if (boost::shared_ptr<GameObject> target = object.lock()) {
        target->EnableDraw();
        target->EnableTick();
    }
}

void ObjectVisManager::Object::Disable() {
    Log(kLogPrint, "@_@   ObjectVisManager: Disabling '%s'\n", name.c_str());
    enabled = false;
    if (boost::shared_ptr<GameObject> target = object.lock()) {
        target->DisableDraw();
        target->DisableTick();
    }
}

bool ObjectVisManager::Object::IsNamed(const std::string &other) const { return other == name && Exists(); }

ObjectVisManager::ObjectVisManager(Properties &props) : GameObject(props), restoreDone(true), hasObjects(false) {
    HandleMessage("AddObjects", fastdelegate::MakeDelegate(this, &ObjectVisManager::MSG_AddObjects));
    HandleMessage("SkipToTrigger", fastdelegate::MakeDelegate(this, &ObjectVisManager::MSG_SkipToTrigger));
    LoadTriggerSequence();
}

ObjectVisManager::~ObjectVisManager() {}

void ObjectVisManager::LoadTriggerSequence() {
    luabind::object table;
    if (!properties.Get<luabind::object>("triggerSequence", table)) return;
    lua_State *L = table.interpreter();
    if (!L || !ScriptUtil::IsTable(table)) return;
    triggerSequence.clear();
    table.push(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        // lua_type, not lua_isstring: a number is no trigger name.
        if (lua_type(L, -1) == LUA_TSTRING) {
            size_t length = 0;
            const char *text = lua_tolstring(L, -1, &length);
            std::string trigger(text, length);
            Log(kLogPrint, "@_@   ObjectVisManager '%s': trigger '%s' in its sequence\n", name.c_str(), trigger.c_str());
            triggerSequence.push_back(trigger);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// Takes a list of tables, each naming an object and choosing one way of switching it. An entry
// that breaks a rule is skipped alone and the rest are still handled. New entries start disabled,
// so the object is hidden until the camera, triggerA or a restore shows it.
void ObjectVisManager::MSG_AddObjects(Properties &payload) {
    luabind::object objects;
    if (!payload.GetRequired<luabind::object>("objects", objects)) return;

    for (const luabind::object &entry : NumberedTables(objects)) {
        EntryField nameField(entry, "name");
        EntryField dist(entry, "dist");
        EntryField triggerA(entry, "triggerA");
        EntryField triggerB(entry, "triggerB");

        bool byDistance;
        // One mode must be chosen. With dist, both triggers together are a contradiction, yet a
        // single one is tolerated if it is a string and then ignored; without dist, both triggers
        // are needed.
        if (dist.present) {
            if (triggerA.present && triggerB.present) continue;
            byDistance = true;
        } else {
            if (!triggerA.present || !triggerB.present) continue;
            byDistance = false;
        }
        if (!nameField.IsString()) continue;
        if (dist.present && !ScriptUtil::IsNumber(dist.value)) continue;
        if (triggerA.present && !triggerA.IsString()) continue;
        if (triggerB.present && !triggerB.IsString()) continue;
        const std::string objectName = ScriptString(nameField.value);
        if (objectName.empty()) continue;

        boost::shared_ptr<GameObject> object = FindLiveObject(Game(), objectName);
        if (!object) {
            Log(kLogPrint, "@_@   ObjectVisManager: Can't find object named '%s'\n", objectName.c_str());
            continue;
        }

        if (byDistance) {
            const float distance = ScriptNumber(dist.value);
            // Not a number counts as no distance, too.
            if (!(distance > 0.0f)) continue;
            AddObject(object, distance, false);
        } else {
            const std::string a = ScriptString(triggerA.value);
            const std::string b = ScriptString(triggerB.value);
            // With equal triggers one touch would have to both show and hide the object.
            if (a == b) continue;
            AddObject(object, a, b, false);
        }
    }
}

void ObjectVisManager::MSG_SkipToTrigger(Properties &payload) {
    std::string trigger;
    if (payload.Get<std::string>("name", trigger)) SkipToTrigger(trigger);
}

// Applies the entry's state to the object before storing it, working on the caller's local entry:
// handlers raised by the switch may grow the list without moving it.
void ObjectVisManager::AppendEntry(Object &entry) {
    // Every tick walks the list: an entry sent again keeps its one place,
    // and the list holds at most as many as a world holds objects.
    const boost::shared_ptr<GameObject> object = entry.object.lock();
    // The enabled flag is left out of the comparison, so a repeat neither adds a row nor resets
    // what the triggers or the camera have since switched.
    for (const Object &held : entries)
        if (held.object.lock() == object && held.drawDistanceSq == entry.drawDistanceSq &&
            held.triggerA == entry.triggerA && held.triggerB == entry.triggerB)
            return;
    if (entries.size() >= kMostEntries) {
        LogPrintf("ERROR: ObjectVisManager: AddObjects: the list holds %zu entries; '%s' is refused\n", kMostEntries,
                  vesk::PrintableText(entry.name.data(), entry.name.size(), 256).c_str());
        return;
    }
    Log(kLogPrint, "@_@   ObjectVisManager: Adding '%s'\n", entry.name.c_str());
    if (entry.enabled)
        entry.Enable();
    else
        entry.Disable();
    entries.push_back(entry);
    hasObjects = true;
}

void ObjectVisManager::AddObject(const boost::shared_ptr<GameObject> &object, float distance, bool enabled) {
    if (!object) return;
    Object entry(object, distance, enabled);
    AppendEntry(entry);
}

void ObjectVisManager::AddObject(const boost::shared_ptr<GameObject> &object, const std::string &triggerA,
                                 const std::string &triggerB, bool enabled) {
    if (!object) return;
    Object entry(object, triggerA, triggerB, enabled);
    AppendEntry(entry);
    // Both subscriptions follow even if AppendEntry turned the entry down as a repeat, so sending
    // it again gives a trigger that did not exist earlier another chance.
    SubscribeToTrigger(triggerA);
    SubscribeToTrigger(triggerB);
}

// One subscription per trigger name, shared by the entries that use it, so a touch is handled
// once. A name with no live object is not recorded, which lets a later call try again.
bool ObjectVisManager::SubscribeToTrigger(const std::string &triggerName) {
    if (std::find(subscribedTriggers.begin(), subscribedTriggers.end(), triggerName) != subscribedTriggers.end())
        return true;
    boost::shared_ptr<GameObject> trigger = FindLiveObject(Game(), triggerName);
    if (!trigger) return false;
    EventPtr touched;
    if (trigger->GetEvent("TouchedPlayer", touched))
        Subscribe(trigger.get(), "TouchedPlayer", fastdelegate::MakeDelegate(this, &ObjectVisManager::OnTriggerTouched));
    subscribedTriggers.push_back(triggerName);
    return true;
}

void ObjectVisManager::OnTriggerTouched(Properties &payload) {
    std::string trigger;
    if (!payload.GetRequired<std::string>("triggername", trigger)) return;
    if (std::find(subscribedTriggers.begin(), subscribedTriggers.end(), trigger) == subscribedTriggers.end()) return;
    TriggerTouched(trigger);
}

// Shows entries whose triggerA matches and hides those whose triggerB does. One object can stand
// in several entries, in which case the last matching entry in the list decides.
void ObjectVisManager::TriggerTouched(const std::string &triggerName) {
    // By index: switching an object raises its events, whose handlers may add entries.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].triggerA == triggerName)
            entries[i].Enable();
        else if (entries[i].triggerB == triggerName)
            entries[i].Disable();
    }
}

void ObjectVisManager::SkipToTrigger(const std::string &triggerName) {
    const std::vector<std::string>::iterator last =
        std::find(triggerSequence.begin(), triggerSequence.end(), triggerName);
    if (last == triggerSequence.end()) {
        Log(kLogError, "ObjectVisManager::SkipToTrigger: unknown trigger '%s'\n", triggerName.c_str());
        return;
    }
    // A copy: a switched object's handlers must not change the replay.
    const std::vector<std::string> replay(triggerSequence.begin(), last + 1);
    // With the sequence T1, T2, T3, skipping to T2 replays T1 and T2. An object shown by T1 and
    // hidden by T2 ends hidden, as if the player had touched both in turn.
    for (const std::string &trigger : replay) TriggerTouched(trigger);
}

float ObjectVisManager::GetObjectDrawDistance(const std::string &objectName) const {
    for (const Object &entry : entries)
        if (entry.IsNamed(objectName)) return std::sqrt(entry.drawDistanceSq);
    return 0.0f;
}

void ObjectVisManager::OnFrameTick() {
    // Collecting first drops dead entries and applies a pending restore, so TickVis can correct
    // the restored distance entries within the same frame.
    TickGarbageCollect();
    TickVis();
}

void ObjectVisManager::TickGarbageCollect() {
    // A restore waits for the first added entry, because the enabled hashes can be applied only to
    // entries that exist. The order matters: releasing objects can expire weak pointers,
    // collecting removes those entries, and the survivors are then switched.
    if (!restoreDone && hasObjects) {
        ReleaseExpiredObjectsAfterRestore();
        CollectGoneEntries();
        EnableObjectsAfterRestore();
    }
    CollectGoneEntries();
}

void ObjectVisManager::CollectGoneEntries() {
    for (size_t i = 0; i < entries.size();) {
        if (entries[i].Exists()) {
            ++i;
            continue;
        }
        Log(kLogPrint, "@_@   ObjectVisManager: '%s' is no longer managed\n", entries[i].name.c_str());
        const uint64_t hash = Hash(entries[i].name);
        if (!Contains(expiredObjects, hash)) expiredObjects.push_back(hash);
        // Erasing slides the next entry into slot i, so the index stays put.
        entries.erase(entries.begin() + i);
    }
}

void ObjectVisManager::TickVis() {
    const Camera *camera = Game() ? Game()->GetViewCamera() : nullptr;
    if (!camera) return;
    const Vector3 eye = camera->Position();
    for (size_t i = 0; i < entries.size(); ++i) {
        Object &entry = entries[i];
        if (entry.drawDistanceSq == 0.0f) continue;
        // Measured to the place where the object stood when added, with the limit itself in range:
        // distance 100 gives 10000, and an offset of 60, 0, 80 gives 3600 + 6400 = 10000, so the
        // object shows.
        const bool inRange = eye.DistanceSquaredFrom(entry.position) <= entry.drawDistanceSq;
        // Switches on a change alone, so events are not raised every frame. The entry reference is
        // not used after the call, since handlers may grow the list and invalidate it.
        if (entry.enabled && !inRange)
            entry.Disable();
        else if (!entry.enabled && inRange)
            entry.Enable();
    }
}

void ObjectVisManager::Save(CheckpointSaveData &record) const {
    std::vector<uint64_t> enabled;
    for (const Object &entry : entries) {
        if (enabled.size() >= CheckpointSaveData::kMaxEnabledObjects) break;
        if (entry.enabled) enabled.push_back(Hash(entry.name));
    }
    // Both lists keep the oldest that fit.
    record.SetEnabledObjects(enabled);
    record.SetExpiredObjects(expiredObjects);
}

void ObjectVisManager::Restore(const CheckpointSaveData &record) {
    // A count of 0 means the record carries no visibility state at all.
    if (record.expiredObjectCount == 0) {
        expiredObjects.clear();
        return;
    }
    // A damaged or foreign record may claim more than its lists hold.
    const uint32_t expired = std::min(record.expiredObjectCount, CheckpointSaveData::kMaxExpiredObjects);
    const uint32_t enabled = std::min(record.enabledObjectCount, CheckpointSaveData::kMaxEnabledObjects);
    // The counts are clamped first because these iterators must not pass the end of the record's
    // lists.
    expiredObjects.assign(record.expiredObjectNames.begin(), record.expiredObjectNames.begin() + expired);
    enabledAfterRestore.assign(record.enabledObjectNames.begin(), record.enabledObjectNames.begin() + enabled);
    restoreDone = false;
}

// Removes the objects the checkpoint remembers as gone. They are gathered while the table is
// locked and released after the lock is put back, because a release may change the table being
// walked.
void ObjectVisManager::ReleaseExpiredObjectsAfterRestore() {
    std::vector<boost::shared_ptr<GameObject> > doomed;
    if (Game()) {
        GameObject::Manager::ObjectMap &table = Game()->GetObjectManager().objects;
        const bool wasLocked = table.locked;
        table.locked = true;
        // The table is keyed by name hash already.
        for (GameObject::Manager::ObjectMap::const_iterator it = table.Begin(); it != table.End(); ++it)
            if (it->second && Contains(expiredObjects, it->first)) doomed.push_back(it->second);
        table.locked = wasLocked;
    }
    restoreDone = true;
    // The vector's strong references keep each object alive until its own release call has
    // returned.
    for (const boost::shared_ptr<GameObject> &object : doomed) object->ReleaseFromManager();
}

// Matches by name hash, so all entries of one object get the same state. Trigger entries keep it
// until the next touch; distance entries may be switched again by TickVis.
void ObjectVisManager::EnableObjectsAfterRestore() {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (Contains(enabledAfterRestore, Hash(entries[i].name)))
            entries[i].Enable();
        else
            entries[i].Disable();
    }
    enabledAfterRestore.clear();
}
