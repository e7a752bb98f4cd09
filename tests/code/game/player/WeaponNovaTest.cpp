/*
 * Tests the charged weapon from the press of fire to the projectile it builds. Fire events and
 * game ticks drive the weapon, whose charge starts at 1 and grows by a fixed amount a tick until
 * release, the maximum or the end of the magazine sets off the shot. The shot merges its damage,
 * direction and position into the definition table and hands the result to the object factory. A
 * probe class registered there records each such bag in a static list, which the tests read and
 * which has to be emptied before another shot is awaited.
 */
#include <gtest/gtest.h>

#include <lauxlib.h>

#include <string>
#include <vector>

#include "PlayerKit.h"
#include "code/game/player/NovaProjectile.h"

using namespace playertest;

namespace {

// Stands in for the projectile: keeps the bag the weapon built it from.
class ProjectileProbe : public GameObject {
public:
    // Keeps the bag in a static list, so it can be read without finding the object in the level.
    explicit ProjectileProbe(Properties &props) : GameObject(props) { built.push_back(props); }
    void OnFrameTick() override {}
    static std::vector<Properties> built;
};
std::vector<Properties> ProjectileProbe::built;

// A model whose named animations run long enough never to end a charge.
class LongModel : public Model {
public:
    explicit LongModel(Properties &props) : Model(props) {}
    bool SetAnimation(const std::string &anim) override { return anim == "startfire" || anim == "idle"; }
    bool HasAnimation(const std::string &anim) override { return anim == "startfire" || anim == "idle"; }
    unsigned int GetFrameCount() override { return 1000; }
};

// A missing key fails the test but does not stop it: the caller goes on with -1.
float Number(const Properties &bag, const char *key) {
    float value = -1.0f;
    EXPECT_TRUE(bag.Get<float>(key, value)) << key;
    return value;
}

class WeaponNovaTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ProjectileProbe::built.clear();
        game->loading = true;
        game->objects.factory.Register("ProjectileProbe", &NewFromProperties<GameObject, ProjectileProbe>);
        module->resources.models.factory.Register("LongModel", &NewModel<LongModel>);
        Properties p;
        p.Set("classname", "LongModel");
        p.Set("name", "nova_model");
        boost::shared_ptr<Model> model;
        module->resources.CreateResource(model, p);
        player = SpawnPlayer();
        player->SetAmmoCountForType(Cells, 100);
    }
    void TearDown() override {
        // The fixture's own reference goes first, so that it does not keep the player alive past
        // the base class's teardown.
        player.reset();
        ProjectileProbe::built.clear();
        PlayerTest::TearDown();
    }

    // Evaluates the expression by assigning it to a global and reading that back. The next call
    // overwrites the global, but the object returned holds its own reference to the value.
    luabind::object Lua(const char *expression) {
        const std::string chunk = std::string("NovaTestValue = ") + expression;
        EXPECT_EQ(luaL_dostring(script->GetState(), chunk.c_str()), 0) << chunk;
        return script->GetGlobal("NovaTestValue");
    }

    // The Nova with the defaults but a magazine of the given size, holding
    // the long model unless told otherwise.
    // Without a definition of its own the weapon gets the probe's unless
    // told to go without.
    boost::shared_ptr<Weapon> Nova(Properties bag = Properties(), float magazine = 30.0f, bool model = true,
                                   bool probe = true) {
        // The bag is a copy, so the caller's stays as it was. These keys replace any the caller
        // set under the same names; others, such as charge_tick_amount, pass through.
        bag.Set("classname", "Weapon");
        bag.Set("name", "nova");
        bag.Set<bool>("is_nova", true);
        bag.Set("ammo_type", "cells");
        bag.Set<float>("magazine_size", magazine);
        bag.Set<float>("shot_damage", 100.0f);
        bag.Set<float>("pain_multiplier", 2.0f);
        if (model) bag.Set("modelname", "nova_model");
        Properties::const_iterator where;
        if (probe && !bag.Find(Hash("nova_projectile_definition"), where))
            bag.Set("nova_projectile_definition", Lua("{ classname = 'ProjectileProbe', speed = 3 }"));
        return Give(*player, bag);
    }

    // Holds fire; the ticks until the shot, or -1 within the limit.
    int HoldUntilShot(int limit) {
        // The list of built bags must be empty on entry, or the first tick is taken for the shot.
        // Fire is still held on return, so a caller that goes on to another weapon sends
        // FireWeaponEnd first.
        SendSystemEvent("FireWeaponStart");
        for (int tick = 1; tick <= limit; ++tick) {
            game->Tick();
            if (!ProjectileProbe::built.empty()) return tick;
        }
        return -1;
    }

    boost::shared_ptr<Player> player;
};

}  // namespace

