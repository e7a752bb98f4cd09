/*
 * Runs the level's Lua scripts against real breakable objects and checks the world they build and
 * how it comes apart. SetUp registers C functions, wraps them in a small Lua "game" table, loads
 * both scripts, caches their models and calls Breakables_Start, in that order, because each step
 * uses the one before. A spawn or message in Lua thus ends in the object manager of the running
 * test. The tests then send damage by object name and look at what stays, breaks or appears.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "VisKit.h"
#include "kit/ScriptSources.h"
#include "code/game/objects/BreakableObject.h"
#include "code/game/objects/ObjectVisManager.h"
#include "code/game/objects/Dummy.h"

using namespace vistest;

namespace {

// Plays level1's breakables script against the world objects, with the
// few script commands it uses standing in for the game's. Pickups are
// markers here; only their construction bag matters.
class BreakablesScriptTest : public VisTest {
protected:
    void SetUp() override {
        sTest = this;
        // Lets the factory make a "PickupItem" when a crate breaks; the marker keeps the
        // properties it was built from, which the secret test reads back.
        game.objects.factory.Register("PickupItem", &NewMarker);
        lua_State *L = lua.L;
        lua_register(L, "_Spawn", &SpawnCommand);
        lua_register(L, "_Message", &MessageCommand);
        lua_register(L, "_CacheModel", &CacheModelCommand);
        ASSERT_EQ(luaL_dostring(L, R"(
            local function Handle(name)
                return { Message = function(self, message, payload) _Message(name, message, payload) end }
            end
            game = {
                Spawn = function(self, t) _Spawn(t); return Handle(t.name) end,
                CacheMaterial = function(self, t) end,
                CacheModel = function(self, t) _CacheModel(t) end,
            })"),
                  0);
        // The level's own file places them; the shared one makes them.
        ASSERT_FALSE(testkit::ScriptSourcePath("Level1Story").empty());
        const std::string load = "package.path = '" + testkit::ScriptSearchPath() + "'\n"
                                 "require('Breakables')\nrequire('Level1Story')\n";
        ASSERT_EQ(luaL_dostring(L, load.c_str()), 0) << lua_tostring(L, -1);
        // Models go into the cache before Breakables_Start spawns anything, since the objects look
        // for their model by name and a test expects each to have one.
        ASSERT_EQ(luaL_dostring(L, "for _, m in ipairs(BreakableModels) do game:CacheModel(m) end\n"
                                   "Breakables_Start()"),
                  0)
            << lua_tostring(L, -1);
    }
    void TearDown() override { sTest = nullptr; }

    static boost::shared_ptr<GameObject> NewMarker(Properties &p) { return boost::shared_ptr<GameObject>(new Dummy(p)); }
    static int SpawnCommand(lua_State *L) {
        Properties bag;
        ScriptUtil::PropertiesFromTable(bag, luabind::object(luabind::from_stack(L, 1)));
        EXPECT_TRUE(sTest->game.objects.Instance(bag)) << "spawn failed";
        return 0;
    }
    static int MessageCommand(lua_State *L) {
        Properties payload;
        ScriptUtil::PropertiesFromTable(payload, luabind::object(luabind::from_stack(L, 3)));
        boost::shared_ptr<GameObject> object = sTest->game.objects.Get(luaL_checkstring(L, 1));
        // A non-fatal check, because a fatal one returns without a value and cannot be used in a
        // function returning int. The test of the pointer after it then keeps an unknown name from
        // crashing the run.
        EXPECT_TRUE(object);
        if (object) object->RecvMessage(luaL_checkstring(L, 2), payload);
        return 0;
    }
    // Every animation the table names, of 10 frames.
    static int CacheModelCommand(lua_State *L) {
        luabind::object table(luabind::from_stack(L, 1));
        std::map<std::string, unsigned> frames;
        const luabind::object anims = table["anims"];
        // Only the keys, the animation names, are used; the frame ranges in the script's table
        // play no part.
        for (luabind::iterator it(anims), end; it != end; ++it)
            frames[luabind::object_cast<std::string>(it.key())] = 10;
        sTest->CacheModel(luabind::object_cast<std::string>(table["name"]), frames);
        return 0;
    }

    void Shoot(const std::string &name, float damage) {
        boost::shared_ptr<GameObject> object = game.objects.Get(name);
        // A missing object ends this helper only; the calling test goes on with its next line.
        ASSERT_TRUE(object) << name;
        Properties payload;
        payload.Set<float>("damage", damage);
        object->RecvMessage("TakeDamage", payload);
    }
    bool Broken(const std::string &name) { return !Alive(name) && Alive(name + "_broken_ambient_model"); }

    // Lua calls plain functions that have no fixture at hand, so the running test is reached
    // through this pointer. SetUp sets it before any script runs and TearDown clears it.
    static BreakablesScriptTest *sTest;
};

BreakablesScriptTest *BreakablesScriptTest::sTest = nullptr;

}  // namespace

TEST_F(BreakablesScriptTest, BuildsItsObjectsWithAModelEach) {
    for (const char *name : {"crate_low", "crate_secret", "barrel_1", "barrel_2", "barrel_3", "crate_blast",
                             "lantern_1", "lantern_2", "lantern_3"}) {
        SCOPED_TRACE(name);
        boost::shared_ptr<GameObject> object = game.objects.Get(name);
        ASSERT_TRUE(object);
        EXPECT_TRUE(object->GetModel());
        EXPECT_EQ(object->modelController.GetAnimationName(), "idle");
    }
    EXPECT_EQ(game.secretsTotal, 1);
    EXPECT_EQ(lines.Errors(), "");

    // Shown near the camera only.
    game.PlaceCamera(Vector3(0, 2, 0));
    game.Tick();
    EXPECT_TRUE(game.objects.Get("barrel_1")->drawEnabled);
    EXPECT_FALSE(game.objects.Get("crate_low")->drawEnabled);
}

TEST_F(BreakablesScriptTest, TheBarrelsGoOffOneAfterAnother) {
    game.PlaceCamera(Vector3(0, 2, 0));
    // One tick lets the visibility manager act on the new camera place and show the barrels. A
    // hidden breakable is not found by explosions, so without this the chain would not start.
    game.Tick();
    Shoot("barrel_1", 9.0f);
    EXPECT_TRUE(Alive("barrel_1"));
    // 9 leaves the barrel standing and 1 more breaks it, so its health is 10. The crate beside it
    // breaks in the same call, while the explosive barrels reached by the blast must wait.
    Shoot("barrel_1", 1.0f);
    EXPECT_TRUE(Broken("barrel_1"));
    EXPECT_TRUE(Broken("crate_blast"));
    EXPECT_TRUE(Alive("barrel_2"));
    EXPECT_TRUE(Alive("barrel_3"));

    game.Tick(15);
    EXPECT_TRUE(Broken("barrel_2"));
    // Had the first blast reached this barrel, it would have gone off together with the second. It
    // takes the second one's blast to start its own 15 ticks.
    EXPECT_TRUE(Alive("barrel_3"));
    game.Tick(15);
    EXPECT_TRUE(Broken("barrel_3"));

    int explosions = 0;
    for (const Effect &e : game.effects) explosions += e.name == "explosion_01";
    EXPECT_EQ(explosions, 3);
    // The wreckage stays managed at the barrels' distance.
    boost::shared_ptr<ObjectVisManager> vis = FindObjectVisManager(game.objects);
    ASSERT_TRUE(vis);
    EXPECT_FLOAT_EQ(vis->GetObjectDrawDistance("barrel_3_broken_ambient_model"), 1920.0f);
}

TEST_F(BreakablesScriptTest, TheUpperCrateHidesASecret) {
    // No camera is placed in this test; the damage goes straight to the crate by message, so it
    // need not be drawn.
    Shoot("crate_low", 20.0f);
    EXPECT_FALSE(Alive("crate_low_pickupitem"));
    Shoot("crate_secret", 20.0f);
    boost::shared_ptr<GameObject> item = game.objects.Get("crate_secret_pickupitem");
    ASSERT_TRUE(item);
    bool secret = false;
    std::string type;
    EXPECT_TRUE(item->properties.Get<bool>("IsSecret", secret));
    EXPECT_TRUE(secret);
    EXPECT_TRUE(item->properties.Get<std::string>("type", type));
    EXPECT_EQ(type, "shells");
}
