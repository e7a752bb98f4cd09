#include <gtest/gtest.h>

#include <lua.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "Engine/Application.h"
#include "Engine/SystemEvents.h"
#include "Engine/UIElement.h"
#include "Game/GameObject.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/ScreenFader.h"
#include "code/game/level/TolvaneGameLevel.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/script/TolvaneGameScript.h"
#include "formats/MapWriter.h"
#include "kit/LogCapture.h"
#include "kit/RealGame.h"
#include "kit/TextCount.h"

namespace {

// Every hook the game calls in the level script says so.
const char *const kLevelMain =
    "DebugPrint('module ' .. LEVELNAME .. ' ' .. LEVEL_CHECKPOINT .. '\\n')\n"
    "function LevelInit() DebugPrint('init ' .. LEVELNAME .. '\\n') end\n"
    "function LevelMain() DebugPrint('main ' .. LEVELNAME .. '\\n') end\n"
    "function UnloadLevelSounds() DebugPrint('unload ' .. LEVELNAME .. '\\n') end\n";

// A widget that keeps the texts it is sent.
class TextSink : public UIElement {
public:
    explicit TextSink(Properties &props) : UIElement(props) {}
    void OnSetText(Properties &payload) { Keep("SetText", payload); }
    void OnPrint(Properties &payload) { Keep("Print", payload); }
    void Keep(const char *name, Properties &payload) {
        std::string text;
        payload.Get<std::string>("text", text);
        received.push_back(std::string(name) + ":" + text);
    }
    std::vector<std::string> received;
};

class Recorder : public EventClient<Properties> {
public:
    void OnEnterLevel(Properties &payload) {
        std::string d;
        payload.Get<std::string>("difficulty", d);
        entered.push_back(d);
    }
    void OnTap(Properties &) { ++taps; }
    std::vector<std::string> entered;
    int taps = 0;
};

// A world object the cheat may or may not hit.
class Target : public GameObject {
public:
    Target(Properties &props, bool monster) : GameObject(props), monster(monster) {
        HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &Target::OnTakeDamage));
    }
    bool IsMonster() const override { return monster; }
    bool IsTouchingSphere(const Vector3 &centre, float radius, Vector3 &point) const override {
        point = transform.position;
        return (transform.position - centre).Length() <= radius;
    }
    void OnTakeDamage(Properties &payload) { payload.Get<float>("damage", damage); }
    void OnFrameTick() override {}
    bool monster;
    float damage = 0.0f;
};

class GameLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.Add("LevelMain.lua", kLevelMain);
        real.AddEmptyLevels({"level1", "level2", "mainmenu"});
        ASSERT_TRUE(game = real.Start());
        recorder.Subscribe(game, "EnterLevel", fastdelegate::MakeDelegate(&recorder, &Recorder::OnEnterLevel));
        recorder.Subscribe(game, "Tap", fastdelegate::MakeDelegate(&recorder, &Recorder::OnTap));
        // The real screen needs its pictures; these tests need only its states.
        game->GetFrontEnd().GetLoadScreen().Enable(true);
    }
    void TearDown() override { real.Stop(); }
    void Request(const char *map, const char *difficulty) {
        game->GetLoader().DeferLoad(LevelRequest::Level(map).At(difficulty));
    }
    boost::shared_ptr<TextSink> CacheSink(const char *name) {
        Properties p;
        p.Set("name", std::string(name));
        for (const char *k : {"x", "y", "w", "h"}) p.Set(k, 0.0f);
        boost::shared_ptr<TextSink> sink(new TextSink(p));
        sink->HandleMessage("SetText", fastdelegate::MakeDelegate(sink.get(), &TextSink::OnSetText));
        sink->HandleMessage("Print", fastdelegate::MakeDelegate(sink.get(), &TextSink::OnPrint));
        sink->levelTag = game->GetUnpausedTickCount();
        game->resources.widgets.objects.Set(name, sink);
        return sink;
    }

    testkit::RealGame real;
    testkit::TempDir &docs = real.docs;
    testkit::MemoryFiles &files = real.files;
    TolvaneGame *game = nullptr;
    Recorder recorder;
};

