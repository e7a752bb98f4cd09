/*
 * Sends the debug menu's events and checks what they ask of the rest of the game. A level command
 * leaves a map and sky pending in the loader, may change the difficulty, and hides the window if
 * there is one; two further commands write and clear unlocks in the defaults store. Some tests add
 * a small debug window by script before the front end loads, others run without it. Requests are
 * read back while still pending, before RunPendingLoad carries them out.
 */
#include "code/game/ui/DebugMenuHandler.h"

#include "FrontEndKit.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/level/LevelList.h"

namespace {

using frontend::FrontEndTest;

// A debug window in the front end, shown, with one button that loads level3.
const char *const kDebugWindow =
    "game:CacheUI({ classname = 'UIElement', name = 'DebugLoad3', x = 10, y = 10, w = 100, h = 30,\n"
    "               event = 'DebugLoadLevel3' })\n"
    "game:CacheUI({ classname = 'UIElement', name = 'DebugMenu', x = 0, y = 0, w = 480, h = 320,\n"
    "               visible = true, children = { { name = 'DebugLoad3' } } })\n";

class DebugMenuTest : public FrontEndTest {
protected:
    void SetUp() override {
        // Opened before the base set-up and reopened after the base tear-down, so the front end
        // runs wholly between the two.
        UserDefaults::Standard().Open(std::string());
        FrontEndTest::SetUp();
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        UserDefaults::Standard().Open(std::string());
    }
};

TEST_F(DebugMenuTest, ALevelLoadHidesTheWindowAndItStaysOutOfTheWay) {
    // The window must be added before the load that builds it. Its script says visible = true, so
    // finding it hidden afterwards shows that the load hid it.
    ExtendFrontEnd(kDebugWindow);
    LoadFrontEnd();
    ASSERT_TRUE(Widget("DebugMenu"));
    EXPECT_FALSE(Visible("DebugMenu"));
    EXPECT_FALSE(game->GetFrontEnd().GetMenus().GetDebugMenu().IsVisible());
    EXPECT_FALSE(game->GetFrontEnd().IsDebugMenuEnabled());

    // With the debug menu not enabled, the toggle must leave the window hidden.
    Send("ToggleDebugMenu");
    EXPECT_FALSE(Visible("DebugMenu"));
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());

    // Its touches are not hit-tested while hidden.
    EV_ClickEnd lift;
    // The point (50, 25) lies inside DebugLoad3, which spans x 10 to 110 and y 10 to 40. The
    // handler is called directly, so only its own check of the hidden window keeps level3 from
    // being requested.
    lift.clicks.push_back(ClickData(Vector2(50, 25), kTouchPhaseBegan));
    game->GetFrontEnd().GetMenus().GetDebugMenu().OnClickStart(EV_ClickStart{lift.clicks});
    // The same click is used again as the lift, so press and release fall on one spot.
    lift.clicks[0].phase = kTouchPhaseEnded;
    game->GetFrontEnd().GetMenus().GetDebugMenu().OnClickEnd(lift);
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());

    // The main menu still answers its own.
    Touch("MainMenu_button_new_game_01");
    EXPECT_TRUE(DifficultyShown());
}

TEST_F(DebugMenuTest, LevelCommandsRequestTheirLevelSkyAndDifficulty) {
    const struct {
        // The three campaign rows expect "trooper", a change from the "elite" set before each
        // command. The last two rows expect that "elite" to be still in place.
        const char *event, *map, *sky, *difficulty;
    } cases[] = {{"DebugLoadLevel3", "level3", "", "trooper"},
                 {"DebugLoadLevel1", "level1", "skydome_mars", "trooper"},
                 {"DebugLoadLevel6", "level6", "skydome_hell", "trooper"},
                 {"DebugLoadZooItems", "zoo_items", "", "elite"},
                 {"DebugLoadDevTest", "devtest", "", "elite"}};
    ExtendFrontEnd(kDebugWindow);
    LoadFrontEnd();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.event);
        // The last request runs, then one that leaves a sky behind.
        RunPendingLoad();
        // Leaves "skydome" as the loader's last sky. A command whose own sky is empty must replace
        // it, which the check on the sky name would otherwise not notice.
        game->GetLoader().DeferLoad(LevelRequest::Level("mainmenu", "skydome"));
        RunPendingLoad();
        ASSERT_EQ(game->GetLoader().GetDeferredSkyName(), "skydome");
        game->GetProgress().SetDifficulty("elite");
        // Shown by hand: the command hides it.
        Widget("DebugMenu")->SetVisible(true);
        Send(c.event);
        EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
        EXPECT_EQ(game->GetLoader().GetDeferredMapName(), c.map);
        EXPECT_EQ(game->GetLoader().GetDeferredSkyName(), c.sky);
        EXPECT_EQ(game->GetProgress().GetDifficulty(), c.difficulty);
        EXPECT_FALSE(Visible("DebugMenu"));
        // The request also starts the screen fade.
        EXPECT_TRUE(game->GetFrontEnd().GetFader().active);
    }
}

// One command a campaign level, each named by its place in the list.
TEST_F(DebugMenuTest, EveryCampaignLevelHasItsCommand) {
    LoadFrontEnd();
    // Event names and expected values both come from the level list, so a level added there is
    // covered here without a change.
    for (int i = 0; i < CampaignLevelCount(); ++i) {
        const LevelListRow &level = CampaignLevel(i);
        SCOPED_TRACE(level.name);
        RunPendingLoad();
        // Set to something other than "trooper" each time round, so the check below proves that
        // this command changed it.
        game->GetProgress().SetDifficulty("elite");
        Send(DebugMenuHandler::GetLevelEventName(i).c_str());
        EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
        EXPECT_EQ(game->GetLoader().GetDeferredMapName(), level.name);
        EXPECT_EQ(game->GetLoader().GetDeferredSkyName(), level.sky);
        EXPECT_EQ(game->GetProgress().GetDifficulty(), "trooper");
    }
}

TEST_F(DebugMenuTest, ACommandWithoutTheWindowStillRequestsItsLoad) {
    LoadFrontEnd();
    ASSERT_FALSE(Widget("DebugMenu"));
    // With no window to find, drawing the menu and handling a command must both cope with its
    // absence.
    game->GetFrontEnd().GetMenus().GetDebugMenu().Draw();
    Send("DebugLoadLevel3");
    EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
    EXPECT_EQ(game->GetLoader().GetDeferredMapName(), "level3");
    EXPECT_EQ(game->GetProgress().GetDifficulty(), "trooper");
}

TEST_F(DebugMenuTest, TheProgressCommandsUnlockAndRelockTheCampaign) {
    // Every difficulty is open in this build, so the unlocks show in the store.
    UserDefaults &store = UserDefaults::Standard();
    LoadFrontEnd();
    // Checked first, so that the true values below can only come from the command.
    EXPECT_FALSE(store.GetBool("DifficultyeliteUnlocked"));
    Send("YouAreADirtyCheater");
    EXPECT_TRUE(store.GetBool("DifficultyveteranUnlocked"));
    EXPECT_TRUE(store.GetBool("DifficultyeliteUnlocked"));
    // Three levels stand for the campaign, and only the presence of their unlock data is checked,
    // not its content.
    for (const char *level : {"level1", "level5", "level8"})
        EXPECT_TRUE(store.HasKey(std::string("UnlockDataFor") + level)) << level;
    // The reverse command clears the elite flag again, and neither of the two may leave a level
    // load behind.
    Send("WhyDoYouHateYourselfSoMuch");
    EXPECT_FALSE(store.GetBool("DifficultyeliteUnlocked"));
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
}

}  // namespace
