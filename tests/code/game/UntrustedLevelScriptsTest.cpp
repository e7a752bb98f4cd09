// Level scripts as a planted file could write them, run in the real game
// module: a level that cannot start, saves with numbers no read would take,
// results outside a level, and a script that takes the game's memory past
// its ceiling.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Engine/LuaVM.h"
#include "Game/GameObjectManager.h"
#include "Target/desktop/UserDefaults.h"
#include "Util/MemoryCeiling.h"
#include "code/game/TolvaneGame.h"
#include "code/game/objects/ObjectVisManager.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/LevelRecords.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/LogCapture.h"
#include "kit/RealGame.h"
#include "kit/TextCount.h"

namespace {

const char kGoodLevel[] = "function LevelInit() end\nfunction LevelMain() end\n";

class UntrustedLevelScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Results and settings of this test's own, not the user's.
        UserDefaults::Standard().Open(real.docs.File("userdefaults.json"));
        // The level frame as the game's: the level's own script is required.
        real.files.Add("LevelMain.lua", "require(LEVELNAME)\n");
        real.files.Add("mainmenu.lua", kGoodLevel);
        real.files.Add("level1.lua", kGoodLevel);
        real.files.Add("level2.lua", "error('planted failure')\n");
        real.files.Add("level3.lua", "");
        real.AddEmptyLevels({"mainmenu"});
        ASSERT_TRUE(game = real.Start());
    }
    void TearDown() override {
        MemoryCeiling::SetCeiling(0);
        MemoryCeiling::Rearm();
        real.Stop();
        UserDefaults::Standard().Open(std::string());
    }
    std::string Level() { return game->GetFrontEnd().GetLevelName(); }
    // Runs text in the level's script as one call of a tick of its own.
    void Run(const std::string &text) {
        real.Ticks(1);
        game->GetWorld().GetGameScript()->GetLuaVM().RunString(text.c_str());
    }
    float SavedCheckpoint() {
        CheckpointSaveData data;
        return ReadCheckpointFromDisk(data) ? data.checkpointNumber : -1.0f;
    }

    testkit::RealGame real;
    TolvaneGame *game = nullptr;
};

}  // namespace

// A level whose script raises an error as it is read, or gives nothing to
// start (an empty file), goes back to the main menu saying which script
// failed and how; the checkpoint on disk stays.
TEST_F(UntrustedLevelScriptsTest, ALevelThatCannotStartReturnsToTheMenu) {
    game->GetLoader().LoadLevel("level1", "", 2.0f);
    Run("game:SaveCheckpoint(2)");
    ASSERT_EQ(SavedCheckpoint(), 2.0f);
    for (const char *level : {"level2", "level3"}) {
        SCOPED_TRACE(level);
        testkit::LogCapture log;
        game->GetLoader().LoadLevel(level, "", 1.0f);
        EXPECT_EQ(Level(), "mainmenu");
        EXPECT_FALSE(game->GetWorld().InPlay().levelSetupInProgress);
        EXPECT_FALSE(game->GetFrontEnd().IsPaused());
        EXPECT_NE(log.out.find(std::string("ERROR: the level '") + level + "' did not start (" + level + ".lua"),
                  std::string::npos)
            << log.out;
        EXPECT_EQ(SavedCheckpoint(), 2.0f);
    }
    testkit::LogCapture log;
    game->GetLoader().LoadLevel("level1", "", 1.0f);
    Run("function Missing() end");
    game->GetWorld().GetGameScript()->CallFunction("LevelNowhere");
    EXPECT_NE(log.Text().find("the script's function 'LevelNowhere' is missing (attempt to call a nil value)"),
              std::string::npos)
        << log.Text();
}

