// The game's memory passed its ceiling, in the real game module with the
// shipped front end: the level in play is let go before the main menu's
// scripts run, and the menu then shows and answers; with nothing to go back
// to, the game ends saying so.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Engine/Material.h"
#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/ShellSignals.h"
#include "Util/MemoryCeiling.h"
#include "code/game/ui/FrontEndKit.h"
#include "code/game/script/TolvaneGameScript.h"
#include "code/game/ui/MainMenuHandler.h"
#include "formats/FontWriter.h"
#include "kit/BigFont.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"
#include "kit/TextCount.h"

namespace {

using testkit::CountOf;

// Grows the running script's state until something stops it.
const char kGrow[] =
    "local t = {}\n"
    "for i = 1, 1e6 do t[i] = string.rep('x', 4000) .. i end\n"
    "print('PLANTED grew unchecked')\n";

class OverTheCeilingTest : public frontend::FrontEndTest {
protected:
    void TearDown() override {
        MemoryCeiling::SetCeiling(0);
        MemoryCeiling::Rearm();
        frontend::FrontEndTest::TearDown();
    }
    // The ceiling a few megabytes over what the game holds now.
    void CeilingJustAbove(size_t megabytes) {
        MemoryCeiling::LookAtProcessNow();
        MemoryCeiling::SetCeiling(MemoryCeiling::Held() + (megabytes << 20));
        MemoryCeiling::Rearm();
        ASSERT_FALSE(MemoryCeiling::Passed());
    }
    // Runs text in the level's script as one call of a tick of its own.
    void Run(const std::string &text) {
        Ticks(1);
        game->GetWorld().GetGameScript()->GetLuaVM().RunString(text.c_str());
    }
    // The main menu shows at its root and answers: New Game opens its
    // difficulty view, Escape closes it, and New Game on Cadet starts
    // level1.
    void ExpectTheMenuAnswers() {
        ASSERT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
        EXPECT_TRUE(AtRoot());
        EXPECT_FALSE(game->GetFrontEnd().IsPaused());
        Ticks(2);
        Touch("MainMenu_button_new_game_01");
        EXPECT_TRUE(DifficultyShown());
        game->GetFrontEnd().OnKey(kKeyEscape, true);
        game->GetFrontEnd().OnKey(kKeyEscape, false);
        EXPECT_TRUE(AtRoot());
        Touch("MainMenu_button_new_game_01");
        Touch("DCadet_button_01");
        if (Confirming()) Touch("ConfirmNewGame_yes");
        EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
        EXPECT_EQ(game->GetLoader().GetDeferredMapName(), "level1");
    }
    // Nothing the menu's own scripts did was refused.
    void ExpectTheMenusScriptsRan(const std::string &out) {
        EXPECT_EQ(CountOf(out, "script stopped: the game's memory passed its ceiling"), 1) << out;
        EXPECT_EQ(out.find("[string \"LevelMain\"]"), std::string::npos) << out;
        EXPECT_EQ(out.find("cached no material named 'mainmenu'"), std::string::npos) << out;
        EXPECT_NE(out.find("PLANTED menu started"), std::string::npos) << out;
    }
    void MarkTheMenusStart() {
        ExtendFrontEnd("");
        files.Add("mainmenu.lua", testkit::ScriptSourceText("mainmenu") +
                                      "\nlocal contentMain = LevelMain\n"
                                      "function LevelMain() contentMain() print('PLANTED menu started') end\n");
    }
};

}  // namespace

