#include "code/game/ui/MainMenuHandler.h"

#include "FrontEndKit.h"
#include "code/game/level/TolvaneGameLevel.h"
#include "code/game/level/TolvaneScene.h"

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
    EXPECT_FALSE(game->GetFader().active && game->GetFader().direction > 0);
}

TEST_F(FrontEndTest, SubviewsToggleOneAtATimeAndTheChallengeListComesBackAfterALevel) {
    LoadFrontEnd();
    MainMenuHandler &menu = game->GetMenus().GetMainMenu();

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
    game->LoadLevel("level1", "", 1.0f);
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

TEST_F(FrontEndTest, ANewGameWithoutACheckpointDimsTheButtonsFadesAndLoadsLevel1WithItsSky) {
    LoadFrontEnd();
    Touch("MainMenu_button_new_game_01");
    Touch("DTrooper_bar_01");
    for (const char *button : MainMenuHandler::kButtons) EXPECT_TRUE(Dimmed(button)) << button;
    EXPECT_TRUE(AtRoot());
    EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
    EXPECT_TRUE(game->GetFader().active);
    EXPECT_EQ(game->GetLoader().GetDeferredMapName(), "level1");
    EXPECT_EQ(game->GetLoader().GetDeferredSkyName(), "skydome_mars");
    EXPECT_EQ(game->GetDifficulty(), "trooper");
    EXPECT_TRUE(sound->trackStops.empty());

    // The dimmed buttons send nothing more.
    Touch("MainMenu_button_new_game_01");
    EXPECT_TRUE(AtRoot());

    Ticks(23);
    EXPECT_EQ(game->GetLevelName(), "mainmenu");
    Ticks(1);
    EXPECT_EQ(game->GetLevelName(), "level1");
    EXPECT_EQ(game->GetSkyName(), "skydome_mars");
    boost::shared_ptr<Material> sky;
    ASSERT_TRUE(game->resources.GetResource("skydome_mars", sky));
    SkyboxScene *skybox = nullptr;
    ASSERT_TRUE(game->GetSkybox(skybox));
    EXPECT_EQ(skybox->mesh.material, sky);
    // The front end's widgets went with it.
    EXPECT_TRUE(game->GetMenus().GetMainMenu().logo.expired());
    EXPECT_TRUE(game->GetMenus().GetDifficultyMenu().confirmWindow.expired());
}

TEST_F(FrontEndTest, ResumeWaitsForTheSlowFadeThenLoadsTheCheckpoint) {
    WriteCheckpoint(0, "level1", "skydome_mars", "veteran");
    LoadFrontEnd();
    EXPECT_FALSE(Dimmed("MainMenu_button_resume_game_01"));
    Touch("MainMenu_button_new_game_01");

    Touch("MainMenu_button_resume_game_01");
    EXPECT_TRUE(AtRoot());
    for (const char *button : MainMenuHandler::kButtons) EXPECT_TRUE(Dimmed(button)) << button;
    EXPECT_EQ(sound->trackStops, std::vector<bool>{false});
    EXPECT_TRUE(game->GetLoader().IsCheckpointLoadPending());

    // 1/60 a tick: the sixtieth step ends just short of black.
    Ticks(60);
    EXPECT_LT(game->GetFader().fraction, 1.0f);
    Ticks(1);
    EXPECT_EQ(game->GetLevelName(), "mainmenu");
    Ticks(1);
    EXPECT_EQ(game->GetLevelName(), "level1");
    EXPECT_EQ(game->GetDifficulty(), "veteran");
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
    EXPECT_FALSE(game->GetFader().active && game->GetFader().direction > 0);
    EXPECT_TRUE(sound->trackStops.empty());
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
    game->LoadLevel("level1", "skydome_mars", 1.0f);
    Send("OnClickMainMenu_NewGame");
    Send("DifficultyCadet");
    Send("OnClickMainMenu_Maps");
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
    EXPECT_FALSE(game->GetLoader().IsCheckpointLoadPending());
}

}  // namespace