// A checkpoint is checked as it is written with the checks a read makes: a
// number its level has no checkpoint of is refused with one line, the file
// keeps its last good content, and the level its checkpoint.
TEST_F(UntrustedLevelScriptsTest, ACheckpointNoReadWouldTakeIsNeverWritten) {
    game->GetLoader().LoadLevel("level1", "", 1.0f);
    Run("game:SaveCheckpoint(3)");
    ASSERT_EQ(SavedCheckpoint(), 3.0f);
    for (const char *number : {"99", "-3.5", "2.5", "1e30", "0"}) {
        SCOPED_TRACE(number);
        testkit::LogCapture log;
        Run(std::string("game:SaveCheckpoint(") + number + ")");
        EXPECT_EQ(testkit::CountOf(log.out, "ERROR: the checkpoint is not saved: it holds the checkpoint number"), 1)
            << log.out;
        EXPECT_EQ(SavedCheckpoint(), 3.0f);
        EXPECT_EQ(game->GetWorld().InPlay().levelCheckpoint, 3.0f);
    }
}

// Results are a level's: from the main menu nothing is recorded and no
// checkpoint is written; a par time no level has is held to an hour.
TEST_F(UntrustedLevelScriptsTest, ResultsAreRecordedOnlyForALevelAndInRange) {
    RemoveCheckpoint();
    game->GetLoader().LoadLevel("mainmenu", "", 1.0f);
    {
        testkit::LogCapture log;
        Run("game:UpdateResultsScreen({ partime = 90 })");
        EXPECT_NE(log.out.find("ERROR: game:UpdateResultsScreen: 'mainmenu' is not a level on the list; nothing is "
                               "recorded\n"),
                  std::string::npos)
            << log.out;
    }
    EXPECT_FALSE(IsCheckpointPresent());
    unsigned int score = 1;
    GetLevelStats("mainmenu").Get("score", score);
    EXPECT_EQ(score, 0u);

    game->GetLoader().LoadLevel("level1", "", 1.0f);
    testkit::LogCapture log;
    // The results' work is the game's, once a tick: a second showing in the
    // same tick is refused.
    LuaVM::BeginTick();
    Run("game:UpdateResultsScreen({ partime = 1e30 }) game:UpdateResultsScreen({ partime = 1 })");
    LuaVM::EndTick();
    EXPECT_EQ(testkit::CountOf(log.out, "the results were shown in this tick already"), 1) << log.out;
    EXPECT_NE(log.out.find("ERROR: game:UpdateResultsScreen: a par time of 1e+30 seconds is past 3600; 3600 is used\n"),
              std::string::npos)
        << log.out;
    GetLevelStats("level1").Get("score", score);
    EXPECT_GT(score, 0u);
    EXPECT_LT(score, 100000000u);
}

// Whatever route takes the game's memory past its ceiling, the running
// script stops with one line naming it, the level goes back to the main
// menu saying so at the next tick, and nothing of it is saved.
TEST_F(UntrustedLevelScriptsTest, PastTheCeilingTheScriptStopsAndTheLevelGoesUnsaved) {
    game->GetLoader().LoadLevel("level1", "", 1.0f);
    Run("game:SaveCheckpoint(2)");
    ASSERT_EQ(SavedCheckpoint(), 2.0f);
    MemoryCeiling::LookAtProcessNow();
    MemoryCeiling::SetCeiling(MemoryCeiling::Held() + (8 << 20));
    testkit::LogCapture log;
    Run("function PlantedGrow()\n"
        "  local t = {}\n"
        "  for i = 1, 1e6 do t[i] = string.rep('x', 4000) .. i end\n"
        "  print('PLANTED grew unchecked')\n"
        "end\n"
        "PlantedGrow()\n");
    EXPECT_TRUE(MemoryCeiling::Passed());
    EXPECT_EQ(testkit::CountOf(log.out, "script stopped: the game's memory passed its ceiling of"), 1) << log.out;
    EXPECT_NE(log.out.find("in function 'PlantedGrow'; the level is left\n"), std::string::npos) << log.out;
    EXPECT_EQ(log.out.find("PLANTED grew unchecked"), std::string::npos);
    // Until the level goes, later calls are refused and nothing is saved.
    game->GetWorld().GetGameScript()->GetLuaVM().RunString("print('PLANTED still running')");
    EXPECT_EQ(log.out.find("PLANTED still running"), std::string::npos) << log.out;
    EXPECT_FALSE(SaveCheckpoint());
    real.Ticks(1);
    EXPECT_EQ(Level(), "mainmenu");
    EXPECT_NE(log.out.find("ERROR: the game's memory passed its ceiling of"), std::string::npos) << log.out;
    EXPECT_NE(log.out.find("'level1' is left for the main menu, and nothing of it is saved\n"), std::string::npos)
        << log.out;
    EXPECT_FALSE(MemoryCeiling::Passed());
    EXPECT_EQ(SavedCheckpoint(), 2.0f);
    // The menu's scripts run again.
    Run("print('PLANTED menu runs')");
    EXPECT_NE(log.out.find("PLANTED menu runs"), std::string::npos) << log.out;
}

