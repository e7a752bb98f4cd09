#include <gtest/gtest.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <boost/pointer_cast.hpp>
#include <string>
#include <vector>

#include "Engine/Application.h"
#include "Engine/FactoryCreators.h"
#include "Engine/Material.h"
#include "Engine/Model.h"
#include "Engine/ScriptLedger.h"
#include "Engine/Texture.h"
#include "Engine/UIElement.h"
#include "Game/GameObjectManager.h"
#include "System/SystemModulePlatform.h"
#include "Game/ScriptUtil.h"
#include "code/game/TolvaneGame.h"
#include "code/game/monsters/MonsterKinds.h"
#include "code/game/monsters/demons/Zodev.h"
#include "code/game/player/Player.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/LogCapture.h"
#include "kit/RealGame.h"
#include "kit/ScriptSources.h"
#include "kit/TextCount.h"

namespace {

using testkit::CountOf;

std::vector<std::string> sAnimations;

// A model kind that keeps the animations it is given.
class RecordingModel : public Model {
public:
    explicit RecordingModel(Properties &props) : Model(props) {}
    void AddAnimation(const std::string &name, const std::string &fileName) override {
        sAnimations.push_back(name + "=" + fileName);
    }
};

// Ticks of the loading screen stand for the loading screen's turns.
class CacheCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sAnimations.clear();
        if (!gPlatform) SystemModulePlatform::Create();  // its error lines reach the log
        ASSERT_TRUE(game = real.Start());
        game->resources.models.factory.Register("RecordingModel", &NewModel<RecordingModel>);
        TickTo(7);
        // The screen counts its turns only while it waits for a tap.
        game->GetFrontEnd().GetLoadScreen().enabled = true;
        game->GetFrontEnd().GetLoadScreen().levelLoaded = true;
    }
    void TearDown() override { real.Stop(); }
    // Unpaused ticks up to that count, which tags what is cached; the
    // loading screen takes no turns meanwhile.
    void TickTo(unsigned count) {
        LoadScreen &screen = game->GetFrontEnd().GetLoadScreen();
        const bool enabled = screen.enabled;
        screen.enabled = false;
        while (game->GetUnpausedTickCount() < count) game->Tick();
        screen.enabled = enabled;
        ASSERT_EQ(game->GetUnpausedTickCount(), count);
    }
    // Runs a chunk in the game's script state; false on a script error.
    bool Run(const std::string &chunk) {
        files.Add("Chunk.lua", chunk);
        return game->GetWorld().GetGameScript()->LoadModule("Chunk");
    }
    unsigned Turns() const { return game->GetFrontEnd().GetLoadScreen().ticksSinceLoaded; }
    boost::shared_ptr<UIElement> Widget(const char *name) {
        boost::shared_ptr<UIElement> w;
        game->resources.GetResource(name, w);
        return w;
    }

    testkit::RealGame real;
    testkit::MemoryFiles &files = real.files;
    TolvaneGame *game = nullptr;
};

TEST_F(CacheCommandsTest, SpawnAndGetHandOutHandlesThatNeverKeepTheirObject) {
    testkit::LogCapture log;
    ASSERT_TRUE(Run("a = game:Spawn({classname = 'Dummy', name = 'box'})\n"
                    "b = game:Get('box')\n"
                    "c = game:Get('nobody')\n"
                    "d = game:Spawn(nil)\n"
                    "e = game:Spawn({classname = 'Dummy', name = 'box'})\n"
                    "result = tostring(a:Exists()) .. tostring(b:Exists()) .. b:GetName() .. "
                    "tostring(c:Exists()) .. tostring(d:Exists()) .. tostring(e:Exists())\n"));
    std::string result;
    ASSERT_TRUE(game->GetWorld().GetGameScript()->GetGlobal("result", result));
    EXPECT_EQ(result, "truetrueboxfalsefalsefalse");
    EXPECT_EQ(log.errors,
              "ERROR: Ignored Spawn call for non-table parameter\n"
              "ERROR: GameObjectManager::Instance failed because 'box' already exists\n"
              "ERROR: Script failed to spawn entity\n"
              "WARNING: Empty ScriptObject constructed\n")
        << log.errors;
    // The level's objects go with the level, whatever the script still holds.
    boost::weak_ptr<GameObject> box = game->GetObjectManager().Get("box");
    game->GetWorld().ReleaseWorldObjects();
    EXPECT_TRUE(box.expired());
    ASSERT_TRUE(Run("gone = tostring(a:Exists())\n"));
    ASSERT_TRUE(game->GetWorld().GetGameScript()->GetGlobal("gone", result));
    EXPECT_EQ(result, "false");
}

