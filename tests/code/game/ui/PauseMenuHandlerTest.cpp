#include "code/game/ui/PauseMenuHandler.h"

#include <cmath>
#include <functional>

#include "Engine/UIActionCinematic.h"
#include "Engine/UICheckBox.h"
#include "Engine/UITextBox.h"
#include "FrontEndKit.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/materials/MaterialDOT3.h"
#include "code/game/save/Settings.h"
#include "code/game/script/TolvaneGameScript.h"
#include "code/game/shell/AccelFilter.h"
#include "kit/ActionKeys.h"
#include "kit/LogCapture.h"
#include "kit/TextCount.h"

namespace {

using frontend::FrontEndTest;

// "level1" with the shipped pause window and a player under the main HUD.
const char *const kPausedLevel =
    "require('PauseMenu')\n"
    "function LevelInit()\n"
    "  game:CacheMaterial({ classname = 'MaterialBlank', name = 'skydome_mars' })\n"
    "  Pause_CacheWidgets()\n"
    "  game:CacheUI({ classname = 'UIElement', name = 'PlayerMain', x = 0, y = 0, w = 480, h = 320 })\n"
    "  game:CacheUI({ classname = 'UIElement', name = 'ChallengeInfo', x = 8, y = 48, w = 220, h = 120 })\n"
    "  CacheCommonWidgets({})\n"
    "end\n"
    "function LevelMain()\n"
    "  game:Spawn({ classname = 'Player', name = 'player1', ui = 'PlayerMain' })\n"
    "  game:CachePlayerPointer()\n"
    "  -- As every level does, out of the black its load left.\n"
    "  game:StartFadeIn(1 / 30)\n"
    "end\n";

class PauseMenuTest : public FrontEndTest {
protected:
    void SetUp() override {
        UserDefaults::Standard().Open(std::string());
        AccelResetFilter();
        FrontEndTest::SetUp();
        files.Add("PauseMenu.lua", testkit::ScriptSourceText("PauseMenu"));
        files.Add("level1.lua", kPausedLevel);
        mSavedOverbright = MaterialDOT3::IsOverbrightEnabled();
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        MaterialDOT3::SetOverbrightEnabled(mSavedOverbright);
        UserDefaults::Standard().Open(std::string());
        AccelResetFilter();
    }

    // level1 loaded and started, as after the loading screen's tap.
    void Play() {
        game->GetLoader().LoadLevel("level1", "skydome_mars", 1.0f);
        ASSERT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
        game->GetLoader().StartLevel();
        ASSERT_FALSE(game->GetFrontEnd().IsPaused());
        ASSERT_TRUE(Widget("PauseMenu"));
    }

    std::string CursorSpeedText() {
        boost::shared_ptr<UITextBox> box = boost::dynamic_pointer_cast<UITextBox>(Widget("TextCursorSpeed"));
        return box ? box->GetText() : std::string("<none>");
    }

    PauseMenuHandler &menu() { return game->GetFrontEnd().GetMenus().GetPauseMenu(); }

