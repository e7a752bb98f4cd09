/*
 * Checks how a Player holds its weapons and ammunition, from the gift of a weapon to carrying the
 * lot into the next level. A gift goes by message with a property bag; the weapon's name chooses
 * its slot, and its starting ammunition goes into a stock shared by kind. From there the tests
 * cycle, fire, hide, disable and remove weapons and read the weapon's state, the shots left and
 * the stock. The last part saves one player into a PlayerInventory record and restores it into
 * another, where order matters: the new player must have its weapons before the restore.
 */
#include <gtest/gtest.h>

#include <boost/weak_ptr.hpp>
#include <climits>

#include "PlayerKit.h"
#include "code/game/save/PlayerInventory.h"

using namespace playertest;

namespace {

class PlayerWeaponsTest : public LoadedPlayerTest {
protected:
    // A weapon with a magazine of 10 fed by the kind given.
    boost::shared_ptr<Weapon> GiveFed(const std::string &weaponName, const char *kind, int loaded) {
        Properties bag = WeaponBag(weaponName);
        bag.Set<float>("magazine_size", 10.0f);
        bag.Set("ammo_type", kind);
        boost::shared_ptr<Weapon> weapon = Give(*player, bag);
        // Set after the gift, so the load is the one asked for whatever the weapon was built with.
        // A refused gift gives a null pointer, which is passed on to the caller.
        if (weapon) weapon->magazineCount = loaded;
        return weapon;
    }

    // The player refers to its HUD by name, so the widget is made first and the name is sent after
    // it.
    void MakeHudRoot(const std::string &rootName) {
        MakeWidget(rootName);
        Properties p;
        p.Set("ui", rootName);
        player->RecvMessage("SetUI", p);
    }
};

}  // namespace

TEST_F(PlayerWeaponsTest, EachWeaponGoesToItsSlotAndBecomesCurrent) {
    boost::shared_ptr<Weapon> shotgun = Give(*player, WeaponBag("shotgun"));
    // The list reaches only as far as the highest slot used. The shotgun belongs to slot 1, so
    // there are two entries and slot 0 stays null; code that walks the list must expect such gaps.
    ASSERT_EQ(player->weapons.size(), 2u);
    EXPECT_FALSE(player->weapons[0]);
    EXPECT_EQ(player->weapons[1], shotgun);
    EXPECT_EQ(player->GetCurrentWeapon(), shotgun.get());
    EXPECT_TRUE(shotgun->active);

    boost::shared_ptr<Weapon> machinegun = Give(*player, WeaponBag("machinegun"));
    EXPECT_EQ(player->weapons[0], machinegun);
    EXPECT_EQ(player->GetCurrentWeapon(), machinegun.get());
    // Only the weapon in hand is active, so taking up the machine gun switches the shotgun off.
    EXPECT_FALSE(shotgun->active);

    player->SetCurrentWeapon("shotgun");
    EXPECT_EQ(player->GetCurrentWeapon(), shotgun.get());
    player->SetCurrentWeapon("pulsegun");  // slot 2 does not exist
    EXPECT_EQ(player->GetCurrentWeapon(), shotgun.get());
    EXPECT_TRUE(player->DoesHaveWeapon("machinegun"));
    // Weapon names are compared with their case.
    EXPECT_FALSE(player->DoesHaveWeapon("Machinegun"));
}

TEST_F(PlayerWeaponsTest, AGivenWeaponServesItsGiver) {
    // With the game's own pointer to the player empty, the weapon can only have learnt its player
    // from the one who was given it.
    game->player.reset();  // not cached yet
    boost::shared_ptr<Weapon> shotgun = Give(*player, WeaponBag("shotgun"));
    EXPECT_EQ(shotgun->GetPlayer(), player.get());
}

TEST_F(PlayerWeaponsTest, ALaterWeaponInTheSameSlotReplacesTheEarlier) {
    // Held weakly, because the test asks whether the player and the game let go of the weapon.
    // Both names belong to slot 2, so the second gift pushes the first one out.
    boost::weak_ptr<Weapon> pulsegun = Give(*player, WeaponBag("pulsegun"));
    boost::shared_ptr<Weapon> minigun = Give(*player, WeaponBag("minigun"));
    ASSERT_EQ(player->weapons.size(), 3u);
    EXPECT_EQ(player->weapons[2], minigun);
    EXPECT_EQ(player->GetCurrentWeapon(), minigun.get());
    EXPECT_NE(Printed().find("Weapon 'pulsegun' released since it was overridden\n"), std::string::npos);
    EXPECT_FALSE(game->objects.Get("pulsegun"));
    EXPECT_TRUE(pulsegun.expired());
}