// Relays subscribed to a game event that never fires and released again, in
// a loop: each takes its entry with it, so the event holds nothing of them.
TEST_F(UntrustedLevelScriptsTest, RelaysReleasedLeaveNothingInAnEventThatNeverFires) {
    game->GetLoader().LoadLevel("level1", "", 1.0f);
    EventHost<Properties>::EventPtr cheat;
    ASSERT_TRUE(game->GetEvent("HealthAmmoCheat", cheat));
    const size_t before = cheat->EntryCount();
    Run("function PlantedNothing() end\n"
        "for i = 1, 3000 do\n"
        "  game:Spawn({ classname = 'ScriptRelay', name = 'planted_relay' .. i, func = 'PlantedNothing',\n"
        "               count = 1, object1 = 'game', event1 = 'HealthAmmoCheat' })\n"
        "  game:Release('planted_relay' .. i)\n"
        "end\n");
    real.Ticks(2);
    EXPECT_EQ(cheat->EntryCount(), before);
}

// The visibility list is walked every tick: an object sent again and again
// keeps its one entry, and the list keeps to its bound however many a
// script names.
TEST_F(UntrustedLevelScriptsTest, TheVisibilityListTakesEachEntryOnceAndKeepsToItsBound) {
    game->GetLoader().LoadLevel("level1", "", 1.0f);
    testkit::LogCapture log;
    Run("function PlantedNothing() end\n"
        "game:Spawn({ classname = 'ObjectVisManager', name = 'ObjectVisManager' })\n"
        "game:Spawn({ classname = 'Alarm', name = 'planted_thing', func = 'PlantedNothing', secs = 1000, count = 1 })\n"
        "local vis = game:Get('ObjectVisManager')\n"
        "local same = {}\n"
        "for i = 1, 2000 do same[i] = { name = 'planted_thing', dist = 100 } end\n"
        "for k = 1, 20 do vis:Message('AddObjects', { objects = same }) end\n");
    boost::shared_ptr<ObjectVisManager> vis =
        boost::dynamic_pointer_cast<ObjectVisManager>(game->GetObjectManager().Get("ObjectVisManager"));
    ASSERT_TRUE(vis) << log.out;
    EXPECT_EQ(vis->entries.size(), 1u);

    // Each at a distance of its own: a new entry each, up to the bound.
    const size_t most = ObjectVisManager::kMostEntries;
    Run("local vis = game:Get('ObjectVisManager')\n"
        "local far = {}\n"
        "for i = 1, " + std::to_string(most + 100) + " do far[i] = { name = 'planted_thing', dist = 100 + i } end\n"
        "vis:Message('AddObjects', { objects = far })\n");
    EXPECT_EQ(vis->entries.size(), most);
    EXPECT_NE(log.out.find("ERROR: ObjectVisManager: AddObjects: the list holds " + std::to_string(most) +
                           " entries; 'planted_thing' is refused\n"),
              std::string::npos)
        << log.out.substr(0, 2000);
    EXPECT_LT(log.out.size(), size_t(64) << 10);
}
