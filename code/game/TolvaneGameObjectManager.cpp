/*
 * Gives the factory of world objects one creator for each class name it can build. A single static
 * table holds the names; ordinary classes carry their creator in the row, while monster rows leave
 * it null and get theirs from the monster kinds when the manager is constructed. The constructor
 * and ClassNames walk the same table, so registration order and listed order agree.
 */
#include "code/game/TolvaneGameObjectManager.h"

#include "Engine/FactoryCreators.h"
#include "code/game/monsters/Fireball.h"
#include "code/game/monsters/Gib.h"
#include "code/game/monsters/MonsterKinds.h"
#include "code/game/objects/Alarm.h"
#include "code/game/objects/AmbientModel.h"
#include "code/game/objects/AmbientSoundEffect.h"
#include "code/game/objects/BreakableObject.h"
#include "code/game/objects/CollisionBounds.h"
#include "code/game/objects/Dummy.h"
#include "code/game/objects/ObjectVisManager.h"
#include "code/game/objects/ParticleEmitter.h"
#include "code/game/objects/ScriptRelay.h"
#include "code/game/objects/ScriptRelayTimed.h"
#include "code/game/objects/SentryBot.h"
#include "code/game/objects/Trigger.h"
#include "code/game/player/NovaProjectile.h"
#include "code/game/player/PickupItem.h"
#include "code/game/player/Player.h"
#include "code/game/player/Resupply.h"
#include "code/game/player/Weapon.h"
#include "code/game/player/WeaponFlash.h"

namespace {

typedef boost::shared_ptr<GameObject> (*Creator)(Properties &);

struct ObjectClass {
    const char *name;
    // A monster kind is built by its row (null here).
    Creator creator;
};

// Instantiates NewFromProperties for T and returns its address; no object is made until the
// factory calls it.
template <class T>
Creator Of() {
    return &NewFromProperties<GameObject, T>;
}

// The table is built on the first call and shared by later ones, so it is ready whenever a manager
// is constructed, even during static initialization. Its names are string literals, which keeps
// the pointers given out by ClassNames valid for the whole run.
const std::vector<ObjectClass> &ObjectClasses() {
    static const std::vector<ObjectClass> classes = {
        {"Player", Of<Player>()},
        {"Weapon", Of<Weapon>()},
        {"WeaponFlash", Of<WeaponFlash>()},
        {"Trigger", Of<Trigger>()},
        {"Alarm", Of<Alarm>()},
        {"ScriptRelay", Of<ScriptRelay>()},
        {"Dummy", Of<Dummy>()},
        {"Zombie", nullptr},
        {"AmbientModel", Of<AmbientModel>()},
        {"AmbientSoundEffect", Of<AmbientSoundEffect>()},
        {"BreakableObject", Of<BreakableObject>()},
        {"Fiend", nullptr},
        {"Fireball", Of<Fireball>()},
        {"PickupItem", Of<PickupItem>()},
        {"SentryBot", Of<SentryBot>()},
        {"Zguard", nullptr},
        {"Maggot", nullptr},
        {"ParticleEmitter", Of<ParticleEmitter>()},
        {"Wisp", nullptr},
        {"Zodev", nullptr},
        {"BossZodev", nullptr},
        {"Zazuvera", nullptr},
        {"VuraZezuro", nullptr},
        {"Vazireru", nullptr},
        {"ObjectVisManager", Of<ObjectVisManager>()},
        {"Gib", Of<Gib>()},
        {"NovaProjectile", Of<NovaProjectile>()},
        {"CollisionBounds", Of<CollisionBounds>()},
        {"ScriptRelayTimed", Of<ScriptRelayTimed>()},
        {"Resupply", Of<Resupply>()},
    };
    return classes;
}

}  // namespace

TolvaneGameObjectManager::TolvaneGameObjectManager() {
    for (const ObjectClass &c : ObjectClasses()) {
        Creator creator = c.creator;
        // "Zombie" has a null creator, so its build function comes from FindMonsterKind("Zombie");
        // "Player" has one and skips the lookup.
        if (!creator)
            if (const MonsterKindFacts *kind = FindMonsterKind(c.name)) creator = kind->build;
        // A name that still has no creator is not registered, so the factory never holds a null
        // function pointer.
        if (creator) factory.Register(c.name, creator);
    }
}

std::vector<const char *> TolvaneGameObjectManager::ClassNames() {
    std::vector<const char *> names;
    for (const ObjectClass &c : ObjectClasses()) names.push_back(c.name);
    return names;
}
