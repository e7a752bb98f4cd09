#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/game/player/PickupItem.h"
#include "code/game/player/PlayerKit.h"
#include "code/game/player/Resupply.h"

using namespace playertest;

namespace {

// A second and a half at 30 ticks a second.
const int kDelayTicks = 45;

// What is enough of each kind of ammunition for a supply (0: no mark given).
struct Marks {
    float bullets, shells, cells;
};
const Marks kNoMarks = {0.0f, 0.0f, 0.0f};
// The levels' marks: half a belt, a load of shells, a full charge.
const Marks kLevelMarks = {50.0f, 8.0f, 8.0f};

class ResupplyTest : public LoadedPlayerTest {
protected:
    void SetUp() override {
        LoadedPlayerTest::SetUp();
        Properties gun = WeaponBag("minigun");
        gun.Set("ammo_type", "bullets");
        gun.Set<float>("magazine_size", 100.0f);
        minigun = Give(*player, gun);
        Properties shotgun = WeaponBag("shotgun");
        shotgun.Set("ammo_type", "shells");
        shotgun.Set<float>("magazine_size", 8.0f);
        Give(*player, shotgun);
        ASSERT_TRUE(minigun);
        Hold(0, 0, 0, 0);
    }
    void TearDown() override {
        minigun.reset();
        LoadedPlayerTest::TearDown();
    }

    // The Nova in the minigun's place, as its pickup hands it over.
    void TakeTheNova() {
        Properties nova = WeaponBag("nova");
        nova.Set("ammo_type", "cells");
        nova.Set<float>("magazine_size", 16.0f);
        nova.Set<bool>("is_nova", true);
        ASSERT_TRUE(Give(*player, nova));
        minigun.reset();
    }

    // Bullets carried and loaded, shells carried and loaded (cells: as bullets).
    void Hold(unsigned bullets, int belt, unsigned shells, int loaded, unsigned cells = 0) {
        player->SetAmmoCountForType(Bullets, bullets);
        player->SetAmmoCountForType(Shells, shells);
        player->SetAmmoCountForType(Cells, cells);
        for (const boost::shared_ptr<Weapon> &weapon : player->weapons)
            if (weapon) weapon->SetMagazineCount(weapon->ammoType == Shells ? loaded : belt);
    }

    boost::shared_ptr<Resupply> Supply(const std::string &name, const std::string &kind, float below,
                                       float amount = -1.0f, const Marks &marks = kNoMarks) {
        Properties p;
        p.Set("classname", "Resupply");
        p.Set("name", name);
        p.Set("type", kind);
        p.Set("modelname", "pickup_ammo");
        p.Set<float>("below", below);
        if (marks.bullets > 0.0f) p.Set<float>("bullets_below", marks.bullets);
        if (marks.shells > 0.0f) p.Set<float>("shells_below", marks.shells);
        if (marks.cells > 0.0f) p.Set<float>("cells_below", marks.cells);
        p.Set<float>("delay", 1.5f);
        if (amount >= 0.0f) p.Set<float>("amount", amount);
        p.Set<float>("tx", 40.0f);
        p.Set<float>("ty", 9.6f);
        p.Set<float>("tz", 300.0f);
        return boost::dynamic_pointer_cast<Resupply>(game->objects.Instance(p));
    }

    // The boxes lying in the level, by name.
    std::vector<std::string> Boxes() {
        std::vector<std::string> names;
        for (const auto &entry : game->objects.objects.pairs)
            if (dynamic_cast<PickupItem *>(entry.second.get())) names.push_back(entry.second->name);
        return names;
    }

    // The kind of the box lying under that name ("" for none).
    std::string KindOf(const std::string &name) {
        boost::shared_ptr<GameObject> box = game->objects.Get(name);
        std::string type;
        if (box) box->properties.Get<std::string>("type", type);
        return type;
    }

    boost::shared_ptr<Weapon> minigun;
};

}  // namespace

