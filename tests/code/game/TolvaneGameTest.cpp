/*
 * Runs the real game module through testkit::RealGame and checks how its parts work together:
 * ticking and pausing, system events, widgets that report back to the game, the frame-rate label,
 * the order of input handlers and the passes of a draw. Helper objects, widgets and event
 * listeners append lines to one shared log, and tests compare its order or length, so both
 * fixtures clear it before the game starts. Tests that draw stand on the GL fixture, which is set
 * up before the game and torn down after it.
 */
#include "code/game/TolvaneGame.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Application.h"
#include "Engine/CameraAnim.h"
#include "Engine/FactoryCreators.h"
#include "Engine/Material.h"
#include "Engine/SystemEvents.h"
#include "Engine/UIElement.h"
#include "Engine/UIFontElement.h"
#include "Game/GameObject.h"
#include "Math/MathDefs.h"
#include "System/SystemModulePlatform.h"
#include "code/game/hooks/CheckpointHooks.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/hooks/LoadHooks.h"
#include "code/game/hooks/MenuHooks.h"
#include "code/game/hooks/PlayerDeathHooks.h"
#include "code/game/hooks/ProgressHooks.h"
#include "code/game/hooks/ScreenHooks.h"
#include "code/game/hooks/ScriptHooks.h"
#include "code/game/hooks/ShotHooks.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/materials/GameMaterials.h"
#include "code/game/player/Player.h"
#include "code/game/script/TolvaneGameScript.h"
#include "formats/FontWriter.h"
#include "formats/GeometryFiles.h"
#include "kit/DebugCapture.h"
#include "kit/GlKit.h"
#include "kit/RealGame.h"
#include "kit/SteppedClock.h"
#include "kit/TempDir.h"

namespace {

// One list for objects, widgets and events, so their lines stand in the order in which they
// happened, across kinds. A test that looks at a second draw clears it first.
std::vector<std::string> sDrawLog;

// A world object that logs its draws and answers with a material of its own.
class DrawnObject : public GameObject {
public:
    // The base constructor has to run first, as the material's name is built from the object's:
    // "b_wall" gets "b_wall_material". Without a material the pointer stays null, and GetMaterial
    // answers null.
    DrawnObject(Properties &props, bool blended, bool withMaterial) : GameObject(props) {
        if (withMaterial) {
            Properties m;
            m.Set("name", name + "_material");
            material.reset(new Material(m));
            material->blended = blended;
        }
    }
    boost::shared_ptr<Material> GetMaterial() override { return material; }
    void OnDraw() override { sDrawLog.push_back("draw " + name); }
    void OnDrawUI() override { sDrawLog.push_back("ui " + name); }
    // Does nothing, so ticking the game adds no lines for these objects.
    void OnFrameTick() override {}
    boost::shared_ptr<Material> material;
};

// A widget that logs its draws.
class DrawnWidget : public UIElement {
public:
    explicit DrawnWidget(Properties &props) : UIElement(props) {}
    void Draw() override { sDrawLog.push_back("widget " + name); }
};

// Lets one client listen to several events and log each under its own name. The handler is given
// only the payload, which does not say which event was sent, so the name has to come from the
// object the delegate is bound to.
class EventLogger : public EventClient<Properties> {
public:
    void On(Properties &) { sDrawLog.push_back(current); }
    void Listen(TolvaneGame &game, const char *name) {
        // One handler per event: the name rides along in a small closure object.
        listeners.push_back(std::unique_ptr<Named>(new Named{name}));
        // The delegate keeps the plain address of the Named just pushed. Holding them by
        // unique_ptr keeps that address good when a later Listen makes the vector grow; a vector
        // of Named by value would move them.
        Subscribe(&game, name, fastdelegate::MakeDelegate(listeners.back().get(), &Named::On));
    }
    struct Named {
        std::string name;
        void On(Properties &) { sDrawLog.push_back("event " + name); }
    };
    std::vector<std::unique_ptr<Named>> listeners;
    std::string current;
};

class TolvaneGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        sDrawLog.clear();
        // The assignment is meant: a null from Start is a fatal failure, so the test body is not
        // run with a null game. TearDown still runs and calls Stop.
        ASSERT_TRUE(game = real.Start());
    }
    void TearDown() override { real.Stop(); }

    testkit::RealGame real;
    // A plain pointer to what real.Start() returned; the fixture never deletes it, and real.Stop()
    // ends the game.
    TolvaneGame *game = nullptr;
};