    // A finger put down on a row of the open window and lifted where given
    // (on the row by default), hit-tested by the window as the menu does.
    void TapRow(const std::string &name, bool liftOnIt = true) {
        boost::shared_ptr<UIElement> row = Widget(name), window = Widget("PauseMenu");
        ASSERT_TRUE(row && window) << name;
        const Vector2 centre((row->boundsMin.x + row->boundsMax.x) * 0.5f, (row->boundsMin.y + row->boundsMax.y) * 0.5f);
        const Vector2 away(2.0f, centre.y);  // off the window
        const struct {
            int phase;
            Vector2 at;
        } steps[] = {{kTouchPhaseBegan, centre}, {kTouchPhaseMoved, liftOnIt ? centre : away},
                     {kTouchPhaseEnded, liftOnIt ? centre : away}};
        for (const auto &step : steps) {
            UIClickData points;
            UIClickDataElement point;
            point.pos = step.at;
            point.phase = step.phase;
            points.elements.push_back(point);
            window->HitTest(points);
        }
    }
    bool Ticked(const std::string &row) {
        boost::shared_ptr<UICheckBox> box = boost::dynamic_pointer_cast<UICheckBox>(Widget(row));
        return box && box->ticked;
    }

private:
    bool mSavedOverbright = false;
};

TEST_F(PauseMenuTest, EveryLoadHidesTheWindowAndSetsTheMarksFromTheStoredSettings) {
    const struct {
        bool invert, swap, help, overbright;
    } cases[] = {{false, false, true, false}, {true, true, false, true}, {true, false, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.invert << c.swap << c.help << c.overbright);
        SetLookInverted(c.invert);
        SetControlToggle(c.swap);
        SetHelpTextEnabled(c.help);
        MaterialDOT3::SetOverbrightEnabled(c.overbright);
        Play();
        EXPECT_FALSE(Visible("PauseMenu"));
        EXPECT_FALSE(menu().IsPauseMenuVisible());
        EXPECT_EQ(Visible("InvertLook_x_01"), c.invert);
        EXPECT_EQ(Visible("ControlSwap_x_01"), c.swap);
        EXPECT_EQ(Visible("HelpText_x_01"), c.help);
        EXPECT_EQ(Visible("Brightness_x_01"), c.overbright);
        // Each setting is a check box whose tick is its mark.
        EXPECT_EQ(Ticked("PauseMenu_pframe_bar_03"), c.invert);
        EXPECT_EQ(Ticked("PauseMenu_pframe_bar_04"), c.swap);
        EXPECT_EQ(Ticked("PauseMenu_pframe_bar_05"), c.help);
        EXPECT_EQ(Ticked("PauseMenu_pframe_bar_06"), c.overbright);
        EXPECT_EQ(Visible("pui_buttons_config_01"), !c.swap);
        EXPECT_EQ(Visible("pui_buttons_config_02"), c.swap);
        // Left open and paused: the next load hides it again.
        Send("TogglePauseMenu");
        ASSERT_TRUE(menu().IsPauseMenuVisible());
    }
}

TEST_F(PauseMenuTest, ToggleResumeAndCalibrateInvertTheMenuAndThePause) {
    Play();
    Send("TogglePauseMenu");
    EXPECT_TRUE(Visible("PauseMenu"));
    EXPECT_TRUE(game->GetFrontEnd().IsPaused());
    // No challenge runs, so its restart stays hidden with the menu open,
    // and sent anyway it leaves the menu up and the game paused.
    EXPECT_FALSE(Visible("PauseMenu_pframe_bar_09"));
    Send("OnClickPause_ReChallenge");
    EXPECT_TRUE(Visible("PauseMenu"));
    EXPECT_TRUE(game->GetFrontEnd().IsPaused());
    Send("OnClickPause_Resume");
    EXPECT_FALSE(Visible("PauseMenu"));
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());

    // Calibrating from a script while playing opens the menu and pauses,
    // exactly as the button would with the menu closed.
    Send("OnClickPause_Calibrate");
    EXPECT_TRUE(Visible("PauseMenu"));
    EXPECT_TRUE(game->GetFrontEnd().IsPaused());
    Send("OnClickPause_Calibrate");
    EXPECT_FALSE(Visible("PauseMenu"));
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());

    // The two are inverted, never set: a menu closed while paused opens
    // while the game resumes.
    game->GetFrontEnd().Pause(true);
    Send("TogglePauseMenu");
    EXPECT_TRUE(Visible("PauseMenu"));
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
}

