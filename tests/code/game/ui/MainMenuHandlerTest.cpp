#include "code/game/ui/MainMenuHandler.h"

#include "FrontEndKit.h"
#include "code/game/player/Player.h"

#include <functional>
#include <limits>
#include <string>

#include "code/game/level/TolvaneGameLevel.h"
#include "code/game/level/TolvaneScene.h"
#include "Target/desktop/ShellPlatform.h"
#include "Target/desktop/UserDefaults.h"

namespace {

using frontend::FrontEndTest;

TEST_F(FrontEndTest, TheNewGameButtonOpensTheDifficultyViewAndASecondPressReturnsToTheRoot) {
    LoadFrontEnd();
    EXPECT_TRUE(AtRoot());
    EXPECT_TRUE(Dimmed("MainMenu_button_resume_game_01"));  // no checkpoint
    EXPECT_FALSE(Dimmed("MainMenu_button_new_game_01"));

    Touch("MainMenu_button_new_game_01");
    EXPECT_TRUE(DifficultyShown());
    EXPECT_TRUE(Choosing());
    Touch("MainMenu_button_new_game_01");
    EXPECT_TRUE(AtRoot());

    // Back inside the view closes it the same way.
    Touch("MainMenu_button_new_game_01");
    Touch("Dback_button_01");
    EXPECT_TRUE(AtRoot());
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
}

TEST_F(FrontEndTest, AnotherViewsButtonReplacesTheOpenViewAndASecondPressShowsTheRoot) {
    LoadFrontEnd();
    const std::pair<const char *, const char *> buttons[] = {{"MainMenu_button_free_play_01", "LoadGameMenu"},
                                                             {"MainMenu_button_maps_01", "MapsGameMenu"},
                                                             {"MainMenu_button_challenge_01", "ChallengesMenu"}};
    for (const auto &b : buttons) {
        const char *button = b.first;
        SCOPED_TRACE(button);
        Touch("MainMenu_button_new_game_01");
        ASSERT_TRUE(DifficultyShown());
        Touch(button);
        EXPECT_TRUE(Visible(b.second));
        EXPECT_FALSE(Visible("MainMenu_difficulty_bg_01"));
        Touch(button);
        EXPECT_TRUE(AtRoot());
        EXPECT_FALSE(Visible(b.second));
    }
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
    // The front end's own fade-in may still run; no fade-out was started.
    EXPECT_FALSE(game->GetFrontEnd().GetFader().active && game->GetFrontEnd().GetFader().direction > 0);
}

TEST_F(FrontEndTest, SubviewsToggleOneAtATimeAndTheChallengeListComesBackAfterALevel) {
    LoadFrontEnd();
    MainMenuHandler &menu = game->GetFrontEnd().GetMenus().GetMainMenu();

    Send("OnClickMainMenu_LoadGame");
    EXPECT_TRUE(Visible("LoadGameMenu"));
    EXPECT_FALSE(Visible("MainMenu_Logo"));
    Send("OnClickMainMenu_Maps");  // another view replaces it; the root stays hidden
    EXPECT_TRUE(Visible("MapsGameMenu"));
    EXPECT_FALSE(Visible("LoadGameMenu"));
    EXPECT_FALSE(Visible("MainMenu_Logo"));
    EXPECT_FALSE(Visible("TextMainMenu"));

    Send("OnClickMainMenu_Challenge");
    EXPECT_TRUE(Visible("ChallengesMenu"));
    EXPECT_FALSE(Visible("MapsGameMenu"));
    EXPECT_EQ(menu.lastSubview, MainMenuHandler::SubviewChallenges);
    Send("OnClickMainMenu_Challenge");  // closing the list still remembers it
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(menu.lastSubview, MainMenuHandler::SubviewChallenges);
    Send("OnClickMainMenu_Challenge");

    // Away to a level and back: the list is open again.
    Ticks(1);
    game->GetLoader().LoadLevel("level1", "", 1.0f);
    EXPECT_TRUE(menu.logo.expired());
    LoadFrontEnd();
    EXPECT_TRUE(Visible("ChallengesMenu"));
    EXPECT_FALSE(Visible("MainMenu_Logo"));
    EXPECT_EQ(menu.lastSubview, MainMenuHandler::SubviewChallenges);

    // Any other view forgets it.
    Send("OnClickMainMenu_About");
    EXPECT_TRUE(Visible("AboutMenu"));
    EXPECT_EQ(menu.lastSubview, MainMenuHandler::SubviewNone);
    LoadFrontEnd();
    EXPECT_TRUE(AtRoot());
    EXPECT_FALSE(Visible("ChallengesMenu"));
}

// The main menu's six buttons, all dimmed once a load is asked for.
const char *const kMenuButtons[] = {"MainMenu_button_new_game_01",    "MainMenu_button_free_play_01",
                                    "MainMenu_button_resume_game_01", "MainMenu_button_about_01",
                                    "MainMenu_button_maps_01",        "MainMenu_button_challenge_01"};

TEST_F(FrontEndTest, ANewGameWithoutACheckpointDimsTheButtonsFadesAndLoadsLevel1WithItsSky) {
    LoadFrontEnd();
    Touch("MainMenu_button_new_game_01");
    Touch("DTrooper_bar_01");
    for (const char *button : kMenuButtons) EXPECT_TRUE(Dimmed(button)) << button;
    EXPECT_TRUE(AtRoot());
    EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
    EXPECT_TRUE(game->GetFrontEnd().GetFader().active);
    EXPECT_EQ(game->GetLoader().GetDeferredMapName(), "level1");
    EXPECT_EQ(game->GetLoader().GetDeferredSkyName(), "skydome_mars");
    EXPECT_EQ(game->GetProgress().GetDifficulty(), "trooper");
    // The music fades out with the screen: never cut when the level loads.
    EXPECT_EQ(sound->trackStops, std::vector<bool>{false});

    // The dimmed buttons send nothing more.
    Touch("MainMenu_button_new_game_01");
    EXPECT_TRUE(AtRoot());

    Ticks(23);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
    Ticks(1);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
    EXPECT_EQ(game->GetWorld().InPlay().skyName, "skydome_mars");
    boost::shared_ptr<Material> sky;
    ASSERT_TRUE(game->resources.GetResource("skydome_mars", sky));
    ASSERT_TRUE(game->GetWorld().GetLevel());
    EXPECT_EQ(game->GetWorld().GetLevel()->GetSkybox().mesh.material, sky);
    // The front end's widgets went with it.
    EXPECT_TRUE(game->GetFrontEnd().GetMenus().GetMainMenu().logo.expired());
    EXPECT_TRUE(game->GetFrontEnd().GetMenus().GetDifficultyMenu().confirmWindow.expired());
}

TEST_F(FrontEndTest, ResumeWaitsForTheSlowFadeThenLoadsTheCheckpoint) {
    WriteCheckpoint(0, "level1", "skydome_mars", "veteran");
    LoadFrontEnd();
    EXPECT_FALSE(Dimmed("MainMenu_button_resume_game_01"));
    Touch("MainMenu_button_new_game_01");

    Touch("MainMenu_button_resume_game_01");
    EXPECT_TRUE(AtRoot());
    for (const char *button : kMenuButtons) EXPECT_TRUE(Dimmed(button)) << button;
    EXPECT_EQ(sound->trackStops, std::vector<bool>{false});
    EXPECT_TRUE(game->GetLoader().IsCheckpointLoadPending());

    // 1/60 a tick: the sixtieth step ends just short of black.
    Ticks(60);
    EXPECT_LT(game->GetFrontEnd().GetFader().fraction, 1.0f);
    Ticks(1);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
    Ticks(1);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
    EXPECT_EQ(game->GetProgress().GetDifficulty(), "veteran");
}

TEST_F(FrontEndTest, ResumeWithoutACheckpointDoesNothing) {
    LoadFrontEnd();
    Touch("MainMenu_button_new_game_01");
    // A dimmed button only complains; the event itself is refused as well.
    Touch("MainMenu_button_resume_game_01");
    EXPECT_EQ(sound->Count("UI/PressDisabled"), 1);
    Send("OnClickMainMenu_Resume");
    EXPECT_TRUE(DifficultyShown());
    EXPECT_FALSE(Dimmed("MainMenu_button_new_game_01"));
    EXPECT_FALSE(game->GetLoader().IsCheckpointLoadPending());
    // The front end's own fade-in may still run; no fade-out was started.
    EXPECT_FALSE(game->GetFrontEnd().GetFader().active && game->GetFrontEnd().GetFader().direction > 0);
    EXPECT_TRUE(sound->trackStops.empty());
}

// A file the read would refuse (here a rail position that is not a number) is
// not offered: Resume stays dimmed and New Game starts without asking.
TEST_F(FrontEndTest, ACheckpointTheReadRefusesIsNeitherResumedNorAskedAbout) {
    CheckpointSaveData data;
    data.mapName = "level1";
    data.skyName = "skydome_mars";
    data.difficulty = "trooper";
    data.checkpointNumber = 2.0f;
    data.railPosition = std::numeric_limits<float>::quiet_NaN();
    CheckpointRecordBytes bytes;
    EncodeCheckpointRecord(data, bytes);
    docs.Write("checkpoint", std::string(bytes.begin(), bytes.end()));
    LoadFrontEnd();
    EXPECT_TRUE(Dimmed("MainMenu_button_resume_game_01"));
    Touch("MainMenu_button_new_game_01");
    Touch("DVeteran_bar_01");
    EXPECT_FALSE(Confirming());
    EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
    EXPECT_EQ(game->GetProgress().GetDifficulty(), "veteran");
}

TEST_F(FrontEndTest, AFrontEndWithoutTheMenusWidgetsIgnoresEveryEvent) {
    files.Add("mainmenu.lua", "function LevelInit() CacheCommonWidgets({}) end\nfunction LevelMain() end\n");
    WriteCheckpoint(0, "level1", "", "cadet");
    LoadFrontEnd();
    log.Clear();
    for (const char *event : MainMenuHandler::kEvents)
        if (std::string(event) != "OnClickMainMenu_Resume") Send(event);
    for (const char *event : {"DifficultyCadet", "DifficultyElite", "OnClickMainMenu_ConfirmNewGameYes",
                              "OnClickMainMenu_ConfirmNewGameNo", "Dback"})
        Send(event);
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
    EXPECT_EQ(sound->Count("UI/SelectElite"), 1);  // the choice is still checked and heard
    EXPECT_EQ(log.Text(), "");
}

TEST_F(FrontEndTest, OutsideTheFrontEndTheMenusStayIdle) {
    LoadFrontEnd();
    Touch("MainMenu_button_new_game_01");
    Ticks(1);
    game->GetLoader().LoadLevel("level1", "skydome_mars", 1.0f);
    Send("OnClickMainMenu_NewGame");
    Send("DifficultyCadet");
    Send("OnClickMainMenu_Maps");
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
    EXPECT_FALSE(game->GetLoader().IsCheckpointLoadPending());
}

// A checkpoint file is the player's to edit: one that no play of its level
// could have saved is set aside with one line, and Resume leaves the player
// at the main menu, as without one. Only a listed level is a level, and its
// numbers are checked against it: the sky and difficulty it names, its
// checkpoint number, its counts and its place on the rail (the stand-in
// level's rail has one frame).
TEST_F(FrontEndTest, ResumingACheckpointNoPlayCouldSaveSetsItAside) {
    const struct {
        const char *what;
        std::function<void(CheckpointSaveData &)> edit;
        const char *line;
    } cases[] = {
        {"the front end", [](CheckpointSaveData &d) { d.mapName = "mainmenu"; }, "names 'mainmenu', which is not a level"},
        {"the start-up", [](CheckpointSaveData &d) { d.mapName = "Startup"; }, "names 'Startup', which is not a level"},
        {"a map without a script", [](CheckpointSaveData &d) { d.mapName = "skydome"; }, "names 'skydome'"},
        {"another sky", [](CheckpointSaveData &d) { d.skyName = "skydome_moon"; }, "names the sky 'skydome_moon'"},
        {"a difficulty of no game's", [](CheckpointSaveData &d) { d.difficulty = "god"; },
         "names the difficulty 'god'"},
        {"checkpoint 0", [](CheckpointSaveData &d) { d.checkpointNumber = 0.0f; }, "holds the checkpoint number"},
        {"a checkpoint past the level's", [](CheckpointSaveData &d) { d.checkpointNumber = 4294967295.0f; },
         "holds the checkpoint number"},
        {"half a checkpoint", [](CheckpointSaveData &d) { d.checkpointNumber = 2.5f; }, "holds the checkpoint number"},
        {"more items taken than there were",
         [](CheckpointSaveData &d) { d.stats.itemsTaken = d.stats.itemsTotal = d.stats.secretsTaken = 0xFFFFFFFFu,
                                     d.stats.secretsTotal = 3; },
         "counts more items, secrets or hits"},
        {"more hits than shots", [](CheckpointSaveData &d) { d.stats.shotsHit = 0xFFFFFFFFu; }, "counts more"},
        {"every count at its most",
         [](CheckpointSaveData &d) {
             StatsTracker &s = d.stats;
             s.itemsTotal = s.itemsTaken = s.secretsTotal = s.secretsTaken = 0xFFFFFFFFu;
             s.shotsFired = s.shotsHit = s.headshots = 0xFFFFFFFFu;
         },
         "counts more items or secrets than a level can hold"},
        {"behind the rail", [](CheckpointSaveData &d) { d.railPosition = -1000.0f; }, "holds the rail position"},
        {"far behind the rail", [](CheckpointSaveData &d) { d.railPosition = -3e38f; }, "holds the rail position"},
        {"past the rail's end", [](CheckpointSaveData &d) { d.railPosition = 1.0f; }, "holds the rail position"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CheckpointSaveData data;
        data.mapName = "level1";
        data.skyName = "skydome_mars";
        data.difficulty = "trooper";
        data.checkpointNumber = 3.0f;
        data.stats.itemsTotal = 3;
        data.stats.itemsTaken = 3;
        data.inventory.valid = true;
        data.inventory.shells = 60;
        c.edit(data);
        SetCheckpointFileId(0);
        ASSERT_TRUE(WriteCheckpointToDisk(data));
        LoadFrontEnd();
        ASSERT_FALSE(Dimmed("MainMenu_button_resume_game_01"));
        log.Clear();
        Touch("MainMenu_button_resume_game_01");
        Ticks(63);
        // The menu answers: New Game opens its view.
        Touch("MainMenu_button_new_game_01");
        EXPECT_TRUE(DifficultyShown());
        Touch("MainMenu_button_new_game_01");
        EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
        EXPECT_FALSE(game->GetFrontEnd().IsPaused());
        EXPECT_TRUE(AtRoot());
        EXPECT_TRUE(Dimmed("MainMenu_button_resume_game_01"));
        EXPECT_FALSE(Dimmed("MainMenu_button_new_game_01"));
        EXPECT_FALSE(IsCheckpointPresent());
        const std::string line = "ERROR: the checkpoint '" + docs.Path() + "/checkpoint' " + c.line;
        const size_t at = log.out.find("ERROR: the checkpoint");
        EXPECT_EQ(log.out.find(line), at) << log.out;
        EXPECT_EQ(log.out.find("ERROR: the checkpoint", at + 1), std::string::npos) << log.out;
    }
    // The same file within its level's bounds is resumed.
    CheckpointSaveData data;
    data.mapName = "level1";
    data.skyName = "skydome_mars";
    data.difficulty = "trooper";
    data.checkpointNumber = 3.0f;
    data.inventory.valid = true;
    data.inventory.shells = 60;
    ASSERT_TRUE(WriteCheckpointToDisk(data));
    LoadFrontEnd();
    log.Clear();
    Touch("MainMenu_button_resume_game_01");
    Ticks(63);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
    EXPECT_EQ(game->GetWorld().InPlay().levelCheckpoint, 3.0f);
    EXPECT_EQ(log.out.find("ERROR: the checkpoint"), std::string::npos) << log.out;
}

// Ammunition is judged against the caps of the player the level makes (60
// shells, 200 cells): past them, the file is set aside with one line and the
// ride goes on with what the caps allow.
TEST_F(FrontEndTest, ACheckpointsAmmunitionPastTheLevelsCapsIsSetAside) {
    files.Add("level1.lua", std::string(frontend::kLevel1Script) +
                                "function LevelMain()\n"
                                "  game:Spawn({ classname = 'Player', name = 'player1' }) game:CachePlayerPointer()\n"
                                "end\n");
    CheckpointSaveData data;
    data.mapName = "level1";
    data.skyName = "skydome_mars";
    data.difficulty = "trooper";
    data.checkpointNumber = 2.0f;
    data.inventory.valid = true;
    data.inventory.shells = 3000000000u;
    data.inventory.cells = 200;
    SetCheckpointFileId(0);
    ASSERT_TRUE(WriteCheckpointToDisk(data));
    LoadFrontEnd();
    Touch("MainMenu_button_resume_game_01");
    Ticks(63);
    ASSERT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
    log.Clear();
    game->GetLoader().StartLevel();
    const Player *player = dynamic_cast<const Player *>(game->GetPlayer().lock().get());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 60u);
    EXPECT_EQ(player->GetAmmoCountForType(Cells), 200u);
    EXPECT_FALSE(IsCheckpointPresent());
    const std::string line = "ERROR: the checkpoint '" + docs.Path() +
                             "/checkpoint' holds 3000000000 shells, past the level's cap of 60";
    EXPECT_EQ(log.out.find(line), log.out.find("ERROR: the checkpoint")) << log.out;
    EXPECT_NE(log.out.find(line), std::string::npos) << log.out;
}

// The menu always comes up: with a level list that holds nothing playable it
// says so, and what cannot start is dimmed.
TEST_F(FrontEndTest, WithoutALevelTheMenuComesUpAndSaysSo) {
    LoadFrontEnd();
    EXPECT_TRUE(Shows("MM_WELCOME"));
    EXPECT_FALSE(Shows("MM_NO_LEVELS"));
    for (const char *table : {"", "Levels = { 42 }\n", "error('planted')\n"}) {
        SCOPED_TRACE(table);
        files.Add("Levels.lua", table);
        Restart();
        LoadFrontEnd();
        EXPECT_TRUE(AtRoot());
        EXPECT_TRUE(Shows("MM_NO_LEVELS"));
        for (const char *button : {"MainMenu_button_new_game_01", "MainMenu_button_free_play_01",
                                   "MainMenu_button_maps_01"})
            EXPECT_TRUE(Dimmed(button)) << button;
        EXPECT_FALSE(Dimmed("MainMenu_button_about_01"));
        EXPECT_FALSE(Dimmed("MainMenu_button_challenge_01"));
    }
}


// Free Play's way into a level fades the music out with the screen too.
TEST_F(FrontEndTest, FreePlaysCadetFadesTheMusicOutWithTheScreen) {
    LoadFrontEnd();
    Touch("MainMenu_button_free_play_01");
    ASSERT_TRUE(Visible("LoadGameMenu"));
    EXPECT_FALSE(Dimmed("LoadGameMenu_play"));  // the first level is open
    Touch("LoadGameMenu_play");
    ASSERT_TRUE(DifficultyShown());
    Touch("DCadet_button_01");
    EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
    EXPECT_EQ(sound->trackStops, std::vector<bool>{false});
}

// A locked level's Play cannot be used and looks it, dimmed as Resume is
// without a saved game; turning to an open level lights it again.
TEST_F(FrontEndTest, FreePlaysPlayIsDimmedOnALockedLevel) {
    // A fresh start's unlocks: only the first level is open.
    UserDefaults::Standard().Open(std::string());
    LoadFrontEnd();
    Touch("MainMenu_button_free_play_01");
    ASSERT_TRUE(Visible("LoadGameMenu"));
    EXPECT_FALSE(Dimmed("LoadGameMenu_play"));
    Touch("LoadGameMenu_next");  // the second level: locked on a fresh start
    EXPECT_TRUE(Visible("thumbnail_lvl_lock"));
    EXPECT_TRUE(Dimmed("LoadGameMenu_play"));
    Touch("LoadGameMenu_play");
    EXPECT_FALSE(DifficultyShown());
    EXPECT_EQ(sound->Count("UI/PressDisabled"), 1);
    Touch("LoadGameMenu_prev");
    EXPECT_FALSE(Dimmed("LoadGameMenu_play"));
    UserDefaults::Standard().Open(std::string());
}

// Escape and Backspace close the open menu panel as its Back (or a
// question's No) does, the innermost first; at the menu's root they do
// nothing.
TEST_F(FrontEndTest, EscapeAndBackspaceCloseAMenuPanelAsItsBackButtonDoes) {
    WriteCheckpoint(0, "level1", "skydome_mars", "cadet");
    LoadFrontEnd();
    const struct {
        const char *what;
        std::vector<const char *> open;  // touched in turn
        const char *closed;              // no longer shown after the key
    } cases[] = {
        {"difficulty", {"MainMenu_button_new_game_01"}, "MainMenu_difficulty_bg_01"},
        {"question", {"MainMenu_button_new_game_01", "DCadet_button_01"}, "ConfirmNewGame"},
        {"about", {"MainMenu_button_about_01"}, "AboutMenu"},
        {"help", {"MainMenu_button_about_01", "AboutMenu_button_help"}, "HelpWindow"},
        {"free play", {"MainMenu_button_free_play_01"}, "LoadGameMenu"},
        {"challenges", {"MainMenu_button_challenge_01"}, "ChallengesMenu"},
    };
    for (DesktopKey key : {kKeyEscape, kKeyBackspace}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (key == kKeyEscape ? " Escape" : " Backspace"));
            for (const char *button : c.open) Touch(button);
            ASSERT_TRUE(Visible(c.closed));
            game->GetFrontEnd().OnKey(key, true);
            game->GetFrontEnd().OnKey(key, false);
            EXPECT_FALSE(Visible(c.closed));
            if (std::string(c.what) == "help") {
                // Back from a window of the about view: the view's buttons again.
                EXPECT_TRUE(Visible("AboutMenu"));
                EXPECT_TRUE(Visible("AboutMenuButtons"));
                game->GetFrontEnd().OnKey(key, true);
                game->GetFrontEnd().OnKey(key, false);
            }
            EXPECT_TRUE(AtRoot());
            EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
            EXPECT_FALSE(game->GetLoader().IsCheckpointLoadPending());
        }
        // At the root there is nothing to close.
        game->GetFrontEnd().OnKey(key, true);
        game->GetFrontEnd().OnKey(key, false);
        EXPECT_TRUE(AtRoot());
        EXPECT_FALSE(game->GetFrontEnd().IsPaused());
    }
}

}  // namespace