TEST_F(WeaponNovaTest, HoldingChargesToTheFullShot) {
    boost::shared_ptr<Weapon> nova = Nova();
    SendSystemEvent("FireWeaponStart");
    ASSERT_EQ(nova->state, Weapon::Charging);
    EXPECT_EQ(nova->charge, 1.0f);
    // By now the charge is 1 + 40/15, about 3.67.
    game->Tick(40);
    // Three whole units are committed: the HUD shows the rest.
    EXPECT_EQ(nova->GetDisplayMagazineCount(), 27);
    EXPECT_TRUE(ProjectileProbe::built.empty());

    int ticks = 40;
    while (ProjectileProbe::built.empty() && ticks < 200) {
        game->Tick();
        ++ticks;
    }
    // From 1 to 8 in steps of 1/15 takes 7 * 15 = 105 ticks; the margin of one allows for rounding
    // in the repeated addition.
    EXPECT_NEAR(ticks, 105, 1);
    ASSERT_EQ(ProjectileProbe::built.size(), 1u);
    const Properties &shot = ProjectileProbe::built[0];
    // Never past the maximum: a full shot is the shot's damage exactly.
    EXPECT_EQ(Number(shot, "Damage"), 100.0f);
    EXPECT_EQ(Number(shot, "PainMultiplier"), 2.0f);
    // The definition's own keys travel with it.
    EXPECT_EQ(Number(shot, "speed"), 3.0f);
    Vector3 direction;
    EXPECT_TRUE(shot.Get<Vector3>("Direction", direction));
    EXPECT_EQ(direction, game->traceDirection);
    // A full charge costs 8 cells: 30 - 8 = 22.
    EXPECT_EQ(nova->magazineCount, 22);
    EXPECT_EQ(nova->charge, 0.0f);
    EXPECT_EQ(nova->state, Weapon::Ready);
    EXPECT_EQ(game->stats.shotsFired, 1u);
}

TEST_F(WeaponNovaTest, AnEarlyReleaseFiresThePartCharge) {
    Properties bag;
    bag.Set<float>("charge_tick_amount", 0.5f);
    boost::shared_ptr<Weapon> nova = Nova(bag);
    SendSystemEvent("FireWeaponStart");
    game->Tick(3);
    EXPECT_EQ(nova->charge, 2.5f);
    // Moved after the charge began, so the position checked below can only be the one at the
    // moment of release.
    player->transform.position = Vector3(1.0f, 2.0f, 3.0f);
    SendSystemEvent("FireWeaponEnd");
    ASSERT_EQ(ProjectileProbe::built.size(), 1u);
    EXPECT_EQ(Number(ProjectileProbe::built[0], "tx"), 1.0f);
    EXPECT_EQ(Number(ProjectileProbe::built[0], "ty"), 2.0f);
    EXPECT_EQ(Number(ProjectileProbe::built[0], "tz"), 3.0f);
    // 2.5 of a maximum of 8 is 0.3125, which scales both the damage of 100 and the pain multiplier
    // of 2.
    EXPECT_FLOAT_EQ(Number(ProjectileProbe::built[0], "Damage"), 31.25f);
    EXPECT_FLOAT_EQ(Number(ProjectileProbe::built[0], "PainMultiplier"), 0.3125f * 2.0f);
    // Only whole units are paid for: a charge of 2.5 costs 2 cells.
    EXPECT_EQ(nova->magazineCount, 28);
}

TEST_F(WeaponNovaTest, ChargeStopsAtWhatTheMagazineHolds) {
    // With cells in reserve the weapon reloads; without, it runs dry.
    struct Case {
        unsigned int reserve;
        Weapon::WeaponState after;
    };
    for (const Case &c : {Case{100u, Weapon::LowerForReload}, Case{0u, Weapon::Empty}}) {
        ProjectileProbe::built.clear();
        boost::shared_ptr<Weapon> nova = Nova(Properties(), 3.0f);
        player->SetAmmoCountForType(Cells, c.reserve);
        const int ticks = HoldUntilShot(200);
        // The charge reaches the 3 cells loaded after 2 * 15 = 30 ticks, long before the maximum
        // of 8.
        EXPECT_NEAR(ticks, 30, 1) << c.reserve;
        // The range below is centred half a step above 3 and reaches half a step either way, so it
        // accepts a damage from 37.5 to about 38.3.
        ASSERT_EQ(ProjectileProbe::built.size(), 1u) << c.reserve;
        // Charged to 3 or one step past it.
        EXPECT_NEAR(Number(ProjectileProbe::built[0], "Damage"), (3.0f + 0.5f / 15.0f) / 8.0f * 100.0f,
                    0.5f / 15.0f / 8.0f * 100.0f + 1e-3f);
        EXPECT_EQ(nova->magazineCount, 0) << c.reserve;
        EXPECT_EQ(nova->state, c.after) << c.reserve;
        // HoldUntilShot leaves fire held; it is released before the weapon is taken away and the
        // next case presses again.
        SendSystemEvent("FireWeaponEnd");
        player->RemoveAllWeaponsAndAmmo();
    }
}