TEST_F(CacheCommandsTest, CachingTagsWhatItHandsBackAndGivesTheLoadingScreenItsTurns) {
    ASSERT_TRUE(Run("game:CacheTexture('rock.pvr')\n"
                    "game:CacheMaterial({classname = 'MaterialBlank', name = 'stone'})\n"
                    "game:CacheEmitterDef({name = 'smoke'})\n"));
    EXPECT_EQ(Turns(), 2u);  // the emitter definition has no turn
    boost::shared_ptr<Texture> rock;
    boost::shared_ptr<Material> stone;
    ASSERT_TRUE(game->resources.GetResource("rock.pvr", rock));
    ASSERT_TRUE(game->resources.GetResource("stone", stone));
    EXPECT_EQ(rock->levelTag, 7u);
    EXPECT_EQ(stone->levelTag, 7u);
    // The definition is cached: an emitter of it spawns (no turn for it).
    game->GetFrontEnd().GetLoadScreen().enabled = false;
    boost::shared_ptr<GameObject> smoke = game->SpawnParticleEmitter("smoke", Vector3());
    game->GetFrontEnd().GetLoadScreen().enabled = true;
    EXPECT_TRUE(smoke);
    game->GetObjectManager().Release(smoke);

    // A second level caches the same names: nothing new, tags renewed.
    TickTo(9);
    ASSERT_TRUE(Run("game:CacheTexture('rock.pvr')\n"
                    "game:CacheMaterial({classname = 'MaterialBlank', name = 'stone'})\n"));
    boost::shared_ptr<Texture> again;
    game->resources.GetResource("rock.pvr", again);
    EXPECT_EQ(again, rock);
    EXPECT_EQ(rock->levelTag, 9u);
    EXPECT_EQ(stone->levelTag, 9u);
    EXPECT_EQ(Turns(), 4u);

    testkit::LogCapture log;
    ASSERT_TRUE(Run("game:CacheMaterial(5) game:CacheFont('x') game:CacheEmitterDef(nil)\n"));
    EXPECT_EQ(log.errors,
              "ERROR: Ignored CacheMaterial call for non-table parameter\n"
              "ERROR: Ignored CacheFont call for non-table parameter\n"
              "ERROR: Ignored CacheEmitterDef call for non-table parameter\n");
    EXPECT_EQ(Turns(), 4u);
}

TEST_F(CacheCommandsTest, ANewModelTakesItsNamedAnimationsAndAKnownOneIsLeftAlone) {
    testkit::LogCapture log;
    ASSERT_TRUE(Run("game:CacheModel({classname = 'RecordingModel', name = 'imp', "
                    "anims = {walk = 'imp_walk.anm', [1] = 'b', run = 5}})\n"));
    EXPECT_EQ(sAnimations, std::vector<std::string>{"walk=imp_walk.anm"});
    EXPECT_NE(log.prints.find("PropertiesFromTable: skipped non-string key"), std::string::npos);
    boost::shared_ptr<Model> imp;
    ASSERT_TRUE(game->resources.GetResource("imp", imp));
    EXPECT_EQ(imp->levelTag, 7u);

    TickTo(8);
    ASSERT_TRUE(Run("game:CacheModel({classname = 'RecordingModel', name = 'imp', anims = {die = 'd.anm'}})\n"));
    EXPECT_EQ(sAnimations.size(), 1u);
    EXPECT_EQ(imp->levelTag, 7u);
    EXPECT_EQ(Turns(), 2u);

    log.Clear();
    ASSERT_TRUE(Run("game:CacheModel({classname = 'RecordingModel', name = 'bat', anims = 'fly.anm'})\n"));
    EXPECT_NE(log.Text().find("WARNING: PROPERTY 'anims' failed to cast\n"), std::string::npos) << log.Text();
    EXPECT_EQ(sAnimations.size(), 1u);
    EXPECT_TRUE(game->resources.GetResource("bat", imp));
}