TEST_F(TolvaneGameTest, StartModuleMakesTheGameWithItsThirteenEvents) {
    EXPECT_EQ(gGame, static_cast<GameInterface *>(game));
    // The count and the look-ups by name work together: thirteen entries, and each name in
    // kGameEvents found. The checks of index 0 and 12 further down pin the two ends of that list.
    EXPECT_EQ(game->events.pairs.size(), 13u);
    for (const char *name : TolvaneGame::kGameEvents) {
        TolvaneGame::EventPtr event;
        EXPECT_TRUE(game->GetEvent(name, event)) << name;
    }
    EXPECT_STREQ(TolvaneGame::kGameEvents[0], "Tap");
    EXPECT_STREQ(TolvaneGame::kGameEvents[12], "PlayerWasConstricted");
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
    EXPECT_EQ(game->GetWorld().InPlay().levelCheckpoint, 1.0f);
    EXPECT_TRUE(game->GetWorld().InPlay().worldVisible);
    EXPECT_EQ(game->GetUnpausedTickCount(), 0u);
    // These three live on the global gSystemEvents, not among the game's own thirteen, so they are
    // looked up there.
    for (const char *name : {"StartFastMode", "StopFastMode", "SkipCinematic"}) {
        SystemEvents::EventPtr event;
        EXPECT_TRUE(gSystemEvents->GetEvent(name, event)) << name;
    }
}

TEST_F(TolvaneGameTest, TheGamesMaterialKindsAndTheTapWaitAreWired) {
    // Every kind is already there: registering them again is refused.
    EXPECT_FALSE(RegisterGameMaterials(game->resources));
    EXPECT_TRUE(game->ShouldAdvanceGameTime());
    // Set through the global interface and read on the game itself, so both have to reach the same
    // state. While a tap is wanted game time stands still, and taking the wish back lets it run
    // again.
    gGame->SetWantsTap(true);
    EXPECT_FALSE(game->ShouldAdvanceGameTime());
    gGame->SetWantsTap(false);
    EXPECT_TRUE(game->ShouldAdvanceGameTime());
}

TEST_F(TolvaneGameTest, ReleasingTheModuleClearsTheGlobal) {
    // Shuts down ahead of the fixture. TearDown still calls real.Stop() afterwards, so Stop has to
    // cope with an application that is already down.
    gApplication->Shutdown();
    EXPECT_EQ(gGame, nullptr);
}

// Each look-up of the game's folders answers with the part that owns what it
// serves; once the module has gone, none answers.
TEST_F(TolvaneGameTest, EachHookLookUpAnswersWithItsOwner) {
    World &world = game->GetWorld();
    FrontEnd &frontEnd = game->GetFrontEnd();
    Progress &progress = game->GetProgress();
    LevelLoader &loader = game->GetLoader();
    // The casts matter: World stands behind several hook interfaces, and with multiple inheritance
    // each base can have its own address inside the object. The look-up must answer with the
    // address of that base.
    EXPECT_EQ(CurrentWorldHooks(), static_cast<WorldHooks *>(&world));
    EXPECT_EQ(CurrentShotHooks(), static_cast<ShotHooks *>(&world));
    EXPECT_EQ(CurrentScriptHooks(), static_cast<ScriptHooks *>(&world));
    EXPECT_EQ(CurrentGameStateHooks(), static_cast<GameStateHooks *>(&frontEnd));
    EXPECT_EQ(CurrentMenuHooks(), static_cast<MenuHooks *>(&frontEnd));
    EXPECT_EQ(CurrentScreenHooks(), static_cast<ScreenHooks *>(&frontEnd));
    EXPECT_EQ(CurrentProgressHooks(), static_cast<ProgressHooks *>(&progress));
    EXPECT_EQ(CurrentPlayerDeathHooks(), static_cast<PlayerDeathHooks *>(&progress));
    EXPECT_EQ(CurrentLoadHooks(), static_cast<LoadHooks *>(&loader));
    EXPECT_EQ(CurrentCheckpointHooks(), static_cast<CheckpointHooks *>(&loader));
    // From here on the references taken above are not used again; the look-ups are only compared
    // with null.
    gApplication->Shutdown();
    EXPECT_EQ(CurrentWorldHooks(), nullptr);
    EXPECT_EQ(CurrentMenuHooks(), nullptr);
    EXPECT_EQ(CurrentLoadHooks(), nullptr);
}