TEST_F(GameLevelsTest, ARequestWaitsForTheFadeThenLoadsAloneAndTheTapStartsTheLevel) {
    testkit::LogCapture log;
    Request("level1", "veteran");
    Request("level2", "cadet");  // dropped: one is pending
    real.Ticks(23);
    EXPECT_TRUE(game->GetFrontEnd().GetLevelName().empty());
    EXPECT_EQ(game->GetFrontEnd().GetFader().fraction, 1.0f);
    const unsigned ticks = game->GetUnpausedTickCount();
    real.Ticks(1);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
    EXPECT_EQ(game->GetProgress().GetDifficulty(), "veteran");
    EXPECT_EQ(game->GetUnpausedTickCount(), ticks);  // that tick did nothing else
    EXPECT_TRUE(game->GetFrontEnd().IsPaused());
    EXPECT_TRUE(game->GetWorld().InPlay().levelSetupInProgress);
    EXPECT_NE(log.prints.find(" -lua- module level1 1\n -lua- init level1\n"), std::string::npos) << log.prints;
    EXPECT_EQ(log.prints.find("main level1"), std::string::npos);

    // The touch that may still be down is not taken: only after four ticks.
    real.Ticks(4);
    real.Tap();
    EXPECT_TRUE(recorder.entered.empty());
    real.Ticks(1);
    real.Tap();
    EXPECT_EQ(recorder.entered, std::vector<std::string>{"veteran"});
    EXPECT_NE(log.prints.find("main level1"), std::string::npos);
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
    EXPECT_FALSE(game->GetFrontEnd().GetLoadScreen().enabled);
}

// A level script copied from another level that still caches that level's
// world leaves the hall undrawn: one ERROR line names the material it lacks.
// A level that caches its own world, and a map with no faces to draw (the
// main menu may have one), say nothing.
TEST_F(GameLevelsTest, AWorldWhoseMaterialTheScriptNeverCachedIsNamed) {
    const std::vector<formats::MapVertex> triangle = {
        {0, 0, 10, 255, 255, 255, 255, 0, 0}, {1, 0, 10, 255, 255, 255, 255, 1, 0}, {0, 1, 10, 255, 255, 255, 255, 0, 1}};
    for (const char *name : {"level1", "level2"})
        files.Add(std::string(name) + ".map", formats::MapFile({{0, 0, 0, 0, 0, 0, 1}}, triangle, {}, {{0, 1, 2}}));
    files.Add("LevelMain.lua", "function LevelInit() game:CacheMaterial({ classname = 'MaterialDiffuse', name = 'level1' }) end\n");
    testkit::LogCapture log;
    game->GetLoader().LoadLevel("level1", "", 1.0f);
    ASSERT_TRUE(game->GetWorld().GetLevel() && game->GetWorld().GetLevel()->loaded);
    EXPECT_EQ(log.errors.find("ERROR: level"), std::string::npos) << log.errors;
    game->GetLoader().LoadLevel("level2", "", 1.0f);
    EXPECT_EQ(testkit::CountOf(log.errors, "ERROR: level"), 1) << log.errors;
    EXPECT_NE(log.errors.find("ERROR: level 'level2': its script cached no material named 'level2'"), std::string::npos)
        << log.errors;
    log.Clear();
    game->GetLoader().LoadLevel("mainmenu", "", 1.0f);
    EXPECT_EQ(log.errors.find("ERROR: level"), std::string::npos) << log.errors;
}