TEST_F(CacheCommandsTest, WidgetTreesAreBuiltLeavesFirstAndNeverHoldThemselves) {
    ASSERT_TRUE(Run("game:CacheUI({classname = 'UIElement', name = 'a', x = 5, y = 5, w = 10, h = 10})\n"
                    "game:CacheUI({classname = 'UIElement', name = 'b', x = 0, y = 0, w = 10, h = 10})\n"
                    "root = game:CacheUI({classname = 'UIElement', name = 'root', x = 100, y = 50, w = 200, h = 100,"
                    "  children = {{name = 'b'}, {name = 'nobody'}, {name = 'a'}, {name = 'root'}}})\n"
                    "ok = tostring(root:Exists())\n"));
    EXPECT_EQ(Turns(), 3u);
    boost::shared_ptr<UIElement> root = Widget("root"), a = Widget("a"), b = Widget("b");
    ASSERT_TRUE(root && a && b);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0], b);
    EXPECT_EQ(root->children[1], a);
    EXPECT_EQ(a->boundsMin.x, 105.0f);  // a child's place counts from its parent's
    EXPECT_EQ(a->boundsMin.y, 55.0f);

    // Cached again: the tree is kept, its top two rows marked, no turn taken.
    TickTo(12);
    ASSERT_TRUE(Run("again = game:CacheUI({classname = 'UIElement', name = 'root', children = {}})\n"));
    EXPECT_EQ(Turns(), 3u);
    EXPECT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->levelTag, 12u);
    EXPECT_EQ(a->levelTag, 12u);

    testkit::LogCapture log;
    ASSERT_TRUE(Run("bad = game:CacheUI('root')\n"
                    "game:CacheUI({classname = 'UIElement', name = 'c', x = 0, y = 0, w = 1, h = 1, children = 7})\n"));
    EXPECT_NE(log.errors.find("ERROR: Ignored CacheUI call for non-table parameter\n"
                              "WARNING: Empty ScriptUIElement constructed\n"),
              std::string::npos)
        << log.errors;
    EXPECT_NE(log.Text().find("WARNING: PROPERTY 'children' failed to cast\n"), std::string::npos);
    EXPECT_TRUE(Widget("c"));
}

}  // namespace

namespace {

// Gives the player a weapon of that class and name, by the command (route
// 0) or by a message to the player (route 1), with a pad of bytes.
std::string Give(int route, const std::string &className, const std::string &name, const std::string &pad = "''") {
    const std::string table = "{classname = '" + className + "', name = '" + name + "', pad = " + pad + "}";
    return route == 0 ? "game:GiveWeapon(" + table + ")\n" : "game:Get('player1'):Message('GiveWeapon', " + table + ")\n";
}

}  // namespace

