#include "code/game/ui/DifficultyMenuHandler.h"

#include "Engine/UIFunctions.h"
#include "FrontEndKit.h"

namespace {

using frontend::FrontEndTest;

TEST_F(FrontEndTest, EachDifficultyAsksForLevel1AtItsOwnTagAndOnlyEliteHasASound) {
    struct Case {
        const char *widget;
        const char *tag;
        int eliteSounds;
    };
    const Case cases[] = {{"DCadet_button_01", "cadet", 0},
                          {"DTrooper_bar_01", "trooper", 0},
                          {"DVeteran_bar_01", "veteran", 0},
                          {"DElite_bar_01", "elite", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        LoadFrontEnd();
        sound->played.clear();
        Touch("MainMenu_button_new_game_01");
        Touch(c.widget);
        EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
        EXPECT_EQ(game->GetProgress().GetDifficulty(), c.tag);
        EXPECT_EQ(game->GetLoader().GetDeferredMapName(), "level1");
        EXPECT_EQ(game->GetLoader().GetDeferredSkyName(), "skydome_mars");
        EXPECT_EQ(sound->Count("UI/SelectElite"), c.eliteSounds);
        Ticks(24);
        ASSERT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
    }
}

TEST_F(FrontEndTest, OverACheckpointTheChoiceIsConfirmedNoReturnsToTheRootAndYesStopsTheTrackAndLoads) {
    WriteCheckpoint(0, "level1", "skydome_mars", "cadet");
    LoadFrontEnd();

    // The difficulty comes first; the question only once one is chosen.
    Touch("MainMenu_button_new_game_01");
    EXPECT_TRUE(Choosing());
    EXPECT_TRUE(Shows("MM_DIFFICULTY"));
    Touch("DElite_bar_01");
    EXPECT_EQ(sound->Count("UI/SelectElite"), 1);  // heard before the question
    EXPECT_TRUE(Confirming());
    // The question stands alone: the choice's title has gone with its buttons.
    EXPECT_TRUE(Shows("MM_CONFIRM_NEW_GAME"));
    EXPECT_FALSE(Shows("MM_DIFFICULTY"));
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
    Touch("ConfirmNewGame_no");
    EXPECT_TRUE(AtRoot());
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
    EXPECT_TRUE(sound->trackStops.empty());

    // The question left open is gone when the view opens again.
    Touch("MainMenu_button_new_game_01");
    Touch("DVeteran_bar_01");
    ASSERT_TRUE(Confirming());
    Touch("MainMenu_button_new_game_01");
    Touch("MainMenu_button_new_game_01");
    EXPECT_TRUE(Choosing());

    Touch("DVeteran_bar_01");
    Touch("ConfirmNewGame_yes");
    EXPECT_TRUE(Choosing());
    EXPECT_EQ(sound->trackStops, std::vector<bool>{false});
    EXPECT_TRUE(Dimmed("MainMenu_button_new_game_01"));
    EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
    EXPECT_EQ(game->GetProgress().GetDifficulty(), "veteran");
    EXPECT_EQ(game->GetLoader().GetDeferredMapName(), "level1");
    EXPECT_EQ(game->GetLoader().GetDeferredSkyName(), "skydome_mars");
    // The confirmation removes nothing: the new game only starts loading.
    EXPECT_TRUE(IsCheckpointPresent());

    // The kept request is not lost with a second yes, nor sent twice.
    Send("OnClickMainMenu_ConfirmNewGameYes");
    EXPECT_EQ(game->GetProgress().GetDifficulty(), "veteran");
    Ticks(24);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
}

TEST_F(FrontEndTest, AYesWithoutAKeptRequestOnlyClosesTheQuestion) {
    LoadFrontEnd();
    Send("OnClickMainMenu_NewGame");
    SetElementVisible(game->GetFrontEnd().GetMenus().GetDifficultyMenu().confirmWindow, true);
    SetElementVisible(game->GetFrontEnd().GetMenus().GetDifficultyMenu().selectionButtons, false);
    Send("OnClickMainMenu_ConfirmNewGameYes");
    EXPECT_TRUE(Choosing());
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
    EXPECT_TRUE(sound->trackStops.empty());
}

// The level select and the bonus maps menu open the view for one level; its
// Back and its No return to the view that opened it.
TEST_F(FrontEndTest, BackAndNoReturnToTheViewThatOpenedTheDifficultyAndKeepItsCheckpointFile) {
    struct Case {
        bool bonus;
        CheckpointFileId file;
        const char *window;
        const char *map;
        const char *sky;
        const char *leave;
    };
    const Case cases[] = {
        {false, 0, "LoadGameMenu", "level1", "skydome_mars", "Dback"},
        {false, 0, "LoadGameMenu", "level1", "skydome_mars", "OnClickMainMenu_ConfirmNewGameNo"},
        {true, 1, "MapsGameMenu", "level9", "", "Dback"},
        {true, 1, "MapsGameMenu", "level9", "", "OnClickMainMenu_ConfirmNewGameNo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.leave);
        LoadFrontEnd();
        // Only the file the view should select holds a checkpoint.
        WriteCheckpoint(c.file, c.map, c.sky, "trooper");
        SetCheckpointFileId(c.file == 0 ? 1 : 0);
        DifficultyMenuHandler &menu = game->GetFrontEnd().GetMenus().GetDifficultyMenu();
        // The view's choice of a level, made while the view is open.
        auto openFromView = [&]() {
            ASSERT_TRUE(Visible(c.window));
            if (c.bonus)
                menu.SetStartingMapFromMaps(c.map, c.sky);
            else
                menu.SetStartingMapFromFreeplay(c.map, c.sky);
            EXPECT_TRUE(DifficultyShown());
            EXPECT_FALSE(Visible(c.window));
        };
        Send(c.bonus ? "OnClickMainMenu_Maps" : "OnClickMainMenu_LoadGame");
        openFromView();
        Touch("DCadet_button_01");
        ASSERT_TRUE(Confirming());

        Send(c.leave);
        EXPECT_TRUE(Visible(c.window));
        EXPECT_FALSE(Visible("MainMenu_difficulty_bg_01"));
        EXPECT_FALSE(Visible("MainMenu_Logo"));
        EXPECT_EQ(menu.startingMapSource,
                  c.bonus ? DifficultyMenuHandler::FromMaps : DifficultyMenuHandler::FromFreeplay);
        // The file stays selected after leaving the view.
        EXPECT_TRUE(IsCheckpointPresent());
        EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());

        // Chosen again from the same view, the request names that level.
        openFromView();
        Touch("DCadet_button_01");
        Touch("ConfirmNewGame_yes");
        EXPECT_EQ(game->GetLoader().GetDeferredMapName(), c.map);
        EXPECT_EQ(game->GetLoader().GetDeferredSkyName(), c.sky);
        EXPECT_EQ(game->GetProgress().GetDifficulty(), "cadet");
        Ticks(24);
        ASSERT_EQ(game->GetFrontEnd().GetLevelName(), c.map);
        SetCheckpointFileId(c.file);
        RemoveCheckpoint();
    }
}

TEST_F(FrontEndTest, TheFrontEndDropsTheBonusCheckpointSoABonusMapStartsWithoutAsking) {
    WriteCheckpoint(1, "level9", "", "elite");
    WriteCheckpoint(0, "level1", "skydome_mars", "elite");
    LoadFrontEnd();
    DifficultyMenuHandler &menu = game->GetFrontEnd().GetMenus().GetDifficultyMenu();
    Send("OnClickMainMenu_Maps");
    menu.SetStartingMapFromMaps("level9", "");
    Send("Dback");
    ASSERT_TRUE(Visible("MapsGameMenu"));

    // File 1 is still selected and empty: resume finds nothing.
    Send("OnClickMainMenu_Resume");
    EXPECT_FALSE(game->GetLoader().IsCheckpointLoadPending());

    // Opening the view from the main menu restores the new game on file 0.
    Send("OnClickMainMenu_NewGame");
    EXPECT_EQ(menu.startingMapSource, DifficultyMenuHandler::FromMainMenu);
    EXPECT_EQ(menu.startingMap, "level1");
    EXPECT_EQ(menu.startingSky, "skydome_mars");
    EXPECT_TRUE(IsCheckpointPresent());
    Send("Dback");
    EXPECT_TRUE(AtRoot());

    Send("OnClickMainMenu_Maps");
    menu.SetStartingMapFromMaps("level9", "");
    Touch("DTrooper_bar_01");
    EXPECT_FALSE(Confirming());
    EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
    EXPECT_EQ(game->GetLoader().GetDeferredMapName(), "level9");
}

TEST_F(FrontEndTest, LockedDifficultiesAreDimmedAndRefused) {
    LoadFrontEnd();
    Send("OnClickMainMenu_NewGame");
    // Every difficulty is open to a new game in this build: no bar is dimmed.
    for (const char *bar : {"DTrooper_bar_01", "DVeteran_bar_01", "DElite_bar_01"})
        EXPECT_FALSE(Dimmed(bar)) << bar;

    // A bar dimmed by hand (as a locked one is) sends nothing when touched.
    SetElementDim(game->GetFrontEnd().GetMenus().GetDifficultyMenu().eliteBar, true);
    Touch("DElite_bar_01");
    EXPECT_EQ(sound->Count("UI/SelectElite"), 0);
    EXPECT_EQ(sound->Count("UI/PressDisabled"), 1);
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
    // The main menu's opening of the view undims what is unlocked again.
    Send("OnClickMainMenu_NewGame");
    Send("OnClickMainMenu_NewGame");
    EXPECT_FALSE(Dimmed("DElite_bar_01"));
}

}  // namespace