TEST_F(GameLevelsTest, ReloadingTheSameLevelKeepsItsSceneButRunsItsScriptAfresh) {
    game->GetLoader().LoadLevel("level1", "", 1.0f);
    boost::shared_ptr<TolvaneGameLevel> first = game->GetWorld().GetLevel();
    TolvaneGameScript *firstScript = game->GetWorld().GetGameScript();
    ASSERT_TRUE(first && first->loaded);
    testkit::LogCapture log;
    game->GetLoader().LoadLevel("level1", "", 3.0f);
    EXPECT_EQ(game->GetWorld().GetLevel(), first);
    EXPECT_NE(game->GetWorld().GetGameScript(), firstScript);
    EXPECT_EQ(game->GetWorld().InPlay().levelCheckpoint, 3.0f);
    EXPECT_NE(log.prints.find("Reloading the level, skipping garbage collection\n"), std::string::npos);
    EXPECT_EQ(log.prints.find("unload"), std::string::npos);
    EXPECT_NE(log.prints.find("module level1 3\n"), std::string::npos) << log.prints;

    log.Clear();
    game->GetLoader().LoadLevel("level2", "", 1.0f);
    EXPECT_NE(game->GetWorld().GetLevel(), first);
    EXPECT_NE(log.prints.find("unload level1\n"), std::string::npos) << log.prints;
    EXPECT_EQ(log.prints.find("Reloading"), std::string::npos);
}

TEST_F(GameLevelsTest, TheMainMenuStartsAtOnceWithItsVersionAndEndsTheSecondSlot) {
    SetCheckpointFileId(1);
    CheckpointSaveData data;
    data.mapName = "bonus1";
    ASSERT_TRUE(WriteCheckpointToDisk(data));
    ASSERT_TRUE(IsCheckpointPresent());
    SetCheckpointFileId(0);
    boost::shared_ptr<TextSink> version = CacheSink("BuildVersion");
    game->GetFrontEnd().GetLoadScreen().Enable(true);
    game->GetLoader().LoadLevel("mainmenu", "", 1.0f);
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
    EXPECT_FALSE(game->GetWorld().InPlay().levelSetupInProgress);
    EXPECT_FALSE(game->GetFrontEnd().GetLoadScreen().enabled);
    EXPECT_EQ(recorder.entered.size(), 1u);
    EXPECT_EQ(version->received, std::vector<std::string>{"SetText:Version 1.1 (Build 4455)  "});
    SetCheckpointFileId(1);
    EXPECT_FALSE(IsCheckpointPresent());
}

TEST_F(GameLevelsTest, LevelLoadsReleaseTheWorldAndTheEmitterDefinitions) {
    Properties def;
    def.Set("name", std::string("smoke"));
    game->GetWorld().CacheParticleEmitterDefinition(def);
    Properties p;
    p.Set("name", std::string("crate"));
    boost::shared_ptr<GameObject> crate(new Target(p, false));
    boost::weak_ptr<GameObject> watch = crate;
    game->GetObjectManager().objects.Set("crate", crate);
    crate.reset();
    game->GetLoader().LoadLevel("level1", "", 1.0f);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(game->SpawnParticleEmitter("smoke", Vector3()));  // its definition went with the level
    EXPECT_TRUE(game->GetWorld().InPlay().worldVisible);
}