TEST_F(TolvaneGameTest, PausedTicksChangeNothingAndUnpausedTicksAdvanceTheClock) {
    EventLogger logger;
    logger.Listen(*game, "FrameTick");
    game->GetFrontEnd().Pause(true);
    // A paused tick must leave the clock and the tick count alone and send no FrameTick, which the
    // empty log shows.
    for (int i = 0; i < 30; ++i) game->Tick();
    EXPECT_EQ(game->GetGameTimeMs(), 0.0);
    EXPECT_EQ(game->GetUnpausedTickCount(), 0u);
    EXPECT_TRUE(sDrawLog.empty());

    game->GetFrontEnd().Pause(false);
    double expected = 0.0;
    for (int i = 0; i < 30; ++i) {
        game->Tick();
        // Adds the step one tick at a time, as a double made from the float, because the check
        // below is for exact equality: 30 additions can round differently from one multiplication.
        // The sum is about 1000.00008 ms, not 1000, as the float lies slightly above a thirtieth
        // of a second.
        expected += double(33.333336f);
    }
    EXPECT_EQ(game->GetGameTimeMs(), expected);
    EXPECT_NEAR(game->GetGameTimeMs(), 1000.00008, 1e-4);
    EXPECT_EQ(game->GetUnpausedTickCount(), 30u);
    // Asked again with no tick in between: reading the time must not move it.
    EXPECT_EQ(game->GetGameTimeMs(), expected);
    // Thirty paused and thirty unpaused ticks have run, and only the unpaused ones logged a
    // FrameTick.
    EXPECT_EQ(sDrawLog.size(), 30u);
}

// Ticks its own tree; counts its ticks.
class CountingWidget : public UIElement {
public:
    explicit CountingWidget(Properties &props) : UIElement(props) {}
    void Tick() override { ++ticks; }
    int ticks = 0;
};

TEST_F(TolvaneGameTest, ATickInsideATickDoesNothingAndLiveWidgetsTick) {
    // Calls Tick from inside the FrameTick that a tick sends. If the inner call were not turned
    // away, it would send FrameTick again and recurse without end.
    struct Reenter {
        TolvaneGame *game;
        void On(Properties &) { game->Tick(); }
    } reenter{game};
    EventClient<Properties> client;
    client.Subscribe(game, "FrameTick", fastdelegate::MakeDelegate(&reenter, &Reenter::On));
    Properties props;
    for (const char *k : {"x", "y", "w", "h"}) props.Set(k, 0.0f);
    boost::shared_ptr<CountingWidget> prints(new CountingWidget(props));
    boost::shared_ptr<UIElement> none;
    // Put in the table before FindLevelWidgets runs, so that the front end can find it there.
    game->resources.widgets.objects.Set("CenterPrintElements", prints);
    {
        // This widget is found by the front end and then dropped: the table's entry becomes a null
        // pointer and the test's own reference ends with the block. The tick below has to cope
        // with that.
        boost::shared_ptr<UIElement> gone(new UIElement(props));
        game->resources.widgets.objects.Set("DialogueRoot", gone);
        game->GetFrontEnd().FindLevelWidgets();
        game->resources.widgets.objects.Set("DialogueRoot", none);
    }
    game->Tick();
    EXPECT_EQ(game->GetUnpausedTickCount(), 1u);
    // One outer tick reaches the live widget exactly once, although a second Tick was asked for in
    // the middle of it.
    EXPECT_EQ(prints->ticks, 1);
}

TEST_F(TolvaneGameTest, TheLastLiftTapsAndFastModeFollowsTheSystemEvents) {
    EventLogger logger;
    logger.Listen(*game, "Tap");
    EV_ClickEnd end;
    // The event carries a single ended touch and no other is down, so this is the last lift, and
    // it must give one Tap.
    end.clicks.push_back(ClickData(Vector2(1, 2), kTouchPhaseEnded));
    gApplication->OSEvent(end);
    EXPECT_EQ(sDrawLog, std::vector<std::string>{"event Tap"});

    gSystemEvents->SendEvent("StartFastMode");
    EXPECT_TRUE(gApplication->fastMode);
    gSystemEvents->SendEvent("StopFastMode");
    EXPECT_FALSE(gApplication->fastMode);
    // No letterbox has run: a skip changes nothing.
    game->GetWorld().SetCinematicRunning(true);
    // The log still holds the Tap from above; emptied here, it would show a Tap that the skip
    // caused.
    sDrawLog.clear();
    gSystemEvents->SendEvent("SkipCinematic");
    EXPECT_TRUE(game->GetWorld().IsCinematicRunning());
    EXPECT_TRUE(sDrawLog.empty());
}

