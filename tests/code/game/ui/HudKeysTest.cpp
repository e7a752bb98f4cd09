// The desktop's keys on the HUD, as the game takes them from the queue: a
// level with a player under a HUD of every key's button and the shipped
// pause window.
#include "code/game/ui/HudKeys.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrontEndKit.h"
#include "Target/desktop/DesktopControls.h"
#include "System/SystemModulePlatform.h"
#include "code/game/player/Player.h"
#include "code/game/ui/KeyBindings.h"
#include "kit/ActionKeys.h"

namespace {

using frontend::FrontEndTest;

// Named apart from the HUD's own widgets, which the player dims by name.
const char *const kKeysLevel =
    "require('PauseMenu')\n"
    "local function Button(name, x, y, fields)\n"
    "  fields.classname = 'UIElement'\n"
    "  fields.name = name\n"
    "  fields.x, fields.y, fields.w, fields.h = x, y, 48, 48\n"
    "  game:CacheUI(fields)\n"
    "end\n"
    "function LevelInit()\n"
    "  game:CacheMaterial({ classname = 'MaterialBlank', name = 'skydome_mars' })\n"
    "  Pause_CacheWidgets()\n"
    "  Button('KeyFire', 410, 250, { pressevent = 'OnClickPlayerMain_FireStart',\n"
    "                                event = 'OnClickPlayerMain_FireEnd' })\n"
    "  Button('KeyReload', 20, 250, { event = 'OnClickPlayerMain_Reload' })\n"
    "  Button('KeyChange', 20, 180, { event = 'OnClickPlayerMain_ChangeWeapon' })\n"
    "  Button('KeyEvade', 410, 150, { event = 'Evade' })\n"
    "  Button('KeyPause', 430, 4, { event = 'OnClickPlayerMain_Pause' })\n"
    "  game:CacheUI({ classname = 'UIElement', name = 'PlayerMain', x = 0, y = 0, w = 480, h = 320,\n"
    "                 children = { { name = 'KeyFire' }, { name = 'KeyReload' }, { name = 'KeyChange' },\n"
    "                              { name = 'KeyEvade' }, { name = 'KeyPause' } } })\n"
    "  Button('KeyTutorialContinue', 200, 100, { event = 'OnClickPlayerTutorial_Continue' })\n"
    "  game:CacheUI({ classname = 'UIElement', name = 'TutorialCalibration', x = 0, y = 0, w = 480, h = 320,\n"
    "                 visible = false, children = { { name = 'KeyTutorialContinue' } } })\n"
    "  game:CacheUI({ classname = 'UIElement', name = 'ToolTipRoot', x = 0, y = 0, w = 480, h = 320,\n"
    "                 children = { { name = 'TutorialCalibration' } } })\n"
    "  CacheCommonWidgets({})\n"
    "end\n"
    "function LevelMain()\n"
    "  game:Spawn({ classname = 'Player', name = 'player1', ui = 'PlayerMain' })\n"
    "  game:CachePlayerPointer()\n"
    "end\n";

const char *const kFireStart = "OnClickPlayerMain_FireStart";
const char *const kFireEnd = "OnClickPlayerMain_FireEnd";
const char *const kReload = "OnClickPlayerMain_Reload";
const char *const kChange = "OnClickPlayerMain_ChangeWeapon";
const char *const kEvade = "Evade";

// Hears the HUD buttons' events beside their own listeners, and the game's "Tap".
class ButtonEvents : public EventClient<SystemEventData>, public EventClient<Properties> {
public:
    explicit ButtonEvents(TolvaneGame &game) {
        for (const char *name : {kFireStart, kFireEnd, kReload, kChange, kEvade}) {
            SystemEvents::EventPtr event;
            if (!gSystemEvents->GetEvent(name, event)) gSystemEvents->AddEvent(name);
        }
        EventClient<SystemEventData>::Subscribe(gSystemEvents, kFireStart,
                                                fastdelegate::MakeDelegate(this, &ButtonEvents::OnFireStart));
        EventClient<SystemEventData>::Subscribe(gSystemEvents, kFireEnd,
                                                fastdelegate::MakeDelegate(this, &ButtonEvents::OnFireEnd));
        EventClient<SystemEventData>::Subscribe(gSystemEvents, kReload,
                                                fastdelegate::MakeDelegate(this, &ButtonEvents::OnReload));
        EventClient<SystemEventData>::Subscribe(gSystemEvents, kChange,
                                                fastdelegate::MakeDelegate(this, &ButtonEvents::OnChange));
        EventClient<SystemEventData>::Subscribe(gSystemEvents, kEvade,
                                                fastdelegate::MakeDelegate(this, &ButtonEvents::OnEvade));
        EventClient<Properties>::Subscribe(&game.GetFrontEnd().GetGameEvents(), "Tap",
                                           fastdelegate::MakeDelegate(this, &ButtonEvents::OnTap));
    }
    void OnFireStart(SystemEventData &) { heard.push_back(kFireStart); }
    void OnFireEnd(SystemEventData &) { heard.push_back(kFireEnd); }
    void OnReload(SystemEventData &) { heard.push_back(kReload); }
    void OnChange(SystemEventData &) { heard.push_back(kChange); }
    void OnEvade(SystemEventData &) { heard.push_back(kEvade); }
    void OnTap(Properties &) { heard.push_back("Tap"); }