TEST_F(PlayerWeaponsTest, ADuplicateIsRefusedWithoutItsAmmunition) {
    Properties first = WeaponBag("machinegun");
    first.Set("ammo_type", "bullets");
    first.Set<float>("starting_ammo", 40.0f);
    boost::shared_ptr<Weapon> machinegun = Give(*player, first);
    EXPECT_EQ(player->GetAmmoCountForType(Bullets), 40u);

    Properties again = first;
    player->RecvMessage("GiveWeapon", again);
    EXPECT_NE(Printed().find("Warning: attempted to give player weapon 'machinegun', which he already had\n"),
              std::string::npos);
    // Still 40 and not 80: the refusal comes before the starting ammunition is added.
    EXPECT_EQ(player->GetAmmoCountForType(Bullets), 40u);
    EXPECT_EQ(player->weapons.size(), 1u);
    // The name still leads to the first weapon, so the refused gift has not taken its place in the
    // manager.
    EXPECT_EQ(game->objects.Get("machinegun"), machinegun);
}

// Amounts are floats and the stock is unsigned, so each is brought into range: -5 gives 0, 1e20
// ends at the bullets' cap of 200 and 12.7 loses its fraction. The cases share one player and add
// up, which is why the last shows 19 shells, 12 from the shotgun and 7 more. Changing their order
// changes the expected counts.
TEST_F(PlayerWeaponsTest, StartingAmmunitionIsReadBySaturation) {
    struct Case {
        const char *weapon;
        const char *kind;
        float amount;
        AmmoType readAs;
        unsigned int count;
    } cases[] = {
        {"pistol", "cells", -5.0f, Cells, 0},
        {"machinegun", "bullets", 1e20f, Bullets, 200},
        {"shotgun", "ammo", 12.7f, Shells, 12},
        {"railgun", "rockets", 7.0f, Shells, 19},  // unknown kinds feed shells
    };
    for (const Case &c : cases) {
        Properties bag = WeaponBag(c.weapon);
        bag.Set("ammo_type", c.kind);
        bag.Set<float>("starting_ammo", c.amount);
        player->RecvMessage("GiveWeapon", bag);
        EXPECT_EQ(player->GetAmmoCountForType(c.readAs), c.count) << c.weapon;
    }
    EXPECT_NE(Printed().find("ERROR: Unknown ammo type 'rockets' ammoString, defaulting to shells.\n"),
              std::string::npos);
}

TEST_F(PlayerWeaponsTest, AddingAmmunitionKeepsToTheCaps) {
    // SetAmmoCountForType gives a known starting point, and AddAmmo applies the cap: 40 and 30
    // would be 70, but the level allows 50 shells.
    player->SetAmmoCountForType(Shells, 40);
    player->AddAmmo(Shells, 30);
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 50u);

    // In a challenge the level's maximum does not apply and the same sum gives the full 70. The
    // limit there is 9999, and it holds even when stock and addition are both the largest unsigned
    // value.
    game->challenge = true;
    player->SetAmmoCountForType(Shells, 40);
    player->AddAmmo(Shells, 30);
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 70u);
    player->SetAmmoCountForType(Shells, UINT_MAX);
    player->AddAmmo(Shells, UINT_MAX);
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 9999u);
    game->challenge = false;

    // The cells have no maximum in this level.
    player->AddAmmo(Cells, 500);
    EXPECT_EQ(player->GetAmmoCountForType(Cells), 100u);
    // A stock set past the cap is brought down by the next addition.
    player->SetAmmoCountForType(Bullets, 500);
    EXPECT_EQ(player->GetAmmoCountForType(Bullets), 500u);
    player->AddAmmo(Bullets, 0);
    EXPECT_EQ(player->GetAmmoCountForType(Bullets), 200u);

    player->SetAmmoCountForType(Bullets, 4);
    // Taking 10 from 4 stops at 0; a plain unsigned subtraction would wrap round to a huge stock.
    player->RemoveAmmoForType(10, Bullets);
    EXPECT_EQ(player->GetAmmoCountForType(Bullets), 0u);

    // Kinds outside the three are ignored.
    player->SetAmmoCountForType(AmmoType(3), 7);
    player->AddAmmo(AmmoType(-1), 7);
    player->RemoveAmmoForType(1, AmmoType(9));
    // Still three entries: neither setting nor adding made a new one for a kind that is not known.
    EXPECT_EQ(player->ammoCounts.size(), 3u);
    EXPECT_EQ(player->GetAmmoCountForType(AmmoType(3)), 0u);
}