TEST_F(TolvaneGameTest, ATextOfTheGamesOwnThatRevealsItselfToTheEndTaps) {
    // Fonts are read from the resource folder itself.
    testkit::TempDir dir;
    const formats::Bytes bytes = formats::FontFile(formats::SolidFont(32, 126, 1, 8, 1, 16));
    dir.Write("reveal.tvfnt", std::string(bytes.begin(), bytes.end()));
    // The game reads its files from this folder from now on, so the font has to be written before
    // the resource that names it is created.
    real.files.SetBasePath(dir.Path() + "/");
    Properties f;
    f.Set("name", "reveal");
    f.Set("classname", "UIFont");
    f.Set("filename", "reveal.tvfnt");
    boost::shared_ptr<UIFontElement> font;
    // The font comes first because the text box below refers to it by the name "reveal".
    ASSERT_TRUE(game->resources.CreateResource(font, f));
    Properties p;
    p.Set("name", "Reveal");
    p.Set("classname", "UITextBox");
    p.Set("font", "reveal");
    p.Set("animated", true);
    for (const char *k : {"x", "y"}) p.Set(k, 0.0f);
    for (const char *k : {"w", "h"}) p.Set(k, 200.0f);
    boost::shared_ptr<UIElement> box;
    ASSERT_TRUE(game->resources.CreateResource(box, p));
    EventLogger logger;
    logger.Listen(*game, "Tap");
    Properties text;
    text.Set("text", "ab");
    box->RecvMessage("SetText", text);
    // One glyph a tick, then the tick that finds the whole text shown.
    box->Tick();
    box->Tick();
    // Both letters of "ab" are out after two ticks, yet no Tap may have been sent: showing the
    // last letter is not yet the end.
    EXPECT_TRUE(sDrawLog.empty());
    box->Tick();
    EXPECT_EQ(sDrawLog, std::vector<std::string>{"event Tap"});
}

TEST_F(TolvaneGameTest, AWaitingCaptionOfTheGamesOwnLetsTheLevelScriptGoOnAsItEnds) {
    lua_State *L = game->GetWorld().GetGameScript()->GetState();
    // Puts a counter in place of the script's ResumeMainThread, so the test can read how often the
    // caption called it.
    ASSERT_EQ(luaL_dostring(L, "RESUMED = 0 function ResumeMainThread() RESUMED = RESUMED + 1 end"), 0);
    Properties p;
    p.Set("name", "Caption");
    p.Set("classname", "UIActionCinematic");
    for (const char *k : {"x", "y"}) p.Set(k, 0.0f);
    for (const char *k : {"w", "h"}) p.Set(k, 100.0f);
    boost::shared_ptr<UIElement> caption;
    ASSERT_TRUE(game->resources.CreateResource(caption, p));
    // Starts at a value the counter can't have, so a look-up that wrote nothing would not pass for
    // a count of 0.
    float resumed = -1.0f;
    // The order matters, as RESUMED is not reset between the rounds. Without waiting it stays 0,
    // then the waiting caption takes it to 1; the other way round it would read 1 both times.
    for (bool wait : {false, true}) {
        SCOPED_TRACE(wait);
        Properties start;
        start.Set("text", "words");
        start.Set("minDelay", 3.0f);
        start.Set("characterReferenceCount", 30.0f);
        start.Set("fadeTime", 0.5f);
        start.Set("doWait", wait);
        caption->RecvMessage("Start", start);
        SystemEventData tap;
        // No tick runs between Start and the reading of RESUMED, so the resume can't come from
        // time passing.
        caption->DoOnSuccessfulEvent(tap);
        ASSERT_TRUE(game->GetWorld().GetGameScript()->GetGlobal("RESUMED", resumed));
        EXPECT_EQ(resumed, wait ? 1.0f : 0.0f);
    }
}

TEST_F(TolvaneGameTest, TheRailViewSwaysTowardTheWorldsAim) {
    std::vector<formats::PathKey> keys;
    // The keys differ only in their third value, 0, 10 and 20, so the rail is straight and any
    // angle measured below comes from the sway alone.
    for (int i = 0; i < 3; ++i) keys.push_back({0, 0, 10.0f * i, 0, 0, 0, 1});
    const std::vector<uint8_t> bytes = formats::CameraPathBlock(keys);
    CameraAnim path;
    path.Load(bytes.data(), bytes.size());
    TolvaneCamera &camera = game->GetWorld().Client().camera;
    camera.SetAnim(&path);
    // On a screen 480 wide and 320 high this is the right edge at half height, so the aim pulls to
    // the side and neither up nor down.
    game->GetWorld().Client().aimPoint = Vector2(480.0f, 160.0f);
    // The sway needs time to build up; forty ticks take it to its full amount before it is
    // measured.
    for (int i = 0; i < 40; ++i) camera.Tick();
    // The full sway to one side: three degrees off the rail.
    Vector3 swayed = camera.Fwd(), rail = camera.FwdNoOffset();
    swayed.Normalize();
    rail.Normalize();
    // Rounding can take the dot product of two unit vectors just above 1, where acos gives NaN,
    // hence the min. Dividing by the degree-to-radian factor gives degrees: about 0.05236 radians
    // is 3.
    EXPECT_NEAR(std::acos(std::min(1.0f, swayed.Dot(rail))) / TOLVANE_M_DEG2RAD, 3.0f, 0.01f);
    // The path is a local of this test while the camera lives until TearDown, so the camera must
    // let go of it first.
    camera.SetAnim(nullptr);
}