// What the scripts make is held in one ledger of bytes with one cap: each
// object counts at least 8 KB, so no more than 8,192 fit whatever they are;
// a fat table costs what it holds, so fewer of those fit; past the cap every
// route is refused, with one line in all; what is let go makes room again.
TEST_F(CacheCommandsTest, WhatScriptsMakeIsHeldInOneLedgerOfBytesWithOneCap) {
    ASSERT_TRUE(Run("game:Spawn({classname = 'Player', name = 'player1'}) game:CachePlayerPointer()"));
    testkit::LogCapture log;
    GameObjectManager &objects = game->GetObjectManager();
    const size_t before = objects.objects.pairs.size();
    // A hundred a call: the cap is counted across calls, and no call comes
    // near its own budget of time however loaded the machine is.
    for (int from = 1; from <= 8300; from += 100)
        ASSERT_TRUE(Run("for i = " + std::to_string(from) + ", " + std::to_string(from + 99) +
                        " do game:Spawn({classname = 'Dummy', name = 'planted' .. i}) end"));
    const size_t spawned = objects.objects.pairs.size() - before;
    EXPECT_LT(objects.objects.pairs.size(), size_t(8192));
    EXPECT_GT(spawned, size_t(7000));
    EXPECT_LE(ScriptLedger::Held(), ScriptLedger::kCap);
    EXPECT_EQ(log.out, "LUA ERROR: game:Spawn: the game would hold more than 64 MB for the scripts; refused (and "
                       "further ones like it, silently)\n");
    ASSERT_TRUE(Run("game:Spawn({classname = 'Dummy', name = 'one more'})"));
    EXPECT_FALSE(objects.Get("one more"));
    // Nor weapons, by either way of giving them, nor widgets, materials or
    // particle effects: the same cap, said once.
    ASSERT_TRUE(Run("for i = 1, 100 do\n" + Give(0, "Weapon", "a' .. i .. '") + Give(1, "Weapon", "b' .. i .. '") +
                    "game:CacheUI({classname = 'UIElement', name = 'w' .. i})\n"
                    "game:CacheMaterial({classname = 'MaterialBlank', name = 'm' .. i})\n"
                    "game:CacheEmitterDef({name = 'e' .. i, SpawnCount = 1})\n"
                    "end"));
    boost::shared_ptr<Player> player = boost::dynamic_pointer_cast<Player>(game->GetPlayer().lock());
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->weapons.empty());
    EXPECT_FALSE(Widget("w100"));
    boost::shared_ptr<Material> material;
    EXPECT_FALSE(game->resources.GetResource("m100", material));
    EXPECT_EQ(CountOf(log.out, "LUA ERROR"), 1) << log.out;
    EXPECT_LE(ScriptLedger::Held(), ScriptLedger::kCap);
    // Released objects make room again.
    ASSERT_TRUE(Run("for i = 1, 10 do game:Release('planted' .. i) end game:Spawn({classname = 'Dummy', name = 'room'})"));
    EXPECT_TRUE(objects.Get("room"));
    log.Clear();

    // An object's name is at most 256 bytes.
    ASSERT_TRUE(Run("game:Release('room') game:Spawn({classname = 'Dummy', name = string.rep('n', 257)})"));
    EXPECT_FALSE(objects.Get(std::string(257, 'n')));
    EXPECT_EQ(log.out, "LUA ERROR: game:Spawn: the name is longer than 256 bytes; refused (and further ones like it, "
                       "silently)\n");
    log.Clear();

    // One table past 64 KB.
    ASSERT_TRUE(Run("game:CacheMaterial({classname = 'MaterialBlank', name = 'fat', pad = string.rep('p', 70000)})"));
    EXPECT_FALSE(game->resources.GetResource("fat", material));
    EXPECT_EQ(log.out, "LUA ERROR: game:CacheMaterial: its table holds more than 64 KB; refused (and further ones like "
                       "it, silently)\n");
    log.Clear();

    // Tables of 60 KB, call after call (each call has a budget of its own),
    // once the objects are gone: each holds what its table does, twice over.
    for (int from = 1; from <= 8300; from += 100)
        ASSERT_TRUE(Run("for i = " + std::to_string(from) + ", " + std::to_string(from + 99) +
                        " do game:Release('planted' .. i) end"));
    int made = 0;
    for (int call = 0; call < 40; ++call) {
        ASSERT_TRUE(Run("local pad = string.rep('p', 60000)\n"
                        "for i = 1, 20 do game:CacheMaterial({classname = 'MaterialBlank', name = 'm" +
                        std::to_string(call) + "_' .. i, pad = pad}) end"));
    }
    for (int call = 0; call < 40; ++call)
        for (int i = 1; i <= 20; ++i)
            if (game->resources.GetResource("m" + std::to_string(call) + "_" + std::to_string(i), material)) ++made;
    EXPECT_GT(made, 400);
    EXPECT_LT(made, 530);
    EXPECT_LE(ScriptLedger::Held(), ScriptLedger::kCap);
}
// Only a weapon is given: another class named in the table is not made at
// all, by either way of giving one.
TEST_F(CacheCommandsTest, GivingAWeaponMakesOnlyAWeapon) {
    ASSERT_TRUE(Run("game:Spawn({classname = 'Player', name = 'player1'}) game:CachePlayerPointer()"));
    GameObjectManager &objects = game->GetObjectManager();
    const size_t before = objects.objects.pairs.size();
    testkit::LogCapture log;
    ASSERT_TRUE(Run(Give(0, "Dummy", "d1") + Give(1, "Alarm", "d2") + Give(0, "Player", "d3")));
    EXPECT_EQ(objects.objects.pairs.size(), before);
    EXPECT_EQ(log.out,
              "ERROR: GiveWeapon: 'Dummy' is not a weapon's class (\"Weapon\"); nothing is given\n"
              "ERROR: GiveWeapon: 'Alarm' is not a weapon's class (\"Weapon\"); nothing is given\n"
              "ERROR: GiveWeapon: 'Player' is not a weapon's class (\"Weapon\"); nothing is given\n");
    ASSERT_TRUE(Run(Give(1, "Weapon", "shotgun")));
    boost::shared_ptr<Player> player = boost::dynamic_pointer_cast<Player>(game->GetPlayer().lock());
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->DoesHaveWeapon("shotgun"));
}