TEST_F(WeaponNovaTest, AChargeThatJumpsPastTheMagazineStillEnds) {
    // 3 cells, charged 1.5 a tick: 1, 2.5, 4. The charge never leaves
    // exactly nothing in the magazine, yet it must not run on to the maximum.
    Properties bag;
    bag.Set<float>("charge_tick_amount", 1.5f);
    boost::shared_ptr<Weapon> nova = Nova(bag, 3.0f);
    EXPECT_EQ(HoldUntilShot(10), 2);
    // The shot carries the charge of 4, though only 3 cells were loaded: 4 / 8 * 100 = 50. The
    // magazine stops at 0 and does not go to -1.
    EXPECT_FLOAT_EQ(Number(ProjectileProbe::built[0], "Damage"), 50.0f);
    EXPECT_EQ(nova->magazineCount, 0);
}

TEST_F(WeaponNovaTest, AStepPastTheMaximumFiresWithTheChargeReached) {
    // 1 + 20 = 21 against a maximum of 8: the shot carries all of it.
    Properties bag;
    bag.Set<float>("charge_tick_amount", 20.0f);
    boost::shared_ptr<Weapon> nova = Nova(bag);
    EXPECT_EQ(HoldUntilShot(5), 1);
    ASSERT_EQ(ProjectileProbe::built.size(), 1u);
    // 21 / 8 * 100 = 262.5, so the damage is not capped at that of a full shot.
    EXPECT_FLOAT_EQ(Number(ProjectileProbe::built[0], "Damage"), 262.5f);
    EXPECT_FLOAT_EQ(Number(ProjectileProbe::built[0], "PainMultiplier"), 21.0f / 8.0f * 2.0f);
    // The cost follows the charge as well, not the maximum: 30 - 21 = 9.
    EXPECT_EQ(nova->magazineCount, 9);
}

TEST_F(WeaponNovaTest, WithoutAModelOrAMaximumTheShotGoesOffAtOnce) {
    struct Case {
        float maximum;
        bool model;
        float damage;
    };
    // What the charge gains in a tick by default. Without a model the shot goes off after one such
    // step, at about 13.3 damage.
    const float step = 1.0f / 15.0f;
    const Case cases[] = {
        {8.0f, false, (1.0f + step) / 8.0f * 100.0f},
        // A maximum of 0 or less is full from the start, and the shot is a full one.
        {0.0f, true, 100.0f},
        {-2.0f, true, 100.0f},
    };
    for (const Case &c : cases) {
        ProjectileProbe::built.clear();
        Properties bag;
        bag.Set<float>("charge_max_amount", c.maximum);
        boost::shared_ptr<Weapon> nova = Nova(bag, 30.0f, c.model);
        EXPECT_EQ(HoldUntilShot(5), 1) << c.maximum;
        ASSERT_EQ(ProjectileProbe::built.size(), 1u) << c.maximum;
        EXPECT_NEAR(Number(ProjectileProbe::built[0], "Damage"), c.damage, 1e-3f) << c.maximum;
        // One whole unit is paid in each case, even where a maximum of 0 or less makes it a full
        // shot.
        EXPECT_EQ(nova->magazineCount, 29) << c.maximum;
        SendSystemEvent("FireWeaponEnd");
        player->RemoveAllWeaponsAndAmmo();
        // Removing the weapons took the cells too, so the next case needs them again.
        player->SetAmmoCountForType(Cells, 100);
    }
}