// A running challenge's targets stand at the top left, where the open
// window would show them through itself and across its frame: they step
// aside while it is open and come back with play.
TEST_F(PauseMenuTest, AChallengesTargetsStepAsideWhileTheWindowIsOpen) {
    files.Add("Challenges.lua",
              "challenge:AddChallenge({ title = 'C', description = 'D', thumbnailmat = 'mmui_thumbnail_lvl_01',\n"
              "  level = 'level1', skylevel = 'skydome_mars', difficulty = 'cadet', checkpointA = 2, EnterLevel = 'E',\n"
              "  IsChallengeFailed = function() return false end, IsWonAtEndOfLevel = function() return true end,\n"
              "  MakeSubtitle = function() return 'ok' end })\n");
    Restart();
    LoadFrontEnd();
    if (!Visible("ChallengesMenu")) Touch("MainMenu_button_challenge_01");
    Touch("bar_CH_01");
    Send("OnChallengeDetailsPlay");
    for (int i = 0; i < 300 && game->GetLoader().IsChallengeLoadPending(); ++i) game->Tick();
    ASSERT_TRUE(game->IsChallengeActive());
    ASSERT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
    game->GetLoader().StartLevel();
    EXPECT_TRUE(Visible("ChallengeInfo"));
    Send("TogglePauseMenu");
    ASSERT_TRUE(Visible("PauseMenu"));
    EXPECT_FALSE(Visible("ChallengeInfo"));
    Send("OnClickPause_Resume");
    EXPECT_TRUE(Visible("ChallengeInfo"));

    // Without a challenge they stay hidden either way.
    Play();
    EXPECT_FALSE(game->IsChallengeActive());
    EXPECT_FALSE(Visible("ChallengeInfo"));
    Send("TogglePauseMenu");
    Send("OnClickPause_Resume");
    EXPECT_FALSE(Visible("ChallengeInfo"));
}

// The window opens only where the game offers a pause: not while the screen
// fades out toward a cut (the results, another level) or stays covered, nor
// while a load waits, whether asked by the HUD's button or by Escape, which
// then does nothing at all. A fade coming in ends as the window opens, so
// nothing dims it.
TEST_F(PauseMenuTest, NoPauseOnTheWayToACutAndAFadeComingInEndsUnderTheWindow) {
    const DesktopKey escape = testkit::KeyFor(testkit::kPauseAction);
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Escape" : "the pause button");
        Play();
        ASSERT_TRUE(game->GetFrontEnd().GetFader().active);
        ASSERT_LT(game->GetFrontEnd().GetFader().direction, 0.0f);
        if (byKey) {
            game->GetWorld().SetCinematicRunning(true);
            game->GetFrontEnd().OnKey(escape, true);
            game->GetFrontEnd().OnKey(escape, false);
        } else {
            Send("TogglePauseMenu");
        }
        EXPECT_TRUE(game->GetFrontEnd().IsPaused());
        EXPECT_TRUE(Visible("PauseMenu"));
        EXPECT_FALSE(game->GetFrontEnd().GetFader().active);
    }
    const struct {
        const char *how;
        std::function<void(TolvaneGame &)> set;
    } cuts[] = {
        {"fading out", [](TolvaneGame &g) { g.GetFrontEnd().GetFader().StartFadeOut(1.0f / 30.0f); }},
        {"covered", [](TolvaneGame &g) { g.GetFrontEnd().GetFader().SetFadeBlack(); }},
        {"a load waiting", [](TolvaneGame &g) {
             g.GetLoader().DeferLoad(LevelRequest::Level("level1"));
         }},
    };
    for (const auto &cut : cuts) {
        SCOPED_TRACE(cut.how);
        Play();
        game->GetFrontEnd().GetFader().ForceFinish();
        cut.set(*game);
        Send("TogglePauseMenu");
        EXPECT_FALSE(game->GetFrontEnd().IsPaused());
        EXPECT_FALSE(Visible("PauseMenu"));
        // Nor Escape in a cinematic, where it pauses by itself.
        game->GetWorld().SetCinematicRunning(true);
        game->GetFrontEnd().OnKey(escape, true);
        game->GetFrontEnd().OnKey(escape, false);
        EXPECT_FALSE(game->GetFrontEnd().IsPaused());
        game->GetWorld().SetCinematicRunning(false);
    }
}