// A weapon given replaces the one before in its slot, and what the ledger
// holds is what is held: a flood of weapons with fat tables, by both ways,
// holds one weapon's worth and is never refused.
TEST_F(CacheCommandsTest, GivingWeaponsAgainAndAgainHoldsOnlyTheWeaponsHeld) {
    ASSERT_TRUE(Run("game:Spawn({classname = 'Player', name = 'player1'}) game:CachePlayerPointer()"));
    testkit::LogCapture log;
    ASSERT_TRUE(Run("local pad = string.rep('p', 60000)\n" + Give(0, "Weapon", "first", "pad")));
    const size_t held = ScriptLedger::Held();
    for (int call = 0; call < 10; ++call) {
        std::string chunk = "local pad = string.rep('p', 60000)\n";
        for (int i = 0; i < 20; ++i)
            chunk += Give(i % 2, "Weapon", "w" + std::to_string(call) + "_" + std::to_string(i), "pad");
        ASSERT_TRUE(Run(chunk));
    }
    EXPECT_EQ(CountOf(log.prints, "released since it was overridden"), 200);
    EXPECT_EQ(CountOf(log.out, "LUA ERROR"), 0) << log.out;
    // Two hundred weapons given would hold 26 MB.
    EXPECT_LT(ScriptLedger::Held(), held + (size_t(1) << 20));
}

namespace {

// A number, flag or text of a bag as the row holds it: the same type and value.
bool SameValue(const Properties &bag, const std::string &key, const boost::any &row) {
    typedef UtilMap<std::string, boost::any> Map;
    boost::any value;
    if (!static_cast<const Map &>(bag).Get(key, value) || value.type() != row.type()) return false;
    if (const float *n = boost::any_cast<float>(&row)) return boost::any_cast<float>(value) == *n;
    if (const bool *b = boost::any_cast<bool>(&row)) return boost::any_cast<bool>(value) == *b;
    return boost::any_cast<std::string>(value) == boost::any_cast<std::string>(row);
}

// The row's value of a number key of the kind.
float RowNumber(const MonsterKindFacts &kind, const std::string &key) {
    for (const std::pair<std::string, boost::any> &entry : kind.spawnDefaults)
        if (entry.first == key) return boost::any_cast<float>(entry.second);
    ADD_FAILURE() << "no " << key << " in the row";
    return 0.0f;
}

}  // namespace