    std::vector<std::string> heard;
};

typedef std::vector<std::string> Heard;

class HudKeysTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        files.Add("PauseMenu.lua", testkit::ScriptSourceText("PauseMenu"));
        files.Add("level9.lua", kKeysLevel);
        Play();
    }
    void TearDown() override {
        events.reset();
        FrontEndTest::TearDown();
    }
    void Play() {
        events.reset();
        game->GetLoader().LoadLevel("level9", "", 1.0f);
        game->GetLoader().StartLevel();
        Ticks(1);
        ASSERT_FALSE(game->GetFrontEnd().IsPaused());
        player = boost::dynamic_pointer_cast<Player>(game->GetPlayer().lock());
        ASSERT_TRUE(player);
        events.reset(new ButtonEvents(*game));
    }
    void Key(DesktopKey key, bool down) { game->GetFrontEnd().OnKey(key, down); }
    // The keys of the actions, as the table in use binds them.
    static DesktopKey Fire() { return testkit::KeyFor(kFireStart); }
    static DesktopKey Reload() { return testkit::KeyFor(kReload); }
    static DesktopKey Change() { return testkit::KeyFor(kChange); }
    static DesktopKey Evade() { return testkit::KeyFor(kEvade); }
    static DesktopKey PauseKey() { return testkit::KeyFor(testkit::kPauseAction); }
    void Tap(DesktopKey key) {
        Key(key, true);
        Key(key, false);
    }
    // A click where no button is, through the player's own touch slots.
    void ClickElsewhere() {
        std::vector<ClickData> down{ClickData(Vector2(240, 100), kTouchPhaseBegan)};
        std::vector<ClickData> up{ClickData(Vector2(240, 100), kTouchPhaseEnded)};
        player->OnClickStart(EV_ClickStart{down});
        player->OnClickEnd(EV_ClickEnd{up});
    }
    Heard TakeHeard() {
        Heard heard;
        heard.swap(events->heard);
        return heard;
    }

    boost::shared_ptr<Player> player;
    std::unique_ptr<ButtonEvents> events;
};