// Short of bullets, he finds a box at the spot a moment later; none comes
// while it lies there; taken, another comes a moment later while he is
// short still, and none once he is not.
TEST_F(ResupplyTest, ABoxComesBackWhileThePlayerIsShortAndNoneLies) {
    boost::shared_ptr<Resupply> supply = Supply("resupply", "bullets", 50.0f, 100.0f);
    ASSERT_TRUE(supply);
    EXPECT_FALSE(supply->drawEnabled);
    Hold(10, 5, 0, 0);
    game->Tick(kDelayTicks - 1);

    EXPECT_TRUE(Boxes().empty());
    game->Tick(2);
    ASSERT_EQ(Boxes(), std::vector<std::string>{"resupply_box_1"});
    boost::shared_ptr<GameObject> box = game->objects.Get("resupply_box_1");
    std::string text;
    float amount = 0.0f;
    EXPECT_TRUE(box->properties.Get<std::string>("type", text) && text == "bullets");
    EXPECT_TRUE(box->properties.Get<float>("amount", amount) && amount == 100.0f);
    EXPECT_NEAR(box->transform.position.x, 40.0f, 1e-4f);
    EXPECT_NEAR(box->transform.position.z, 300.0f, 1e-4f);
    game->Tick(4 * kDelayTicks);
    EXPECT_EQ(Boxes().size(), 1u);

    // Taken (as a tap takes it), while he is short still.
    player->TakePickup(*box, game.get());
    game->objects.Release(box);
    box.reset();
    EXPECT_GE(player->GetAmmoCountForType(Bullets), 100u);
    Hold(20, 0, 0, 0);
    game->Tick(kDelayTicks + 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"resupply_box_2"});

    // Enough in hand: a box taken is not laid again.
    game->objects.Release(game->objects.Get("resupply_box_2"));
    Hold(30, 20, 0, 0);
    game->Tick(4 * kDelayTicks);
    EXPECT_TRUE(Boxes().empty());
    // Released once the fight is won, it lays nothing more; a box lying stays.
    Hold(0, 0, 0, 0);
    game->Tick(kDelayTicks + 1);
    ASSERT_EQ(Boxes(), std::vector<std::string>{"resupply_box_3"});
    supply->ReleaseFromManager();
    supply.reset();
    game->objects.Release(game->objects.Get("resupply_box_3"));
    game->Tick(4 * kDelayTicks);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Printed().find("resupply '"), std::string::npos) << Printed();
}

// What counts as held of a kind: what is carried and what that kind's
// weapons have loaded. Short of ammunition: no gun he holds has enough of
// what it fires (its kind's mark; without a mark, anything it can fire).
TEST_F(ResupplyTest, ShortIsWhenNoGunHeldHasEnoughOfWhatItFires) {
    struct Case {
        const char *name;
        const char *kind;
        unsigned bullets;
        int belt;
        unsigned shells;
        int loaded;
        int health;
        float below;
        bool marked;
        bool laid;
    } cases[] = {
        {"nothing at all", "bullets", 0, 0, 0, 0, 100, 50, false, true},
        {"carried just under, the shotgun dry", "bullets", 49, 0, 0, 0, 100, 50, false, true},
        {"carried at the mark", "bullets", 50, 0, 0, 0, 100, 50, false, false},
        {"loaded counts", "bullets", 10, 40, 0, 0, 100, 50, false, false},
        {"a shotgun that can fire is enough", "bullets", 0, 0, 0, 1, 100, 50, false, false},
        {"shells loaded and carried", "shells", 0, 0, 4, 4, 100, 8, false, false},
        {"short of both", "shells", 40, 9, 3, 4, 100, 8, true, true},
        {"plenty for the other gun", "shells", 300, 0, 0, 0, 100, 8, true, false},
        {"the other gun's loaded count too", "bullets", 0, 0, 0, 8, 100, 50, true, false},
        {"first aid when hurt", "health", 0, 0, 0, 0, 30, 40, false, true},
        {"first aid when hurt and armed", "health", 400, 100, 50, 8, 30, 40, false, true},
        {"first aid when well", "health", 0, 0, 0, 0, 40, 40, false, false},
        {"a mark of nothing lays nothing", "bullets", 0, 0, 0, 0, 100, 0, false, false},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "supply" + std::to_string(++number);
        Hold(c.bullets, c.belt, c.shells, c.loaded);
        player->health = c.health;
        boost::shared_ptr<Resupply> supply = Supply(name, c.kind, c.below, -1.0f, c.marked ? kLevelMarks : kNoMarks);
        game->Tick(kDelayTicks + 1);
        const bool laid = bool(game->objects.Get(name + "_box_1"));
        EXPECT_EQ(laid, c.laid);
        supply->ReleaseFromManager();
        if (laid) game->objects.Release(game->objects.Get(name + "_box_1"));
        game->Tick();
    }
}