TEST_F(WeaponNovaTest, ABadDefinitionFiresNothingAndKeepsTheAmmunition) {
    struct Case {
        const char *definition;  // null: no key at all
        bool plainText;          // as a script's string arrives
        bool missingLine;
    };
    // A missing key gives two messages, the missing property and the wrong type. A string gives
    // only the second, whether it comes as a Lua value or as plain text.
    for (const Case &c : {Case{nullptr, false, true}, Case{"'NovaProjectile'", false, false},
                          Case{"NovaProjectile", true, false}}) {
        Properties bag;
        bag.Set<float>("charge_tick_amount", 0.5f);
        if (c.definition && c.plainText)
            bag.Set("nova_projectile_definition", c.definition);
        else if (c.definition)
            bag.Set("nova_projectile_definition", Lua(c.definition));
        capture->Clear();
        // The last argument keeps Nova from filling in the probe's definition, which would hide
        // the case without a key.
        boost::shared_ptr<Weapon> nova = Nova(bag, 30.0f, true, false);
        SendSystemEvent("FireWeaponStart");
        game->Tick(2);
        SendSystemEvent("FireWeaponEnd");
        EXPECT_TRUE(ProjectileProbe::built.empty());
        EXPECT_EQ(Printed().find("ERROR: Missing required property 'nova_projectile_definition'") !=
                      std::string::npos,
                  c.missingLine)
            << Printed();
        EXPECT_NE(Printed().find("Weapon: had a nova_projectile_definition that wasn't a table"), std::string::npos);
        EXPECT_EQ(nova->magazineCount, 30);
        // 1 + 2 * 0.5: with no projectile built, neither the charge nor the magazine is spent.
        EXPECT_EQ(nova->charge, 2.0f);
        // The burst itself went off.
        EXPECT_EQ(game->stats.shotsFired, 1u);
        EXPECT_EQ(nova->state, Weapon::Ready);
        player->RemoveAllWeaponsAndAmmo();
        // Set back so that the count of one shot fired holds for each case by itself.
        game->stats = StatsTracker();
    }
}

TEST_F(WeaponNovaTest, CancelDropsTheChargeAndAnEmptyMagazineReloads) {
    boost::shared_ptr<Weapon> nova = Nova();
    SendSystemEvent("FireWeaponStart");
    game->Tick(16);
    nova->OnCancelFire();
    // Cancelling changes the state but leaves the number standing, 1 + 16/15 or about 2.07. The
    // release that follows must still fire nothing.
    EXPECT_EQ(nova->state, Weapon::Ready);
    EXPECT_GT(nova->charge, 2.0f);
    SendSystemEvent("FireWeaponEnd");
    game->Tick(5);
    EXPECT_TRUE(ProjectileProbe::built.empty());
    EXPECT_EQ(nova->magazineCount, 30);

    // A press that cannot supply a shot reloads instead of charging.
    nova->magazineCount = 0;
    // There are cells in reserve, so the weapon lowers to reload instead of going to Empty.
    nova->OnStartFire();
    EXPECT_EQ(nova->state, Weapon::LowerForReload);
    EXPECT_TRUE(ProjectileProbe::built.empty());
}

TEST_F(WeaponNovaTest, ProjectileNamesRunFrom001To999AndStartAgain) {
    // The count is the program's: run it round to 999 wherever it stands.
    std::string name;
    // Earlier shots in the same run have moved the count on. The names repeat after 999, so 1000
    // calls reach the last one from any start.
    for (int i = 0; i < 1000 && name != "nova_projectile_999"; ++i) name = Weapon::NextNovaProjectileName();
    ASSERT_EQ(name, "nova_projectile_999");
    EXPECT_EQ(Weapon::NextNovaProjectileName(), "nova_projectile_001");
    EXPECT_EQ(Weapon::NextNovaProjectileName(), "nova_projectile_002");
}

TEST_F(WeaponNovaTest, TheShotBuildsARealProjectile) {
    // The weapon's table into the object factory: the class that flies.
    Properties bag;
    bag.Set("nova_projectile_definition", Lua("{ classname = 'NovaProjectile', speed = 2, radius = 5 }"));
    Nova(bag, 30.0f, false);
    SendSystemEvent("FireWeaponStart");
    game->Tick();
    SendSystemEvent("FireWeaponEnd");
    // Looked up by class, because the number in its name depends on the shots fired before.
    boost::shared_ptr<NovaProjectile> projectile;
    for (GameObjectManager::ObjectMap::const_iterator it = game->objects.objects.Begin();
         it != game->objects.objects.End() && !projectile; ++it)
        projectile = boost::dynamic_pointer_cast<NovaProjectile>(it->second);
    ASSERT_TRUE(projectile);
    // Compares just the 16 characters before the number.
    EXPECT_EQ(projectile->name.compare(0, 16, "nova_projectile_"), 0);
    EXPECT_EQ(projectile->radius, 5.0f);
    EXPECT_EQ(projectile->velocity, game->traceDirection * 2.0f);
    EXPECT_EQ(projectile->startPos, player->transform.position);
    // Without a model the first tick fires, at a charge of 1 + 1/15, so the damage is about 13.3.
    EXPECT_NEAR(projectile->damage, (1.0f + 1.0f / 15.0f) / 8.0f * 100.0f, 1e-3f);
}
