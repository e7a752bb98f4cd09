/*
 * Runs the Player script in the kit's script state and checks what a spawned player and its
 * weapons make of the values in it. SetUp loads the script before the test body, so the ammunition
 * maxima are already there when the player is spawned. WeaponTable copies one entry of
 * PlayerWeapons into a property bag, which goes through Give as any other bag does. The expected
 * numbers are the script's, so a change to its tables must be matched here.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Game/ScriptUtil.h"
#include "PlayerKit.h"
#include "kit/ScriptSources.h"

using namespace playertest;

namespace {

// The player script's globals and weapon tables, read by a real script state.
class PlayerScriptTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        const std::string file = testkit::ScriptSourcePath("Player");
        ASSERT_FALSE(file.empty());
        lua_State *L = script->GetState();
        // A failed luaL_dofile leaves its message on top of the stack, where the failure text
        // picks it up.
        ASSERT_EQ(luaL_dofile(L, file.c_str()), 0) << lua_tostring(L, -1);
    }

    Properties WeaponTable(const char *weaponName) {
        Properties bag;
        ScriptUtil::PropertiesFromTable(bag, luabind::globals(script->GetState())["PlayerWeapons"][weaponName]);
        return bag;
    }
};

}  // namespace

TEST_F(PlayerScriptTest, TheSampleWeaponsArriveLoaded) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    EXPECT_EQ(player->ammoMaxima[Bullets], 400u);
    boost::shared_ptr<Weapon> shotgun = Give(*player, WeaponTable("shotgun"));
    boost::shared_ptr<Weapon> minigun = Give(*player, WeaponTable("minigun"));
    ASSERT_TRUE(shotgun);
    ASSERT_TRUE(minigun);
    EXPECT_EQ(player->weapons[1], shotgun);
    EXPECT_EQ(player->weapons[2], minigun);
    EXPECT_EQ(player->GetCurrentWeapon(), minigun.get());
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 24u);
    EXPECT_EQ(player->GetAmmoCountForType(Bullets), 200u);

    EXPECT_EQ(shotgun->magazineCount, 8);
    EXPECT_EQ(shotgun->pelletCount, 7);
    EXPECT_TRUE(shotgun->damageFalloff);
    EXPECT_EQ(shotgun->hitRange, 1200.0f);
    EXPECT_TRUE(minigun->continuousFire);
    EXPECT_EQ(minigun->ammoType, Bullets);
    EXPECT_EQ(minigun->modelOffset.z, 8.0f);
    EXPECT_EQ(Printed().find("ERROR"), std::string::npos) << Printed();

    Properties level;
    level.Set("difficulty", "veteran");
    SendGameEvent("EnterLevel", level);
    EXPECT_EQ(player->damageMultiplier, 1.5f);
}