// Each action's keys press its button with a press's sounds and events, and
// the press is the button's alone: no tap on the world. The aim keys and the
// shake press nothing.
TEST_F(HudKeysTest, EachKeyPressesItsButtonAsAFingerWould) {
    const struct {
        const char *action;  // none: the window's own keys
        std::vector<DesktopKey> keys;
        Heard down, up;
    } cases[] = {
        {kFireStart, {}, {kFireStart}, {kFireEnd}},
        {kReload, {}, {}, {kReload}},
        {kChange, {}, {}, {kChange}},
        {kEvade, {}, {}, {kEvade}},
        {nullptr, {DesktopControls::kAimUpKey, DesktopControls::kAimLeftKey, DesktopControls::kShakeKey}, {}, {}},
    };
    for (const auto &c : cases) {
        const std::vector<DesktopKey> keys = c.action ? KeyBindings::InUse().KeysFor(c.action) : c.keys;
        ASSERT_FALSE(keys.empty()) << c.action;
        for (DesktopKey key : keys) {
            SCOPED_TRACE(DesktopKeyName(key));
            sound->played.clear();
            Key(key, true);
            EXPECT_EQ(TakeHeard(), c.down);
            Ticks(3);
            EXPECT_TRUE(TakeHeard().empty());
            Key(key, false);
            EXPECT_EQ(TakeHeard(), c.up);
            const bool pressed = !c.up.empty();
            EXPECT_EQ(sound->Count("UI/PressBegin"), pressed ? 1 : 0);
            EXPECT_EQ(sound->Count("UI/PressAction"), pressed ? 1 : 0);
        }
    }
}

// The pause key pauses; under the pause window the other keys press nothing
// and the pause key presses the window's Resume.
TEST_F(HudKeysTest, ThePauseKeyPausesAndUnderThePauseWindowResumes) {
    Tap(PauseKey());
    EXPECT_TRUE(game->GetFrontEnd().IsPaused());
    EXPECT_TRUE(game->GetFrontEnd().GetMenus().GetPauseMenu().IsPauseMenuVisible());
    TakeHeard();
    for (DesktopKey key : {Fire(), Reload(), Change(), Evade()}) Tap(key);
    Ticks(2);
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_TRUE(game->GetFrontEnd().IsPaused());
    sound->played.clear();
    Tap(PauseKey());
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
    EXPECT_FALSE(game->GetFrontEnd().GetMenus().GetPauseMenu().IsPauseMenuVisible());
    EXPECT_EQ(sound->Count("UI/PressAction"), 1);
}

// The tap key presses no button: let go, it is a tap on the world, once a
// press, wherever play stands (a door waiting for a tap, the results). A
// finger is the same: a tap on a HUD button is the button's alone, a tap
// elsewhere is a tap on the world.
TEST_F(HudKeysTest, OnlyTheTapKeyAndAFingerOffTheButtonsTapTheWorld) {
    const DesktopKey tapKey = testkit::KeyFor(kWorldTapAction);
    sound->played.clear();
    Key(tapKey, true);
    EXPECT_TRUE(TakeHeard().empty());
    Key(tapKey, true);  // the key's repeat
    Key(tapKey, false);
    EXPECT_EQ(TakeHeard(), (Heard{"Tap"}));
    EXPECT_EQ(sound->Count("UI/PressBegin"), 0);
    // Held through another key's press, it still taps once let go.
    Key(tapKey, true);
    Tap(Reload());
    Key(tapKey, false);
    EXPECT_EQ(TakeHeard(), (Heard{kReload, "Tap"}));
    // Under the bars and paused too, as a click there is.
    game->GetFrontEnd().GetLetterBox().Enable(true);
    Tap(tapKey);
    game->GetFrontEnd().GetLetterBox().Enable(false);
    EXPECT_EQ(TakeHeard(), (Heard{"Tap"}));

    const struct {
        const char *where;
        float x, y;
        Heard heard;
    } touches[] = {
        {"on the reload button", 44, 274, {kReload}},
        {"on the fire button", 434, 274, {kFireStart, kFireEnd}},
        {"where no button is", 240, 100, {"Tap"}},
    };
    for (const auto &t : touches) {
        SCOPED_TRACE(t.where);
        EV_ClickStart down;
        down.clicks.push_back(ClickData(Vector2(t.x, t.y), kTouchPhaseBegan));
        gApplication->OSEvent(down);
        EV_ClickEnd up;
        up.clicks.push_back(ClickData(Vector2(t.x, t.y), kTouchPhaseEnded));
        gApplication->OSEvent(up);
        EXPECT_EQ(TakeHeard(), t.heard);
    }
}