TEST_F(PlayerWeaponsTest, CyclingGoesForwardToTheNextUsableWeapon) {
    MakeHudRoot("PlayerMain");
    // The order of the gifts is not the order of the slots. The machine gun comes last and is in
    // hand at slot 0, with the empty shotgun at 1 and the loaded pulse gun at 2.
    boost::shared_ptr<Weapon> shotgun = GiveFed("shotgun", "shells", 0);
    boost::shared_ptr<Weapon> pulsegun = GiveFed("pulsegun", "cells", 10);
    boost::shared_ptr<Weapon> machinegun = GiveFed("machinegun", "bullets", 10);
    ASSERT_EQ(player->GetCurrentWeapon(), machinegun.get());
    EXPECT_EQ(player->GetNumWeaponsCanUse(), 2);

    player->RecvMessage("CycleWeapon");
    // Going forward from slot 0, slot 1 is passed over because the shotgun has neither a loaded
    // round nor shells in stock.
    EXPECT_EQ(player->GetCurrentWeapon(), pulsegun.get());

    // Only the weapon in hand is usable: it is put away and taken up again.
    pulsegun->magazineCount = 0;
    game->loading = false;
    player->SetCurrentWeapon(machinegun.get());
    // Set to Ready by hand, so that the Raise checked below can only come from the cycling and not
    // from taking the weapon up here.
    machinegun->SetState(Weapon::Ready);
    player->RecvMessage("CycleWeapon");
    EXPECT_EQ(player->GetCurrentWeapon(), machinegun.get());
    EXPECT_EQ(machinegun->state, Weapon::Raise);
}

// The HUD root's name acts as a gate: cycling does nothing without a root or with another one,
// such as that of the pause screen.
TEST_F(PlayerWeaponsTest, CyclingNeedsTheMainHud) {
    boost::shared_ptr<Weapon> machinegun = GiveFed("machinegun", "bullets", 10);
    boost::shared_ptr<Weapon> shotgun = GiveFed("shotgun", "shells", 10);
    player->RecvMessage("CycleWeapon");  // no HUD root at all
    EXPECT_EQ(player->GetCurrentWeapon(), shotgun.get());
    MakeHudRoot("PlayerPaused");
    player->RecvMessage("CycleWeapon");
    EXPECT_EQ(player->GetCurrentWeapon(), shotgun.get());
    MakeHudRoot("PlayerMain");
    player->RecvMessage("CycleWeapon");
    // The shotgun is in the last slot, so the search wraps round to slot 0.
    EXPECT_EQ(player->GetCurrentWeapon(), machinegun.get());
}

TEST_F(PlayerWeaponsTest, RunningDrySearchesBackwardFromTheWeaponInHand) {
    MakeWidget("PlayerMessages");
    boost::shared_ptr<Weapon> machinegun = GiveFed("machinegun", "bullets", 10);
    boost::shared_ptr<Weapon> pulsegun = GiveFed("pulsegun", "cells", 0);
    // Slot 1 is a gap between the two weapons. The search starts at slot 2, goes down past the
    // null entry and finds the machine gun at 0.
    ASSERT_EQ(player->weapons.size(), 3u);
    ASSERT_FALSE(player->weapons[1]);

    player->CycleToNextAvailableWeapon();
    EXPECT_EQ(player->GetCurrentWeapon(), machinegun.get());

    // Nothing usable: the weapon in hand stays.
    machinegun->magazineCount = 0;
    player->CycleToNextAvailableWeapon();
    EXPECT_EQ(player->GetCurrentWeapon(), machinegun.get());
}

