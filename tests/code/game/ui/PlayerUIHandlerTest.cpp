/*
 * Checks how the player UI handler turns named UI events, touches and ticks into commands, with a
 * game running on small Lua level scripts. A test loads a level, may put in a counting player,
 * then drives the handler and looks at the widgets, the counts or the captured output. Commands
 * come back by two routes: events reach a CommandCounter, while a weapon change arrives as a
 * message at the player object. The level has to be loaded first, since the handler holds that
 * level's widgets, and a counter has to exist before the event it should hear.
 */
#include "code/game/ui/PlayerUIHandler.h"

#include <map>

#include "FrontEndKit.h"
#include "Game/GameObject.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/save/Settings.h"
#include "code/game/shell/AccelFilter.h"
#include "kit/DebugCapture.h"

namespace {

using frontend::FrontEndTest;

// The tool tips of a level: a tip that fades by itself and the calibration
// tutorial with its two buttons and its notice.
const char *const kToolTipLevel =
    "function LevelInit()\n"
    "  CacheCommonWidgets({})\n"
    "  game:CacheUI({ classname = 'UICenterPrint', name = 'Tip', x = 0, y = 0, w = 100, h = 20, text = '' })\n"
    "  game:CacheUI({ classname = 'UIElement', name = 'MainMenu_button_calibrate_01', x = 10, y = 100,\n"
    "                 w = 100, h = 30, event = 'OnClickPlayerTutorial_Calibrate' })\n"
    "  game:CacheUI({ classname = 'UIElement', name = 'TutorialContinue', x = 200, y = 100, w = 100, h = 30,\n"
    "                 event = 'OnClickPlayerTutorial_Continue' })\n"
    "  game:CacheUI({ classname = 'UIElement', name = 'calibration_wont_work', x = 10, y = 140, w = 100,\n"
    "                 h = 20 })\n"
    "  game:CacheUI({ classname = 'UIElement', name = 'TutorialCalibration', x = 0, y = 0, w = 480,\n"
    "                 h = 320, visible = false, children = { { name = 'MainMenu_button_calibrate_01' },\n"
    "                 { name = 'TutorialContinue' }, { name = 'calibration_wont_work' } } })\n"
    "  game:CacheUI({ classname = 'UIElement', name = 'ToolTipRoot', x = 0, y = 0, w = 480, h = 320,\n"
    "                 children = { { name = 'Tip' }, { name = 'TutorialCalibration' } } })\n"
    "end\n"
    "function LevelMain() end\n";

// Counts the commands the handler gives, by name: the bus events it
// forwards and the tutorial's game event. Adding the bus names first drops
// any earlier listener of them.
class CommandCounter : public EventClient<SystemEventData>, public EventClient<Properties> {
public:
    // The four bus commands carry SystemEventData and share one handler signature, so a table can
    // subscribe them. The tutorial's event carries Properties and comes from the front end's own
    // game events, hence the second EventClient base and the base named at each Subscribe call.
    explicit CommandCounter(TolvaneGame &game) {
        const struct {
            const char *name;
            void (CommandCounter::*member)(SystemEventData &);
        } bus[] = {{"FireWeaponStart", &CommandCounter::OnFireStart},
                   {"FireWeaponEnd", &CommandCounter::OnFireEnd},
                   {"ReloadWeapon", &CommandCounter::OnReload},
                   {"TogglePauseMenu", &CommandCounter::OnPause}};
        for (const auto &b : bus) {
            gSystemEvents->AddEvent(b.name);
            EventClient<SystemEventData>::Subscribe(gSystemEvents, b.name, fastdelegate::MakeDelegate(this, b.member));
        }
        EventClient<Properties>::Subscribe(&game.GetFrontEnd().GetGameEvents(), "FinishedCalibrationTutorial",
                                           fastdelegate::MakeDelegate(this, &CommandCounter::OnFinished));
    }
    void OnFireStart(SystemEventData &) { ++counts["FireWeaponStart"]; }
    void OnFireEnd(SystemEventData &) { ++counts["FireWeaponEnd"]; }
    void OnReload(SystemEventData &) { ++counts["ReloadWeapon"]; }
    void OnPause(SystemEventData &) { ++counts["TogglePauseMenu"]; }
    void OnFinished(Properties &) { ++counts["FinishedCalibrationTutorial"]; }
    // Sums over every name, so a test that expects one command also catches a stray second one.
    // Reading counts["X"] for a name not heard inserts a 0, which leaves the sum as it was.
    int Total() const {
        int n = 0;
        for (const auto &c : counts) n += c.second;
        return n;
    }
    std::map<std::string, int> counts;
};

// A stand-in for the player that only counts "CycleWeapon".
class CyclingPlayer : public GameObject {
public:
    // The handler is registered at construction under the message's name, so a test can take the
    // ability away again by clearing messageHandlers.
    explicit CyclingPlayer(Properties &props) : GameObject(props) {
        HandleMessage("CycleWeapon", fastdelegate::MakeDelegate(this, &CyclingPlayer::MSG_CycleWeapon));
    }
    void OnFrameTick() override {}
    void MSG_CycleWeapon(Properties &payload) {
        ++cycles;
        // Holds the state of the latest message only; cycles tells how many there were.
        emptyPayload = payload.pairs.empty();
    }
    int cycles = 0;
    bool emptyPayload = false;
};

class PlayerUIHandlerTest : public FrontEndTest {
protected:
    void SetUp() override {
        // The defaults are opened before the base fixture sets up and again after it has torn
        // down, so the base runs wholly between the two calls.
        UserDefaults::Standard().Open(std::string());
        FrontEndTest::SetUp();
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        UserDefaults::Standard().Open(std::string());
    }
    void LoadLevel(const char *script) {
        // The script has to be among the files before the loader asks for "level9".
        files.Add("level9.lua", script);
        game->GetLoader().LoadLevel("level9", "", 1.0f);
        game->GetLoader().StartLevel();
        // A failed ASSERT here returns from this helper only; the calling test still goes on.
        ASSERT_FALSE(game->GetFrontEnd().IsPaused());
    }
    // One finger at (x, y) in one phase, through the handler's own input slots.
    void Finger(float x, float y, int phase) {
        // Each call carries a single point. Every phase other than began goes to OnClickEnd, so a
        // tap takes two calls: began, then ended.
        std::vector<ClickData> clicks{ClickData(Vector2(x, y), phase)};
        if (phase == kTouchPhaseBegan)
            game->GetFrontEnd().GetMenus().GetPlayerUI().OnClickStart(EV_ClickStart{clicks});
        else
            game->GetFrontEnd().GetMenus().GetPlayerUI().OnClickEnd(EV_ClickEnd{clicks});
    }
    // Reads the fourth colour component, which the fade lowers. The widget is not checked for
    // null, so the loaded level must cache 'Tip'.
    float TipAlpha() { return Widget("Tip")->color[3]; }
    // The player the level's script finds by its name; none lets it go.
    void UsePlayer(boost::shared_ptr<GameObject> player) {
        if (player)
            game->GetObjectManager().objects.Set("player1", player);
        else
            game->GetObjectManager().Release(game->GetPlayer().lock());
        // Comes after either change to the objects: a pointer cached earlier would still stand for
        // the player before it.
        game->GetWorld().CachePlayerPointer();
    }
};

TEST_F(PlayerUIHandlerTest, EachEventGivesExactlyOneCommand) {
    LoadLevel(kToolTipLevel);
    // The level caches the tutorial hidden; it is shown here so that the Continue step below has
    // something to hide.
    Widget("TutorialCalibration")->SetVisible(true);
    Properties props;
    props.Set("name", "player1");
    boost::shared_ptr<CyclingPlayer> player(new CyclingPlayer(props));
    UsePlayer(player);

    // Forwarded bus events: each counter hears only its own name.
    const struct {
        const char *event, *command;
    } forwarded[] = {{"OnClickPlayerMain_FireStart", "FireWeaponStart"},
                     {"OnClickPlayerMain_FireEnd", "FireWeaponEnd"},
                     {"OnClickPlayerMain_Reload", "ReloadWeapon"},
                     {"OnClickPlayerMain_Pause", "TogglePauseMenu"}};
    for (const auto &c : forwarded) {
        SCOPED_TRACE(c.event);
        // A new counter for each event starts from zero, and the listeners of the one before are
        // dropped as it subscribes.
        CommandCounter counter(*game);
        Send(c.event);
        EXPECT_EQ(counter.counts[c.command], 1);
        EXPECT_EQ(counter.Total(), 1);
        EXPECT_EQ(player->cycles, 0);
    }

    // This one lives to the end of the test: its total must stay 0 through the weapon change and
    // the calibration, then become 1 on Continue.
    CommandCounter counter(*game);
    Send("OnClickPlayerMain_ChangeWeapon");
    EXPECT_EQ(player->cycles, 1);
    EXPECT_TRUE(player->emptyPayload);
    EXPECT_EQ(counter.Total(), 0);

    // Calibrating makes the pose held now the level one.
    float x = 0.5f, y = 0.2f, z = -1.0f, lookX = 0.0f, lookY = 0.0f;
    // The filter keeps state between calls, so it is reset first. The pose is then fed once, to
    // give the calibration a current pose to take as level.
    AccelResetFilter();
    AccelTransformAndFilter(x, y, z, lookX, lookY);
    Send("OnClickPlayerTutorial_Calibrate");
    // Set again so that the second call gets the same pose even if the first changed its
    // arguments.
    x = 0.5f, y = 0.2f, z = -1.0f;
    AccelTransformAndFilter(x, y, z, lookX, lookY);
    EXPECT_EQ(lookX, 0.0f);
    EXPECT_EQ(lookY, 0.0f);
    // Leaves no pose of this test in the filter.
    AccelResetFilter();
    EXPECT_EQ(counter.Total(), 0);
    EXPECT_TRUE(Visible("TutorialCalibration"));

    Send("OnClickPlayerTutorial_Continue");
    EXPECT_EQ(counter.counts["FinishedCalibrationTutorial"], 1);
    EXPECT_EQ(counter.Total(), 1);
    EXPECT_FALSE(Visible("TutorialCalibration"));
    EXPECT_EQ(player->cycles, 1);
    UsePlayer(nullptr);
}

TEST_F(PlayerUIHandlerTest, PauseWithoutAPauseMenuLeavesTheGameRunning) {
    LoadLevel(kToolTipLevel);
    // A paused game would leave this count standing, so all three ticks below must add to it: from
    // 10, say, to 13.
    const unsigned int before = game->GetUnpausedTickCount();
    Send("OnClickPlayerMain_Pause");
    Ticks(3);
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
    EXPECT_EQ(game->GetUnpausedTickCount(), before + 3);
}

TEST_F(PlayerUIHandlerTest, ChangingWeaponNeedsAPlayerThatCanCycle) {
    LoadLevel(kToolTipLevel);
    // No player, as in the front end: silence.
    testkit::DebugCapture capture;
    Send("OnClickPlayerMain_ChangeWeapon");
    EXPECT_EQ(capture.All(), "");

    // A player without the message: the unknown-message error.
    Properties props;
    props.Set("name", "player1");
    boost::shared_ptr<GameObject> mute(new CyclingPlayer(props));
    // The constructor registered "CycleWeapon"; with the table emptied the player is still found,
    // but knows no message.
    mute->messageHandlers.pairs.clear();
    UsePlayer(mute);
    // A second capture, opened after the player is in place, so that only the output of the next
    // event is compared.
    testkit::DebugCapture sent;
    Send("OnClickPlayerMain_ChangeWeapon");
    EXPECT_EQ(sent.Errors(), "ERROR: MessageClient::RecvMessage: Unknown message CycleWeapon\n");
    UsePlayer(nullptr);
}

TEST_F(PlayerUIHandlerTest, TheTutorialIsRefreshedOnlyWhileShownAndHelpTextsAreOn) {
    LoadLevel(kToolTipLevel);
    boost::shared_ptr<UIElement> notice = Widget("calibration_wont_work");
    boost::shared_ptr<UIElement> button = Widget("MainMenu_button_calibrate_01");
    ASSERT_TRUE(notice && button);
    // Puts both widgets in the opposite of what a refresh leaves, notice hidden and button
    // undimmed, so a refresh that should not happen shows up at once.
    auto leftOver = [&]() {
        notice->SetVisible(true);
        button->Dim(true);
    };

    // Hidden tutorial: whatever state they had stays.
    leftOver();
    Ticks(1);
    EXPECT_TRUE(notice->visible);
    EXPECT_TRUE(button->dimmed);

    // Shown with help texts off: still untouched.
    Widget("TutorialCalibration")->SetVisible(true);
    SetHelpTextEnabled(false);
    Ticks(1);
    EXPECT_TRUE(notice->visible);
    EXPECT_TRUE(button->dimmed);

    // Help texts on: calibration is always possible here.
    SetHelpTextEnabled(true);
    Ticks(1);
    EXPECT_FALSE(notice->visible);
    EXPECT_FALSE(button->dimmed);

    // Paused, nothing ticks.
    leftOver();
    // The tutorial is still shown and help texts are still on, so only the pause can hold the
    // refresh back.
    game->GetFrontEnd().Pause(true);
    Ticks(1);
    EXPECT_TRUE(notice->visible);
    EXPECT_TRUE(button->dimmed);
}

TEST_F(PlayerUIHandlerTest, ToolTipsTickOnlyWithHelpTextsButAlwaysTakeTouches) {
    LoadLevel(kToolTipLevel);
    Properties print;
    print.Set("text", "hello");
    Widget("Tip")->RecvMessage("Print", print);
    // The baseline for both halves: exactly equal while no tick reaches the tip, and merely lower
    // afterwards, so the speed of the fade is left open.
    const float shown = TipAlpha();

    SetHelpTextEnabled(false);
    Ticks(2);
    EXPECT_EQ(TipAlpha(), shown);
    SetHelpTextEnabled(true);
    Ticks(2);
    EXPECT_LT(TipAlpha(), shown);

    // With help texts off, a shown tutorial still answers a tap.
    SetHelpTextEnabled(false);
    Widget("TutorialCalibration")->SetVisible(true);
    CommandCounter counter(*game);
    // The point (250, 115) lies in TutorialContinue, which spans x 200 to 300 and y 100 to 130,
    // and outside the calibrate button, which ends at x 110.
    Finger(250, 115, kTouchPhaseBegan);
    Finger(250, 115, kTouchPhaseEnded);
    EXPECT_EQ(counter.counts["FinishedCalibrationTutorial"], 1);
    EXPECT_FALSE(Visible("TutorialCalibration"));
    // Hidden now, so a second tap on the same place does nothing.
    Finger(250, 115, kTouchPhaseBegan);
    Finger(250, 115, kTouchPhaseEnded);
    EXPECT_EQ(counter.counts["FinishedCalibrationTutorial"], 1);
}

TEST_F(PlayerUIHandlerTest, TheTouchesTheTipsUseStayAvailableToOthers) {
    LoadLevel(kToolTipLevel);
    Widget("TutorialCalibration")->SetVisible(true);
    // The point is on the shown Continue button, so the tips do have a use for it.
    std::vector<ClickData> clicks{ClickData(Vector2(250, 115), kTouchPhaseBegan)};
    EV_ClickStart start{clicks};
    game->GetFrontEnd().GetMenus().GetPlayerUI().OnClickStart(start);
    // The event's own points are not marked: the copy was the handler's.
    UIClickData again(start.clicks);
    ASSERT_EQ(again.elements.size(), 1u);
    EXPECT_FALSE(again.elements[0].handled);
}

TEST_F(PlayerUIHandlerTest, EveryLoadFindsTheLevelsOwnWidgets) {
    LoadLevel(kToolTipLevel);
    // The handler's references are weak, so each is locked and compared with the widget the level
    // has under that name.
    EXPECT_EQ(game->GetFrontEnd().GetMenus().GetPlayerUI().toolTipRoot.lock(), Widget("ToolTipRoot"));
    EXPECT_EQ(game->GetFrontEnd().GetMenus().GetPlayerUI().tutorialCalibration.lock(), Widget("TutorialCalibration"));
    EXPECT_EQ(game->GetFrontEnd().GetMenus().GetPlayerUI().calibrateButton.lock(), Widget("MainMenu_button_calibrate_01"));
    EXPECT_EQ(game->GetFrontEnd().GetMenus().GetPlayerUI().calibrationWontWork.lock(), Widget("calibration_wont_work"));

    // A level without them: every step on them is skipped.
    LoadFrontEnd();
    EXPECT_FALSE(game->GetFrontEnd().GetMenus().GetPlayerUI().toolTipRoot.lock());
    EXPECT_FALSE(game->GetFrontEnd().GetMenus().GetPlayerUI().tutorialCalibration.lock());
    // Nothing is expected of these calls but that a tick, a draw, a touch and an event all get by
    // without the widgets.
    Ticks(2);
    game->GetFrontEnd().GetMenus().GetPlayerUI().Draw();
    Finger(250, 115, kTouchPhaseBegan);
    Send("OnClickPlayerTutorial_Continue");
}

// The sample HUD's buttons sit where every play-through expects them, and
// each gives its command through the handler.
TEST_F(PlayerUIHandlerTest, TheSampleHudAnswersAtTheAgreedPoints) {
    // Added before the load, because the level's script requires 'Hud' as it runs.
    files.Add("Hud.lua", testkit::ScriptSourceText("Hud"));
    LoadLevel(
        "require('Hud')\n"
        "function LevelInit() CacheCommonWidgets({}) Hud_Cache() end\n"
        "function LevelMain() end\n");
    boost::shared_ptr<UIElement> root = Widget("PlayerMain");
    ASSERT_TRUE(root);
    EXPECT_FALSE(Visible("boss_meter_01"));
    // The weapons show their own change button; shown here by hand.
    Widget("pui_weapon_minigun")->SetVisible(true);

    Properties props;
    props.Set("name", "player1");
    boost::shared_ptr<CyclingPlayer> player(new CyclingPlayer(props));
    UsePlayer(player);
    // Each row is a point, the commands one press and release there must give, and the weapon
    // changes. The point (432, 272) gives two commands, so the total must be 2; (240, 160) gives
    // none.
    const struct {
        float x, y;
        std::vector<const char *> commands;
        int cycles;
    } cases[] = {{432, 272, {"FireWeaponStart", "FireWeaponEnd"}, 0},
                 {48, 272, {"ReloadWeapon"}, 0},
                 {456, 24, {"TogglePauseMenu"}, 0},
                 {48, 200, {}, 1},
                 {240, 160, {}, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        CommandCounter counter(*game);
        // The player is shared by all the rows, unlike the counter, so its count is set back by
        // hand.
        player->cycles = 0;
        for (int phase : {kTouchPhaseBegan, kTouchPhaseEnded}) {
            // Built anew for each phase, so a point marked as handled on the press does not carry
            // that mark into the release.
            UIClickData points;
            UIClickDataElement point;
            point.pos = Vector2(c.x, c.y);
            point.phase = phase;
            points.elements.push_back(point);
            root->HitTest(points);
            Widget("pui_weapon_minigun")->HitTest(points);
        }
        // The total is compared as well as each name, so a command missing from the row fails too.
        // At (48, 200) both widgets are tested in both phases, yet the weapon may change only
        // once.
        EXPECT_EQ(counter.Total(), int(c.commands.size()));
        for (const char *command : c.commands) EXPECT_EQ(counter.counts[command], 1) << command;
        EXPECT_EQ(player->cycles, c.cycles);
    }
    UsePlayer(nullptr);
}

}  // namespace