TEST_F(PauseMenuTest, WhilePausedOnlyTheMenuAndTheFadeTick) {
    Play();
    Send("TogglePauseMenu");
    const unsigned int ticks = game->GetUnpausedTickCount();
    const double clock = game->GetGameTimeMs();
    Ticks(5);
    EXPECT_EQ(game->GetUnpausedTickCount(), ticks);
    EXPECT_EQ(game->GetGameTimeMs(), clock);
    Send("OnClickPause_Resume");
    Ticks(2);
    EXPECT_EQ(game->GetUnpausedTickCount(), ticks + 2);
}

TEST_F(PauseMenuTest, WithoutItsWindowTheToggleNeitherPausesNorHangs) {
    Play();
    menu().pauseMenu.reset();
    Send("TogglePauseMenu");
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
    // Calibrating still takes the neutral pose; play goes on.
    Send("OnClickPause_Calibrate");
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
}

TEST_F(PauseMenuTest, CursorSpeedCyclesThroughThreeStepsAndShowsThem) {
    Play();
    EXPECT_EQ(CursorSpeedText(), "Cursor Speed >");
    const struct {
        int stored;
        const char *text;
        float factor;
    } steps[] = {{1, "Cursor Speed > >", 1.4f}, {2, "Cursor Speed > > >", 1.8f}, {0, "Cursor Speed >", 1.0f}};
    for (const auto &s : steps) {
        Send("OnClickPause_SPEED");
        EXPECT_EQ(int(GetSensitivity()), s.stored);
        EXPECT_EQ(CursorSpeedText(), s.text);
        EXPECT_FLOAT_EQ(game->GetWorld().Client().sensitivity, s.factor);
    }
    // A stored value outside the steps stays and shows no marks.
    SetSensitivity(SensitivityLevel(7));
    Send("OnClickPause_SPEED");
    EXPECT_EQ(int(GetSensitivity()), 7);
    EXPECT_EQ(CursorSpeedText(), "Cursor Speed");
}

TEST_F(PauseMenuTest, CheckBoxesStoreTheirMarkAndApplyIt) {
    SetLookInverted(false);
    SetControlToggle(false);
    SetHelpTextEnabled(true);
    MaterialDOT3::SetOverbrightEnabled(false);
    Play();
    Send("TogglePauseMenu");

    // The tick flips on the release, once, and the menu stores what it shows;
    // a finger that slides off changes nothing.
    TapRow("PauseMenu_pframe_bar_05", false);
    EXPECT_TRUE(Visible("HelpText_x_01"));
    EXPECT_TRUE(IsHelpTextEnabled());
    TapRow("PauseMenu_pframe_bar_05");
    EXPECT_FALSE(Visible("HelpText_x_01"));
    EXPECT_FALSE(Ticked("PauseMenu_pframe_bar_05"));
    EXPECT_FALSE(IsHelpTextEnabled());
    TapRow("PauseMenu_pframe_bar_05");
    EXPECT_TRUE(Visible("HelpText_x_01"));
    EXPECT_TRUE(IsHelpTextEnabled());
    TapRow("PauseMenu_pframe_bar_05");
    EXPECT_FALSE(IsHelpTextEnabled());

    TapRow("PauseMenu_pframe_bar_06");
    EXPECT_TRUE(Visible("Brightness_x_01"));
    EXPECT_TRUE(MaterialDOT3::IsOverbrightEnabled());
    EXPECT_TRUE(UserDefaults::Standard().GetBool("overbrightenabled"));

    TapRow("PauseMenu_pframe_bar_04");
    EXPECT_TRUE(Visible("ControlSwap_x_01"));
    EXPECT_TRUE(IsControlToggleEnabled());
    EXPECT_FALSE(Visible("pui_buttons_config_01"));
    EXPECT_TRUE(Visible("pui_buttons_config_02"));

    // Invert look reaches the tilt filter at once: the same tilt turns the
    // look the other way.
    auto lookAfterTilt = [] {
        float x = 0, y = 0, z = -1, outX = 0, outY = 0;
        AccelTransformAndFilter(x, y, z, outX, outY);
        AccelCalibrate();
        float tx = 0.3f, ty = 0.2f, tz = -0.93f;
        for (int i = 0; i < 20; ++i) {
            float a = tx, b = ty, c = tz;
            AccelTransformAndFilter(a, b, c, outX, outY);
        }
        return std::make_pair(outX, outY);
    };
    const auto straight = lookAfterTilt();
    TapRow("PauseMenu_pframe_bar_03");
    EXPECT_TRUE(Visible("InvertLook_x_01"));
    EXPECT_TRUE(IsLookInverted());
    const auto inverted = lookAfterTilt();
    EXPECT_TRUE(std::fabs(inverted.first + straight.first) < 1e-4f || std::fabs(inverted.second + straight.second) < 1e-4f);
    EXPECT_FALSE(inverted == straight);
}