TEST_F(TolvaneGameTest, ResigningPausesOnlyDuringPlayWithThePlayersHud) {
    struct Case {
        const char *level;
        bool paused, cinematic;
    };
    // Four states in which locking must not change whether the game is paused: in the main menu,
    // paused already, in a cinematic, and in a level without a player. Unlocking must not change
    // it either, so the paused case stays paused.
    const Case cases[] = {{"mainmenu", false, false}, {"level1", true, false}, {"level1", false, true},
                          {"level1", false, false}};  // no player: keeps running
    real.AddEmptyLevels({"level1", "mainmenu"});
    for (const Case &c : cases) {
        game->GetLoader().LoadLevel(c.level, "", 1.0f);
        // A load that ended in another level would make the case test the wrong state, so this
        // stops the test.
        ASSERT_EQ(game->GetFrontEnd().GetLevelName(), c.level);
        // Pause and cinematic are set after the load, so nothing the load does to them can reach
        // the check.
        game->GetFrontEnd().Pause(c.paused);
        game->GetWorld().SetCinematicRunning(c.cinematic);
        game->GetFrontEnd().OnLock();
        EXPECT_EQ(game->GetFrontEnd().IsPaused(), c.paused) << c.level;
        game->GetFrontEnd().OnUnlock();
        EXPECT_EQ(game->GetFrontEnd().IsPaused(), c.paused) << c.level;
    }
}

// A label that keeps the texts it is sent.
class RecordingLabel : public UIElement {
public:
    explicit RecordingLabel(Properties &props) : UIElement(props) {
        // Takes the text where the sender delivers it, so a text sent twice is recorded twice,
        // which a look at the label's current text would not show.
        HandleMessage("SetText", Handler(this, &RecordingLabel::OnSetText));
    }
    void OnSetText(Properties &payload) {
        std::string text;
        payload.Get("text", text);
        texts.push_back(text);
    }
    std::vector<std::string> texts;
};

TEST_F(TolvaneGameTest, TheFrameRateLabelShowsWholeFramesASecond) {
    testkit::DebugCapture debug;  // the platform module, whose clock is read
    ASSERT_NE(gPlatform, nullptr);
    testkit::SteppedClock clock;
    Properties props;
    for (const char *k : {"x", "y", "w", "h"}) props.Set(k, 0.0f);
    boost::shared_ptr<RecordingLabel> label(new RecordingLabel(props));
    // Without a label nothing is measured: the first frame with one, at the
    // same clock reading, still has a rate.
    clock.StepMs(5);
    // If this call noted the time, the next one at the same reading would find 0 ms passed and
    // send no text, and the count below would be 0.
    game->OnFrameBegin();
    game->GetFrontEnd().SetFrameRateLabel(label);
    game->OnFrameBegin();
    EXPECT_EQ(label->texts.size(), 1u);
    struct Case {
        double ms;
        const char *text;
    };
    // Two frames at one clock reading have no rate: the label keeps its text.
    const Case cases[] = {{40, "25"}, {100, "10"}, {1000, "01"}, {20, "50"}, {8, "125"}, {10, "100"},
                          {33, "30"}, {0, nullptr},  {50, "20"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ms);
        label->texts.clear();
        clock.StepMs(c.ms);
        game->OnFrameBegin();
        // Compares the whole list, so a frame that sent its text twice would fail too.
        EXPECT_EQ(label->texts, c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{});
    }
}

