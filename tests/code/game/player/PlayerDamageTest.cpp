/*
 * Sends damage messages and cheat events to a spawned player and checks what changes on the
 * player, the camera, the widgets, the sounds and the game double. A hit that lands writes its
 * result back into the message's own payload as "damageTaken" and raises PlayerTookDamage; a hit
 * that is ignored does neither, which is how the tests tell the two apart. A hit that brings
 * health to zero goes on into the death, seen through the calls noted by the double and the Died
 * event. The table tests reuse one player for all their rows, so the state a row depends on has to
 * be put back before the next hit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/game/player/PlayerDamageKit.h"

using namespace playertest;

namespace {

// A "Died" listener.
class DeathLog : public EventClient<Properties> {
public:
    void OnDied(Properties &) { ++deaths; }
    // A count rather than a flag, so that a second death would show.
    int deaths = 0;
};

// The damage taken is multiplier times damage with the fraction dropped, but at least 1; the flash
// length uses the product before that rounding, at three ticks a point. For 0.5 x 7 the product is
// 3.5: health loses 3, and the flash fades by 1/10.5 a tick. A payload without damage counts as 5.
TEST_F(PlayerDamageTest, AHitTakesTheScaledDamageAtLeastOneAndFlashesRedForItsLength) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    const float kNoFlash = -1.0f;
    // Has to differ from the real damages in the table, of which one is negative.
    const float kNoDamageKey = -1000.0f;
    struct Row {
        float multiplier;
        float damage;  // kNoDamageKey: the payload has none
        int taken;
        float flashRate;  // per tick, from the raw product
    } rows[] = {
        {1.0f, 0.5f, 1, 1.0f / 1.5f},
        {0.5f, 7.0f, 3, 1.0f / 10.5f},
        {2.0f, 5.0f, 10, 1.0f / 30.0f},
        {1.0f, kNoDamageKey, 5, 1.0f / 15.0f},
        {1.0f, 0.001f, 1, 1.0f / 0.003f},
        // A hit of no strength still takes 1, and shows no flash that could never fade.
        {0.0f, 5.0f, 1, kNoFlash},
        {1.0f, -3.0f, 1, kNoFlash},
    };
    for (const Row &row : rows) {
        // Without these resets, health lost, a running flash or an event kept from the row before
        // would be counted against this one.
        player->health = 100;
        player->damageMultiplier = row.multiplier;
        player->flashFader = ScreenFader();
        tookDamage.payloads.clear();
        Properties payload;
        if (row.damage != kNoDamageKey) payload.Set("damage", row.damage);
        payload.Set("damageTaken", 99.0f);  // replaced
        player->RecvMessage("TakeDamage", payload);

        float taken = 0.0f;
        EXPECT_TRUE(payload.Get<float>("damageTaken", taken));
        EXPECT_EQ(taken, float(row.taken)) << row.multiplier << " x " << row.damage;
        EXPECT_EQ(player->health, 100 - row.taken);
        // Stops the test here on a wrong count, since the lines below index the first payload.
        ASSERT_EQ(tookDamage.payloads.size(), 1u);
        float reported = 0.0f;
        EXPECT_TRUE(tookDamage.payloads[0].Get<float>("damageTaken", reported));
        EXPECT_EQ(reported, float(row.taken));
        if (row.flashRate == kNoFlash) {
            EXPECT_FALSE(player->flashFader.active) << row.multiplier << " x " << row.damage;
        } else {
            EXPECT_TRUE(player->flashFader.active);
            EXPECT_FLOAT_EQ(player->flashFader.rate, row.flashRate);
            EXPECT_EQ(player->flashFader.red, 1.0f);
            EXPECT_EQ(player->flashFader.green, 0.0f);
            EXPECT_EQ(player->flashFader.blue, 0.0f);
        }
    }

    // A flash falls to nothing by its rate: 2 x 5 x 3 = 30 ticks.
    player->damageMultiplier = 2.0f;
    Hit(*player, 5.0f);
    // Looks at 29 and 31 ticks and not at 30 itself, where rounding in the repeated fade step
    // could decide the result.
    game->Tick(29);
    EXPECT_TRUE(player->flashFader.active);
    game->Tick(2);
    EXPECT_FALSE(player->flashFader.active);
}

TEST_F(PlayerDamageTest, NothingLandsInCoverInTheMiddleOfADodgeOrInGodMode) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    struct Row {
        float dodge;
        float cover;
        bool god;
        bool lands;
    } rows[] = {
        {1.0f, 0.0f, false, true},   // no dodge running
        {0.05f, 0.0f, false, true},  // its edges land
        {0.95f, 0.0f, false, true},
        {0.0f, 0.0f, false, true},
        {0.06f, 0.0f, false, false},
        {0.5f, 0.0f, false, false},
        {0.94f, 0.0f, false, false},
        {1.0f, 0.00001f, false, false},  // still moving into cover
        {1.0f, 1.0f, false, false},
        {1.0f, 0.0f, true, false},
    };
    for (const Row &row : rows) {
        player->health = 100;
        player->godMode = row.god;
        Camera().dodgeFrac = row.dodge;
        Camera().coverFrac = row.cover;
        tookDamage.payloads.clear();
        Properties payload = Hit(*player, 10.0f);
        float taken = 0.0f;
        // Get returns whether the key is there, so a missing "damageTaken" is the sign that the
        // hit was ignored.
        EXPECT_EQ(payload.Get<float>("damageTaken", taken), row.lands) << row.dodge << " " << row.cover;
        EXPECT_EQ(player->health, row.lands ? 90 : 100) << row.dodge << " " << row.cover;
        EXPECT_EQ(tookDamage.payloads.size(), row.lands ? 1u : 0u);
        EXPECT_EQ(player->flashFader.active, row.lands);
        // A flash left running would make the next row look as if its hit had landed.
        player->flashFader = ScreenFader();
    }
}

// Under the cinematic bars (a caption, a boss's entrance, the closing
// caption of a level) the player cannot answer: nothing lands.
TEST_F(PlayerDamageTest, NothingLandsWhileTheCinematicBarsAreIn) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    // No dodge running and no cover, so the bars are the only thing changed between the two hits.
    Camera().dodgeFrac = 1.0f;
    Camera().coverFrac = 0.0f;
    // Bars in first, then out, on the same player: the protection must end with the bars.
    for (const bool bars : {true, false}) {
        player->health = 100;
        hooks->letterBoxed = bars;
        tookDamage.payloads.clear();
        Properties payload = Hit(*player, 10.0f);
        float taken = 0.0f;
        EXPECT_EQ(payload.Get<float>("damageTaken", taken), !bars) << "bars " << bars;
        EXPECT_EQ(player->health, bars ? 100 : 90) << "bars " << bars;
        EXPECT_EQ(tookDamage.payloads.size(), bars ? 0u : 1u) << "bars " << bars;
        player->flashFader = ScreenFader();
    }
}

// Each axis of the kick is the fixed range value, times a quarter for a light kick, times the
// direction given for that axis, or 1 when none is given. In the last row z is 4 x 0.25 x 2 = 2,
// while x and y are only quartered.
TEST_F(PlayerDamageTest, AHitKicksTheViewByItsDirectionsAndHurts) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    // A fixed kick range makes the kick exact.
    Camera().SetSlashKickMinMax(Vector3(2, 3, 4), Vector3(2, 3, 4));
    struct Row {
        bool light;
        const char *axis;
        float value;
        Vector3 kick;
    } rows[] = {
        {false, nullptr, 0.0f, Vector3(2, 3, 4)},
        {true, nullptr, 0.0f, Vector3(0.5f, 0.75f, 1.0f)},
        {false, "dirx", 0.0f, Vector3(0, 3, 4)},
        {false, "diry", -1.0f, Vector3(2, -3, 4)},
        {true, "dirz", 2.0f, Vector3(0.5f, 0.75f, 2.0f)},
    };
    // Runs on across the rows, as the sound log is not cleared between them: each hit must add
    // exactly one cry.
    int pains = 0;
    for (const Row &row : rows) {
        player->health = 100;
        Properties payload;
        payload.Set("damage", 1.0f);
        if (row.light) payload.Set("kicklight", true);
        if (row.axis) payload.Set(row.axis, row.value);
        player->RecvMessage("TakeDamage", payload);
        EXPECT_EQ(Camera().slashKick.x, row.kick.x);
        EXPECT_EQ(Camera().slashKick.y, row.kick.y);
        EXPECT_EQ(Camera().slashKick.z, row.kick.z);
        EXPECT_EQ(sound->Count("Player/Pain"), ++pains);
    }

    // A damage of the wrong type is reported and hits for 5.
    capture->Clear();
    player->health = 100;
    Properties payload;
    payload.Set("damage", std::string("lots"));
    player->RecvMessage("TakeDamage", payload);
    EXPECT_EQ(player->health, 95);
    EXPECT_NE(Printed().find("WARNING: PROPERTY 'damage' failed to cast"), std::string::npos);
}

TEST_F(PlayerDamageTest, AKillingHitDiesOnceWithoutPainAndTheHealthStopsAtZero) {
    // Made before the player is spawned and not handed over by the test. Where the health widget
    // is made after the spawn, further down, the test puts it into the player's slot itself.
    boost::shared_ptr<MessageLogWidget> healthText = MakeLogWidget("pui_health_text");
    boost::shared_ptr<UIElement> shake = MakeWidget("pui_button_shake");
    boost::shared_ptr<UIElement> warning = MakeWidget("warning_01");
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<Weapon> gun = Give(*player, WeaponBag("machinegun"));
    ASSERT_TRUE(gun);
    DeathLog died;
    died.Subscribe(player, "Died", fastdelegate::MakeDelegate(&died, &DeathLog::OnDied));
    // A grab and a held trigger are set up here so that the death has something to let go of.
    player->constrictorName = "zombie1";
    player->fireHeld = true;
    // 3 less 10 would be -7; the checks below want the health, and the text shown for it, to stop
    // at 0.
    player->health = 3;
    Sounds().clear();

    Hit(*player, 10.0f);
    EXPECT_EQ(player->dead, 1);
    EXPECT_EQ(player->health, 0);
    // Refreshed before the death, not after it.
    ASSERT_FALSE(healthText->log.empty());
    EXPECT_EQ(healthText->log.back(), "SetText:  0");
    EXPECT_EQ(hooks->calls, Lines{"OnPlayerDied"});
    EXPECT_EQ(died.deaths, 1);
    EXPECT_EQ(sound->Count("Player/Pain"), 0);
    EXPECT_EQ(sound->Count("held Player/Death"), 1);
    EXPECT_TRUE(player->constrictorName.empty());
    EXPECT_FALSE(shake->visible);
    EXPECT_FALSE(warning->visible);
    EXPECT_FALSE(player->fireHeld);
    EXPECT_FALSE(gun->shootingEnabled);
    EXPECT_FALSE(gun->visible);
    EXPECT_GT(Camera().deadFrac, 0.0f);
    // A negative rate means the squeeze on the view is running back out.
    EXPECT_LT(Camera().constrictedRate, 0.0f);

    // The dead take nothing more and die only once.
    Properties again = Hit(*player, 10.0f);
    float taken = 0.0f;
    EXPECT_FALSE(again.Get<float>("damageTaken", taken));
    EXPECT_EQ(died.deaths, 1);
    EXPECT_EQ(sound->Count("held Player/Death"), 1);
    EXPECT_EQ(hooks->calls.size(), 1u);

    // Complete once the fall has ended and the cry has finished.
    game->Tick();
    // Completion needs two things. At this tick neither holds, at the next the fall is over but
    // the cry still plays, and only after the cry is stopped may the flag go up.
    EXPECT_FALSE(player->deathComplete);
    Camera().deadFrac = 1.0f;
    game->Tick();
    EXPECT_FALSE(player->deathComplete);
    player->deathSound->Stop(true);
    game->Tick();
    EXPECT_TRUE(player->deathComplete);
}

// The limit from both sides: 11 less 10 leaves 1 and the player lives, 10 less 10 leaves 0 and the
// player dies.
TEST_F(PlayerDamageTest, ExactlyZeroHealthIsDeath) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    player->health = 11;
    Hit(*player, 10.0f);
    EXPECT_EQ(player->health, 1);
    EXPECT_EQ(player->dead, 0);
    player->health = 10;
    Hit(*player, 10.0f);
    EXPECT_EQ(player->dead, 1);
    EXPECT_EQ(player->health, 0);
}

TEST_F(PlayerDamageTest, AHealthSetBelowZeroTakesAHugeHitWithoutWrappingAndShowsZero) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<MessageLogWidget> healthText = MakeLogWidget("pui_health_text");
    player->widgets[Player::kWidgetHealthText] = healthText;
    // Setting the field does not kill: the death comes with the hit below, which still lands
    // because the dead flag, not the health, shuts hits out.
    player->health = -5;
    player->UpdateHealthUI();
    ASSERT_FALSE(healthText->log.empty());
    EXPECT_EQ(healthText->log.back(), "SetText:  0");
    // Far beyond the range of an int. Even held to the largest int, 2147483647, taking it from -5
    // would pass the smallest one and wrap round to a positive health.
    Hit(*player, 1e30f);
    EXPECT_EQ(player->dead, 1);
    EXPECT_EQ(player->GetHealth(), 0);
    EXPECT_EQ(healthText->log.back(), "SetText:  0");
}

TEST_F(PlayerDamageTest, AKillingHitInAChallengeFailsItAndTheCameraStops) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    game->challenge = true;
    // Starts the camera moving, so that the zero target speed checked below can only come from the
    // death.
    Camera().SetSpeed(3.0f, 0.0f);
    player->health = 5;
    Hit(*player, 50.0f);
    // The double notes the restart before it fails the player's challenge, so the restart comes
    // first even if the death is reported from inside that call.
    EXPECT_EQ(hooks->calls, (Lines{"RestartChallengeEarly", "OnPlayerDied"}));
    EXPECT_EQ(player->dead, 1);
    // What the challenge's failure reports.
    EXPECT_EQ(player->GetHealth(), 0);
    EXPECT_EQ(Camera().targetSpeed, 0.0f);
    EXPECT_EQ(sound->Count("Player/Pain"), 0);
}

TEST_F(PlayerDamageTest, GodModeTogglesWithItsMessagesAndKillsOnlyWhenItComesOn) {
    boost::shared_ptr<MessageLogWidget> messages = MakeLogWidget("PlayerMessages");
    boost::shared_ptr<Player> player = SpawnPlayer();
    SendSystemEvent("GodMode");
    EXPECT_TRUE(player->godMode);
    SendSystemEvent("GodMode");
    EXPECT_FALSE(player->godMode);
    EXPECT_EQ(messages->log, (Lines{"Print:God Mode activated", "Print:God Mode de-activated"}));
    // One call after two toggles: switching off must not kill the enemies again.
    EXPECT_EQ(hooks->calls, Lines{"KillEnemiesCheat"});

    // Only damage is ignored: a grab still takes hold.
    SendSystemEvent("GodMode");
    Properties grab;
    grab.Set("constrictor", "zombie1");
    player->RecvMessage("Constricted", grab);
    EXPECT_EQ(player->constrictorName, "zombie1");
}

TEST_F(PlayerDamageTest, TheRefillCheatFillsUpToTheCapsButRaisesNoDead) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<Weapon> gun = Give(*player, WeaponBag("machinegun"));
    ASSERT_TRUE(gun);
    // Cleared so that the refill itself has to mark the display for redrawing.
    gun->ammoDisplayDirty = false;
    player->health = 12;
    Properties none;
    SendGameEvent("HealthAmmoCheat", none);
    EXPECT_EQ(player->health, 100);
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 50u);
    EXPECT_EQ(player->GetAmmoCountForType(Bullets), 200u);
    EXPECT_EQ(player->GetAmmoCountForType(Cells), 100u);
    EXPECT_TRUE(gun->ammoDisplayDirty);

    // Being dead is kept apart from health: the cheat still leaves 100 health here, yet the dead
    // flag stays up.
    player->Die();
    SendGameEvent("HealthAmmoCheat", none);
    EXPECT_EQ(player->health, 100);
    EXPECT_EQ(player->dead, 1);
}

}  // namespace
