#include <algorithm>
#include <gtest/gtest.h>

#include "PlayerKit.h"
#include "Engine/UITextBox.h"
#include "System/SystemModulePlatform.h"

using namespace playertest;

namespace {

class WeaponStatesTest : public LoadedPlayerTest {
protected:
    // A machine gun with that magazine, fed by bullets: a shot every tick
    // while fire is held, with its fire and reload sounds.
    static Properties MachineGun(float magazine) {
        Properties bag = WeaponBag("machinegun");
        bag.Set<float>("magazine_size", magazine);
        bag.Set<float>("shot_delay", 1.0f);
        bag.Set<bool>("is_continuous_firing", true);
        bag.Set("ammo_type", "bullets");
        bag.Set("fire_soundbank", "Weapon/Fire");
        bag.Set("reload_soundbank", "Weapon/Reload");
        return bag;
    }

    // Ticks until the state is reached (at most limit); the tick it came on.
    int TicksUntil(Weapon &weapon, Weapon::WeaponState wanted, int limit = 200) {
        for (int tick = 1; tick <= limit; ++tick) {
            game->Tick();
            if (weapon.state == wanted) return tick;
        }
        return -1;
    }
};

}  // namespace

TEST_F(WeaponStatesTest, ABurstOfThreeFiresEveryShotDelay) {
    Properties bag = WeaponBag("shotgun");
    bag.Set<float>("burst_count", 3.0f);
    bag.Set<float>("shot_delay", 10.0f);
    bag.Set("fire_soundbank", "Weapon/Fire");
    boost::shared_ptr<Weapon> shotgun = Give(*player, bag);
    ASSERT_EQ(shotgun->state, Weapon::Ready);

    SendSystemEvent("FireWeaponStart");
    ASSERT_EQ(shotgun->state, Weapon::Firing);
    std::vector<int> shots;
    int readyAt = -1;
    for (int tick = 1; tick <= 40 && readyAt < 0; ++tick) {
        const int before = sound->Count("Weapon/Fire");
        game->Tick();
        if (sound->Count("Weapon/Fire") > before) shots.push_back(tick);
        if (shotgun->state == Weapon::Ready) readyAt = tick;
    }
    EXPECT_EQ(shots, std::vector<int>({1, 11, 21}));
    EXPECT_EQ(readyAt, 31);
    EXPECT_EQ(shotgun->magazineCount, 27);
}

TEST_F(WeaponStatesTest, AShellByShellReloadKeepsItsTimes) {
    MakeModel("plain_shotgun");
    Properties bag = WeaponBag("shotgun");
    bag.Set("modelname", "plain_shotgun");
    bag.Set<float>("magazine_size", 10.0f);
    bag.Set<float>("reload_count", 1.0f);
    bag.Set<float>("reload_delay", 10.0f);
    bag.Set("reload_soundbank", "Weapon/Insert");
    bag.Set("reload_end_soundbank", "Weapon/Pump");
    boost::shared_ptr<Weapon> shotgun = Give(*player, bag);
    shotgun->magazineCount = 5;
    player->SetAmmoCountForType(Shells, 20);
    game->loading = false;

    SendSystemEvent("ReloadWeapon");
    ASSERT_EQ(shotgun->state, Weapon::LowerForReload);
    std::vector<int> inserts;
    int pumpAt = -1;
    int readyAt = -1;
    for (int tick = 1; tick <= 100 && readyAt < 0; ++tick) {
        const int before = sound->Count("Weapon/Insert");
        game->Tick();
        if (sound->Count("Weapon/Insert") > before) inserts.push_back(tick);
        if (pumpAt < 0 && sound->Count("Weapon/Pump") > 0) pumpAt = tick;
        if (shotgun->state == Weapon::Ready) readyAt = tick;
    }
    EXPECT_EQ(inserts, std::vector<int>({17, 27, 37, 47, 57}));
    EXPECT_EQ(pumpAt, 67);
    EXPECT_EQ(readyAt, 84);
    EXPECT_EQ(shotgun->magazineCount, 10);
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 15u);

    // Full: the button only says no.
    SendSystemEvent("ReloadWeapon");
    EXPECT_EQ(shotgun->state, Weapon::Ready);
    EXPECT_EQ(sound->Count("UI/PressDisabled"), 1);
}