// A level whose script passes the ceiling, with a font cached in this very
// tick (a paused level's tag is the menu load's too): the level, its font
// and its script state go before the menu's scripts run, the ceiling is
// looked at afresh, and the menu shows and answers.
TEST_F(OverTheCeilingTest, ALevelThatPassedItLeavesAMenuThatAnswers) {
    const formats::FontImage image = formats::SolidFont(32, 126, 2, 12, 2, 64);
    const formats::Bytes font = formats::FontFile(image);
    docs.Write("planted.tvfnt", std::string(font.begin(), font.end()));
    files.Add("level1.lua", std::string(frontend::kLevel1Script) +
                                "game:CacheFont({ classname = 'UIFont', name = 'planted_font', "
                                "filename = 'planted.tvfnt' })\n");
    MarkTheMenusStart();
    LoadFrontEnd();
    Ticks(1);
    game->GetLoader().LoadLevel("level1", "", 1.0f);
    ASSERT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
    boost::shared_ptr<UIFontElement> planted;
    ASSERT_TRUE(game->resources.GetResource("planted_font", planted));
    boost::weak_ptr<UIFontElement> plantedFont = planted;
    planted.reset();
    CeilingJustAbove(16);
    const size_t mark = log.Text().size();
    game->GetWorld().GetGameScript()->GetLuaVM().RunString(kGrow);
    EXPECT_TRUE(MemoryCeiling::Passed());
    Ticks(1);
    const std::string out = log.Text().substr(mark);
    EXPECT_NE(out.find("'level1' is left for the main menu, and nothing of it is saved\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("PLANTED grew unchecked"), std::string::npos) << out;
    EXPECT_TRUE(plantedFont.expired());
    EXPECT_FALSE(MemoryCeiling::Passed());
    EXPECT_LT(MemoryCeiling::Held(), MemoryCeiling::Ceiling());
    ExpectTheMenusScriptsRan(out);
    EXPECT_TRUE(gApplication->IsValid());
    ExpectTheMenuAnswers();
}

// The ceiling's line says what passed it: more than the ceiling it names.
TEST_F(OverTheCeilingTest, TheLineSaysWhatPassedIt) {
    LoadFrontEnd();
    Ticks(1);
    game->GetLoader().LoadLevel("level1", "", 1.0f);
    CeilingJustAbove(16);
    const size_t mark = log.Text().size();
    game->GetWorld().GetGameScript()->GetLuaVM().RunString(kGrow);
    Ticks(1);
    const std::string out = log.Text().substr(mark);
    const size_t at = out.find("ERROR: the game's memory passed its ceiling of ");
    ASSERT_NE(at, std::string::npos) << out;
    unsigned long ceiling = 0, taken = 0;
    ASSERT_EQ(sscanf(out.c_str() + at, "ERROR: the game's memory passed its ceiling of %lu MB (%lu MB taken)", &ceiling,
                     &taken),
              2)
        << out;
    EXPECT_EQ(ceiling, MemoryCeiling::Ceiling() >> 20);
    EXPECT_GT(taken, ceiling) << out;
}

// Resume of a level2 checkpoint whose script passes the ceiling as the
// level loads: the same way back to a menu that answers, the checkpoint
// kept.
TEST_F(OverTheCeilingTest, AResumedCheckpointThatPassedItLeavesAMenuThatAnswers) {
    WriteCheckpoint(0, "level2", "skydome_mars", "cadet");
    files.Add("level2.lua", std::string("function LevelInit()\n") + kGrow + "end\nfunction LevelMain() end\n");
    MarkTheMenusStart();
    LoadFrontEnd();
    ASSERT_FALSE(Dimmed("MainMenu_button_resume_game_01"));
    CeilingJustAbove(16);
    const size_t mark = log.Text().size();
    Touch("MainMenu_button_resume_game_01");
    ASSERT_TRUE(game->GetLoader().IsCheckpointLoadPending());
    for (int i = 0; i < 200 && game->GetFrontEnd().GetLevelName() != "level2"; ++i) Ticks(1);
    ASSERT_EQ(game->GetFrontEnd().GetLevelName(), "level2") << log.Text().substr(mark);
    EXPECT_TRUE(MemoryCeiling::Passed());
    Ticks(1);
    const std::string out = log.Text().substr(mark);
    EXPECT_NE(out.find("'level2' is left for the main menu, and nothing of it is saved\n"), std::string::npos) << out;
    EXPECT_FALSE(MemoryCeiling::Passed());
    ExpectTheMenusScriptsRan(out);
    CheckpointSaveData data;
    ASSERT_TRUE(ReadCheckpointFromDisk(data));
    EXPECT_EQ(data.mapName, "level2");
    EXPECT_FALSE(Dimmed("MainMenu_button_resume_game_01"));
    ExpectTheMenuAnswers();
}

// The main menu's own scripts passed it: there is nothing to go back to.
// The game says so once and ends (its loop stops, and the program's status
// is not zero); nothing is saved.
TEST_F(OverTheCeilingTest, TheMenusOwnScriptsPassingItEndTheGame) {
    WriteCheckpoint(0, "level1", "skydome_mars", "cadet");
    LoadFrontEnd();
    CeilingJustAbove(16);
    const size_t mark = log.Text().size();
    Run(kGrow);
    EXPECT_TRUE(MemoryCeiling::Passed());
    Ticks(3);
    const std::string out = log.Text().substr(mark);
    EXPECT_EQ(CountOf(out, "ERROR: the game's memory passed its ceiling of "), 1) << out;
    EXPECT_NE(out.find("MB taken) in the main menu, which has nothing to go back to; the game ends\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("left for the main menu"), std::string::npos) << out;
    EXPECT_FALSE(gApplication->IsValid());
    CheckpointSaveData data;
    ASSERT_TRUE(ReadCheckpointFromDisk(data));
    EXPECT_EQ(data.mapName, "level1");
}

// What no count sees (here a block a library took with malloc) meets the
// ceiling at the next tick's look at the whole process, at most 30 ms after
// the last: the level is left. Still held once the level is let go, it
// leaves nothing to go back to: the game says so and ends.
TEST_F(OverTheCeilingTest, WhatNoCountSeesPassesItAndHeldOnEndsTheGame) {
    LoadFrontEnd();
    Ticks(1);
    game->GetLoader().LoadLevel("level1", "", 1.0f);
    CeilingJustAbove(32);
    const size_t size = size_t(64) << 20;
    char *library = static_cast<char *>(std::malloc(size));
    ASSERT_NE(library, nullptr);
    std::memset(library, 1, size);
    const size_t mark = log.Text().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Ticks(1);
    const std::string out = log.Text().substr(mark);
    EXPECT_NE(out.find("'level1' is left for the main menu"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR: the game's memory is still past its ceiling of "), std::string::npos) << out;
    EXPECT_NE(out.find("with 'level1' let go; the game ends\n"), std::string::npos) << out;
    EXPECT_FALSE(gApplication->IsValid());
    std::free(library);
}

// As a player meets it, on the shipped content: New Game, and level1's
// script (planted) caches a 16 MB font under a new name each tick until the
// game's memory passes its ceiling. The level is left for a main menu that
// shows (its widgets, its own world) and answers: a click on New Game opens
// the difficulty view, Escape closes it, and New Game on Cadet starts level1
// again.
TEST(OverTheCeilingEndToEnd, APlantedFontLoopInLevel1EndsInAMenuThatAnswers) {
    testkit::ScopedEnv env;
    testkit::TempDir content;
    std::error_code error;
    std::filesystem::copy(DesktopResourceFolder(), content.Path(), std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    const formats::Bytes font = formats::FontFile(testkit::BigFontImage());
    content.Write("planted.tvfnt", std::string(font.begin(), font.end()));
    std::ofstream(content.File("level1.lua"), std::ios::app)
        << "\nPlantedFonts = 0\n"
           "function PlantedFont()\n"
           "  PlantedFonts = PlantedFonts + 1\n"
           "  game:CacheFont({ classname = 'UIFont', name = 'planted_font' .. PlantedFonts, "
           "filename = 'planted.tvfnt' })\n"
           "end\n"
           "game:Spawn({ classname = 'Alarm', name = 'planted_fonts', func = 'PlantedFont', secs = 0, count = 0 })\n";
    env.Set("TOLVANE_DATA", content.Path().c_str());

    testkit::Recording rec;
    // New Game, Cadet, the loading screen's tap.
    rec.presses = {{40, 96, 96}, {70, 240, 144}, {130, 240, 160}};
    rec.passes = 1500;
    rec.sway = false;
    rec.window = true;
    rec.drawEvery = 10;
    testkit::LogCapture log;
    int leftAt = -1, shownAt = -1, difficultyAt = -1, closedAt = -1, startedAt = -1;
    auto visible = [](TolvaneGame &game, const char *name) {
        boost::shared_ptr<UIElement> widget;
        return game.resources.GetResource(name, widget) && widget->visible;
    };
    testkit::PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
        TolvaneGame *game = testkit::Game();
        if (!game) return;
        const std::string level = game->GetFrontEnd().GetLevelName();
        if (leftAt < 0) {
            if (level == "mainmenu" && log.Text().find("'level1' is left for the main menu") != std::string::npos) {
                leftAt = pass;
                // Once the menu has faded in: New Game, Escape, New Game, Cadet.
                testkit::Tap(shell, pass + 60, 96, 96);
                shell.AddKey(pass + 80, kKeyEscape, true);
                shell.AddKey(pass + 81, kKeyEscape, false);
                testkit::Tap(shell, pass + 100, 96, 96);
                testkit::Tap(shell, pass + 120, 240, 144);
            }
            return;
        }
        boost::shared_ptr<Material> world;
        if (shownAt < 0 && pass >= leftAt + 55 && visible(*game, "MainMenu_Logo") &&
            game->resources.GetResource("mainmenu", world))
            shownAt = pass;
        if (difficultyAt < 0 && pass > leftAt + 60 && visible(*game, "MainMenu_difficulty_bg_01")) difficultyAt = pass;
        if (difficultyAt > 0 && closedAt < 0 && pass > leftAt + 81 && !visible(*game, "MainMenu_difficulty_bg_01"))
            closedAt = pass;
        if (startedAt < 0 && pass > leftAt + 120 &&
            (game->GetLoader().IsLevelLoadPending() || level == "level1")) {
            startedAt = pass;
            RequestShellTermination(true);
        }
    });
    const std::string out = log.Text();
    ASSERT_GE(leftAt, 0) << out.substr(0, 4000);
    EXPECT_EQ(out.find("[string \"LevelMain\"]"), std::string::npos) << out.substr(0, 4000);
    EXPECT_EQ(out.find("cached no material named 'mainmenu'"), std::string::npos) << out.substr(0, 4000);
    EXPECT_GE(shownAt, 0) << "the menu never showed";
    EXPECT_GE(difficultyAt, 0) << "New Game did not answer";
    EXPECT_GE(closedAt, 0) << "Escape did not answer";
    EXPECT_GE(startedAt, 0) << "New Game on Cadet did not start level1";
}