TEST_F(PauseMenuTest, MissingPartsLeaveTheirSettingAlone) {
    SetControlToggle(false);
    Play();
    // Without one of the layout pictures the swap does nothing at all.
    menu().buttonsConfigSwapped.reset();
    Send("OnClickPause_ToggleControlSwap");
    EXPECT_FALSE(Visible("ControlSwap_x_01"));
    EXPECT_FALSE(IsControlToggleEnabled());
    // Without its mark a setting is neither changed nor stored.
    SetHelpTextEnabled(true);
    menu().helpTextCheck.reset();
    Send("OnClickPause_HelpTextCheckBox");
    EXPECT_TRUE(IsHelpTextEnabled());
}

// A layout whose mark sits on a plain button: the menu flips the mark itself.
TEST_F(PauseMenuTest, AMarkOutsideACheckBoxIsFlippedByTheMenu) {
    SetHelpTextEnabled(true);
    Play();
    boost::shared_ptr<UIElement> row = Widget("PauseMenu_pframe_bar_05"), mark = Widget("HelpText_x_01");
    ASSERT_TRUE(row && mark);
    ASSERT_TRUE(row->RemoveChild(mark));
    ASSERT_TRUE(Widget("PauseMenu_pframe_bar_02")->AddChild(mark));
    for (bool shown : {false, true}) {
        Send("OnClickPause_HelpTextCheckBox");
        EXPECT_EQ(Visible("HelpText_x_01"), shown);
        EXPECT_EQ(IsHelpTextEnabled(), shown);
    }
}

TEST_F(PauseMenuTest, SaveAndQuitAsksOnceForTheFrontEndAndStopsTheMusic) {
    Play();
    Send("TogglePauseMenu");
    Send("OnClickPause_SaveAndQuit");
    EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
    EXPECT_EQ(game->GetLoader().GetDeferredMapName(), "mainmenu");
    ASSERT_EQ(sound->trackStops.size(), 1u);
    EXPECT_FALSE(sound->trackStops[0]);
    // The menu stays up and the game paused until the load replaces the level.
    EXPECT_TRUE(Visible("PauseMenu"));
    EXPECT_TRUE(game->GetFrontEnd().IsPaused());
    // Another request, or a second press, while the first load waits asks
    // for nothing new.
    game->GetLoader().DeferLoad(LevelRequest::Level("level1"));
    Send("OnClickPause_SaveAndQuit");
    EXPECT_EQ(game->GetLoader().GetDeferredMapName(), "mainmenu");

    // The paused tick runs the fade, and the load comes after it.
    for (int i = 0; i < 200 && game->GetFrontEnd().GetLevelName() != "mainmenu"; ++i) game->Tick();
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
    EXPECT_FALSE(menu().IsPauseMenuVisible());
}