TEST_F(WeaponStatesTest, AWeaponThatRunsDryHandsOverToTheNextOne) {
    boost::shared_ptr<Weapon> machinegun = Give(*player, WeaponBag("machinegun"));
    Properties bag = WeaponBag("pulsegun");
    bag.Set<float>("magazine_size", 1.0f);
    bag.Set<float>("shot_delay", 1.0f);
    bag.Set("ammo_type", "cells");
    boost::shared_ptr<Weapon> pulsegun = Give(*player, bag);
    ASSERT_EQ(player->GetCurrentWeapon(), pulsegun.get());

    SendSystemEvent("FireWeaponStart");
    SendSystemEvent("FireWeaponEnd");
    EXPECT_EQ(TicksUntil(*pulsegun, Weapon::Empty), 2);
    EXPECT_EQ(pulsegun->magazineCount, 0);
    game->Tick();
    EXPECT_EQ(player->GetCurrentWeapon(), machinegun.get());
    EXPECT_FALSE(pulsegun->active);
    // With nothing of its kind left the empty weapon cannot fire at all.
    EXPECT_FALSE(pulsegun->CanFire());
    EXPECT_FALSE(pulsegun->HasEnoughAmmoToUse());
}

TEST_F(WeaponStatesTest, ARaiseTakesSeventeenTicksUnlessALevelIsLoading) {
    Properties quiet = WeaponBag("shotgun");
    quiet.Set("raise_soundbank", "Weapon/Raise");
    boost::shared_ptr<Weapon> shotgun = Give(*player, quiet);
    EXPECT_EQ(shotgun->state, Weapon::Ready);
    EXPECT_EQ(sound->Count("Weapon/Raise"), 0);

    game->loading = false;
    Properties bag = WeaponBag("machinegun");
    bag.Set("raise_soundbank", "Weapon/Raise");
    boost::shared_ptr<Weapon> machinegun = Give(*player, bag);
    ASSERT_EQ(player->GetCurrentWeapon(), machinegun.get());
    EXPECT_EQ(machinegun->state, Weapon::Raise);
    EXPECT_EQ(sound->Count("Weapon/Raise"), 1);
    EXPECT_EQ(TicksUntil(*machinegun, Weapon::Ready), 17);
}

// The gun is drawn where its state holds it from the frame the state
// changes, whoever changed it: a reload asked as it is being raised (before
// its next tick) shows it loading in view, not at the bottom of the raise.
TEST_F(WeaponStatesTest, AReloadAskedAsTheGunIsRaisedShowsItLoadingAtOnce) {
    struct Case {
        const char *name;
        bool animated;
        Weapon::WeaponState loading;
    };
    Give(*player, WeaponBag("machinegun"));
    for (const Case &c : {Case{"shotgun", false, Weapon::LowerForReload},
                          Case{"loader", true, Weapon::Reloading}}) {
        SCOPED_TRACE(c.name);
        game->loading = false;
        Properties bag = WeaponBag(c.name);
        bag.Set<float>("magazine_size", 10.0f);
        bag.Set<float>("reload_count", 1.0f);
        bag.Set<float>("reload_delay", 10.0f);
        bag.Set("ammo_type", "shells");
        boost::shared_ptr<Weapon> shotgun = Give(*player, bag);
        shotgun->hasReloadAnimation = c.animated;
        shotgun->magazineCount = 0;
        player->SetAmmoCountForType(Shells, 20);
        ASSERT_EQ(shotgun->state, Weapon::Raise);
        const float restY = shotgun->drawPosition.y + 16.0f;
        SendSystemEvent("ReloadWeapon");
        ASSERT_EQ(shotgun->state, c.loading);
        // At most the reload's own small dip below where it rests.
        EXPECT_GT(shotgun->drawPosition.y, restY - 1.0f);
        game->Tick();
        EXPECT_GT(shotgun->drawPosition.y, restY - 1.0f);
        game->loading = true;
    }
}