// Every input handler hears every touch, the one made last first: the
// letterbox, the client, the debug menu, the pause menu, the HUD, and the
// module itself after its members.
TEST_F(TolvaneGameTest, InputHandlersHearATouchLetterboxClientDebugPauseHudThenTheModule) {
    typedef Application::ClickStartDelegate Delegate;
    const std::pair<InputEventHandler *, const char *> handlers[] = {
        {&game->GetFrontEnd().GetLetterBox(), "letterbox"},
        {&game->GetWorld().Client(), "client"},
        {&game->GetFrontEnd().GetMenus().GetDebugMenu(), "debug"},
        {&game->GetFrontEnd().GetMenus().GetPauseMenu(), "pause"},
        {&game->GetFrontEnd().GetMenus().GetPlayerUI(), "hud"},
        {static_cast<InputEventHandler *>(game), "module"}};
    struct Recorder {
        std::vector<std::string> *heard;
        std::string name;
        void On(const EV_ClickStart &) { heard->push_back(name); }
    };
    std::vector<std::string> heard;
    std::vector<std::unique_ptr<Recorder>> recorders;
    // Each of the game's delegates is replaced in its place by a recorder
    // carrying its name, so the dispatch itself shows the order.
    const std::vector<Delegate> real = gApplication->clickStartDelegates;
    std::vector<Delegate> recording;
    for (const Delegate &d : real) {
        std::string name = "other";
        // A handler is known by an equal delegate, bound to the same InputEventHandler address and
        // the same method. Delegates that match none of the six stay "other" and are taken out
        // before the comparison.
        for (const auto &h : handlers)
            if (d == Delegate(h.first, &InputEventHandler::OnClickStart)) name = h.second;
        recorders.emplace_back(new Recorder{&heard, name});
        // One recorder for each delegate, in the same place, so the list keeps its length and
        // order. The recorders sit behind unique_ptr because the delegates keep their addresses
        // while the vector grows.
        recording.push_back(Delegate(recorders.back().get(), &Recorder::On));
    }
    gApplication->clickStartDelegates = recording;
    EV_ClickStart start;
    start.clicks.push_back(ClickData(Vector2(1, 2), kTouchPhaseBegan));
    gApplication->OSEvent(start);
    // Must be undone before the test ends: the recorders are locals, and the application would
    // otherwise be left with delegates to objects that are gone.
    gApplication->clickStartDelegates = real;
    heard.erase(std::remove(heard.begin(), heard.end(), "other"), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"letterbox", "client", "debug", "pause", "hud", "module"}));
}

class TolvaneGameDrawTest : public testkit::GlFixture {
protected:
    void SetUp() override {
        // GL has to be there before the game starts; TearDown goes the opposite way and stops the
        // game while GL still stands.
        GlFixture::SetUp();
        sDrawLog.clear();
        ASSERT_TRUE(game = real.Start());
    }
    void TearDown() override {
        real.Stop();
        GlFixture::TearDown();
    }
    void Add(const char *name, bool blended, bool withMaterial) {
        Properties props;
        props.Set("name", name);
        boost::shared_ptr<GameObject> object(new DrawnObject(props, blended, withMaterial));
        // Goes straight into the object table under its name, past the factory, so DrawnObject
        // needs no registered class name.
        game->GetObjectManager().objects.Set(name, object);
    }

    testkit::RealGame real;
    TolvaneGame *game = nullptr;
};