TEST_F(PauseMenuTest, LosingFocusDuringPlayOpensTheMenuAndPauses) {
    LoadFrontEnd();
    game->GetFrontEnd().OnLock();
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());  // the front end never pauses

    Play();
    game->GetFrontEnd().OnLock();
    EXPECT_TRUE(Visible("PauseMenu"));
    EXPECT_TRUE(game->GetFrontEnd().IsPaused());
    // Back with no fade running: the player resumes from the menu.
    game->GetFrontEnd().OnUnlock();
    EXPECT_TRUE(Visible("PauseMenu"));
    EXPECT_TRUE(game->GetFrontEnd().IsPaused());

    // Back while a fade runs: the menu goes and play resumes.
    game->GetFrontEnd().GetFader().active = true;
    game->GetFrontEnd().OnUnlock();
    EXPECT_FALSE(Visible("PauseMenu"));
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());

    // During a cinematic too: its caption holds under the window.
    game->GetWorld().SetCinematicRunning(true);
    game->GetFrontEnd().OnLock();
    EXPECT_TRUE(game->GetFrontEnd().IsPaused());
    EXPECT_TRUE(Visible("PauseMenu"));
    EXPECT_TRUE(game->GetWorld().IsCinematicRunning());
}

// A caption in the letterbox (the level's opening or closing line) is held
// by a pause, from Escape or from leaving the window, and goes on from
// where it was after Resume: pausing never ends it, nor does a touch on
// the window meanwhile reach the letterbox's skip button.
TEST_F(PauseMenuTest, PausingDuringACaptionHoldsItAndResumeGoesOn) {
    // The caption in the dialogue layer, which ticks it.
    std::string level = kPausedLevel;
    const std::string common = "CacheCommonWidgets({})";
    level.replace(level.find(common), common.size(),
                  "game:CacheUI({ classname = 'UIActionCinematic', name = 'Caption', x = 0, y = 0, w = 480, h = 320 })\n"
                  "  CacheCommonWidgets({ 'Caption' })");
    files.Add("level1.lua", level +
                                "function Caption()\n"
                                "  game:StartCinematic()\n"
                                "  game:LetterBoxOn(1 / 15, false, true)\n"
                                "  game:StartActionCinematic('Caption', 'A line to be read', 3, 30, 1, false)\n"
                                "end\n");
    const struct {
        const char *how;
        bool byKey;
    } ways[] = {{"Escape", true}, {"leaving the window", false}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        // A level load ends a cinematic the last level left running.
        Play();
        EXPECT_FALSE(game->GetWorld().IsCinematicRunning());
        game->CallScriptFunction("Caption");
        boost::shared_ptr<UIActionCinematic> caption =
            boost::dynamic_pointer_cast<UIActionCinematic>(Widget("Caption"));
        ASSERT_TRUE(caption && caption->started);
        Ticks(30);
        if (way.byKey) {
            game->GetFrontEnd().OnKey(testkit::KeyFor(testkit::kPauseAction), true);
            game->GetFrontEnd().OnKey(testkit::KeyFor(testkit::kPauseAction), false);
        } else {
            game->GetFrontEnd().OnLock();
        }
        ASSERT_TRUE(game->GetFrontEnd().IsPaused());
        EXPECT_TRUE(Visible("PauseMenu"));
        // Ten seconds paused: the three-second line is still up.
        Ticks(300);
        EXPECT_TRUE(caption->started);
        EXPECT_TRUE(game->GetFrontEnd().GetLetterBox().IsEnabled());
        if (way.byKey) {
            game->GetFrontEnd().OnKey(testkit::KeyFor(testkit::kPauseAction), true);
            game->GetFrontEnd().OnKey(testkit::KeyFor(testkit::kPauseAction), false);
        } else {
            Send("OnClickPause_Resume");
        }
        EXPECT_FALSE(game->GetFrontEnd().IsPaused());
        Ticks(30);
        EXPECT_TRUE(caption->started);
        // It runs out in play time.
        Ticks(60);
        EXPECT_FALSE(caption->started);
    }
}

