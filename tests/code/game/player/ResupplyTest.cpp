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

    // Bullets carried and loaded, shells carried and loaded.
    void Hold(unsigned bullets, int belt, unsigned shells, int loaded) {
        player->SetAmmoCountForType(Bullets, bullets);
        player->SetAmmoCountForType(Shells, shells);
        for (const boost::shared_ptr<Weapon> &weapon : player->weapons)
            if (weapon) weapon->SetMagazineCount(weapon->ammoType == Bullets ? belt : loaded);
    }

    boost::shared_ptr<Resupply> Supply(const std::string &name, const std::string &kind, float below,
                                       float amount = -1.0f, const std::string &with = "", float withBelow = 0.0f) {
        Properties p;
        if (!with.empty()) {
            p.Set("with", with);
            p.Set<float>("with_below", withBelow);
        }
        p.Set("classname", "Resupply");
        p.Set("name", name);
        p.Set("type", kind);
        p.Set("modelname", "pickup_ammo");
        p.Set<float>("below", below);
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
    player->TakePickup(*box, &game->GetStats());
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
// weapons have loaded; short only below the mark, and below the other
// kind's mark too where one is named.
TEST_F(ResupplyTest, ShortIsWhatIsCarriedAndLoadedOfTheKindBelowTheMark) {
    struct Case {
        const char *name;
        const char *kind;
        unsigned bullets;
        int belt;
        unsigned shells;
        int loaded;
        int health;
        float below;
        const char *with;
        float withBelow;
        bool laid;
    } cases[] = {
        {"nothing at all", "bullets", 0, 0, 0, 0, 100, 50, "", 0, true},
        {"carried just under", "bullets", 49, 0, 60, 8, 100, 50, "", 0, true},
        {"carried at the mark", "bullets", 50, 0, 0, 0, 100, 50, "", 0, false},
        {"loaded counts", "bullets", 10, 40, 0, 0, 100, 50, "", 0, false},
        {"the other kind does not count", "shells", 400, 100, 3, 4, 100, 8, "", 0, true},
        {"shells loaded and carried", "shells", 0, 0, 4, 4, 100, 8, "", 0, false},
        {"short of both", "shells", 40, 9, 3, 4, 100, 8, "bullets", 50, true},
        {"plenty for the other gun", "shells", 300, 0, 0, 0, 100, 8, "bullets", 50, false},
        {"the other gun's loaded count too", "bullets", 0, 0, 0, 8, 100, 50, "shells", 8, false},
        {"first aid when hurt", "health", 0, 0, 0, 0, 30, 40, "", 0, true},
        {"first aid when well", "health", 0, 0, 0, 0, 40, 40, "", 0, false},
        {"a mark of nothing lays nothing", "bullets", 0, 0, 0, 0, 100, 0, "", 0, false},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "supply" + std::to_string(++number);
        Hold(c.bullets, c.belt, c.shells, c.loaded);
        player->health = c.health;
        boost::shared_ptr<Resupply> supply = Supply(name, c.kind, c.below, -1.0f, c.with, c.withBelow);
        game->Tick(kDelayTicks + 1);
        const bool laid = bool(game->objects.Get(name + "_box_1"));
        EXPECT_EQ(laid, c.laid);
        supply->ReleaseFromManager();
        if (laid) game->objects.Release(game->objects.Get(name + "_box_1"));
        game->Tick();
    }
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
    const StatsTracker &stats = game->GetStats();
    EXPECT_EQ(stats.itemsTotal, 1u);

    Supply("resupply", "bullets", 50.0f, 100.0f);
    for (int laid = 1; laid <= 3; ++laid) {
        SCOPED_TRACE("box " + std::to_string(laid));
        Hold(0, 0, 0, 0);
        game->Tick(kDelayTicks + 1);
        boost::shared_ptr<GameObject> box = game->objects.Get("resupply_box_" + std::to_string(laid));
        ASSERT_TRUE(box);
        player->TakePickup(*box, &game->GetStats());
        game->objects.Release(box);
        EXPECT_EQ(stats.itemsTotal, 1u);
        EXPECT_EQ(stats.itemsTaken, 0u);
        EXPECT_EQ(stats.secretsTotal + stats.secretsTaken, 0u);
    }
    player->TakePickup(*found, &game->GetStats());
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