// A shell-by-shell reload keeps the gun in view from its first step to the
// end of the raise that follows it: at most the reload's small dip below its
// rest, never down out of view as a change of weapon takes it.
TEST_F(WeaponStatesTest, AShellByShellReloadKeepsTheGunInViewUntilItIsReadyAgain) {
    Properties bag = WeaponBag("shotgun");
    bag.Set<float>("magazine_size", 8.0f);
    bag.Set<float>("reload_count", 1.0f);
    bag.Set<float>("reload_delay", 10.0f);
    bag.Set("ammo_type", "shells");
    bag.Set("reload_end_soundbank", "Weapon/ReloadEnd");
    boost::shared_ptr<Weapon> shotgun = Give(*player, bag);
    // As the shipped shotgun: no reload animation, a shell at a time.
    shotgun->hasReloadAnimation = false;
    game->loading = false;
    ASSERT_EQ(shotgun->state, Weapon::Ready);
    game->Tick();
    const float restY = shotgun->drawPosition.y;
    shotgun->magazineCount = 6;
    player->SetAmmoCountForType(Shells, 20);
    SendSystemEvent("ReloadWeapon");
    ASSERT_EQ(shotgun->state, Weapon::LowerForReload);
    bool raised = false;
    float lowest = restY;
    for (int tick = 0; tick < 200 && shotgun->state != Weapon::Ready; ++tick) {
        game->Tick();
        raised = raised || shotgun->state == Weapon::Raise;
        lowest = std::min(lowest, shotgun->drawPosition.y);
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(shotgun->state, Weapon::Ready);
    EXPECT_EQ(shotgun->magazineCount, 8);
    EXPECT_GT(lowest, restY - 1.0f) << "the gun sank out of view";
    game->loading = true;
}

TEST_F(WeaponStatesTest, AnEmptyOrNegativeBurstEndsWithoutAShot) {
    for (float burst : {0.0f, -3.0f}) {
        Properties bag = WeaponBag("shotgun");
        bag.Set<float>("burst_count", burst);
        bag.Set("fire_soundbank", "Weapon/Fire");
        bag.Set("fire_end_soundbank", "Weapon/FireEnd");
        boost::shared_ptr<Weapon> shotgun = Give(*player, bag);
        sound->log->clear();
        SendSystemEvent("FireWeaponStart");
        SendSystemEvent("FireWeaponEnd");
        ASSERT_EQ(shotgun->state, Weapon::Firing) << burst;
        game->Tick();
        EXPECT_EQ(shotgun->state, Weapon::Ready) << burst;
        game->Tick(5);
        EXPECT_EQ(sound->Count("Weapon/Fire"), 0) << burst;
        EXPECT_EQ(sound->Count("held Weapon/FireEnd"), 1) << burst;
        EXPECT_EQ(shotgun->magazineCount, 30) << burst;
        player->RemoveAllWeaponsAndAmmo();
    }
}

TEST_F(WeaponStatesTest, ContinuousFireReloadsByItselfAndResumes) {
    boost::shared_ptr<Weapon> machinegun = Give(*player, MachineGun(5.0f));
    player->SetAmmoCountForType(Bullets, 20);

    SendSystemEvent("FireWeaponStart");
    std::vector<int> shots, reloads;
    for (int tick = 1; tick <= 9; ++tick) {
        const int fired = sound->Count("Weapon/Fire"), reloaded = sound->Count("Weapon/Reload");
        game->Tick();
        if (sound->Count("Weapon/Fire") > fired) shots.push_back(tick);
        if (sound->Count("Weapon/Reload") > reloaded) reloads.push_back(tick);
    }
    EXPECT_EQ(shots, std::vector<int>({1, 2, 3, 4, 5, 8, 9}));
    EXPECT_EQ(reloads, std::vector<int>({6}));
    EXPECT_EQ(player->GetAmmoCountForType(Bullets), 15u);
    EXPECT_EQ(machinegun->magazineCount, 3);
}

// A gun that spins dry clicks on only while nothing is left to load: with
// rounds in reserve the held trigger reloads it (a player at 0 / 20 must not
// be left spinning an empty gun), and rounds that come while it clicks go in.
TEST_F(WeaponStatesTest, DryFireClicksOnlyWhileNothingIsLeftToLoad) {
    MakeModel("mg_model")->animations.insert("reload");
    Properties bag = MachineGun(2.0f);
    bag.Set("modelname", "mg_model");
    bag.Set<bool>("do_dry_fire", true);
    boost::shared_ptr<Weapon> machinegun = Give(*player, bag);
    player->SetAmmoCountForType(Bullets, 20);

    SendSystemEvent("FireWeaponStart");
    EXPECT_EQ(TicksUntil(*machinegun, Weapon::Reloading, 10), 3);
    EXPECT_EQ(sound->Count("Weapon/Fire"), 2);
    EXPECT_EQ(sound->Count("Weapon/Reload"), 1);
    SendSystemEvent("FireWeaponEnd");
    game->Tick(40);

    player->SetAmmoCountForType(Bullets, 0);
    machinegun->magazineCount = 2;
    sound->log->clear();
    SendSystemEvent("FireWeaponStart");
    game->Tick(10);
    EXPECT_EQ(sound->Count("Weapon/Fire"), 2);
    EXPECT_EQ(machinegun->state, Weapon::Firing);
    EXPECT_EQ(machinegun->modelController.GetAnimationName(), "fire");
    EXPECT_EQ(sound->Count("Weapon/Reload"), 0);

    player->SetAmmoCountForType(Bullets, 20);
    game->Tick();
    EXPECT_EQ(machinegun->state, Weapon::Reloading);
    EXPECT_EQ(sound->Count("Weapon/Reload"), 1);
}

TEST_F(WeaponStatesTest, TheReloadButtonOnlySaysNoWhenFullOrReloading) {
    MakeModel("sg_model")->animations.insert("reload");
    Properties bag = WeaponBag("shotgun");
    bag.Set("modelname", "sg_model");
    bag.Set<float>("magazine_size", 6.0f);
    bag.Set("reload_soundbank", "Weapon/Reload");
    boost::shared_ptr<Weapon> shotgun = Give(*player, bag);
    player->SetAmmoCountForType(Shells, 20);
    game->Tick();
    sound->log->clear();

    SendSystemEvent("ReloadWeapon");
    EXPECT_EQ(*sound->log, Lines({"UI/PressDisabled"}));
    EXPECT_EQ(shotgun->state, Weapon::Ready);

    shotgun->magazineCount = 2;
    SendSystemEvent("ReloadWeapon");
    ASSERT_EQ(shotgun->state, Weapon::Reloading);
    sound->log->clear();
    SendSystemEvent("ReloadWeapon");
    EXPECT_EQ(*sound->log, Lines({"UI/PressDisabled"}));
    EXPECT_EQ(shotgun->state, Weapon::Reloading);
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 20u);
}