TEST_F(GameLevelsTest, CheckpointRequestsFadeAtTheirRateAndRestoreTheSavedLevel) {
    game->GetLoader().LoadLevel("level2", "", 1.0f);
    game->GetProgress().SetDifficulty("elite");
    game->GetWorld().SetLevelCheckpoint(2.0f);
    game->GetWorld().GetGameClock().totalMsec = 5000.0;
    game->GetProgress().GetStats().shotsFired = 7;
    SaveCheckpoint();  // the game fills the record
    CheckpointSaveData saved;
    ASSERT_TRUE(ReadCheckpointFromDisk(saved));
    EXPECT_EQ(saved.mapName, "level2");
    EXPECT_EQ(saved.difficulty, "elite");
    EXPECT_EQ(saved.checkpointNumber, 2.0f);
    EXPECT_EQ(saved.gameTimeSeconds, 5.0f);
    EXPECT_EQ(saved.stats.shotsFired, 7u);

    // Resumed from the front end (within a level, a file of another level
    // is not resumed: the level starts again).
    game->GetLoader().LoadLevel("mainmenu", "", 1.0f);
    game->GetProgress().SetDifficulty("cadet");
    game->GetFrontEnd().GetFader().active = false;
    game->GetFrontEnd().Pause(false);
    game->GetLoader().DeferLoadCheckpoint(true);
    real.Ticks(15);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
    real.Ticks(1);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "level2");
    EXPECT_EQ(game->GetProgress().GetDifficulty(), "elite");
    EXPECT_EQ(game->GetWorld().InPlay().levelCheckpoint, 2.0f);
    EXPECT_EQ(game->GetGameTimeMs(), 5000.0);
    EXPECT_EQ(game->GetProgress().GetStats().shotsFired, 7u);

    // The slow reload needs 61 ticks: in single precision the sixtieth step
    // ends just short of full cover. (A level started fades in; loaded
    // directly here, its screen is cleared as that fade would.)
    game->GetLoader().LoadLevel("mainmenu", "", 1.0f);
    game->GetFrontEnd().GetFader().active = false;
    game->GetFrontEnd().Pause(false);
    game->GetLoader().DeferLoadCheckpoint(false);
    real.Ticks(61);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
    real.Ticks(1);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "level2");
}

// A level's end fades to black and then asks for the next load (a challenge
// passed goes back to the menu): the load's fade goes on from where the
// screen is, whether black already or half way there, and never shows play
// again at full brightness in between. Over a clear screen it starts clear.
TEST_F(GameLevelsTest, ALoadAskedWhileTheScreenGoesBlackGoesOnFromThere) {
    for (float from : {1.0f, 0.5f, 0.0f}) {
        SCOPED_TRACE(from);
        game->GetLoader().LoadLevel("level1", "", 1.0f);
        game->GetFrontEnd().Pause(false);
        ScreenFader &fader = game->GetFrontEnd().GetFader();
        if (from > 0.0f) {
            fader.StartFadeOut(1.0f / 30.0f);
            real.Ticks(int(from * 30.0f + 0.5f));
            EXPECT_NEAR(fader.fraction, from, 0.01f);
        }
        const float before = fader.fraction;
        Request("level2", "cadet");
        EXPECT_NEAR(fader.fraction, before, 0.01f);
        float last = fader.alpha;
        for (int tick = 0; tick < 30 && game->GetFrontEnd().GetLevelName() == "level1"; ++tick) {
            real.Ticks(1);
            if (game->GetFrontEnd().GetLevelName() != "level1") break;
            EXPECT_GE(fader.alpha, last);
            EXPECT_GE(fader.alpha, from - 0.01f);
            last = fader.alpha;
        }
        EXPECT_NE(game->GetFrontEnd().GetLevelName(), "level1");
    }
}

TEST_F(GameLevelsTest, TheCheatHitsOnlyMonstersAndTheCentrePrintNeedsItsWidget) {
    Properties pm, pc;
    Properties pf;
    pm.Set("name", std::string("imp"));
    pc.Set("name", std::string("crate"));
    pf.Set("name", std::string("faraway"));
    pf.Set("tx", 20000.0f);
    boost::shared_ptr<Target> imp(new Target(pm, true)), crate(new Target(pc, false)), far(new Target(pf, true));
    for (const auto &t : {imp, crate, far}) game->GetObjectManager().objects.Set(t->name, t);
    game->GetWorld().KillEnemiesCheat();
    EXPECT_EQ(imp->damage, 100000.0f);
    EXPECT_EQ(crate->damage, 0.0f);
    EXPECT_EQ(far->damage, 0.0f);

    game->GetFrontEnd().CenterPrint("Challenge Failed");  // no widget: nothing
    boost::shared_ptr<TextSink> print = CacheSink("CenterPrint");
    game->GetFrontEnd().FindLevelWidgets();
    game->GetFrontEnd().CenterPrint("Challenge Failed");
    EXPECT_EQ(print->received, std::vector<std::string>{"Print:Challenge Failed"});

    GameObjectManager::GetFirstObjectTouchingLineInfo info;
    info.t = 5.0f;
    EXPECT_FALSE(game->GetWorld().DoTraceLineFromScreenPoint(Vector2(240, 160), info));
    EXPECT_EQ(info.t, 5.0f);  // untouched
}