// Over a game the calibration tutorial holds (paused by the level, no pause
// window), the pause key and the back key answer as its Continue, as they
// answer as a menu panel's Back, and so does the tap key, as a confirm (its
// press the button's alone, no tap on the world); the HUD's keys press
// nothing there.
TEST_F(HudKeysTest, OverTheCalibrationTutorialThePauseBackAndTapKeysContinue) {
    const DesktopKey back = testkit::KeyFor(kMenuBackAction);
    const DesktopKey tapKey = testkit::KeyFor(kWorldTapAction);
    for (DesktopKey key : {PauseKey(), back, tapKey}) {
        SCOPED_TRACE(DesktopKeyName(key));
        Widget("TutorialCalibration")->SetVisible(true);
        game->GetFrontEnd().Pause(true);
        TakeHeard();
        for (DesktopKey other : {Fire(), Reload(), Change(), Evade()}) Tap(other);
        EXPECT_TRUE(TakeHeard().empty());
        EXPECT_TRUE(Widget("TutorialCalibration")->visible);
        Tap(key);
        EXPECT_FALSE(Widget("TutorialCalibration")->visible);
        EXPECT_TRUE(TakeHeard().empty());
        // It only went on: no pause window came up over the held game.
        EXPECT_FALSE(game->GetFrontEnd().GetMenus().GetPauseMenu().IsPauseMenuVisible());
        game->GetFrontEnd().Pause(false);
    }
}

// The cinematic bars, death and input switched off keep the keys from the
// HUD as they keep touches from it.
TEST_F(HudKeysTest, EveryGateKeepsKeysFromTheHud) {
    const struct {
        const char *gate;
        std::function<void(TolvaneGame &, Player &, bool)> set;
    } gates[] = {
        {"dead", [](TolvaneGame &, Player &p, bool on) { p.dead = on; }},
        {"input off", [](TolvaneGame &, Player &p, bool on) { p.inputEnabled = !on; }},
        {"letterbox", [](TolvaneGame &g, Player &, bool on) { g.GetFrontEnd().GetLetterBox().Enable(on); }},
    };
    for (const auto &g : gates) {
        SCOPED_TRACE(g.gate);
        g.set(*game, *player, true);
        for (DesktopKey key : {Fire(), Reload(), Evade()}) Tap(key);
        // The pause key pauses in a cinematic too (its caption holds), but not
        // through the HUD.
        const bool cinematic = std::string(g.gate) == "letterbox";
        if (!cinematic) Tap(PauseKey());
        EXPECT_TRUE(TakeHeard().empty());
        EXPECT_FALSE(game->GetFrontEnd().IsPaused());
        g.set(*game, *player, false);
    }
    Tap(Reload());
    EXPECT_EQ(TakeHeard(), (Heard{kReload}));
}

// Held fire stays pressed through clicks elsewhere and other keys; any
// other key let go lifts every other key's press but fire's.
TEST_F(HudKeysTest, HeldFireOutlastsClicksAndOtherKeysWhichLiftTheRest) {
    Key(Fire(), true);
    ClickElsewhere();
    Key(Evade(), true);
    Key(DesktopControls::kAimLeftKey, true);
    Key(DesktopControls::kAimLeftKey, false);  // lifts the evade key's press: it evades
    EXPECT_EQ(TakeHeard(), (Heard{kFireStart, kEvade}));
    EXPECT_TRUE(Widget("KeyFire")->KeyHolds());
    // The evade key, its press lifted, presses nothing more until let go.
    Key(Evade(), false);
    Key(Fire(), false);
    EXPECT_EQ(TakeHeard(), (Heard{kFireEnd}));
    Tap(Evade());
    EXPECT_EQ(TakeHeard(), (Heard{kEvade}));

    // Without fire held, a key let go lifts all: reload goes off.
    Key(Reload(), true);
    Key(Change(), true);
    Key(Change(), false);
    EXPECT_EQ(TakeHeard(), (Heard{kChange, kReload}));
    Key(Reload(), false);
    EXPECT_TRUE(TakeHeard().empty());
}