TEST_F(WeaponStatesTest, AnEmptyWeaponWithoutAReloadStepLoadsItsWholeMagazineOnReload) {
    // No reload animation and no step, as a charged gun comes: Reload fills
    // the magazine from the reserve in one go, whether the step is left out
    // or given as nothing.
    MakeModel("plain_gun");
    for (bool stepGiven : {false, true}) {
        SCOPED_TRACE(stepGiven);
        player->RemoveAllWeaponsAndAmmo();
        Properties bag = WeaponBag("charger");
        bag.Set("modelname", "plain_gun");
        bag.Set("ammo_type", "cells");
        bag.Set<float>("magazine_size", 10.0f);
        if (stepGiven) bag.Set<float>("reload_count", 0.0f);
        boost::shared_ptr<Weapon> gun = Give(*player, bag);
        ASSERT_TRUE(gun);
        gun->magazineCount = 0;
        player->SetAmmoCountForType(Cells, 14);

        SendSystemEvent("ReloadWeapon");
        ASSERT_EQ(gun->state, Weapon::LowerForReload);
        EXPECT_EQ(TicksUntil(*gun, Weapon::Ready, 100), 34);
        EXPECT_EQ(gun->magazineCount, 10);
        EXPECT_EQ(player->GetAmmoCountForType(Cells), 4u);
    }
}

