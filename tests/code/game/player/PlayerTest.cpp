/*
 * Drives a spawned Player by the property bag it is built from, by game and system events, by
 * messages and by ticks that follow the camera. The results are read from the player's own fields,
 * the camera, the HUD widgets, the recorded sounds and the captured output. Script globals are set
 * before the spawn or event that reads them, since a later change would not be seen by that step.
 * The tests on aiming and touching replace the game's trace callback to decide which object lies
 * under a screen point.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <boost/weak_ptr.hpp>

#include "Engine/SystemEvents.h"
#include "PlayerKit.h"
#include "code/game/player/Crosshair.h"

using namespace playertest;

TEST_F(PlayerTest, StartingHealthIsTruncatedAndClamped) {
    // Fractions are dropped and the result is held between 0 and 100: 37.9 gives 37, 1e30 gives
    // 100 and NaN gives 0.
    struct Case {
        float given;
        int health;
    } cases[] = {{150.0f, 100}, {-5.0f, 0}, {37.9f, 37}, {NAN, 0}, {1e30f, 100}};
    for (const Case &c : cases) {
        Properties p;
        p.Set<float>("startingHealth", c.given);
        boost::shared_ptr<Player> player = SpawnPlayer(p);
        ASSERT_TRUE(player);
        EXPECT_EQ(player->GetHealth(), c.health) << c.given;
        // Each case's player leaves the manager before the next one is spawned, so the cases do
        // not meet.
        player->ReleaseFromManager();
    }
    // A value that cannot be read as a number does not stop the spawn: a warning is printed and
    // health starts at the full 100.
    Properties text;
    text.Set("startingHealth", "lots");
    EXPECT_EQ(SpawnPlayer(text)->GetHealth(), 100);
    EXPECT_NE(Printed().find("WARNING: PROPERTY 'startingHealth' failed to cast"), std::string::npos);
}

TEST_F(PlayerTest, AimsWithTheMachineGunReticleWhateverTheLevelAsks) {
    boost::shared_ptr<TestModel> reticle = MakeModel("machinegun_ch");
    // The model asked for exists as well, so the player's choice of the other one cannot be put
    // down to a missing model.
    MakeModel("other_ch");
    Properties p;
    p.Set("classname", "Player");
    p.Set("name", "player1");
    p.Set("crosshair", "other_ch");
    // Instance takes the bag itself, and building the player overwrites its crosshair entry; the
    // checks on p below rely on that.
    game->objects.Instance(p);
    boost::shared_ptr<Player> player = boost::dynamic_pointer_cast<Player>(game->objects.Get("player1"));
    ASSERT_TRUE(player);

    std::string written;
    EXPECT_TRUE(p.Get<std::string>("crosshair", written));
    EXPECT_EQ(written, "machinegun_ch");
    EXPECT_EQ(player->crosshair->controller.GetModel(), reticle);
    EXPECT_EQ(player->crosshair->color.y, 1.0f);
    EXPECT_EQ(player->crosshair->color.w, 0.75f);
}

TEST_F(PlayerTest, RidesTheCameraAndStepsEveryFortyEightUnits) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    std::vector<int> stepTicks;
    // At 10 units a tick the camera is 40 from the start after four ticks and 50 after five, the
    // first distance to reach 48. The step moves the anchor to 50, not to 48, so the next ones
    // fall at 100 and 150, on ticks 10 and 15.
    for (int tick = 1; tick <= 15; ++tick) {
        Camera().Translate(Vector3(10, 0, 0));
        const int before = sound->Count("Player/Step/Normal");
        game->Tick();
        if (sound->Count("Player/Step/Normal") > before) stepTicks.push_back(tick);
    }
    EXPECT_EQ(stepTicks, std::vector<int>({5, 10, 15}));
    EXPECT_EQ(player->transform.position.x, 150.0f);
    EXPECT_EQ(sound->listener.x, 150.0f);

    // A jump re-anchors silently; walking on steps from the new place.
    Camera().Translate(Vector3(100, 0, 0));
    game->Tick();
    // The count is still the three steps from the walk: the move of 100 units in one tick only set
    // the anchor to 250.
    EXPECT_EQ(sound->Count("Player/Step/Normal"), 3);
    Properties bank;
    bank.Set("soundbank", "Player/Step/Metal");
    player->RecvMessage("SetFootstepsSoundbank", bank);
    // Exactly 48 units from the anchor is enough, so the limit itself counts as a step. The anchor
    // is now at 298.
    Camera().Translate(Vector3(48, 0, 0));
    game->Tick();
    EXPECT_EQ(sound->Count("Player/Step/Metal"), 1);

    player->RecvMessage("DisableFootsteps");
    // A move of 60 units is a step and not yet a jump, which is why it can still sound once
    // footsteps are enabled again.
    Camera().Translate(Vector3(60, 0, 0));
    game->Tick();
    EXPECT_EQ(sound->Count("Player/Step/Metal"), 1);
    // The anchor stayed behind: the first step after enabling comes at once.
    player->RecvMessage("EnableFootsteps");
    game->Tick();
    EXPECT_EQ(sound->Count("Player/Step/Metal"), 2);
}

TEST_F(PlayerTest, TheDifficultyChoosesTheDamageMultiplier) {
    // Only the trooper's multiplier is set here. It serves the names that match none of the known
    // difficulties, and as the match minds case, "Elite" gets 0.75 where "elite" gets 2.
    script->SetGlobal("DamageMultiplierTrooper", 0.75f);
    boost::shared_ptr<Player> player = SpawnPlayer();
    struct Case {
        const char *difficulty;
        float multiplier;
        const char *line;
    } cases[] = {
        {"veteran", 1.5f, "Player damage multiplier is 1.50\n"},
        {"elite", 2.0f, "Player damage multiplier is 2.00\n"},
        {"cadet", 0.5f, "Player damage multiplier is 0.50\n"},
        {"Elite", 0.75f, "Player damage multiplier is 0.75\n"},
        {"", 0.75f, "Player damage multiplier is 0.75\n"},
    };
    for (const Case &c : cases) {
        // Two cases expect the same printed line, so without the clearing the second could pass on
        // the output of the first.
        capture->Clear();
        Properties level;
        level.Set("difficulty", c.difficulty);
        SendGameEvent("EnterLevel", level);
        EXPECT_EQ(player->damageMultiplier, c.multiplier) << c.difficulty;
        EXPECT_NE(Printed().find(c.line), std::string::npos) << Printed();
    }
}

TEST_F(PlayerTest, AMissingMultiplierIsReportedAndPlayGoesOnAtOne) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    // A value other than 1 beforehand shows that the fallback is written to the player, and that
    // the old multiplier is not just kept.
    player->damageMultiplier = 3.0f;
    // The global exists but holds text that is no number, and is reported in the same words as a
    // missing one.
    script->SetGlobal("DamageMultiplierVeteran", "high");
    Properties level;
    level.Set("difficulty", "veteran");
    SendGameEvent("EnterLevel", level);
    EXPECT_EQ(player->damageMultiplier, 1.0f);
    EXPECT_NE(Printed().find("'DamageMultiplierVeteran' is missing or not a number"), std::string::npos);
    EXPECT_NE(Printed().find("Player damage multiplier is 1.00\n"), std::string::npos);
}

TEST_F(PlayerTest, AmmunitionMaximaComeFromTheLevel) {
    // The maxima are read while the player is spawned, so this must come first.
    script->SetGlobal("MaxAmmoBullets", -20.0f);
    boost::shared_ptr<Player> player = SpawnPlayer();
    // Shells 50 from the level, bullets negative (none), cells missing (reported, default cap).
    EXPECT_EQ(player->ammoMaxima[Shells], 50u);
    // A maximum of 0 and a missing maximum are different things: the first is an entry that lets
    // nothing in, the second leaves no entry and falls back to a cap of 100.
    EXPECT_EQ(player->ammoMaxima[Bullets], 0u);
    EXPECT_EQ(player->ammoMaxima.count(Cells), 0u);
    EXPECT_NE(Printed().find("'MaxAmmoCells' is missing"), std::string::npos);
    // Both caps at work: 500 cells are cut to 100, while not one of the 5 bullets is taken.
    player->AddAmmo(Cells, 500);
    player->AddAmmo(Bullets, 5);
    EXPECT_EQ(player->GetAmmoCountForType(Cells), 100u);
    EXPECT_EQ(player->GetAmmoCountForType(Bullets), 0u);
}

TEST_F(PlayerTest, EnteringALevelSetsUpTheHud) {
    boost::shared_ptr<UIElement> root = MakeWidget("PlayerMain");
    boost::shared_ptr<UIElement> shake = MakeWidget("pui_button_shake");
    boost::shared_ptr<UIElement> boss = MakeWidget("boss_meter_01");
    Properties p;
    p.Set("ui", "PlayerMain");
    boost::shared_ptr<Player> player = SpawnPlayer(p);
    EXPECT_EQ(player->GetUIName(), "PlayerMain");
    // The root is hidden and input switched off first, so that the checks after the event show
    // what entering the level changes.
    root->SetVisible(false);
    player->RecvMessage("DisableInput");
    Properties level;
    SendGameEvent("EnterLevel", level);
    EXPECT_TRUE(root->visible);
    EXPECT_FALSE(shake->visible);
    EXPECT_FALSE(boss->visible);
    EXPECT_TRUE(player->inputEnabled);

    player->RecvMessage("HideUI");
    EXPECT_FALSE(root->visible);
    player->RecvMessage("ShowUI");
    EXPECT_TRUE(root->visible);
    Properties none;
    none.Set("ui", "");
    player->RecvMessage("SetUI", none);
    EXPECT_EQ(player->GetUIName(), "");
}

TEST_F(PlayerTest, ForwardsTheViewRequestsToTheCamera) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    Properties target = [] {
        Properties p;
        p.Set("classname", "Dummy");
        p.Set("name", "door");
        return p;
    }();
    // The door must be in the manager before LookAt names it as the target.
    game->objects.Instance(target);
    Properties look;
    look.Set("target", "door");
    player->RecvMessage("LookAt", look);
    EXPECT_EQ(client->lookAtObjects.size(), 1u);
    player->RecvMessage("ClearLookAt");
    EXPECT_TRUE(client->lookAtObjects.empty());

    player->RecvMessage("EnableViewBob");
    EXPECT_TRUE(Camera().viewBobOn);
    player->RecvMessage("DisableViewBob");
    EXPECT_FALSE(Camera().viewBobOn);

    // Without a "seconds" property the quake lasts 5.
    player->RecvMessage("StartEarthquakeEffect");
    EXPECT_EQ(Camera().quakeTime, 5.0f);
    // A shorter request does not cut a running quake down: the time left stays 5 and does not drop
    // to 2.
    Properties shorter;
    shorter.Set<float>("seconds", 2.0f);
    player->RecvMessage("StartEarthquakeEffect", shorter);
    EXPECT_EQ(Camera().quakeTime, 5.0f);
}

TEST_F(PlayerTest, WhileDeadOnlyThePositionFollowsTheCamera) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    game->Tick();
    // The tick before this has already placed the listener, so any further move would raise the
    // count above this value.
    const int listenerMoves = sound->listenerMoves;
    player->dead = 1;
    // Ten ticks of 10 units would give a living player two steps, at 50 and at 100, so the step
    // count of 0 below says something.
    for (int tick = 0; tick < 10; ++tick) {
        Camera().Translate(Vector3(10, 0, 0));
        game->Tick();
    }
    EXPECT_EQ(player->transform.position.x, 100.0f);
    EXPECT_EQ(sound->listenerMoves, listenerMoves);
    EXPECT_EQ(sound->Count("Player/Step/Normal"), 0);
    // The death sequence is over once the camera's fall has ended.
    EXPECT_FALSE(player->deathComplete);
    Camera().deadFrac = 1.0f;
    game->Tick();
    EXPECT_TRUE(player->deathComplete);
}

TEST_F(PlayerTest, DebugShakeChangesNothing) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    // The event should leave no mark, so health is compared with its value just before and the two
    // flags with their state after a spawn.
    const int health = player->health;
    SendSystemEvent("DebugShake");
    EXPECT_EQ(player->health, health);
    EXPECT_TRUE(player->inputEnabled);
    EXPECT_FALSE(player->fireHeld);
}

TEST_F(PlayerTest, AReleasedLevelLeavesNoPlayerOrWeaponAlive) {
    // Weak pointers watch the objects without keeping them alive; a shared pointer held here would
    // make the expiry checks fail.
    boost::weak_ptr<GameObject> player;
    boost::weak_ptr<GameObject> machinegun;
    boost::weak_ptr<GameObject> shotgun;
    {
        // The strong pointer ends with this block. After it the objects live only through the
        // game's table and their links to one another, so a cycle between player and weapon would
        // show up as a pointer that does not expire.
        boost::shared_ptr<Player> live = SpawnPlayer();
        player = live;
        machinegun = Give(*live, WeaponBag("machinegun"));
        shotgun = Give(*live, WeaponBag("shotgun"));
        // Checked while the player is alive, as a weapon that was never made would also count as
        // expired later on.
        ASSERT_FALSE(machinegun.expired());
        ASSERT_FALSE(shotgun.expired());
    }
    // As the game releases a level: the table goes, and with it the objects.
    GameObjectManager::ObjectMap::Sequence doomed;
    // The entries are swapped out before they are destroyed, so the game's table is already empty
    // when the destructors run and cannot be changed under the loop that clears it.
    doomed.swap(game->objects.objects.pairs);
    doomed.clear();
    EXPECT_TRUE(player.expired());
    EXPECT_TRUE(machinegun.expired());
    EXPECT_TRUE(shotgun.expired());

    // Nothing of the old player still listens on the bus.
    SendSystemEvent("FireWeaponStart");
    SendSystemEvent("ReloadWeapon");
    boost::shared_ptr<Event<SystemEventData> > fire;
    // The event itself outlives the player, so it can still be fetched and its list of listeners
    // counted.
    ASSERT_TRUE(gSystemEvents->GetEvent("FireWeaponStart", fire));
    EXPECT_EQ(fire->EntryCount(), 0u);
}

TEST_F(PlayerTest, TheReticleIsThePlayersOwnOnlyWithoutAWeapon) {
    boost::shared_ptr<TestModel> reticle = MakeModel("machinegun_ch");
    MakeWidget("PlayerMain");
    Properties p;
    p.Set("ui", "PlayerMain");
    boost::shared_ptr<Player> player = SpawnPlayer(p);
    // The point lies too far right: the reticle's x is held at 480, while y is within range and
    // passes unchanged.
    game->aimPoint = Vector2(500, 100);
    game->Tick();
    EXPECT_EQ(player->crosshair->GetPos().x, 480.0f);
    EXPECT_EQ(player->crosshair->GetPos().y, 100.0f);
    Properties none;
    SendGameEvent("DrawReticle", none);
    EXPECT_EQ(reticle->draws, 1);
    // A draw request during a pause adds nothing to the count.
    game->paused = true;
    SendGameEvent("DrawReticle", none);
    EXPECT_EQ(reticle->draws, 1);
    game->paused = false;

    // With a weapon in hand its reticle shows instead, cyan while nothing is targeted.
    boost::shared_ptr<Weapon> weapon = Give(*player, WeaponBag("machinegun"));
    // White is set first so that the cyan read after the tick must have been written by that tick.
    weapon->SetCrosshairColor(1, 1, 1, 1);
    game->Tick();
    SendGameEvent("DrawReticle", none);
    EXPECT_EQ(reticle->draws, 1);
    EXPECT_EQ(weapon->crosshair->color.x, 0.0f);
    EXPECT_EQ(weapon->crosshair->color.y, 1.0f);
    EXPECT_EQ(weapon->crosshair->color.w, 1.0f);
}

namespace {

// A monster as a line sees it: touched only while it has health left.
class LineTarget : public GameObject {
public:
    explicit LineTarget(Properties &props) : GameObject(props) {}
    void OnFrameTick() override {}
    bool HasHealth() const override { return true; }
    int GetHealth() const override { return health; }
    // Reports a hit at distance 10 for any line, so the target is under every aim point as long as
    // its health is 1 or more.
    bool IsTouchingLine(CollisionInfo &, const Vector3 &, const Vector3 &, float &t, float &t2) const override {
        if (health < 1) return false;
        t = t2 = 10.0f;
        return true;
    }
    int health = 30;
};

}  // namespace

TEST_F(PlayerTest, TheReticleTurnsRedOnlyOverATargetThatLives) {
    // Objects are built by class name, so the factory must know this class before Instance is
    // asked for it.
    game->objects.factory.Register("LineTarget", &NewFromProperties<GameObject, LineTarget>);
    game->loading = true;
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<Weapon> weapon = Give(*player, WeaponBag("machinegun"));
    ASSERT_TRUE(weapon);
    // The world's own line walk, through the reticle's point.
    game->onReticleTrace = [this](const Vector2 &, GameObjectManager::GetFirstObjectTouchingLineInfo &info) {
        // The aim point is ignored and a fixed direction given. The walk over the manager's
        // objects is the real one, so whether the target is hit is decided by its own
        // IsTouchingLine.
        info.direction = Vector3(0.0f, 0.0f, 1.0f);
        return game->objects.GetFirstObjectTouchingLine(info);
    };
    // The reticle's colour after a tick, as "r g b a".
    auto colour = [&] {
        // Each call moves the game on by one tick, so a change made between two calls shows in the
        // second.
        game->Tick();
        const Vector4 &c = weapon->crosshair->color;
        // The casts cut fractions off, which is enough for red and cyan, whose parts are all 0 or
        // 1.
        return std::to_string(int(c.x)) + " " + std::to_string(int(c.y)) + " " + std::to_string(int(c.z)) + " " +
               std::to_string(int(c.w));
    };
    const std::string red = "1 0 0 1", cyan = "0 1 1 1";

    EXPECT_EQ(colour(), cyan);  // nothing there
    Properties p;
    p.Set("classname", "LineTarget");
    p.Set("name", "zombie1");
    boost::shared_ptr<LineTarget> target = boost::dynamic_pointer_cast<LineTarget>(game->objects.Instance(p));
    ASSERT_TRUE(target);
    EXPECT_EQ(colour(), red);
    ASSERT_FALSE(game->reticleTraces.empty());
    // The trace must start from the weapon's own crosshair position, or the colour would speak of
    // another point than the one drawn.
    EXPECT_EQ(game->reticleTraces.back().x, weapon->GetCrosshairPos().x);
    EXPECT_EQ(game->reticleTraces.back().y, weapon->GetCrosshairPos().y);
    EXPECT_EQ(player->crosshairTrace.object, target);

    target->health = 0;  // dead
    EXPECT_EQ(colour(), cyan);
    // The trace holds a shared pointer to what it hit. It is dropped once nothing is hit, and the
    // distance goes back to its far value of 1.0e7.
    EXPECT_FALSE(player->crosshairTrace.object);
    EXPECT_EQ(player->crosshairTrace.t, 1.0e7f);

    // Red only on what a shot can hurt: with the weapons held back (in
    // cover) no shot goes, so the live target under it leaves it cyan.
    target->health = 30;
    EXPECT_EQ(colour(), red);
    player->SetWeaponsEnabled(false, false);
    EXPECT_EQ(colour(), cyan);
    player->SetWeaponsEnabled(true, false);
    EXPECT_EQ(colour(), red);

    // Without a weapon nothing is traced and nothing held.
    colour();
    // The tick before this left the live target in the trace, so the empty object checked at the
    // end must have been cleared by the tick without a weapon.
    player->RemoveAllWeaponsAndAmmo();
    const size_t traced = game->reticleTraces.size();
    game->Tick();
    EXPECT_EQ(game->reticleTraces.size(), traced);
    EXPECT_FALSE(player->crosshairTrace.object);
}

// A finger on a shown HUD button is the button's alone: the pickup lying in
// the world behind it stays. With the button hidden the pickup is taken.
TEST_F(PlayerTest, AFingerOnAHudButtonPressesItAndLeavesThePickupBehindIt) {
    auto widget = [&](const char *name, float x, float y, float w, float h, const char *press) {
        Properties p;
        p.Set("classname", "UIElement");
        p.Set("name", name);
        p.Set("x", x);
        p.Set("y", y);
        p.Set("w", w);
        p.Set("h", h);
        // A null press leaves the property out, so the root has no press event of its own.
        if (press) p.Set("pressevent", press);
        boost::shared_ptr<UIElement> made;
        module->resources.CreateResource(made, p);
        return made;
    };
    boost::shared_ptr<UIElement> fire = widget("pui_button_fire_01", 388, 228, 88, 88, "FireWeaponStart");
    boost::shared_ptr<UIElement> root = widget("PlayerMain", 0, 0, 480, 320, nullptr);
    ASSERT_TRUE(fire && root);
    // The player knows the HUD by its root's name only; the button is reached as a child of that
    // root.
    root->AddChild(fire);
    Properties hud;
    hud.Set("ui", "PlayerMain");
    boost::shared_ptr<Player> player = SpawnPlayer(hud);
    player->SetAmmoCountForType(Shells, 10);

    Properties p;
    p.Set("classname", "PickupItem");
    p.Set("name", "pickup_behind");
    p.Set("type", "shells");
    p.Set<float>("amount", 5.0f);
    game->objects.Instance(p);
    // The pickup lies behind every point of the screen.
    game->onReticleTrace = [this](const Vector2 &, GameObjectManager::GetFirstObjectTouchingLineInfo &info) {
        info.object = game->objects.Get("pickup_behind");
        // Once the pickup has been taken the lookup comes back empty, and the trace reports no
        // hit.
        return bool(info.object);
    };
    // Whether the touch pressed fire.
    auto touch = [&](const Vector2 &at) {
        // Cleared before each touch, so the answer belongs to this touch and not to an earlier
        // one.
        player->fireHeld = false;
        std::vector<ClickData> down{ClickData(at, kTouchPhaseBegan)};
        player->OnClickStart(EV_ClickStart{down});
        // Read before the finger lifts, so that whatever the release does cannot change the
        // answer.
        const bool pressed = player->fireHeld;
        std::vector<ClickData> up{ClickData(at, kTouchPhaseEnded)};
        player->OnClickEnd(EV_ClickEnd{up});
        return pressed;
    };
    // Inside the button, which covers x from 388 to 476 and y from 228 to 316.
    const Vector2 onFire(430, 270);
    EXPECT_TRUE(touch(onFire));
    EXPECT_TRUE(game->objects.Get("pickup_behind"));
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 10u);
    EXPECT_EQ(game->stats.itemsTaken, 0u);

    fire->SetVisible(false);
    // The same point again. With the button hidden the touch reaches the world, and the pickup's 5
    // shells bring the stock from 10 to 15.
    EXPECT_FALSE(touch(onFire));
    EXPECT_FALSE(game->objects.Get("pickup_behind"));
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 15u);
    EXPECT_EQ(game->stats.itemsTaken, 1u);
}