TEST_F(PlayerWeaponsTest, AHeldFireButtonResumesWhenWeaponsReturn) {
    Properties bag = WeaponBag("machinegun");
    // Continuous fire goes on for as long as the button is held, which is what makes the return of
    // the weapons resume it.
    bag.Set("is_continuous_firing", true);
    boost::shared_ptr<Weapon> machinegun = Give(*player, bag);
    SendSystemEvent("FireWeaponStart");
    EXPECT_TRUE(player->fireHeld);
    EXPECT_EQ(machinegun->state, Weapon::Firing);

    // A grab: weapons off, the spell cancelled.
    player->SetWeaponsEnabled(false, false);
    EXPECT_FALSE(machinegun->shootingEnabled);
    // Cancelling empties the spell at once; the state is read only after a tick.
    EXPECT_EQ(machinegun->shotsRemaining, 0);
    game->Tick();
    EXPECT_EQ(machinegun->state, Weapon::Ready);

    // Broken free: firing goes on without a new press.
    player->SetWeaponsEnabled(true, false);
    // The player's fireHeld flag has stayed true through the grab, and it is what starts a new
    // spell here.
    EXPECT_EQ(machinegun->state, Weapon::Firing);
    EXPECT_EQ(machinegun->shotsRemaining, 30);

    SendSystemEvent("FireWeaponEnd");
    EXPECT_FALSE(player->fireHeld);
    // Letting go ends the spell by taking its remaining shots away.
    EXPECT_EQ(machinegun->shotsRemaining, 0);
}