// The Nova in the minigun's place, both guns it leaves him dry and a belt
// of bullets carried for no gun: he is short, and what comes is cells and
// shells, the two guns he holds; bullets never, though the fight's spot is
// the bullets' (the minigun's and the Nova's supply is one). Charged
// enough to throw a ball, he is not short.
TEST_F(ResupplyTest, AmmunitionComesForTheGunsHeldNeverForOneNotHeld) {
    TakeTheNova();
    ASSERT_EQ(player->GetCurrentWeapon()->name, "nova");
    Hold(150, 0, 0, 0, 0);
    boost::shared_ptr<Resupply> third = Supply("third", "bullets cells", 50.0f, 100.0f, kLevelMarks);
    boost::shared_ptr<Resupply> shells = Supply("shells", "shells", 8.0f, -1.0f, kLevelMarks);
    boost::shared_ptr<Resupply> bullets = Supply("bullets", "bullets", 50.0f, 100.0f, kLevelMarks);
    // Within two seconds.
    game->Tick(kDelayTicks + 1);
    EXPECT_EQ(KindOf("third_box_1"), "cells");
    EXPECT_EQ(KindOf("shells_box_1"), "shells");
    EXPECT_FALSE(game->objects.Get("bullets_box_1")) << "bullets for a gun not held";
    player->TakePickup(*game->objects.Get("third_box_1"), game.get());
    EXPECT_GT(player->GetAmmoCountForType(Cells), 8u);
    game->objects.Release(game->objects.Get("third_box_1"));
    game->objects.Release(game->objects.Get("shells_box_1"));
    game->Tick(4 * kDelayTicks);
    EXPECT_EQ(Boxes(), std::vector<std::string>());

    // The same, with the minigun back in its place: bullets.
    bullets->ReleaseFromManager();
    Properties gun = WeaponBag("minigun");
    gun.Set("ammo_type", "bullets");
    gun.Set<float>("magazine_size", 100.0f);
    ASSERT_TRUE(Give(*player, gun));
    Hold(0, 0, 0, 0, 200);
    game->Tick(kDelayTicks + 1);
    EXPECT_EQ(KindOf("third_box_2"), "bullets");
    EXPECT_EQ(KindOf("shells_box_2"), "shells");
}

// With no gun at all there is nothing to lay ammunition for; a kind the
// game does not know is said once and left out.
TEST_F(ResupplyTest, NoGunNoAmmunitionAndAnUnknownKindIsSaid) {
    player->RemoveAllWeaponsAndAmmo();
    Supply("third", "bullets cells", 50.0f);
    Supply("odd", "grenades shells", 8.0f);
    game->Tick(3 * kDelayTicks);
    EXPECT_EQ(Boxes(), std::vector<std::string>());
    EXPECT_NE(Printed().find("ERROR: resupply 'odd': 'grenades' is no kind of supply"), std::string::npos)
        << Printed();
}

