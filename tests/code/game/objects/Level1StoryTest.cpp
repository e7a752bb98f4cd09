#include <gtest/gtest.h>

#include <cstdlib>
#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <string>
#include <vector>

#include "Game/ScriptUtil.h"
#include "WorldObjectsKit.h"
#include "kit/ScriptSources.h"
#include "code/game/objects/Trigger.h"

using namespace worldobjects;

namespace {

// Plays level1's story script against the world objects with the few
// script commands it uses standing in for the game's.
class Level1StoryTest : public WorldObjectsTest {
protected:
    void SetUp() override {
        sTest = this;
        L = luaL_newstate();
        luaL_openlibs(L);
        luabind::open(L);
        lua_newtable(L);
        const luaL_Reg commands[] = {
            {"Spawn", &Spawn}, {"Release", &Release}, {"StartSound", &Sound}, {nullptr, nullptr}};
        for (const luaL_Reg *c = commands; c->name; ++c) {
            lua_pushcfunction(L, c->func);
            lua_setfield(L, -2, c->name);
        }
        lua_setglobal(L, "game");
        // The level's start, as the game sets it before a level's script runs.
        lua_pushnumber(L, 1);
        lua_setglobal(L, "LEVEL_CHECKPOINT");
        // The levels' caption function, which prints to the centre print.
        lua_register(L, "CenterPrint", &Text);
        game.onScriptCall = [this](const std::string &name) {
            lua_getglobal(L, name.c_str());
            ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
        };

        // The story's triggers come from the helper every level shares.
        ASSERT_FALSE(testkit::ScriptSourcePath("Level1Story").empty());
        const std::string load = "package.path = '" + testkit::ScriptSearchPath() + "'\n"
                                 "require('LevelCommon')\nrequire('Level1Story')\n";
        ASSERT_EQ(luaL_dostring(L, load.c_str()), 0) << lua_tostring(L, -1);
    }
    void TearDown() override {
        // Bags may hold script values: the objects go before the state.
        game.objects.objects.Clear();
        lua_close(L);
        sTest = nullptr;
    }

    static int Spawn(lua_State *L) {
        Properties bag;
        ScriptUtil::PropertiesFromTable(bag, luabind::object(luabind::from_stack(L, 2)));
        EXPECT_TRUE(sTest->game.objects.Instance(bag)) << "spawn failed";
        return 0;
    }
    static int Release(lua_State *L) {
        if (GameObjectManager::Ptr object = sTest->game.objects.Get(luaL_checkstring(L, 2)))
            object->ReleaseFromManager();
        return 0;
    }
    static int Text(lua_State *L) {
        sTest->captions.push_back(luaL_checkstring(L, 1));
        return 0;
    }
    static int Sound(lua_State *L) {
        sTest->sounds.push_back(luaL_checkstring(L, 2));
        return 0;
    }

    // Walks the player to z and ticks once there.
    void WalkTo(float z) {
        player->transform.position = Vector3(0, 72.0f, z);
        game.Tick();
    }

    bool ShotBlockedAt(float z) {
        GameObjectManager::GetFirstObjectTouchingLineInfo info;
        info.start = Vector3(0, 72.0f, z - 320);
        info.direction = Vector3(0, 0, 1);
        return game.objects.GetFirstObjectTouchingLine(info) && info.object->name == "door_block";
    }

    static Level1StoryTest *sTest;
    lua_State *L = nullptr;
    boost::shared_ptr<Dummy> player;
    std::vector<std::string> captions;
    std::vector<std::string> sounds;
};

Level1StoryTest *Level1StoryTest::sTest = nullptr;

}  // namespace

TEST_F(Level1StoryTest, Level1StoryRunsOnTriggersAndRelays) {
    player = SpawnPlayer(Vector3(0, 72.0f, -2880));
    game.CallScriptFunction("Story_Start");
    EXPECT_EQ(Errors(), "");
    EXPECT_TRUE(Alive("hall_wind"));
    game.Tick(5);
    EXPECT_TRUE(captions.empty());

    WalkTo(-2400);
    EXPECT_EQ(captions, std::vector<std::string>({"STORY_HALL"}));
    EXPECT_FALSE(Alive("r_hall_entry"));

    // The door holds shots until the tap; the ride goes on under its
    // prompt, and so does the play time.
    EXPECT_TRUE(ShotBlockedAt(-640));
    WalkTo(-800);
    EXPECT_EQ(captions.back(), "STORY_DOOR_TAP");
    EXPECT_FALSE(game.wantsTap);
    double playTime = game.playTimeMs;
    game.Tick(30);
    EXPECT_NEAR(game.playTimeMs, playTime + 1000.0, 1.0);
    game.SendEvent("Tap");
    EXPECT_EQ(captions.back(), "");
    EXPECT_FALSE(game.wantsTap);
    EXPECT_FALSE(ShotBlockedAt(-640));

    // The ambush: two seconds after the far trigger, then three waves three seconds apart.
    WalkTo(1280);
    EXPECT_EQ(captions.back(), "STORY_AMBUSH");
    game.Tick(59);
    EXPECT_TRUE(Alive("r_ambush_delay"));
    game.Tick(3);
    EXPECT_FALSE(Alive("r_ambush_delay"));
    EXPECT_TRUE(Alive("ambush_waves"));
    game.Tick(30 * 10);
    EXPECT_EQ(sounds, std::vector<std::string>(3, "Ambient/Gong"));
    EXPECT_FALSE(Alive("ambush_waves"));
    EXPECT_EQ(Errors(), "");
}
