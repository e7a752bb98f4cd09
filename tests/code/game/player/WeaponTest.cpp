/*
 * Checks how a weapon is built from a bag of properties and how it then behaves: its reload, flash
 * and sway, its magazine, its HUD button, its raising and its drawing. A test builds a weapon with
 * the fixture's helper, sets public fields or the game's state by hand, calls a method or ticks
 * the game, and compares the fields or counters that result. Players, models and widgets are made
 * before the weapon that uses them. One managed weapon at a time can hold the name "shotgun", so
 * the old one is released before the next is built.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <boost/weak_ptr.hpp>

#include "PlayerKit.h"
#include "code/game/player/Crosshair.h"
#include "code/game/save/Settings.h"

using namespace playertest;

namespace {

class WeaponTest : public PlayerTest {
protected:
    // A weapon named "shotgun" built straight from the table.
    boost::shared_ptr<Weapon> Build(Properties bag = Properties()) {
        // Set after the caller's keys, so a test's bag needs to hold just what that test varies.
        bag.Set("classname", "Weapon");
        bag.Set("name", "shotgun");
        // The cast gives null when nothing comes back or the object is no Weapon. A name still in
        // use ends here too, as MagazineCountsAndTheirDisplay shows.
        return boost::dynamic_pointer_cast<Weapon>(game->objects.Instance(bag));
    }
    // Stores the number as a float even for a key such as magazine_size, whose field is an
    // integer; the weapon does the conversion.
    static Properties With(const char *key, float value) {
        Properties p;
        p.Set<float>(key, value);
        return p;
    }
};

}  // namespace

TEST_F(WeaponTest, DefaultsAndIntegerKeys) {
    boost::shared_ptr<Weapon> plain = Build();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->ammoType, Shells);
    EXPECT_EQ(plain->magazineSize, 30);
    EXPECT_EQ(plain->magazineCount, 30);
    EXPECT_EQ(plain->hitRange, 50000.0f);
    EXPECT_EQ(plain->headshotMultiplier, 4.0f);
    // One fifteenth has no exact binary form, so it is compared with a tolerance.
    EXPECT_FLOAT_EQ(plain->chargePerTick, 1.0f / 15.0f);
    EXPECT_EQ(plain->maxCharge, 8.0f);
    EXPECT_EQ(plain->state, Weapon::Ready);
    EXPECT_FALSE(plain->active);
    EXPECT_TRUE(plain->hasReloadAnimation);
    // Gives the name back; otherwise the first Build in the loop would return null.
    plain->ReleaseFromManager();

    // A float becomes a count by dropping the fraction toward zero (12.9 gives 12, -3.5 gives -3,
    // not -4). NaN gives 0 and a number past the int range stops at INT_MAX; a plain cast of those
    // two would be undefined behaviour.
    struct Case {
        float given;
        int magazine;
    } cases[] = {{12.9f, 12}, {-3.5f, -3}, {NAN, 0}, {1e12f, INT_MAX}};
    for (const Case &c : cases) {
        boost::shared_ptr<Weapon> weapon = Build(With("magazine_size", c.given));
        EXPECT_EQ(weapon->magazineSize, c.magazine) << c.given;
        EXPECT_EQ(weapon->magazineCount, c.magazine) << c.given;
        weapon->ReleaseFromManager();
    }
}

TEST_F(WeaponTest, TheFalloffRangeReplacesTheHitRange) {
    Properties both;
    // With both keys given, 600 wins over 900: the falloff range takes the place of the hit range
    // and is not combined with it.
    both.Set<float>("hit_range", 900.0f);
    both.Set<float>("damage_falloff_range", 600.0f);
    boost::shared_ptr<Weapon> weapon = Build(both);
    EXPECT_EQ(weapon->hitRange, 600.0f);
    EXPECT_TRUE(weapon->damageFalloff);
    weapon->ReleaseFromManager();

    weapon = Build(With("damage_falloff_range", 700.0f));
    EXPECT_EQ(weapon->hitRange, 700.0f);
    weapon->ReleaseFromManager();

    // The key's presence turns the falloff on, but text cannot be read as a number, so the range
    // keeps its default of 50000.
    Properties wrongType;
    wrongType.Set("damage_falloff_range", "far");
    weapon = Build(wrongType);
    EXPECT_EQ(weapon->hitRange, 50000.0f);
    EXPECT_TRUE(weapon->damageFalloff);
}

TEST_F(WeaponTest, TheModelDecidesHowItReloads) {
    boost::shared_ptr<TestModel> animated = MakeModel("shotgun_model");
    animated->animations.insert("reload");
    MakeModel("plain_model");
    // A model that was named but cannot be found counts as one without the animation. A weapon
    // that names no model at all keeps the default of true, as the first test checks.
    struct Case {
        const char *model;
        bool animatedReload;
    } cases[] = {{"shotgun_model", true}, {"plain_model", false}, {"no_such_model", false}};
    for (const Case &c : cases) {
        Properties p;
        p.Set("modelname", c.model);
        boost::shared_ptr<Weapon> weapon = Build(p);
        EXPECT_EQ(weapon->hasReloadAnimation, c.animatedReload) << c.model;
        weapon->ReleaseFromManager();
    }
}

TEST_F(WeaponTest, TheFlashIsNamedAfterItsModel) {
    Properties p;
    p.Set("flashname", "shotgun_flash");
    boost::shared_ptr<Weapon> weapon = Build(p);
    ASSERT_TRUE(weapon->flash);
    EXPECT_EQ(weapon->flash->name, "shotgun_flash");
    EXPECT_EQ(weapon->flash->className, "WeaponFlash");
    // The flash carries the one name three times: as its own name, as the weapon's flashname and
    // as the modelname in its properties.
    std::string model;
    EXPECT_TRUE(weapon->flash->properties.Get<std::string>("modelname", model));
    EXPECT_EQ(model, "shotgun_flash");
}

// The gun turns with the aim (up to 15 degrees each way: (cy x 0.09375,
// cx x -0.0625) for the crosshair's distance (cx, cy) from the centre) and
// shifts a quarter of a unit toward it; aimed high it also sinks by half a
// unit, and aimed low it only tips down: the full shift of (cx / 240,
// cy x 0.0125) takes it over the buttons and off the screen. A kick jolts it
// down by up to a quarter unit, keeping it in view. With the buttons
// swapped it is held on the other side.
TEST_F(WeaponTest, TheModelSwaysWithTheAimPointAndDipsUnderAKick) {
    Properties p;
    p.Set<float>("x", 1.0f);
    p.Set<float>("y", -2.0f);
    p.Set<float>("z", 3.0f);
    boost::shared_ptr<Weapon> weapon = Build(p);
    weapon->active = true;
    // Traced for an aim of (0, 80) with the centre at (240, 160): cx is -240 and cy is -80, so yaw
    // is 15 and pitch -7.5. The shift is the full quarter unit to the left, x 1 to 0.75, and at
    // half the height the weapon sinks by half of its half unit, y -2 to -2.25. The aim of (600,
    // -50) gives the angles of the corner (480, 0), because it is held to the screen first.
    struct Case {
        Vector2 aim;
        // At 1 there is no kick and at 0 the full one: the drop is (1 - slash) x 0.25, so 0.5
        // lowers the weapon by 0.125.
        float slash;
        // Swapping negates the resting x before the sway is added: x is -1 at rest and -0.75, not
        // -1.25, with the aim at the right edge. The angles are not mirrored.
        bool swapped;
        Vector3 position;
        float pitch;
        float yaw;
    } cases[] = {
        {{240, 160}, 1.0f, false, {1, -2, 3}, 0, 0},
        {{480, 320}, 1.0f, false, {1.25f, -2, 3}, 15, -15},
        {{600, -50}, 1.0f, false, {1.25f, -2.5f, 3}, -15, -15},
        {{0, 80}, 1.0f, false, {0.75f, -2.25f, 3}, -7.5f, 15},
        {{240, 160}, 0.0f, false, {1, -2.25f, 3}, 0, 0},
        {{240, 160}, 0.5f, false, {1, -2.125f, 3}, 0, 0},
        {{240, 160}, 1.0f, true, {-1, -2, 3}, 0, 0},
        {{480, 0}, 1.0f, true, {-0.75f, -2.5f, 3}, -15, -15},
    };
    for (const Case &c : cases) {
        SetControlToggle(c.swapped);
        game->aimPoint = c.aim;
        Camera().slashFrac = c.slash;
        // One tick is enough to reach the new pose. Nothing is eased over from the row before, so
        // the rows do not depend on their order.
        game->Tick();
        EXPECT_FLOAT_EQ(weapon->drawPosition.x, c.position.x) << c.aim.x << "," << c.aim.y << " " << c.slash;
        EXPECT_FLOAT_EQ(weapon->drawPosition.y, c.position.y) << c.aim.x << "," << c.aim.y << " " << c.slash;
        EXPECT_FLOAT_EQ(weapon->drawPosition.z, c.position.z);
        EXPECT_FLOAT_EQ(weapon->drawAngles.x, c.pitch);
        EXPECT_FLOAT_EQ(weapon->drawAngles.y, c.yaw);
        EXPECT_EQ(weapon->drawAngles.z, 0.0f);
    }
    // The last row leaves the buttons swapped.
    SetControlToggle(false);
}

TEST_F(WeaponTest, TheMagazineFillsFromThePlayersAmmunition) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<Weapon> weapon = Build();
    weapon->magazineCount = 25;
    player->SetAmmoCountForType(Shells, 3);
    // The smallest of three numbers is moved: the 10 asked for, the 5 that fit and the 3 the
    // player carries. That gives 25 + 3 = 28 and leaves the player none.
    weapon->AddAmmoToMagazine(10);
    EXPECT_EQ(weapon->magazineCount, 28);
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 0u);

    weapon->magazineCount = 25;
    weapon->infiniteAmmo = true;
    // The player has none left, yet the 5 free places are filled: endless ammunition skips the
    // player's count but not the size of the magazine.
    weapon->AddAmmoToMagazine(10);
    EXPECT_EQ(weapon->magazineCount, 30);
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 0u);
    EXPECT_EQ(weapon->GetAmmoReservesCount(), 0);

    // Nothing to add takes nothing, even from a magazine that is over-full.
    weapon->infiniteAmmo = false;
    player->SetAmmoCountForType(Shells, 40);
    for (int n : {0, -5}) {
        weapon->magazineCount = 25;
        weapon->AddAmmoToMagazine(n);
        EXPECT_EQ(weapon->magazineCount, 25);
    }
    // The free room is 30 - 35 = -5 here. It must not be used as an amount, or five rounds would
    // leave the magazine and the player's 40 would change.
    weapon->magazineCount = 35;
    weapon->AddAmmoToMagazine(10);
    EXPECT_EQ(weapon->magazineCount, 35);
    EXPECT_EQ(player->GetAmmoCountForType(Shells), 40u);
    EXPECT_EQ(weapon->GetAmmoReservesCount(), 40);
}

// The reserve is the player's ammunition, and none for a weapon that never
// runs out, whatever the player carries.
TEST_F(WeaponTest, TheReserveIsThePlayersAmmunitionAndNoneForEndlessAmmunition) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<Weapon> weapon = Build();
    player->SetAmmoCountForType(Shells, 12);
    EXPECT_EQ(weapon->GetAmmoReservesCount(), 12);
    weapon->infiniteAmmo = true;
    EXPECT_EQ(weapon->GetAmmoReservesCount(), 0);
}

TEST_F(WeaponTest, MagazineCountsAndTheirDisplay) {
    boost::shared_ptr<Weapon> weapon = Build();
    weapon->SetMagazineCount(50);
    EXPECT_EQ(weapon->magazineCount, 30);
    // Cleared by hand, so that the flag seen below can come from the second call alone.
    weapon->ammoDisplayDirty = false;
    weapon->SetMagazineCount(8);
    EXPECT_TRUE(weapon->ammoDisplayDirty);
    // While charging, the whole units of charge are taken off the display: 8 - 3 = 5. Dropping the
    // fraction after the subtraction would give 4. In other states the charge is ignored.
    weapon->charge = 3.9f;
    EXPECT_EQ(weapon->GetDisplayMagazineCount(), 8);
    weapon->state = Weapon::Charging;
    EXPECT_EQ(weapon->GetDisplayMagazineCount(), 5);

    boost::shared_ptr<Weapon> bare = Build(With("magazine_size", 0.0f));
    ASSERT_FALSE(bare);  // the name is taken
    weapon->ReleaseFromManager();
    // A magazine of size 0 stays at 0 whatever is put into it, and such a weapon still counts as
    // usable. With a size of 30, an empty magazine and no player, the next test expects the
    // opposite.
    bare = Build(With("magazine_size", 0.0f));
    bare->SetMagazineCount(5);
    bare->AddAmmoToMagazine(5);
    EXPECT_EQ(bare->magazineCount, 0);
    EXPECT_TRUE(bare->HasEnoughAmmoToUse());
}

TEST_F(WeaponTest, WithoutAPlayerThereIsNoAmmunitionAndNoPlace) {
    boost::shared_ptr<Weapon> weapon = Build();
    weapon->magazineCount = 0;
    EXPECT_EQ(weapon->GetPlayerAmmo(), 0u);
    EXPECT_EQ(weapon->GetPlayerPos().x, 0.0f);
    EXPECT_FALSE(weapon->HasEnoughAmmoToUse());
    weapon->AddAmmoToMagazine(10);
    EXPECT_EQ(weapon->magazineCount, 0);
}

// The change-weapon button belongs to the HUD: it shows in play, never in a
// cinematic's letterbox nor under the pause menu.
TEST_F(WeaponTest, TheChangeButtonShowsOnlyInPlay) {
    // Hung under the button as a child, it counts how often the button's tree is drawn.
    struct CountedDraws : public UIElement {
        explicit CountedDraws(Properties &props) : UIElement(props) {}
        void Draw() override { ++draws; }
        int draws = 0;
    };
    boost::shared_ptr<UIElement> button = MakeWidget("switch_button");
    // Needs a name of its own, because the constructor takes a non-const reference and a temporary
    // cannot bind to that.
    Properties bag;
    bag.Set("name", "switch_button_mark");
    boost::shared_ptr<CountedDraws> mark(new CountedDraws(bag));
    ASSERT_TRUE(button->AddChild(mark));
    Properties p;
    p.Set("interface", "switch_button");
    boost::shared_ptr<Weapon> weapon = Build(p);
    // Activation makes the button visible; without that, the rows that expect 0 would prove
    // nothing.
    weapon->SetActive(true);
    ASSERT_TRUE(button->visible);

    struct Case {
        bool letterBoxed, paused;
        int draws;
    } cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}, {true, true, 0}};
    for (const Case &c : cases) {
        game->letterBoxed = c.letterBoxed;
        game->paused = c.paused;
        mark->draws = 0;
        weapon->OnDrawUI();
        EXPECT_EQ(mark->draws, c.draws) << "letterboxed " << c.letterBoxed << ", paused " << c.paused;
    }
    game->letterBoxed = game->paused = false;
    button->RemoveChild(mark);
}

TEST_F(WeaponTest, ThePlayerIsHeldWeakly) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    player->transform.position = Vector3(5, 6, 7);
    boost::shared_ptr<Weapon> weapon = Build();
    EXPECT_EQ(weapon->GetPlayer(), player.get());
    EXPECT_EQ(weapon->GetPlayerPos().y, 6.0f);
    boost::weak_ptr<Player> watch = player;
    // Drops the manager's hold, and the reset below drops the test's own. If the weapon owned the
    // player too, the watch would not expire.
    player->ReleaseFromManager();
    player.reset();
    EXPECT_TRUE(watch.expired());
    // The weapon answers null once the player is gone, so callers have to check the pointer each
    // time they ask.
    EXPECT_EQ(weapon->GetPlayer(), nullptr);
}

TEST_F(WeaponTest, ActivationRaisesTheWeaponUnlessALevelIsLoading) {
    boost::shared_ptr<UIElement> button = MakeWidget("switch_button");
    Properties p;
    p.Set("interface", "switch_button");
    p.Set("raise_soundbank", "Weapon/Raise");
    p.Set("lower_soundbank", "Weapon/Lower");
    boost::shared_ptr<Weapon> weapon = Build(p);
    ASSERT_EQ(weapon->interfaceWidget, button);

    // During loading the weapon is Ready at once, without the Raise state or its sound, yet the
    // button still follows the active flag. Deactivating does enter Lower, but silently.
    game->loading = true;
    weapon->SetActive(true);
    EXPECT_EQ(weapon->state, Weapon::Ready);
    EXPECT_TRUE(button->visible);
    weapon->SetActive(false);
    EXPECT_EQ(weapon->state, Weapon::Lower);
    EXPECT_FALSE(button->visible);
    EXPECT_EQ(sound->Count("Weapon/Raise") + sound->Count("Weapon/Lower"), 0);

    game->loading = false;
    weapon->SetActive(true);
    EXPECT_EQ(sound->Count("Weapon/Raise"), 1);
    int ticks = 0;
    // The limit of 100 ends the loop if the weapon never leaves Raise; the exact count below then
    // fails instead of the test hanging.
    while (weapon->state == Weapon::Raise && ticks < 100) {
        game->Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 17);
    EXPECT_EQ(weapon->state, Weapon::Ready);
}

TEST_F(WeaponTest, OnlyTheActiveVisibleWeaponDraws) {
    boost::shared_ptr<TestModel> model = MakeModel("gun");
    boost::shared_ptr<TestModel> reticle = MakeModel("gun_ch");
    Properties p;
    p.Set("modelname", "gun");
    p.Set("crosshair", "gun_ch");
    boost::shared_ptr<Weapon> weapon = Build(p);
    Properties none;
    // The model is drawn by OnDraw and the reticle by the DrawReticle event. Both counters run on
    // through the test, so an unchanged 1 later means that nothing more was drawn.
    weapon->OnDraw();
    SendGameEvent("DrawReticle", none);
    EXPECT_EQ(model->draws + reticle->draws, 0);

    weapon->active = true;
    weapon->OnDraw();
    SendGameEvent("DrawReticle", none);
    EXPECT_EQ(model->draws, 1);
    EXPECT_EQ(reticle->draws, 1);

    // The reticle alone is asked for here, so this step says nothing about the model during a
    // pause.
    game->paused = true;
    SendGameEvent("DrawReticle", none);
    EXPECT_EQ(reticle->draws, 1);
    game->paused = false;
    weapon->visible = false;
    weapon->OnDraw();
    SendGameEvent("DrawReticle", none);
    EXPECT_EQ(model->draws, 1);
    EXPECT_EQ(reticle->draws, 1);
}

// Moved by hand, the crosshair goes where it is put, kept on the screen.
TEST_F(WeaponTest, TheCrosshairMovesWhereItIsPutAndStaysOnTheScreen) {
    boost::shared_ptr<Weapon> weapon = Build();
    ASSERT_TRUE(weapon);
    weapon->SetCrosshairPos(Vector2(100.0f, 50.0f));
    EXPECT_EQ(weapon->GetCrosshairPos().x, 100.0f);
    EXPECT_EQ(weapon->GetCrosshairPos().y, 50.0f);
    // Each axis is held to its own range: 500 becomes 480 and -10 becomes 0.
    weapon->SetCrosshairPos(Vector2(500.0f, -10.0f));
    EXPECT_EQ(weapon->GetCrosshairPos().x, 480.0f);
    EXPECT_EQ(weapon->GetCrosshairPos().y, 0.0f);
}