// A dead player is given nothing, and one short only for a moment is not
// either: the wait starts over once he is short again.
TEST_F(ResupplyTest, NothingForTheDeadNorForAMomentShort) {
    boost::shared_ptr<Resupply> supply = Supply("resupply", "bullets", 50.0f);
    player->dead = 1;
    game->Tick(2 * kDelayTicks);
    EXPECT_TRUE(Boxes().empty());
    player->dead = 0;
    game->Tick(kDelayTicks - 5);
    Hold(60, 0, 0, 0);
    game->Tick(2);
    Hold(0, 0, 0, 0);
    game->Tick(kDelayTicks - 5);
    EXPECT_TRUE(Boxes().empty());
    game->Tick(10);
    EXPECT_EQ(Boxes().size(), 1u);
}

// A box of its kind the level left at the spot is the supply already; one
// of another kind, or further off, is not.
TEST_F(ResupplyTest, ABoxOfItsKindLeftAtTheSpotIsTheSupply) {
    const auto LeaveBox = [&](const std::string &name, const std::string &kind, float x) {
        Properties p;
        p.Set("classname", "PickupItem");
        p.Set("name", name);
        p.Set("type", kind);
        p.Set<float>("tx", x);
        p.Set<float>("ty", 9.6f);
        p.Set<float>("tz", 300.0f);
        ASSERT_TRUE(game->objects.Instance(p));
    };
    LeaveBox("level_bullets", "bullets", 60.0f);
    LeaveBox("level_shells", "shells", 40.0f);
    LeaveBox("far_bullets", "bullets", 200.0f);
    Supply("resupply", "bullets", 50.0f);
    game->Tick(3 * kDelayTicks);
    EXPECT_FALSE(game->objects.Get("resupply_box_1"));
    game->objects.Release(game->objects.Get("level_bullets"));
    game->Tick(kDelayTicks + 1);
    EXPECT_TRUE(game->objects.Get("resupply_box_1"));
}

// A box laid for a player short of something is a way out of the fight,
// not a find: the statistics count only the level's own pickups, in the
// total and among those taken.
TEST_F(ResupplyTest, ItsBoxesAreNoItemsOfTheLevel) {
    Properties p;
    p.Set("classname", "PickupItem");
    p.Set("name", "level_bullets");
    p.Set("type", "bullets");
    p.Set<float>("tx", 200.0f);
    p.Set<float>("ty", 9.6f);
    p.Set<float>("tz", 300.0f);
    boost::shared_ptr<GameObject> found = game->objects.Instance(p);
    ASSERT_TRUE(found);
    const StatsTracker &stats = game->stats;
    EXPECT_EQ(stats.itemsTotal, 1u);

    Supply("resupply", "bullets", 50.0f, 100.0f);
    for (int laid = 1; laid <= 3; ++laid) {
        SCOPED_TRACE("box " + std::to_string(laid));
        Hold(0, 0, 0, 0);
        game->Tick(kDelayTicks + 1);
        boost::shared_ptr<GameObject> box = game->objects.Get("resupply_box_" + std::to_string(laid));
        ASSERT_TRUE(box);
        player->TakePickup(*box, game.get());
        game->objects.Release(box);
        EXPECT_EQ(stats.itemsTotal, 1u);
        EXPECT_EQ(stats.itemsTaken, 0u);
        EXPECT_EQ(stats.secretsTotal + stats.secretsTaken, 0u);
    }
    player->TakePickup(*found, game.get());
    EXPECT_EQ(stats.itemsTaken, 1u);
}

// A table without its kind is reported and lays nothing.
TEST_F(ResupplyTest, WithoutAKindItSaysSoAndLaysNothing) {
    Properties p;
    p.Set("classname", "Resupply");
    p.Set("name", "bare");
    ASSERT_TRUE(game->objects.Instance(p));
    game->Tick(2 * kDelayTicks);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_NE(Printed().find("type"), std::string::npos) << Printed();
}
