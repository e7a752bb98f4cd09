// The desktop's keys on the HUD, as the game takes them from the queue: a
// level with a player under a HUD of every key's button and the shipped
// pause window.
#include "code/game/ui/HudKeys.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrontEndKit.h"
#include "code/game/player/Player.h"

namespace {

using frontend::FrontEndTest;

// Named apart from the HUD's own widgets, which the player dims by name.
const char *const kKeysLevel =
    "require('PauseMenuSample')\n"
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
        EventClient<Properties>::Subscribe(&game.GetGameEvents(), "Tap",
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
        files.Add("PauseMenuSample.lua", frontend::SourceText("content/scripts/PauseMenuSample.lua"));
        files.Add("level9.lua", kKeysLevel);
        Play();
    }
    void TearDown() override {
        events.reset();
        FrontEndTest::TearDown();
    }
    void Play() {
        events.reset();
        game->LoadLevel("level9", "", 1.0f);
        game->StartLevel();
        Ticks(1);
        ASSERT_FALSE(game->IsPaused());
        player = boost::dynamic_pointer_cast<Player>(game->GetPlayer().lock());
        ASSERT_TRUE(player);
        events.reset(new ButtonEvents(*game));
    }
    void Key(DesktopKey key, bool down) { game->OnKey(key, down); }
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

// Each key presses its button with a press's sounds and events; a key let
// go alone is a tap, as a finger lifted alone is. The aim keys and the
// shake press nothing.
TEST_F(HudKeysTest, EachKeyPressesItsButtonAsAFingerWould) {
    const struct {
        DesktopKey key;
        Heard down, up;
    } cases[] = {
        {kKeyF, {kFireStart}, {kFireEnd, "Tap"}},
        {kKeyLeftCtrl, {kFireStart}, {kFireEnd, "Tap"}},
        {kKeyR, {}, {kReload, "Tap"}},
        {kKeyQ, {}, {kChange, "Tap"}},
        {kKeyShift, {}, {kEvade, "Tap"}},
        {kKeyAimUp, {}, {}},
        {kKeyAimLeft, {}, {}},
        {kKeyShake, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        sound->played.clear();
        Key(c.key, true);
        EXPECT_EQ(TakeHeard(), c.down);
        Ticks(3);
        EXPECT_TRUE(TakeHeard().empty());
        Key(c.key, false);
        EXPECT_EQ(TakeHeard(), c.up);
        const bool pressed = !c.up.empty();
        EXPECT_EQ(sound->Count("UI/PressBegin"), pressed ? 1 : 0);
        EXPECT_EQ(sound->Count("UI/PressAction"), pressed ? 1 : 0);
    }
    // F and Ctrl both fire: one press between them.
    Key(kKeyF, true);
    Key(kKeyLeftCtrl, true);
    Key(kKeyF, false);
    Key(kKeyLeftCtrl, false);
    EXPECT_EQ(TakeHeard(), (Heard{kFireStart, kFireEnd, "Tap"}));
}

// Escape pauses; under the pause window the other keys press nothing and
// Escape presses the window's Resume.
TEST_F(HudKeysTest, EscapePausesAndUnderThePauseWindowResumes) {
    Tap(kKeyEscape);
    EXPECT_TRUE(game->IsPaused());
    EXPECT_TRUE(game->GetMenus().GetPauseMenu().IsPauseMenuVisible());
    TakeHeard();
    for (DesktopKey key : {kKeyF, kKeyR, kKeyQ, kKeyShift}) Tap(key);
    Ticks(2);
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_TRUE(game->IsPaused());
    sound->played.clear();
    Tap(kKeyEscape);
    EXPECT_FALSE(game->IsPaused());
    EXPECT_FALSE(game->GetMenus().GetPauseMenu().IsPauseMenuVisible());
    EXPECT_EQ(sound->Count("UI/PressAction"), 1);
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
        {"letterbox", [](TolvaneGame &g, Player &, bool on) { g.GetLetterBox().Enable(on); }},
    };
    for (const auto &g : gates) {
        SCOPED_TRACE(g.gate);
        g.set(*game, *player, true);
        for (DesktopKey key : {kKeyF, kKeyR, kKeyShift}) Tap(key);
        // Escape pauses in a cinematic too (its caption holds), but not
        // through the HUD.
        const bool cinematic = std::string(g.gate) == "letterbox";
        if (!cinematic) Tap(kKeyEscape);
        EXPECT_TRUE(TakeHeard().empty());
        EXPECT_FALSE(game->IsPaused());
        g.set(*game, *player, false);
    }
    Tap(kKeyR);
    EXPECT_EQ(TakeHeard(), (Heard{kReload, "Tap"}));
}

// Held fire stays pressed through clicks elsewhere and other keys; any
// other key let go lifts every other key's press but fire's.
TEST_F(HudKeysTest, HeldFireOutlastsClicksAndOtherKeysWhichLiftTheRest) {
    Key(kKeyF, true);
    ClickElsewhere();
    Key(kKeyShift, true);
    Key(kKeyAimLeft, true);
    Key(kKeyAimLeft, false);  // lifts the evade key's press: it evades
    EXPECT_EQ(TakeHeard(), (Heard{kFireStart, kEvade}));
    EXPECT_TRUE(Widget("KeyFire")->KeyHolds());
    // Shift, its press lifted, presses nothing more until let go.
    Key(kKeyShift, false);
    Key(kKeyF, false);
    EXPECT_EQ(TakeHeard(), (Heard{kFireEnd, "Tap"}));
    Tap(kKeyShift);
    EXPECT_EQ(TakeHeard(), (Heard{kEvade, "Tap"}));

    // Without fire held, a key let go lifts all: reload goes off, and the
    // release's tap comes once no key presses anything.
    Key(kKeyR, true);
    Key(kKeyQ, true);
    Key(kKeyQ, false);
    EXPECT_EQ(TakeHeard(), (Heard{kChange, kReload, "Tap"}));
    Key(kKeyR, false);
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
             game->Pause(true);
             Ticks(2);
             game->Pause(false);
         },
         {kFireEnd}},
        {"level load", [this] { Play(); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Key(kKeyF, true);
        Key(kKeyShift, true);
        EXPECT_EQ(TakeHeard(), (Heard{kFireStart}));
        c.letGo();
        EXPECT_EQ(TakeHeard(), c.heard);
        // Held on: nothing, not even when fire's button is there to press.
        Ticks(3);
        Key(kKeyShift, false);
        Key(kKeyF, false);
        EXPECT_TRUE(TakeHeard().empty());
        Key(kKeyF, true);
        Key(kKeyF, false);
        EXPECT_EQ(TakeHeard(), (Heard{kFireStart, kFireEnd, "Tap"}));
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
            if (!held) Key(kKeyF, true);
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
        Key(kKeyF, false);
        EXPECT_EQ(TakeHeard(), (Heard{kFireEnd, "Tap"}));
    }
}

}  // namespace