// A reload could start only into a magazine that is not full, and never
// while one runs or the Nova charges.
TEST_F(WeaponStatesTest, AReloadCouldStartOnlyIntoAMagazineNotFullAndNotWhileOneRunsOrAChargeBuilds) {
    Properties bag = WeaponBag("shotgun");
    bag.Set<float>("magazine_size", 6.0f);
    boost::shared_ptr<Weapon> shotgun = Give(*player, bag);
    ASSERT_EQ(shotgun->state, Weapon::Ready);
    EXPECT_FALSE(shotgun->CanReload()) << "the magazine starts full";
    shotgun->magazineCount = 2;
    EXPECT_TRUE(shotgun->CanReload());
    for (Weapon::WeaponState busy : {Weapon::LowerForReload, Weapon::Reloading, Weapon::Charging}) {
        shotgun->state = busy;
        EXPECT_FALSE(shotgun->CanReload()) << busy;
    }
    for (Weapon::WeaponState other :
         {Weapon::Hidden, Weapon::Ready, Weapon::Empty, Weapon::Firing, Weapon::Raise, Weapon::Lower}) {
        shotgun->state = other;
        EXPECT_TRUE(shotgun->CanReload()) << other;
    }

    Properties none = WeaponBag("machinegun");
    none.Set<float>("magazine_size", 0.0f);
    boost::shared_ptr<Weapon> machinegun = Give(*player, none);
    ASSERT_EQ(machinegun->state, Weapon::Ready);
    EXPECT_FALSE(machinegun->CanReload()) << "no magazine";
}

// A fire button shows dimmed when a press would not fire, except while a
// continuous-fire weapon fires or the Nova charges.
TEST_F(WeaponStatesTest, AFireButtonIsDimmedWhenAPressWouldNotFireButNotWhileFireGoesOn) {
    boost::shared_ptr<Weapon> shotgun = Give(*player, WeaponBag("shotgun"));
    ASSERT_EQ(shotgun->state, Weapon::Ready);
    ASSERT_TRUE(shotgun->CanFire());
    EXPECT_FALSE(shotgun->ShouldDimFireButton());
    shotgun->shootingEnabled = false;
    EXPECT_TRUE(shotgun->ShouldDimFireButton());
    shotgun->shootingEnabled = true;
    shotgun->state = Weapon::Firing;
    EXPECT_TRUE(shotgun->ShouldDimFireButton()) << "a burst under way takes no press";

    boost::shared_ptr<Weapon> machinegun = Give(*player, MachineGun(30.0f));
    machinegun->state = Weapon::Firing;
    machinegun->shootingEnabled = false;
    ASSERT_FALSE(machinegun->CanFire());
    EXPECT_FALSE(machinegun->ShouldDimFireButton());
    machinegun->state = Weapon::Ready;
    EXPECT_TRUE(machinegun->ShouldDimFireButton());

    Properties bag = WeaponBag("nova");
    bag.Set<bool>("is_nova", true);
    boost::shared_ptr<Weapon> nova = Give(*player, bag);
    nova->state = Weapon::Charging;
    nova->shootingEnabled = false;
    ASSERT_FALSE(nova->CanFire());
    EXPECT_FALSE(nova->ShouldDimFireButton());
    nova->state = Weapon::Ready;
    EXPECT_TRUE(nova->ShouldDimFireButton());
}

namespace {

// A player whose HUD has its message line, as the shipped HUD does.
class OutOfAmmoTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        Properties p;
        p.Set("classname", "UICenterPrint");
        p.Set("name", "PlayerMessages");
        module->resources.CreateResource(messages, p);
        game->loading = true;
        player = SpawnPlayer();
    }
    void TearDown() override {
        player.reset();
        messages.reset();
        PlayerTest::TearDown();
    }
    boost::shared_ptr<UIElement> messages;
    boost::shared_ptr<Player> player;
};

}  // namespace