// A pause or a level load lets go of every key's press: fire ends, and a
// key held through it presses nothing more until it is let go.
TEST_F(HudKeysTest, APauseOrALevelLoadLetsGoOfEveryKey) {
    const struct {
        const char *what;
        std::function<void()> letGo;
        Heard heard;  // what the letting go sends
    } cases[] = {
        {"pause",
         [this] {
             game->GetFrontEnd().Pause(true);
             Ticks(2);
             game->GetFrontEnd().Pause(false);
         },
         {kFireEnd}},
        {"level load", [this] { Play(); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Key(Fire(), true);
        Key(Evade(), true);
        EXPECT_EQ(TakeHeard(), (Heard{kFireStart}));
        c.letGo();
        EXPECT_EQ(TakeHeard(), c.heard);
        // Held on: nothing, not even when fire's button is there to press.
        Ticks(3);
        Key(Evade(), false);
        Key(Fire(), false);
        EXPECT_TRUE(TakeHeard().empty());
        Key(Fire(), true);
        Key(Fire(), false);
        EXPECT_EQ(TakeHeard(), (Heard{kFireStart, kFireEnd}));
    }
}

// Fire held while its button is away or dimmed presses it once it is back,
// as a thumb held there would; a dimmed button refuses once, as under a finger.
TEST_F(HudKeysTest, FireHeldPressesItsButtonOnceItIsBack) {
    const struct {
        const char *what;
        std::function<void(UIElement &, bool away)> set;
        int refusals;
    } cases[] = {
        {"hidden", [](UIElement &b, bool away) { b.SetVisible(!away); }, 0},
        {"dimmed", [](UIElement &b, bool away) { b.Dim(away); }, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        boost::shared_ptr<UIElement> fire = Widget("KeyFire");
        sound->played.clear();
        // Away before the key, and away again while it holds the button.
        for (bool held : {false, true}) {
            if (!held) c.set(*fire, true);
            if (!held) Key(Fire(), true);
            if (held) c.set(*fire, true);
            Ticks(3);
            EXPECT_TRUE(TakeHeard().empty());
            c.set(*fire, false);
            Ticks(1);
            EXPECT_EQ(TakeHeard(), (Heard{kFireStart}));
            Ticks(2);
            EXPECT_TRUE(TakeHeard().empty());
        }
        EXPECT_EQ(sound->Count("UI/PressDisabled"), c.refusals);
        Key(Fire(), false);
        EXPECT_EQ(TakeHeard(), (Heard{kFireEnd}));
    }
}

}  // namespace

namespace {

// A table of test bindings: the actions on other keys, fire on two.
KeyBindings Rebound(bool reloadNeedsButton = true) {
    return KeyBindings({
        {kKeyG, kFireStart, true},
        {kKeyH, kFireStart, true},
        {kKeyB, kReload, reloadNeedsButton},
        {kKeyE, kEvade, true},
        {kKeyTab, testkit::kPauseAction, true},
    });
}

// Rebinding a row moves its action to the new key and off the old one, and
// the texts that name the key name the new one.
TEST_F(HudKeysTest, ARebindMovesTheActionAndTheTextsFollow) {
    // A text the table lacks comes back as it is asked for, filled as the
    // table's texts are.
    const std::string dodge = "Dodge! ({key:Evade})", calibrate = "the pause menu ({key:OnClickPlayerMain_Pause})";
    const std::string shippedDodge = "Dodge! (" + DesktopKeyLabel(Evade()) + ")";
    EXPECT_EQ(GetLocalizedStringForKey(dodge), shippedDodge);
    const KeyBindings rebound = Rebound();
    {
        KeyBindings::Lend lend(rebound);
        // The shipped keys the test table leaves out do nothing.
        for (const KeyBinding &row : KeyBindings::Shipped().Rows())
            if (!rebound.ForKey(row.key)) Tap(row.key);
        EXPECT_TRUE(TakeHeard().empty());
        EXPECT_FALSE(game->GetFrontEnd().IsPaused());
        Tap(kKeyE);
        Tap(kKeyB);
        EXPECT_EQ(TakeHeard(), (Heard{kEvade, kReload}));
        // Two keys of one action share one press: the first let go ends it.
        Key(kKeyG, true);
        Key(kKeyH, true);
        Key(kKeyG, false);
        Key(kKeyH, false);
        EXPECT_EQ(TakeHeard(), (Heard{kFireStart, kFireEnd}));
        EXPECT_EQ(GetLocalizedStringForKey(dodge), "Dodge! (E)");
        EXPECT_EQ(GetLocalizedStringForKey(calibrate), "the pause menu (Tab)");
        // The new pause key pauses in a cinematic too, and resumes.
        game->GetFrontEnd().GetLetterBox().Enable(true);
        Tap(KeyBindings::Shipped().KeysFor(testkit::kPauseAction).front());
        EXPECT_FALSE(game->GetFrontEnd().IsPaused());
        Tap(kKeyTab);
        EXPECT_TRUE(game->GetFrontEnd().IsPaused());
        Tap(kKeyTab);
        EXPECT_FALSE(game->GetFrontEnd().IsPaused());
        game->GetFrontEnd().GetLetterBox().Enable(false);
        TakeHeard();
    }
    // The shipped table back: so are its keys and its texts.
    EXPECT_EQ(GetLocalizedStringForKey(dodge), shippedDodge);
    Tap(Evade());
    EXPECT_EQ(TakeHeard(), (Heard{kEvade}));
}

// A key that needs no shown button sends its action itself while none is
// shown (no press, no sound, no tap), and presses the button while it is
// there; under every gate of the HUD it does nothing.
TEST_F(HudKeysTest, AKeyThatNeedsNoButtonActsWithNoneShown) {
    const KeyBindings rebound = Rebound(false);
    KeyBindings::Lend lend(rebound);
    Widget("KeyReload")->SetVisible(false);
    sound->played.clear();
    Tap(kKeyB);
    EXPECT_EQ(TakeHeard(), (Heard{kReload}));
    EXPECT_TRUE(sound->played.empty());
    // Its action goes on the release, and not after another key lifted it.
    Key(kKeyB, true);
    EXPECT_TRUE(TakeHeard().empty());
    Tap(kKeyUp);
    Key(kKeyB, false);
    EXPECT_TRUE(TakeHeard().empty());
    // A key that needs its button does nothing without it.
    Widget("KeyEvade")->SetVisible(false);
    Tap(kKeyE);
    EXPECT_TRUE(TakeHeard().empty());
    Widget("KeyEvade")->SetVisible(true);

    const struct {
        const char *gate;
        std::function<void(bool)> set;
    } gates[] = {
        {"dead", [this](bool on) { player->dead = on; }},
        {"input off", [this](bool on) { player->inputEnabled = !on; }},
        {"letterbox", [this](bool on) { game->GetFrontEnd().GetLetterBox().Enable(on); }},
        {"paused", [this](bool on) { game->GetFrontEnd().Pause(on); }},
    };
    for (const auto &g : gates) {
        SCOPED_TRACE(g.gate);
        g.set(true);
        Tap(kKeyB);
        // Pressed before the gate, let go behind it: nothing either.
        g.set(false);
        Key(kKeyB, true);
        g.set(true);
        Key(kKeyB, false);
        EXPECT_TRUE(TakeHeard().empty());
        g.set(false);
    }
    Widget("KeyReload")->SetVisible(true);
    Tap(kKeyB);
    EXPECT_EQ(TakeHeard(), (Heard{kReload}));
}

}  // namespace