TEST_F(PauseMenuTest, TouchesPressTheWindowOnlyWhileItShows) {
    Play();
    boost::shared_ptr<UIElement> resume = Widget("PauseMenu_pframe_bar_01");
    ASSERT_TRUE(resume);
    auto press = [&] {
        const Vector2 centre((resume->boundsMin.x + resume->boundsMax.x) * 0.5f,
                             (resume->boundsMin.y + resume->boundsMax.y) * 0.5f);
        std::vector<ClickData> clicks{ClickData(centre, kTouchPhaseBegan)};
        menu().OnClickStart(EV_ClickStart{clicks});
        clicks[0].phase = kTouchPhaseEnded;
        EV_ClickEnd lift;
        lift.clicks = clicks;
        menu().OnClickEnd(lift);
    };
    press();  // hidden: nothing
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
    Send("TogglePauseMenu");
    ASSERT_TRUE(game->GetFrontEnd().IsPaused());
    press();  // Resume
    EXPECT_FALSE(Visible("PauseMenu"));
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
}

// The level's HUD learns of every toggle through its script function, with
// the new setting already stored.
TEST_F(PauseMenuTest, ToggleControlSwapTellsTheLevelsHudScript) {
    files.Add("level1.lua", std::string(kPausedLevel) +
                                "SwapCalls = 0\n"
                                "function ApplyControlSwap()\n"
                                "  SwapCalls = SwapCalls + 1\n"
                                "  LastSwap = game:ControlSwapEnabled() and 1 or 0\n"
                                "end\n");
    SetControlToggle(false);
    Play();
    auto global = [this](const char *name) {
        float value = -1.0f;
        game->GetWorld().GetGameScript()->GetGlobal(name, value);
        return value;
    };
    EXPECT_EQ(global("SwapCalls"), 0.0f);
    Send("TogglePauseMenu");
    TapRow("PauseMenu_pframe_bar_04");
    EXPECT_EQ(global("SwapCalls"), 1.0f);
    EXPECT_EQ(global("LastSwap"), 1.0f);
    TapRow("PauseMenu_pframe_bar_04");
    EXPECT_EQ(global("SwapCalls"), 2.0f);
    EXPECT_EQ(global("LastSwap"), 0.0f);
    // Without its layout pictures the toggle does nothing, the HUD and the
    // box's mark included.
    menu().buttonsConfigSwapped.reset();
    TapRow("PauseMenu_pframe_bar_04");
    EXPECT_EQ(global("SwapCalls"), 2.0f);
    EXPECT_FALSE(Visible("ControlSwap_x_01"));
    EXPECT_FALSE(Ticked("PauseMenu_pframe_bar_04"));
    EXPECT_FALSE(IsControlToggleEnabled());
}

// A level in the usual strict mode without the function: looking it up is
// said once and the toggle still takes.
TEST_F(PauseMenuTest, AStrictLevelWithoutTheHudFunctionStillTogglesTheSwap) {
    files.Add("level1.lua", std::string(kPausedLevel) +
                                "setmetatable(_G, {__index = function(_, k) error('undeclared ' .. k, 2) end})\n");
    SetControlToggle(false);
    Play();
    testkit::LogCapture log;
    Send("TogglePauseMenu");
    TapRow("PauseMenu_pframe_bar_04");
    EXPECT_TRUE(IsControlToggleEnabled());
    EXPECT_TRUE(Visible("ControlSwap_x_01"));
    EXPECT_EQ(testkit::CountOf(log.out, "LUA ERROR"), 1) << log.out;
    EXPECT_NE(log.out.find("reading the global 'ApplyControlSwap': "), std::string::npos) << log.out;
    TapRow("PauseMenu_pframe_bar_04");
    EXPECT_FALSE(IsControlToggleEnabled());
}

}  // namespace