// The shotgun shot dry with nothing left says so. A box of shells taken then
// (0 / 30) goes in at once, and the word goes with it: what
// the gun needs is a reload, not another gun.
TEST_F(OutOfAmmoTest, ShellsForAnEmptyShotgunGoInAndTheWordGoes) {
    ASSERT_TRUE(messages);
    Properties bag = WeaponBag("shotgun");
    bag.Set<float>("magazine_size", 2.0f);
    bag.Set<float>("shot_delay", 1.0f);
    bag.Set<float>("reload_count", 1.0f);
    bag.Set("ammo_type", "shells");
    boost::shared_ptr<Weapon> shotgun = Give(*player, bag);
    ASSERT_TRUE(shotgun);
    shotgun->magazineCount = 1;
    player->SetAmmoCountForType(Shells, 0);
    SendSystemEvent("FireWeaponStart");
    SendSystemEvent("FireWeaponEnd");
    game->Tick(4);
    EXPECT_EQ(shotgun->magazineCount, 0);
    EXPECT_EQ(shotgun->state, Weapon::Ready);
    ASSERT_TRUE(messages->visible);
    EXPECT_EQ(boost::dynamic_pointer_cast<UITextBox>(messages)->GetText(),
              GetLocalizedStringForKey("PLAYER_OUT_OF_AMMO"));

    player->SetAmmoCountForType(Shells, 30);
    game->Tick();
    EXPECT_TRUE(shotgun->state == Weapon::Reloading || shotgun->state == Weapon::LowerForReload) << shotgun->state;
    EXPECT_FALSE(messages->visible);
    for (int tick = 0; tick < 200 && shotgun->state != Weapon::Ready; ++tick) game->Tick();
    EXPECT_EQ(shotgun->magazineCount, 2);
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 28u);
}

// The machine gun shot dry with nothing left hands over to a loaded shotgun:
// the word shows while the shotgun comes up and goes as soon as it can fire,
// not at the end of its fade.
TEST_F(OutOfAmmoTest, TheWordGoesOnceTheGunHandedOverCanFire) {
    ASSERT_TRUE(messages);
    Properties shotgunBag = WeaponBag("shotgun");
    shotgunBag.Set<float>("magazine_size", 8.0f);
    shotgunBag.Set("ammo_type", "shells");
    boost::shared_ptr<Weapon> shotgun = Give(*player, shotgunBag);
    Properties gunBag = WeaponBag("machinegun");
    gunBag.Set<float>("magazine_size", 2.0f);
    gunBag.Set<float>("shot_delay", 1.0f);
    gunBag.Set<bool>("is_continuous_firing", true);
    gunBag.Set("ammo_type", "bullets");
    boost::shared_ptr<Weapon> machinegun = Give(*player, gunBag);
    ASSERT_TRUE(shotgun && machinegun);
    shotgun->magazineCount = 8;
    machinegun->magazineCount = 2;
    player->SetAmmoCountForType(Bullets, 0);
    game->loading = false;

    SendSystemEvent("FireWeaponStart");
    int handedAt = -1;
    for (int tick = 1; tick <= 60 && handedAt < 0; ++tick) {
        game->Tick();
        if (player->GetCurrentWeapon() == shotgun.get()) handedAt = tick;
    }
    SendSystemEvent("FireWeaponEnd");
    ASSERT_GT(handedAt, 0) << "the dry machine gun never handed over";
    EXPECT_EQ(machinegun->magazineCount, 0);
    ASSERT_TRUE(messages->visible);
    EXPECT_EQ(boost::dynamic_pointer_cast<UITextBox>(messages)->GetText(),
              GetLocalizedStringForKey("PLAYER_OUT_OF_AMMO"));
    ASSERT_EQ(shotgun->state, Weapon::Raise);

    int readyAt = -1;
    for (int tick = 1; tick <= 60 && readyAt < 0; ++tick) {
        game->Tick();
        if (shotgun->state == Weapon::Ready) readyAt = tick;
        if (readyAt < 0) {
            EXPECT_TRUE(messages->visible) << "gone while the shotgun was still coming up, tick " << tick;
        }
    }
    ASSERT_GT(readyAt, 0);
    EXPECT_FALSE(messages->visible);
    EXPECT_EQ(shotgun->magazineCount, 8);
}