TEST_F(TolvaneGameDrawTest, OpaqueObjectsDrawBeforeBlendedOnesThenFlashesThenTheirUi) {
    EventLogger logger;
    logger.Listen(*game, "DrawMonsterMuzzleFlash");
    logger.Listen(*game, "DrawMuzzleFlash");
    logger.Listen(*game, "DrawUIElements");
    logger.Listen(*game, "DrawReticle");
    Add("a_glass", true, true);
    Add("b_wall", false, true);
    Add("c_ghost", false, false);  // no material: drawn only in debug drawing
    Add("d_smoke", true, true);
    game->OnDraw();
    // Within a pass the table's order (by name hash) holds; check the passes.
    std::vector<std::string> log = sDrawLog;
    // Gives the line's place in the log, or the log's length if it isn't there. The c_ghost check
    // below relies on that to show that it was never drawn.
    auto at = [&log](const std::string &line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    // Three object draws at 0 to 2, two flashes at 3 and 4, "ui b_wall" at 5, then the HUD and
    // reticle events at 6 and 7. That leaves no room for a UI call on the blended objects or on
    // the one without a material. It is an ASSERT because log[6] and log[7] are read below.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_LT(at("draw b_wall"), at("draw a_glass"));
    EXPECT_LT(at("draw b_wall"), at("draw d_smoke"));
    EXPECT_LT(at("draw a_glass"), at("event DrawMonsterMuzzleFlash"));
    EXPECT_LT(at("draw d_smoke"), at("event DrawMonsterMuzzleFlash"));
    EXPECT_EQ(at("event DrawMuzzleFlash"), at("event DrawMonsterMuzzleFlash") + 1);
    EXPECT_EQ(at("ui b_wall"), at("event DrawMuzzleFlash") + 1);
    EXPECT_EQ(log[6], "event DrawUIElements");
    EXPECT_EQ(log[7], "event DrawReticle");
    EXPECT_EQ(at("draw c_ghost"), long(log.size()));
    // The draw must not leave the object table locked after walking it.
    EXPECT_FALSE(game->GetObjectManager().objects.locked);

    // A cinematic shows neither the HUD nor the crosshair.
    game->GetFrontEnd().GetLetterBox().Enable(true);
    sDrawLog.clear();
    game->OnDraw();
    EXPECT_EQ(std::count(sDrawLog.begin(), sDrawLog.end(), "event DrawUIElements"), 0);
    EXPECT_EQ(std::count(sDrawLog.begin(), sDrawLog.end(), "event DrawReticle"), 0);
    // The muzzle flash belongs to the world's part of the draw, so the letterbox does not take it
    // away.
    EXPECT_EQ(std::count(sDrawLog.begin(), sDrawLog.end(), "event DrawMuzzleFlash"), 1);
}

// Every text and button goes over every reticle, which goes over the
// player's flash: the prompts of the dialogue layer ("Take cover!", "Press
// Space to break free", "Dodge!") and the player's HUD alike, so a
// crosshair never hides one. A cinematic shows neither HUD nor reticle.
TEST_F(TolvaneGameDrawTest, ThePromptsAndTheHudAreDrawnOverTheReticlesAndTheFlashUnderThem) {
    EventLogger logger;
    logger.Listen(*game, "DrawUIElements");
    logger.Listen(*game, "DrawReticle");
    // Registering the class lets CreateResource build the logging widget by the same route as the
    // game's own widgets.
    game->resources.widgets.factory.Register("DrawnWidget", &NewUIElement<DrawnWidget>);
    Properties root;
    root.Set("classname", "DrawnWidget");
    root.Set("name", "PlayerMain");
    boost::shared_ptr<UIElement> hud;
    ASSERT_TRUE(game->resources.CreateResource(hud, root));
    Properties layer;
    layer.Set("classname", "DrawnWidget");
    layer.Set("name", "DialogueRoot");
    boost::shared_ptr<UIElement> dialogue;
    ASSERT_TRUE(game->resources.CreateResource(dialogue, layer));
    // Runs after both widgets exist, since the front end looks them up by name.
    game->GetFrontEnd().FindLevelWidgets();
    Properties props;
    props.Set("classname", "Player");
    props.Set("name", "player1");
    // Names the HUD widget made above, so that widget has to exist before the player is created.
    props.Set("ui", "PlayerMain");
    ASSERT_TRUE(game->GetObjectManager().Instance(props));
    // This player was made by hand, not by loading a level, so the world is told to look it up
    // now.
    game->GetWorld().CachePlayerPointer();
    game->OnDraw();
    std::vector<std::string> log = sDrawLog;
    auto at = [&log](const std::string &line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    // A missing line would get the log's length and count as later than everything, so its
    // presence is made sure of before the order is compared.
    ASSERT_LT(at("widget PlayerMain"), long(log.size()));
    EXPECT_LT(at("event DrawUIElements"), at("event DrawReticle"));
    ASSERT_LT(at("widget DialogueRoot"), long(log.size()));
    EXPECT_LT(at("event DrawReticle"), at("widget DialogueRoot"));
    EXPECT_LT(at("event DrawReticle"), at("widget PlayerMain"));

    game->GetFrontEnd().GetLetterBox().Enable(true);
    sDrawLog.clear();
    game->OnDraw();
    EXPECT_EQ(std::count(sDrawLog.begin(), sDrawLog.end(), "widget PlayerMain"), 0);
}

// Under a first widget that is a plain, unblended quad over the whole screen
// (the front end's backdrop) the world and its objects are not drawn: they
// would not show. Anything less leaves them drawn.
TEST_F(TolvaneGameDrawTest, UnderAnOpaqueLayerOverTheScreenTheWorldIsLeftUndrawn) {
    // The level's name picks the one thing that differs from a full opaque cover. "covered"
    // matches no branch and stays plain; "narrow" starts at x = 1 and leaves a strip of the screen
    // free; "under" puts a small badge ahead of the backdrop, so the first widget no longer covers
    // the screen.
    real.files.Add("LevelMain.lua", R"(
function LevelInit()
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "solid" })
	game:CacheMaterial({ classname = "MaterialBlend", name = "glass" })
	local backdrop = { classname = "UIElement", name = "Backdrop", x = 0, y = 0, w = 480, h = 320,
	                   material = "solid" }
	if LEVELNAME == "blended" then backdrop.material = "glass" end
	if LEVELNAME == "narrow" then backdrop.x = 1 end
	if LEVELNAME == "hidden" then backdrop.visible = false end
	if LEVELNAME == "window" then
		backdrop.classname = "UIWindow"
		backdrop.bordersize = 8
	end
	game:CacheUI(backdrop)
	local children = { { name = "Backdrop" } }
	if LEVELNAME == "under" then
		game:CacheUI({ classname = "UIElement", name = "Badge", x = 8, y = 8, w = 32, h = 32, material = "glass" })
		children = { { name = "Badge" }, { name = "Backdrop" } }
	end
	game:CacheUI({ classname = "UIElement", name = "DialogueRoot", x = 0, y = 0, w = 480, h = 320,
	               children = children })
end
)");
    const struct {
        const char *level;
        bool worldDrawn;
    } cases[] = {{"covered", false}, {"blended", true}, {"narrow", true},
                 {"hidden", true},   {"window", true},  {"under", true}};
    for (const auto &c : cases) {
        real.ListEmptyLevels({c.level});
        // Without a tick between them the loads would keep each other's widgets.
        game->resources.GarbageCollect(~0u);
        game->GetLoader().LoadLevel(c.level, "", 1.0f);
        // Added after the load and anew for each case, so the wall is in the table whatever the
        // load did to it.
        Add("b_wall", false, true);
        EventLogger logger;
        logger.Listen(*game, "DrawMuzzleFlash");
        logger.Listen(*game, "DrawUIElements");
        sDrawLog.clear();
        game->OnDraw();
        const auto drawn = [](const char *line) {
            return std::find(sDrawLog.begin(), sDrawLog.end(), line) != sDrawLog.end();
        };
        EXPECT_EQ(drawn("draw b_wall"), c.worldDrawn) << c.level;
        // The object, the flash and the object's UI call go together: under a full cover the
        // world's whole part of the draw is left out, not just its objects.
        EXPECT_EQ(drawn("event DrawMuzzleFlash"), c.worldDrawn) << c.level;
        EXPECT_EQ(drawn("ui b_wall"), c.worldDrawn) << c.level;
        // What is drawn over the layer still is.
        EXPECT_TRUE(drawn("event DrawUIElements")) << c.level;
    }
}