// What a script gets of a monster kind's row: every key with its value, in
// a table of its own each call, so a script that writes into one changes
// nothing else. A name that is no kind gets an empty table and a line, a
// name past the cap on names is refused, and anything but a name is the
// script's own error.
TEST_F(CacheCommandsTest, MonsterKindHandsAScriptACopyOfTheKindsRow) {
    testkit::LogCapture log;
    ASSERT_TRUE(Run("local first = game:MonsterKind('Zodev')\n"
                    "first.speed = 99\n"
                    "first.health = nil\n"
                    "again = game:MonsterKind('Zodev')\n"
                    "none = next(game:MonsterKind('Nobody')) == nil\n"
                    "long = next(game:MonsterKind(string.rep('a', 300))) == nil\n"));
    lua_State *L = game->GetWorld().GetGameScript()->GetState();
    Properties again;
    ScriptUtil::PropertiesFromTable(again, luabind::globals(L)["again"]);
    const MonsterKindFacts &zodev = ZodevKind();
    EXPECT_EQ(again.Size(), zodev.spawnDefaults.size());
    for (const std::pair<std::string, boost::any> &entry : zodev.spawnDefaults)
        EXPECT_TRUE(SameValue(again, entry.first, entry.second)) << entry.first;
    EXPECT_EQ(luabind::object_cast<bool>(luabind::globals(L)["none"]), true);
    EXPECT_EQ(luabind::object_cast<bool>(luabind::globals(L)["long"]), true);
    EXPECT_EQ(CountOf(log.errors, "ERROR: game:MonsterKind: 'Nobody' is no monster kind\n"), 1) << log.errors;
    EXPECT_NE(log.out.find("LUA ERROR: game:MonsterKind: the name is longer than 256 bytes"), std::string::npos)
        << log.out;
    for (const char *wrong : {"game:MonsterKind({})", "game:MonsterKind()", "game:MonsterKind(nil)"}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(Run(wrong));
    }
}

// A table that names only the class builds the class as it is: the object
// factory adds nothing of the content's numbers for the kind.
TEST_F(CacheCommandsTest, SpawnBuildsAMonsterFromItsTableAlone) {
    ASSERT_TRUE(Run("game:Spawn({ classname = 'Zodev', name = 'z', tz = 300 })\n"));
    boost::shared_ptr<Zodev> z = boost::dynamic_pointer_cast<Zodev>(game->GetObjectManager().Get("z"));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->speed, 8.0f);
    EXPECT_EQ(z->bodySphere.radius, 40.0f);
    EXPECT_EQ(z->height, 56.0f);
    EXPECT_EQ(z->eyeOffset.y, 96.0f);
    EXPECT_EQ(z->meleeRange, 0.0f);
    EXPECT_EQ(z->health, 100);
    EXPECT_EQ(z->painChance, 0.5f);
    EXPECT_EQ(z->painDelay, 0.5f);
}

// The levels' spawn helper for a monster (shipped, with the levels' own
// Level_Spawn beside it): the kind's row first, then the keys of the table
// and of the tables after it, a missing one skipped, the later ones last.
TEST_F(CacheCommandsTest, TheKindsSpawnHelperGivesTheKindsRowUnderTheTablesOwnKeys) {
    const std::string common = testkit::ScriptSourceText("LevelCommon");
    const size_t from = common.find("function Level_Spawn(");
    ASSERT_NE(from, std::string::npos);
    const size_t to = common.find("\nend\n", from);
    ASSERT_NE(to, std::string::npos);
    files.Add("LevelSpawn.lua", common.substr(from, to + 5 - from));
    files.Add("Kinds.lua", testkit::ScriptSourceText("Kinds"));
    ASSERT_TRUE(Run("require('Kinds')\n"
                    "require('LevelSpawn')\n"
                    "Kinds_Spawn({ classname = 'Zodev', name = 'z', tz = 300 }, { health = 7 }, nil, { speed = 2 })\n"));
    boost::shared_ptr<Zodev> z = boost::dynamic_pointer_cast<Zodev>(game->GetObjectManager().Get("z"));
    ASSERT_TRUE(z);
    const MonsterKindFacts &zodev = ZodevKind();
    EXPECT_EQ(z->health, 7);
    EXPECT_EQ(z->speed, 2.0f);
    EXPECT_EQ(z->transform.position.z, 300.0f);
    EXPECT_EQ(z->bodySphere.radius, RowNumber(zodev, "radius"));
    EXPECT_EQ(z->eyeOffset.y, RowNumber(zodev, "eyeoffsety"));
    EXPECT_EQ(z->painChance, RowNumber(zodev, "pain_chance"));
    for (const std::pair<std::string, boost::any> &entry : zodev.spawnDefaults) {
        if (entry.first == "health" || entry.first == "speed") continue;
        EXPECT_TRUE(SameValue(z->properties, entry.first, entry.second)) << entry.first;
    }
}
