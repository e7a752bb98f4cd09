#include "code/game/TolvaneGameObjectManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The game's world-object classes, each by the name a script spawns it by,
// in the order the store registers them; the held fights' resupply comes
// last.
TEST(TolvaneGameObjectManagerTest, RegistersTheGamesClassesInTheirOrder) {
    const std::vector<std::string> expected = {
        "Player",     "Weapon",          "WeaponFlash",      "Trigger",         "Alarm",
        "ScriptRelay", "Dummy",          "Zombie",           "AmbientModel",    "AmbientSoundEffect",
        "BreakableObject", "Fiend",      "Fireball",         "PickupItem",      "SentryBot",
        "Zguard",     "Maggot",          "ParticleEmitter",  "Wisp",            "Zodev",
        "BossZodev",  "Zazuvera",        "VuraZezuro",       "Vazireru",        "ObjectVisManager",
        "Gib",        "NovaProjectile",  "CollisionBounds",  "ScriptRelayTimed", "Resupply",
    };
    const std::vector<const char *> names = TolvaneGameObjectManager::ClassNames();
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), expected);

    // Each of them has its creator; the bases have none.
    TolvaneGameObjectManager store;
    GameObjectManager::ObjectFactory::CreatorMap::iterator where;
    for (const std::string &name : expected)
        EXPECT_TRUE(store.factory.creators.Find(Hash(name), where)) << name;
    for (const char *base : {"Monster", "GameObject"})
        EXPECT_FALSE(store.factory.creators.Find(Hash(std::string(base)), where)) << base;
}