TEST_F(TolvaneGameDrawTest, TheGameIsStillWhenPausedOrAtRestUnderABackdrop) {
    // The same backdrop as a base: "narrow" lets the world show beside it, "pulsing" makes the
    // widget itself change, and "covered" leaves it as it is.
    real.files.Add("LevelMain.lua", R"(
function LevelInit()
	game:CacheMaterial({ classname = "MaterialDiffuse", name = "solid" })
	local backdrop = { classname = "UIElement", name = "Backdrop", x = 0, y = 0, w = 480, h = 320,
	                   material = "solid" }
	if LEVELNAME == "narrow" then backdrop.x = 1 end
	if LEVELNAME == "pulsing" then backdrop.voob = true end
	game:CacheUI(backdrop)
	game:CacheUI({ classname = "UIElement", name = "DialogueRoot", x = 0, y = 0, w = 480, h = 320,
	               children = { { name = "Backdrop" } } })
end
)");
    const struct {
        const char *level;
        bool paused, still;
    } cases[] = {
        {"covered", false, true},   // the front end at rest
        {"pulsing", false, false},  // a widget that changes by itself
        {"narrow", false, false},   // the world shows and moves
        {"narrow", true, true},     // paused, nothing moves
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        real.ListEmptyLevels({c.level});
        game->resources.GarbageCollect(~0u);
        game->GetLoader().LoadLevel(c.level, "", 1.0f);
        // Past the loading screen's tap and the fade in.
        real.Ticks(10);
        real.Tap();
        // With the ten ticks before the tap this makes 100, about 3.3 seconds of game time at 33.3
        // ms a tick.
        real.Ticks(90);
        game->GetFrontEnd().Pause(c.paused);
        EXPECT_EQ(game->IsStill(), c.still);
        // A fade moves the picture, paused or not.
        game->GetFrontEnd().GetFader().StartFadeIn(1.0f / 30.0f);
        EXPECT_FALSE(game->IsStill());
        // Lets the fade run out, and the line after it ends the pause, so neither is carried into
        // the next case's load.
        for (int i = 0; i < 40; ++i) game->Tick();
        game->GetFrontEnd().Pause(false);
    }
}

}  // namespace