// What the centre print shows goes with the level: a load of another level
// or of the same one (a failed challenge starting again under "Challenge
// Failed") clears it.
TEST_F(GameLevelsTest, EveryLevelLoadClearsTheCentrePrint) {
    game->GetLoader().LoadLevel("level1", "", 1.0f);
    boost::shared_ptr<TextSink> print = CacheSink("CenterPrint");
    game->GetFrontEnd().FindLevelWidgets();
    for (const char *next : {"level1", "level2"}) {
        SCOPED_TRACE(next);
        game->GetFrontEnd().CenterPrint("Challenge Failed");
        print->visible = true;  // as a print shows it
        game->GetLoader().LoadLevel(next, "", 1.0f);
        EXPECT_FALSE(print->visible);
        game->GetFrontEnd().FindLevelWidgets();
    }
}

TEST_F(GameLevelsTest, TheLetterboxHidesTheHudAndASkipWaitsForItsTwentiethTick) {
    game->GetFrontEnd().GetLetterBox().Enable(true);
    game->GetWorld().SetCinematicRunning(true);
    for (int i = 0; i < 19; ++i) game->GetFrontEnd().GetLetterBox().Tick();
    EXPECT_FALSE(game->CanSkipCinematic());
    gSystemEvents->SendEvent("SkipCinematic");
    EXPECT_TRUE(game->GetWorld().IsCinematicRunning());
    EXPECT_EQ(recorder.taps, 0);
    game->GetFrontEnd().GetLetterBox().Tick();
    EXPECT_TRUE(game->CanSkipCinematic());
    gSystemEvents->SendEvent("SkipCinematic");
    EXPECT_FALSE(game->GetWorld().IsCinematicRunning());
    EXPECT_EQ(recorder.taps, 1);
}

}  // namespace

namespace {

TEST_F(GameLevelsTest, ARequestWithoutALevelIsRefusedAndALevelWithoutACheckpointStartsAgain) {
    testkit::LogCapture log;
    game->GetLoader().DeferLoad(LevelRequest());
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
    EXPECT_FALSE(game->GetFrontEnd().GetFader().active);
    EXPECT_NE(log.out.find("ERROR: a level change that names no level is refused\n"), std::string::npos);

    game->GetLoader().LoadLevel("level1", "", 1.0f);
    game->GetFrontEnd().Pause(false);
    // No checkpoint file at all: the level starts again behind the covered screen.
    game->GetLoader().DeferLoadCheckpoint(true);
    real.Ticks(16);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
    EXPECT_EQ(game->GetWorld().InPlay().levelCheckpoint, 1.0f);
    EXPECT_TRUE(game->GetWorld().InPlay().levelSetupInProgress);
    EXPECT_EQ(log.out.find("back to the main menu"), std::string::npos);
}

}  // namespace

