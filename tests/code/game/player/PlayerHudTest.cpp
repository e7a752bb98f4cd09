/*
 * Drives a live player against hand-made widgets, weapons, bosses and pickups, and checks what
 * reaches the heads-up display. The fixture first registers the test types with the widget and
 * object factories, and the tests then make widgets under the names the player addresses. A test
 * puts the player or weapon in a known state, calls the update or sends the message itself instead
 * of ticking the game, and reads back text, colour, fill or visibility. Fixture state such as the
 * sound log, printed lines and statistics is built anew for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/game/level/OrthoPass.h"
#include "code/game/player/PlayerKit.h"
#include "code/game/save/StatsTracker.h"

using namespace playertest;

namespace {

// A widget that notes the messages the player sends it.
class RecordingWidget : public UIElement {
public:
    // The handlers are bound to this object's address, and the names must match the messages
    // exactly, or nothing is recorded.
    explicit RecordingWidget(Properties &props) : UIElement(props) {
        HandleMessage("SetText", fastdelegate::MakeDelegate(this, &RecordingWidget::OnSetText));
        HandleMessage("Print", fastdelegate::MakeDelegate(this, &RecordingWidget::OnPrint));
        HandleMessage("UpdateFillPercentage", fastdelegate::MakeDelegate(this, &RecordingWidget::OnFill));
    }
    // Keeps just the latest text, while prints and fills grow by one entry per message, so their
    // sizes show how many messages came.
    void OnSetText(Properties &p) { p.Get<std::string>("text", text); }
    void OnPrint(Properties &p) {
        std::string t;
        p.Get<std::string>("text", t);
        prints.push_back(t);
    }
    void OnFill(Properties &p) {
        // Stays -1 when the message carries no fill, which no real share between 0 and 1 can be
        // mistaken for.
        float f = -1.0f;
        p.Get<float>("FillPercentage", f);
        fills.push_back(f);
    }
    std::string text;
    std::vector<std::string> prints;
    std::vector<float> fills;
};

// A widget that counts its draws.
class CountingWidget : public UIElement {
public:
    explicit CountingWidget(Properties &props) : UIElement(props) {}
    // Does not call the base, so the widget puts no pixels on the screen and cannot disturb a test
    // that reads the frame.
    void Draw() override { ++draws; }
    int draws = 0;
};

// An object with health for the boss meter.
class Boss : public GameObject {
public:
    // Health comes as a float and loses its fraction; a bag without "health" gives a boss with
    // none.
    explicit Boss(Properties &props) : GameObject(props) {
        float h = 0.0f;
        props.Get<float>("health", h);
        health = int(h);
    }
    // Does nothing, so health changes only where a test writes it.
    void OnFrameTick() override {}
    bool HasHealth() const override { return true; }
    int GetHealth() const override { return health; }
    int health = 0;
};

class PlayerHudTest : public PlayerTest {
protected:
    void SetUp() override {
        // Must come first: it builds the module and the game whose factories are used below.
        PlayerTest::SetUp();
        module->resources.widgets.factory.Register("RecordingWidget", &NewUIElement<RecordingWidget>);
        module->resources.widgets.factory.Register("CountingWidget", &NewUIElement<CountingWidget>);
        game->objects.factory.Register("Boss", &NewFromProperties<GameObject, Boss>);
    }
    // The resource call fills a pointer to the base type, so the result is cast back; a widget of
    // another class would come out null.
    boost::shared_ptr<RecordingWidget> MakeRecorder(const std::string &widgetName) {
        Properties p;
        p.Set("classname", "RecordingWidget");
        p.Set("name", widgetName);
        boost::shared_ptr<UIElement> widget;
        module->resources.CreateResource(widget, p);
        return boost::dynamic_pointer_cast<RecordingWidget>(widget);
    }
    boost::shared_ptr<Boss> SpawnBoss(const std::string &bossName, float health) {
        Properties p;
        p.Set("classname", "Boss");
        p.Set("name", bossName);
        p.Set("health", health);
        return boost::dynamic_pointer_cast<Boss>(game->objects.Instance(p));
    }
    // Alpha is expected to be 1 for every colour, so a tint must not make the widget see-through.
    static void ExpectColor(const UIElement &w, float r, float g, float b) {
        EXPECT_FLOAT_EQ(w.color[0], r);
        EXPECT_FLOAT_EQ(w.color[1], g);
        EXPECT_FLOAT_EQ(w.color[2], b);
        EXPECT_FLOAT_EQ(w.color[3], 1.0f);
    }
};

TEST_F(PlayerHudTest, HealthShowsInThreeCharactersAndItsColour) {
    boost::shared_ptr<UIElement> panel = MakeWidget("pui_health");
    boost::shared_ptr<RecordingWidget> text = MakeRecorder("pui_health_text");
    boost::shared_ptr<UIElement> inner = MakeWidget("pui_health_icon");
    // The icon hangs under the panel to show that the colour reaches children as well as the panel
    // itself.
    panel->AddChild(inner);
    boost::shared_ptr<Player> player = SpawnPlayer();
    // The values sit on both sides of each colour limit: 76 is still teal and 75 already yellow,
    // 26 still yellow and 25 already red. Shorter numbers are padded on the left, so 7 becomes two
    // spaces and "7".
    struct Case {
        int health;
        const char *text;
        float r, g, b;
    } cases[] = {{100, "100", 0, 0.55f, 0.55f}, {76, " 76", 0, 0.55f, 0.55f}, {75, " 75", 1, 1, 0},
                 {26, " 26", 1, 1, 0},          {25, " 25", 1, 0, 0},          {7, "  7", 1, 0, 0},
                 {0, "  0", 1, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.health);
        player->health = c.health;
        player->UpdateHealthUI();
        EXPECT_EQ(text->text, c.text);
        ExpectColor(*panel, c.r, c.g, c.b);
        ExpectColor(*inner, c.r, c.g, c.b);
    }
}

// The panel "pui_health" is left out on purpose; the update has to get past it and still renew the
// text.
TEST_F(PlayerHudTest, AMissingHealthWidgetChangesNothingElse) {
    boost::shared_ptr<RecordingWidget> text = MakeRecorder("pui_health_text");
    boost::shared_ptr<Player> player = SpawnPlayer();
    player->health = 42;
    player->UpdateHealthUI();
    EXPECT_EQ(text->text, " 42");
}

TEST_F(PlayerHudTest, AmmunitionTextsAndPanel) {
    boost::shared_ptr<UIElement> panel = MakeWidget("pui_ammo");
    boost::shared_ptr<UIElement> inf = MakeWidget("pui_ammo_inf");
    boost::shared_ptr<RecordingWidget> text = MakeRecorder("pui_ammo_text");
    boost::shared_ptr<UIElement> reload = MakeWidget("pui_button_reload_01");
    boost::shared_ptr<Player> player = SpawnPlayer();

    // With no weapon in hand, both the reload button and the ammunition panel are hidden.
    player->UpdateWeaponUI();
    EXPECT_FALSE(reload->visible);
    EXPECT_FALSE(panel->visible);

    boost::shared_ptr<Weapon> gun = Give(*player, WeaponBag("machinegun"));
    ASSERT_TRUE(gun);
    player->SetCurrentWeapon(gun.get());
    // A full magazine of 30 with 90 bullets in reserve; the steps below change one of these fields
    // at a time, each building on the state before.
    gun->magazineSize = 30;
    gun->magazineCount = 30;
    gun->ammoPerShot = 1;
    gun->infiniteAmmo = false;
    gun->ammoType = Bullets;
    player->SetAmmoCountForType(Bullets, 90);

    // Nothing is renewed until the weapon asks.
    gun->ammoDisplayDirty = false;
    // A marker the player would never write: if it survives the update, no text message was sent.
    // The reload button is shown all the same, so it does not wait for the dirty flag.
    text->text = "unchanged";
    player->UpdateWeaponUI();
    EXPECT_EQ(text->text, "unchanged");
    EXPECT_TRUE(reload->visible);

    // Two calls are needed in this order: the weapon's marks its display as dirty, and the
    // player's then renews the widgets and clears the mark.
    gun->UpdateWeaponUI();
    player->UpdateWeaponUI();
    EXPECT_FALSE(gun->ammoDisplayDirty);
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(text->text, std::to_string(gun->GetDisplayMagazineCount()) + " / 90");
    EXPECT_FALSE(inf->visible);
    ExpectColor(*panel, 0, 0.55f, 0.55f);

    // The panel turns red on an empty magazine even though 90 bullets are still in reserve.
    gun->magazineCount = 0;
    gun->UpdateWeaponUI();
    player->UpdateWeaponUI();
    ExpectColor(*panel, 1, 0, 0);

    // The reserve number gives way to spaces, and the separate infinity widget is shown.
    gun->infiniteAmmo = true;
    gun->UpdateWeaponUI();
    player->UpdateWeaponUI();
    EXPECT_EQ(text->text, std::to_string(gun->GetDisplayMagazineCount()) + " /      ");
    EXPECT_TRUE(inf->visible);

    // A weapon without a magazine shows no text at all. The panel goes back to teal although the
    // count is still 0, so the red warning depends on there being a magazine to empty.
    gun->magazineSize = 0;
    gun->UpdateWeaponUI();
    player->UpdateWeaponUI();
    EXPECT_EQ(text->text, "");
    EXPECT_TRUE(inf->visible);
    ExpectColor(*panel, 0, 0.55f, 0.55f);
}

// The change-weapon button is lit exactly when a press would change weapon:
// another weapon holds enough to fire, whatever the one in hand holds. It
// follows ammunition taken for the other weapon at once.
TEST_F(PlayerHudTest, TheChangeButtonIsLitWheneverAnotherWeaponCanFire) {
    boost::shared_ptr<UIElement> button = MakeWidget("switch_button");
    boost::shared_ptr<Player> player = SpawnPlayer();
    // Both weapons name the same button as their interface and use one round a shot, so a single
    // round, loaded or in reserve, is enough to fire.
    auto gun = [&](const char *name, AmmoType kind) {
        Properties bag = WeaponBag(name);
        bag.Set("interface", "switch_button");
        bag.Set<float>("magazine_size", 10.0f);
        bag.Set<float>("per_shot_ammo_reduction", 1.0f);
        bag.Set("ammo_type", kind == Bullets ? "bullets" : "shells");
        return Give(*player, bag);
    };
    boost::shared_ptr<Weapon> minigun = gun("machinegun", Bullets);
    boost::shared_ptr<Weapon> shotgun = gun("shotgun", Shells);
    ASSERT_TRUE(minigun && shotgun);
    // Loaded rounds and reserve both count. In the first case the shotgun's magazine is empty but
    // 28 shells are in reserve, so the button is lit; in the second, 2 loaded shells do it with no
    // reserve. In the third the minigun's 5 and 40 do not help, since it is the one in hand.
    struct Case {
        const char *what;
        int minigunLoaded, bullets, shotgunLoaded, shells;
        bool lit;
    };
    const Case cases[] = {
        {"the minigun in hand empty, the shotgun loaded", 0, 0, 0, 28, true},
        {"both can fire", 5, 0, 2, 0, true},
        {"only the minigun in hand can fire", 5, 40, 0, 0, false},
        {"neither can fire", 0, 0, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set again each round, because the expected results hold only with the minigun in hand.
        player->SetCurrentWeapon(minigun.get());
        minigun->magazineCount = c.minigunLoaded;
        shotgun->magazineCount = c.shotgunLoaded;
        player->SetAmmoCountForType(Bullets, c.bullets);
        player->SetAmmoCountForType(Shells, c.shells);
        player->UpdateWeaponUI();
        EXPECT_EQ(!button->dimmed, c.lit);
    }
    // Shells taken while the empty minigun is in hand light it without a
    // change to the minigun's own display.
    player->SetCurrentWeapon(minigun.get());
    // Starts from a state where neither weapon can fire, so the button is known to be dim before
    // the shells arrive.
    minigun->magazineCount = 0;
    player->SetAmmoCountForType(Bullets, 0);
    shotgun->magazineCount = 0;
    player->SetAmmoCountForType(Shells, 0);
    player->UpdateWeaponUI();
    ASSERT_TRUE(button->dimmed);
    // Cleared after the set-up, so a renewal left over from it cannot be what lights the button.
    minigun->ammoDisplayDirty = false;
    player->AddAmmo(Shells, 28);
    player->UpdateWeaponUI();
    EXPECT_FALSE(button->dimmed);
}

TEST_F(PlayerHudTest, BossMeterFollowsTheRegisteredHealth) {
    boost::shared_ptr<UIElement> meter = MakeWidget("boss_meter_01");
    boost::shared_ptr<RecordingWidget> fill = MakeRecorder("boss_meter_fill_01");
    // Hidden beforehand, so that its being visible later can only be owed to the set-up message.
    meter->SetVisible(false);
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<Boss> boss = SpawnBoss("boss", 500);

    Properties p;
    p.Set("name", "boss");
    player->RecvMessage("SetupBossMeter", p);
    EXPECT_TRUE(meter->visible);
    ASSERT_EQ(fill->fills.size(), 1u);
    EXPECT_FLOAT_EQ(fill->fills.back(), 1.0f);

    // 250 left of the registered 500 gives a fill of 0.5.
    boss->health = 250;
    player->TickBossMeter();
    EXPECT_FLOAT_EQ(fill->fills.back(), 0.5f);
    player->TickBossMeter();
    EXPECT_EQ(fill->fills.size(), 2u);  // no change, no message
    // Fallen, and still lying there: the bar runs out and the meter stays
    // until the boss is gone.
    boss->health = -20;
    // The fill stops at 0 instead of following -20 / 500 below it. This is the third message,
    // after 1.0 and 0.5.
    player->TickBossMeter();
    EXPECT_FLOAT_EQ(fill->fills.back(), 0.0f);
    EXPECT_TRUE(meter->visible);
    EXPECT_EQ(player->bossMeterObjects.size(), 1u);
    player->TickBossMeter();
    EXPECT_EQ(fill->fills.size(), 3u);
    EXPECT_TRUE(meter->visible);

    game->objects.Release(boss);
    // The test's own pointer must go too, since it would keep the boss alive after the manager's
    // release.
    boss.reset();
    player->TickBossMeter();
    EXPECT_FALSE(meter->visible);
    // Both sums return to 0 with the last boss, so a later fight does not start from the old
    // total.
    EXPECT_EQ(player->bossMeterTotalHealth, 0);
    EXPECT_EQ(player->bossMeterShownHealth, 0);
}

TEST_F(PlayerHudTest, TwoBossesSumTheirHealth) {
    boost::shared_ptr<RecordingWidget> fill = MakeRecorder("boss_meter_fill_01");
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<Boss> big = SpawnBoss("big", 300);
    boost::shared_ptr<Boss> small = SpawnBoss("small", 100);
    Properties a, b;
    a.Set("name", "big");
    b.Set("name", "small");
    player->RecvMessage("SetupBossMeter", a);
    player->RecvMessage("SetupBossMeter", b);
    EXPECT_EQ(player->bossMeterTotalHealth, 400);
    // The fallen boss still counts in the total: 300 left of 400 gives 0.75, not a full bar for
    // the survivor.
    small->health = 0;
    player->TickBossMeter();
    EXPECT_FLOAT_EQ(fill->fills.back(), 0.75f);
}

// Three refusals: a message with no name, a name no object has, and a boss whose health is already
// 0. None may show the meter or enter the list, and the missing name must also print an error.
TEST_F(PlayerHudTest, BossMeterRefusesWhatItCannotShow) {
    boost::shared_ptr<UIElement> meter = MakeWidget("boss_meter_01");
    meter->SetVisible(false);
    boost::shared_ptr<Player> player = SpawnPlayer();
    SpawnBoss("dead", 0);
    Properties none;
    player->RecvMessage("SetupBossMeter", none);
    EXPECT_NE(Printed().find("ERROR: Missing required property 'name'"), std::string::npos);
    Properties unknown, dead;
    unknown.Set("name", "nobody");
    dead.Set("name", "dead");
    player->RecvMessage("SetupBossMeter", unknown);
    player->RecvMessage("SetupBossMeter", dead);
    EXPECT_FALSE(meter->visible);
    EXPECT_TRUE(player->bossMeterObjects.empty());
}

TEST_F(PlayerHudTest, WhilePausedTheFlashDrawsAndTheHudDoesNot) {
    Properties p;
    p.Set("classname", "CountingWidget");
    p.Set("name", "PlayerMain");
    boost::shared_ptr<UIElement> made;
    module->resources.CreateResource(made, p);
    boost::shared_ptr<CountingWidget> root = boost::dynamic_pointer_cast<CountingWidget>(made);
    ASSERT_TRUE(root);
    Properties props;
    // Ties the player to the counting widget as the root of its display, which is why the widget
    // is made before the player.
    props.Set("ui", std::string("PlayerMain"));
    boost::shared_ptr<Player> player = SpawnPlayer(props);
    // Pure red, started and ticked once before drawing, so that the flash is already under way in
    // both passes.
    player->flashFader.red = 1.0f;
    player->flashFader.green = player->flashFader.blue = 0.0f;
    player->flashFader.StartFadeIn(0.2f);
    player->flashFader.Tick();

    Properties none;
    // Paused has to come first: the draw count is not reset between passes, so it reads 0 and then
    // 1.
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        game->paused = paused;
        // Cleared to black, and the root widget draws nothing, so red in the pixel below comes
        // from the flash.
        gGfx->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gGfx->FrameBegin();
        OrthoBegin();
        SendGameEvent("DrawUIElements", none);
        player->DrawHud();
        OrthoEnd();
        // The red flash covers the screen either way.
        EXPECT_GT((FramePixel(160, 240) >> 24) & 0xff, 100u);
        EXPECT_EQ(root->draws, paused ? 0 : 1);
    }
}

TEST_F(PlayerHudTest, ButtonsDimAndTheCheckpointNoticeShows) {
    boost::shared_ptr<UIElement> fire1 = MakeWidget("pui_button_fire_01");
    boost::shared_ptr<UIElement> fire2 = MakeWidget("pui_button_fire_02");
    // Just the second evade button exists here, so dimming it must not depend on finding the
    // first.
    boost::shared_ptr<UIElement> evade2 = MakeWidget("pui_button_evade_02");
    boost::shared_ptr<RecordingWidget> checkpoint = MakeRecorder("CheckpointMessage");
    boost::shared_ptr<Player> player = SpawnPlayer();
    player->DimFireButton(true);
    EXPECT_TRUE(fire1->dimmed);
    EXPECT_TRUE(fire2->dimmed);
    player->DimFireButton(false);
    EXPECT_FALSE(fire1->dimmed);
    player->DimEvadeButton(true);
    EXPECT_TRUE(evade2->dimmed);
    player->RecvMessage("ShowCheckpointMessage");
    ASSERT_EQ(checkpoint->prints.size(), 1u);
    // The text is the localisation key itself, as the test loads no translations.
    EXPECT_EQ(checkpoint->prints[0], "CHECKPOINT_REACHED");
}


// A null type or a negative amount leaves that key out of the bag, which lets a test reach the
// player's defaults; an amount of 0 is still written.
Properties PickupBag(const char *type, float amount = -1.0f, bool secret = false) {
    Properties p;
    if (type) p.Set("type", std::string(type));
    if (amount >= 0.0f) p.Set("amount", amount);
    if (secret) p.Set("IsSecret", true);
    return p;
}

// Carries nothing but its bag; the tests hand it straight to the player, so no touching or ticking
// is involved.
class Pickup : public GameObject {
public:
    explicit Pickup(Properties &p) : GameObject(p) {}
    void OnFrameTick() override {}
};

TEST_F(PlayerHudTest, HealthPickupsAddUpToTheCapAndSecretsAreCountedApart) {
    boost::shared_ptr<RecordingWidget> messages = MakeRecorder("PlayerMessages");
    boost::shared_ptr<RecordingWidget> checkpoint = MakeRecorder("CheckpointMessage");
    boost::shared_ptr<RecordingWidget> healthText = MakeRecorder("pui_health_text");
    boost::shared_ptr<Player> player = SpawnPlayer();
    StatsTracker &stats = game->stats;
    // 85 + 30 is held at the cap of 100, and 50 + 12.9 drops its fraction to 62. The third bag has
    // no amount, and 10 rising to 35 shows a default of 25.
    struct Case {
        int before;
        float amount;
        bool secret;
        int after;
    } cases[] = {{85, 30.0f, false, 100}, {50, 12.9f, false, 62}, {10, -1.0f, true, 35}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        player->health = c.before;
        Properties bag = PickupBag("health", c.amount, c.secret);
        Pickup item(bag);
        player->TakePickup(item, game.get());
        EXPECT_EQ(player->health, c.after);
        // Pads to three characters. The subtraction is unsigned, so an expected health of four
        // digits would wrap round to a huge count.
        EXPECT_EQ(healthText->text, std::to_string(c.after).insert(0, 3 - std::to_string(c.after).size(), ' '));
    }
    // The secret is left out of the items taken. It adds a notice on the checkpoint widget, yet
    // still prints its ordinary message, which makes three.
    EXPECT_EQ(stats.itemsTaken, 2u);
    EXPECT_EQ(stats.secretsTaken, 1u);
    EXPECT_EQ(checkpoint->prints, std::vector<std::string>{"PICKUP_SECRET"});
    ASSERT_EQ(messages->prints.size(), 3u);
    EXPECT_EQ(Sounds()[0], "Player/Pickup/Health");
    EXPECT_TRUE(player->flashFader.active);
    EXPECT_FLOAT_EQ(player->flashFader.blue, 0.5f);
    EXPECT_FLOAT_EQ(player->flashFader.rate, 0.2f);
}

TEST_F(PlayerHudTest, PickupTextsFallBackWhenTheLocalisationCannotTakeTheAmount) {
    boost::shared_ptr<RecordingWidget> messages = MakeRecorder("PlayerMessages");
    boost::shared_ptr<Player> player = SpawnPlayer();
    // Emptied first, so the default 30 shells fit under the fixture's cap of 50 and the count
    // shows the whole gift.
    player->SetAmmoCountForType(Shells, 0);
    // No localisation: the keys come back as themselves.
    Properties ammo = PickupBag("ammo");
    Pickup shells(ammo);
    player->TakePickup(shells, game.get());
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 30u);
    ASSERT_EQ(messages->prints.size(), 1u);
    EXPECT_EQ(messages->prints[0], "You picked up 30 ammo");
    EXPECT_NE(Printed().find("WARNING: localized key \"PICKUP_SHELLS\" not defined"), std::string::npos);

    Properties health = PickupBag("health", 12.5f);
    Pickup medkit(health);
    player->health = 10;
    player->TakePickup(medkit, game.get());
    // The message keeps the fraction that the health loses: 10 + 12.5 is stored as 22.
    EXPECT_EQ(messages->prints.back(), "You picked up 12.5 health");
    EXPECT_EQ(player->health, 22);
}

TEST_F(PlayerHudTest, APickupWithoutATypeGivesNothing) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    player->health = 40;
    StatsTracker &stats = game->stats;
    // Carries an amount but no type; the 50 must not be taken for health, counted as an item or
    // give a sound.
    Properties bag = PickupBag(nullptr, 50.0f);
    Pickup item(bag);
    player->TakePickup(item, game.get());
    EXPECT_EQ(player->health, 40);
    EXPECT_EQ(stats.itemsTaken, 0u);
    EXPECT_TRUE(Sounds().empty());
}

}  // namespace

// Healths a script gives may be as large as an int holds: their sum is
// not, and the meter still fills by the share left. A boss sent again keeps
// its one place (the meter looks at every one each tick).
TEST_F(PlayerHudTest, TheBossMetersSumHoldsAnyHealthsAndEachBossOnce) {
    boost::shared_ptr<RecordingWidget> fill = MakeRecorder("boss_meter_fill_01");
    boost::shared_ptr<Player> player = SpawnPlayer();
    std::vector<boost::shared_ptr<Boss>> bosses;
    for (const char *name : {"a", "b", "c"}) {
        // A billion passes through the float unchanged, being 1953125 times 512, and fits an int.
        bosses.push_back(SpawnBoss(name, 1000000000));
        Properties p;
        p.Set("name", std::string(name));
        // Only the first of the thousand messages for a boss may count; were each one added, the
        // list would hold 3000 entries.
        for (int i = 0; i < 1000; ++i) player->RecvMessage("SetupBossMeter", p);
    }
    EXPECT_EQ(player->bossMeterObjects.size(), 3u);
    // Three billion is beyond a 32-bit int, whose largest value is 2147483647, so the total needs
    // a wider type.
    EXPECT_EQ(player->bossMeterTotalHealth, 3000000000LL);
    // Two billion left of three gives two thirds; the small tolerance allows for float rounding.
    bosses[0]->health = 0;
    player->TickBossMeter();
    EXPECT_NEAR(fill->fills.back(), 2.0f / 3.0f, 1e-5f);
}