// Fire held while shooting is taken away (cover takes it from the guns, a grab
// from every weapon) is a normal thing to do: the spell ends at once and
// quietly, whatever the weapon, and no warning is printed then or after.
TEST_F(PlayerWeaponsTest, FireHeldIntoCoverOrAGrabEndsTheSpellWithoutAWarning) {
    struct Case {
        const char *what;
        bool continuous;
        bool exceptNova;  // cover keeps the Nova; a grab takes everything
    };
    const Case cases[] = {
        {"the minigun into cover", true, true},
        {"the minigun into a grab", true, false},
        {"a burst weapon into cover", false, true},
        {"a burst weapon into a grab", false, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Properties bag = WeaponBag("gun" + std::to_string(n++));
        // Each case needs a name of its own, because a weapon the player already has is refused.
        bag.Set("is_continuous_firing", c.continuous);
        // Several shots with a delay between them keep the burst unfinished after one tick, so
        // that the weapons are taken away in the middle of it.
        bag.Set<float>("burst_count", 5.0f);
        bag.Set<float>("shot_delay", 3.0f);
        boost::shared_ptr<Weapon> gun = Give(*player, bag);
        ASSERT_TRUE(gun);
        SendSystemEvent("FireWeaponStart");
        game->Tick();
        ASSERT_EQ(gun->state, Weapon::Firing);
        // What was printed while the weapon was given and fired does not count, so the search for
        // warnings starts from here.
        capture->Clear();
        player->SetWeaponsEnabled(false, c.exceptNova);
        // Checked before any tick: the spell has to end within the call itself.
        EXPECT_EQ(gun->state, Weapon::Ready);
        // Twenty more ticks give a leftover shot, or a warning that comes late, the time to show
        // itself.
        for (int tick = 0; tick < 20; ++tick) game->Tick();
        EXPECT_EQ(gun->state, Weapon::Ready);
        EXPECT_EQ(Printed().find("WARNING"), std::string::npos) << Printed();
        // Given back with fire still held, it fires on.
        player->SetWeaponsEnabled(true, false);
        EXPECT_EQ(gun->state, Weapon::Firing);
        // The button is released and the spell left to run out, so the next case begins with a
        // fresh press.
        SendSystemEvent("FireWeaponEnd");
        for (int tick = 0; tick < 20; ++tick) game->Tick();
    }
}

// A release and a new press within one shot's delay: the press comes while
// the spell is still running out, and the held trigger still fires on.
TEST_F(PlayerWeaponsTest, AQuickReleaseAndPressKeepsAContinuousWeaponFiring) {
    Properties bag = WeaponBag("machinegun");
    bag.Set("is_continuous_firing", true);
    bag.Set("shot_delay", 3.0f);
    boost::shared_ptr<Weapon> machinegun = Give(*player, bag);
    SendSystemEvent("FireWeaponStart");
    for (int i = 0; i < 4; ++i) game->Tick();
    // No tick passes between release and press, so the weapon is still in its old spell when the
    // press arrives and cannot start a new one at that moment.
    SendSystemEvent("FireWeaponEnd");
    SendSystemEvent("FireWeaponStart");
    EXPECT_TRUE(player->fireHeld);
    for (int i = 0; i < 4; ++i) game->Tick();
    EXPECT_EQ(machinegun->state, Weapon::Firing);
    // Shots left as well as the Firing state: the spell has been filled again and is not just on
    // its way out.
    EXPECT_GT(machinegun->shotsRemaining, 0);

    // Let go for good, it stops.
    SendSystemEvent("FireWeaponEnd");
    for (int i = 0; i < 4; ++i) game->Tick();
    EXPECT_EQ(machinegun->state, Weapon::Ready);
}

TEST_F(PlayerWeaponsTest, CoverKeepsTheNovaReady) {
    Properties novaBag = WeaponBag("nova");
    novaBag.Set("is_nova", true);
    boost::shared_ptr<Weapon> shotgun = Give(*player, WeaponBag("shotgun"));
    boost::shared_ptr<Weapon> nova = Give(*player, novaBag);
    // Put into Charging by hand, to see whether the charge outlasts each of the two calls.
    nova->SetState(Weapon::Charging);
    // The second argument spares the Nova. With it false, as in the later call, the Nova loses its
    // charge and goes back to Ready like the rest.
    player->SetWeaponsEnabled(false, true);
    EXPECT_TRUE(nova->shootingEnabled);
    EXPECT_FALSE(shotgun->shootingEnabled);
    EXPECT_EQ(nova->state, Weapon::Charging);
    player->SetWeaponsEnabled(false, false);
    EXPECT_FALSE(nova->shootingEnabled);
    EXPECT_EQ(nova->state, Weapon::Ready);
}

TEST_F(PlayerWeaponsTest, TheDeadPlayerNeitherFiresNorReloads) {
    Properties bag = WeaponBag("machinegun");
    bag.Set("is_continuous_firing", true);
    boost::shared_ptr<Weapon> machinegun = Give(*player, bag);
    player->dead = 1;
    SendSystemEvent("FireWeaponStart");
    // The press is not even remembered, so no fire is waiting to resume.
    EXPECT_FALSE(player->fireHeld);
    EXPECT_EQ(machinegun->state, Weapon::Ready);
    machinegun->magazineCount = 5;
    player->SetAmmoCountForType(Shells, 20);
    SendSystemEvent("ReloadWeapon");
    EXPECT_EQ(machinegun->state, Weapon::Ready);
}

TEST_F(PlayerWeaponsTest, HidingAndShowingActsOnEveryWeapon) {
    Properties bag = WeaponBag("machinegun");
    bag.Set("is_continuous_firing", true);
    boost::shared_ptr<Weapon> shotgun = Give(*player, WeaponBag("shotgun"));
    boost::shared_ptr<Weapon> machinegun = Give(*player, bag);
    SendSystemEvent("FireWeaponStart");
    // Hiding also ends the fire of the weapon in hand, as the shots left below show.
    player->RecvMessage("HideWeapon");
    EXPECT_FALSE(shotgun->visible);
    EXPECT_FALSE(machinegun->visible);
    EXPECT_EQ(machinegun->shotsRemaining, 0);
    player->RecvMessage("ShowWeapon");
    EXPECT_TRUE(shotgun->visible);
    EXPECT_TRUE(machinegun->visible);

    // The shotgun is checked because it is not in hand: the message has to reach every weapon, not
    // just the current one.
    player->RecvMessage("DisableShooting");
    EXPECT_FALSE(shotgun->shootingEnabled);
    player->RecvMessage("EnableShooting");
    EXPECT_TRUE(shotgun->shootingEnabled);
}

TEST_F(PlayerWeaponsTest, MagazinesBySlotTolerateGaps) {
    boost::shared_ptr<Weapon> shotgun = GiveFed("shotgun", "shells", 4);
    // Slot 0 is a gap and slot 7 lies past the end of the list. Both read as 0, and writing to
    // them is ignored.
    EXPECT_EQ(player->GetWeaponMagazineCount(0), 0);
    EXPECT_EQ(player->GetWeaponMagazineCount(1), 4);
    EXPECT_EQ(player->GetWeaponMagazineCount(7), 0);
    player->SetWeaponMagazineCount(0, 3);
    player->SetWeaponMagazineCount(7, 3);
    // The count comes in unsigned and is held to the magazine's size of 10; cast straight to a
    // signed int it would turn into -1.
    player->SetWeaponMagazineCount(1, UINT_MAX);
    EXPECT_EQ(shotgun->magazineCount, 10);
}

TEST_F(PlayerWeaponsTest, GivingUpEverythingReleasesTheWeapons) {
    // Weak pointers, so that the expiry below tells whether the player and the game have both let
    // go.
    boost::weak_ptr<Weapon> shotgun = Give(*player, WeaponBag("shotgun"));
    boost::weak_ptr<Weapon> pulsegun = Give(*player, WeaponBag("pulsegun"));
    player->AddAmmo(Cells, 30);
    player->RemoveAllWeaponsAndAmmo();
    EXPECT_TRUE(player->weapons.empty());
    EXPECT_EQ(player->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(player->GetAmmoCountForType(Cells), 0u);
    // The stock is set to zero but keeps its three entries, so counts can be read and set
    // afterwards as before.
    EXPECT_EQ(player->ammoCounts.size(), 3u);
    EXPECT_TRUE(shotgun.expired());
    EXPECT_TRUE(pulsegun.expired());
    EXPECT_FALSE(game->objects.Get("shotgun"));
}

// A gift of another class is not made at all: it would stay in the world,
// outside every count of what scripts make.
TEST_F(PlayerWeaponsTest, AGiftThatIsNoWeaponIsNotMade) {
    for (const char *className : {"Dummy", "Player", ""}) {
        Properties bag;
        bag.Set("classname", className);
        // The name is that of a real weapon, so only the class can be the reason for the refusal.
        bag.Set("name", "shotgun");
        player->RecvMessage("GiveWeapon", bag);
        EXPECT_TRUE(player->weapons.empty()) << className;
        EXPECT_FALSE(game->objects.Get("shotgun")) << className;
        EXPECT_NE(Printed().find(std::string("ERROR: GiveWeapon: '") + className + "' is not a weapon's class"),
                  std::string::npos)
            << className;
    }

    Properties nameless;
    nameless.Set("classname", "Weapon");
    player->RecvMessage("GiveWeapon", nameless);
    EXPECT_NE(Printed().find("ERROR: Missing required property 'name'"), std::string::npos);
    // The missing name is reported but does not stop the gift: the list was empty before and now
    // reaches to slot 2.
    EXPECT_EQ(player->weapons.size(), 3u);
}

// The weapons and ammunition a player carries into the next level.
namespace {

// Builds players for both ends of the transfer. Weapons given to the second one may differ in
// order and magazine size from those of the first, as another level's may.
class PlayerInventoryTest : public PlayerTest {
protected:
    // A second player beside the first, as the next level builds it.
    boost::shared_ptr<Player> SpawnNamed(const char *playerName) {
        Properties p;
        p.Set("classname", "Player");
        p.Set("name", playerName);
        return boost::dynamic_pointer_cast<Player>(game->objects.Instance(p));
    }
    static Properties Sized(const char *weaponName, float magazine) {
        Properties p = WeaponBag(weaponName);
        p.Set("magazine_size", magazine);
        return p;
    }
};

TEST_F(PlayerInventoryTest, ASavedPlayerIsRestoredIntoTheNextLevelsPlayer) {
    boost::shared_ptr<Player> before = SpawnPlayer();
    // The shotgun is given second, so it is the weapon in hand whose name the record should hold.
    boost::shared_ptr<Weapon> gun = Give(*before, Sized("machinegun", 50));
    boost::shared_ptr<Weapon> shotgun = Give(*before, Sized("shotgun", 8));
    ASSERT_TRUE(gun && shotgun);
    gun->SetMagazineCount(30);
    before->SetAmmoCountForType(Shells, 40);
    before->SetAmmoCountForType(Cells, 0);
    before->SetAmmoCountForType(Bullets, 120);
    before->health = 57;

    PlayerInventory inv;
    SaveInventory(inv, before.get());
    EXPECT_TRUE(inv.valid);
    EXPECT_EQ(inv.shells, 40u);
    EXPECT_EQ(inv.bullets, 120u);
    // Magazines are recorded by slot: 30 for the machine gun in slot 0, 8 for the shotgun in slot
    // 1, and 0 for slot 2, which holds nothing.
    EXPECT_EQ(inv.magazines[0], 30);
    EXPECT_EQ(inv.magazines[1], 8);
    EXPECT_EQ(inv.magazines[2], 0);
    EXPECT_EQ(inv.weaponName, "shotgun");
    EXPECT_EQ(inv.health, 57);

    // The level ends: its objects go.
    before->RemoveAllWeaponsAndAmmo();
    before->ReleaseFromManager();
    // The test's own references must go too, or the old weapons would live on beside the new ones
    // of the same names.
    gun.reset();
    shotgun.reset();
    before.reset();

    // The next level gives the same weapons, the machine gun last and with a smaller magazine.
    boost::shared_ptr<Player> after = SpawnPlayer();
    // Given in the other order, the machine gun ends up in hand, so finding the shotgun there
    // later is the work of the restore.
    boost::shared_ptr<Weapon> nextShotgun = Give(*after, Sized("shotgun", 8));
    boost::shared_ptr<Weapon> nextGun = Give(*after, Sized("machinegun", 20));
    // Neither the saved 57 nor the full 100, so the check below can tell what the restore wrote.
    after->health = 12;
    // Above the level's cap of 200, and kept so until the next addition.
    inv.bullets = 300;
    RestoreInventory(inv, after.get());
    EXPECT_EQ(after->GetAmmoCountForType(Shells), 40u);
    EXPECT_EQ(after->GetAmmoCountForType(Cells), 0u);
    // The stock is set as it stands and not added, so the level's cap is not applied here.
    EXPECT_EQ(after->GetAmmoCountForType(Bullets), 300u);
    EXPECT_EQ(after->GetCurrentWeapon(), nextShotgun.get());
    // The record says 30, but this level's machine gun holds 20, and the load is cut to that.
    EXPECT_EQ(nextGun->magazineCount, 20);
    EXPECT_EQ(nextShotgun->magazineCount, 8);
    // Whatever the record says, a restore starts whole.
    EXPECT_EQ(after->health, 100);
    // Restoring does not use the record up, so it can serve again.
    EXPECT_TRUE(inv.valid);
}

TEST_F(PlayerInventoryTest, AnEmptyNameChoosesTheThirdSlotAndNothingComesFromAnInvalidRecord) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<Weapon> nova = Give(*player, WeaponBag("nova"));
    boost::shared_ptr<Weapon> gun = Give(*player, WeaponBag("machinegun"));
    ASSERT_EQ(player->GetCurrentWeapon(), gun.get());

    PlayerInventory empty;
    // Without a player there is nothing to save, and the record stays invalid.
    SaveInventory(empty, nullptr);
    EXPECT_FALSE(empty.valid);
    player->health = 40;
    RestoreInventory(empty, player.get());
    // A restore from a valid record would have set health to 100, so 40 shows that the invalid one
    // was left alone.
    EXPECT_EQ(player->health, 40);

    PlayerInventory unarmed;
    // Only the flag is set; the name keeps its default, and the Nova in slot 2 is chosen although
    // the machine gun was in hand.
    unarmed.valid = true;
    RestoreInventory(unarmed, player.get());
    EXPECT_EQ(player->GetCurrentWeapon(), nova.get());

    // Without a weapon in the empty name's slot the current one stays.
    boost::shared_ptr<Player> other = SpawnNamed("player2");
    // The shotgun goes to slot 1, so this player's list ends before the third slot.
    boost::shared_ptr<Weapon> shotgun = Give(*other, WeaponBag("shotgun"));
    RestoreInventory(unarmed, other.get());
    EXPECT_EQ(other->GetCurrentWeapon(), shotgun.get());
    // A null player is accepted and nothing happens, so callers need no check of their own.
    RestoreInventory(unarmed, nullptr);
}

}  // namespace