// A level in the usual strict mode without its ammunition floors: the
// game's reads of them as its set-up ends are each said once and count as
// missing, and the set-up still ends.
TEST_F(GameLevelsTest, AStrictLevelWithoutItsAmmunitionFloorsStillEndsItsSetUp) {
    files.Add("LevelMain.lua",
              std::string(kLevelMain) +
                  "local main = LevelMain\n"
                  "function LevelMain()\n"
                  "  main()\n"
                  "  game:Spawn({ classname = 'Player', name = 'player1' }) game:CachePlayerPointer()\n"
                  // A gun of each kind: a floor is read only for a kind a held gun fires.
                  "  for name, kind in pairs({ machinegun = 'bullets', shotgun = 'shells', nova = 'cells' }) do\n"
                  "    game:GiveWeapon({ classname = 'Weapon', name = name, ammo_type = kind })\n"
                  "  end\n"
                  "  game:PostSkipChunks()\n"
                  "  after = true\n"
                  "end\n"
                  "setmetatable(_G, {__index = function(_, k) error('undeclared ' .. k, 2) end})\n");
    game->GetLoader().LoadLevel("level1", "", 2.0f);
    // What a checkpoint or the level before hands over.
    PlayerInventory &carried = game->GetProgress().GetCarriedInventory();
    carried.valid = true;
    carried.shells = 3;
    testkit::LogCapture log;
    game->GetLoader().StartLevel();
    EXPECT_FALSE(game->GetWorld().InPlay().levelSetupInProgress);
    for (const char *floor : {"AmmoFloorShells", "AmmoFloorBullets", "AmmoFloorCells"})
        EXPECT_EQ(testkit::CountOf(log.out, std::string("reading the global '") + floor + "': "), 1) << log.out;
    lua_State *L = game->GetWorld().GetGameScript()->GetState();
    lua_pushstring(L, "after");
    lua_rawget(L, LUA_GLOBALSINDEX);
    EXPECT_TRUE(lua_toboolean(L, -1)) << "LevelMain went on after the reads";
    lua_pop(L, 1);
}

TEST_F(GameLevelsTest, ALevelScriptThatRunsAwayOrEatsMemoryIsStoppedAndTheLevelGoesOn) {
    files.Add("LevelMain.lua",
              "function LevelInit() DebugPrint('init\\n') while true do end end\n"
              "function LevelMain() DebugPrint('main\\n') local t = {}\n"
              "  while true do t[#t + 1] = {1, 2, 3, 4, 5, 6, 7, 8} end end\n"
              "function Later() DebugPrint('later\\n') end\n");
    testkit::LogCapture log;
    game->GetLoader().LoadLevel("mainmenu", "", 1.0f);
    EXPECT_NE(log.out.find("LUA ERROR: [string \"LevelMain\"]:1: script call ran too long\n"), std::string::npos)
        << log.out;
    // What one call makes counts toward its budget: the eater stops at it
    // before its memory reaches the state's cap.
    EXPECT_NE(log.out.find("LUA ERROR: [string \"LevelMain\"]:3: script call ran too long\n"), std::string::npos)
        << log.out;
    EXPECT_NE(log.prints.find(" -lua- init\n"), std::string::npos) << log.prints;
    EXPECT_NE(log.prints.find(" -lua- main\n"), std::string::npos) << log.prints;
    // The level started and plays on, and its script still answers.
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
    EXPECT_EQ(recorder.entered.size(), 1u);
    const unsigned ticks = game->GetUnpausedTickCount();
    real.Ticks(3);
    EXPECT_EQ(game->GetUnpausedTickCount(), ticks + 3);
    EXPECT_TRUE(game->GetWorld().GetGameScript()->CallFunction("Later"));
    EXPECT_NE(log.prints.find("later\n"), std::string::npos);
}

TEST_F(GameLevelsTest, ALevelScriptWhosePatternBacktracksForEverIsStoppedAndTheLevelGoesOn) {
    files.Add("LevelMain.lua",
              "function LevelMain() DebugPrint('main\\n')\n"
              "  string.find(string.rep('a', 5000), string.rep('a*', 30) .. 'b') end\n"
              "function Later() DebugPrint((('la' .. 'ter'):gsub('(%a+)', '%1\\n'))) end\n");
    testkit::LogCapture log;
    game->GetLoader().LoadLevel("mainmenu", "", 1.0f);
    EXPECT_NE(log.out.find("LUA ERROR: [string \"LevelMain\"]:2: script call ran too long\n"), std::string::npos)
        << log.out;
    EXPECT_NE(log.prints.find(" -lua- main\n"), std::string::npos) << log.prints;
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
    const unsigned ticks = game->GetUnpausedTickCount();
    real.Ticks(3);
    EXPECT_EQ(game->GetUnpausedTickCount(), ticks + 3);
    EXPECT_TRUE(game->GetWorld().GetGameScript()->CallFunction("Later"));
    EXPECT_NE(log.prints.find("later\n"), std::string::npos) << log.prints;
}
