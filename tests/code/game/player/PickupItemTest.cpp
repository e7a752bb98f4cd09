/*
 * Spawns pickups through the object factory and checks their motion, touch radius, property
 * defaults and share in the level's totals. Spawn fills in the class name and, if needed, a name;
 * Touches then probes an item with a line at a chosen distance from its centre. Totals are counted
 * while the item is being built, so those checks need no tick.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "code/game/player/PickupItem.h"
#include "code/game/player/PlayerKit.h"
#include "code/game/player/PlayerObjects.h"

using namespace playertest;

namespace {

class PickupItemTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        RegisterPlayerObjects(game->objects.factory);
    }
    boost::shared_ptr<PickupItem> Spawn(Properties p) {
        p.Set("classname", "PickupItem");
        std::string n;
        // Only a bag without a name gets the default one. A missing "modelname" is left missing,
        // which the test of wrong types relies on for its error line.
        if (!p.Get<std::string>("name", n)) p.Set("name", "pickup");
        return boost::dynamic_pointer_cast<PickupItem>(game->objects.Instance(p));
    }
    static bool Touches(const PickupItem &item, float offset) {
        CollisionInfo info;
        float t = 0, t2 = 0;
        // A line along z that passes offset units beside the centre.
        const Vector3 c = item.transform.position;
        // The line starts 500 before the centre and runs towards it, so its closest distance is
        // the offset itself: 35.9 touches a radius of 36, 36.1 does not.
        return item.IsTouchingLine(info, Vector3(c.x + offset, c.y, c.z - 500.0f), Vector3(0, 0, 1), t, t2);
    }
};

TEST_F(PickupItemTest, SpinsAndBobsAboveWhereItWasPlaced) {
    MakeModel("medkit");
    Properties p;
    p.Set("modelname", "medkit");
    p.Set("ty", 10.0f);
    boost::shared_ptr<PickupItem> item = Spawn(p);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->modelController.GetModel());
    // The first tick uses angle 0, so the item sits at its placed height, unrotated; the angle
    // moves on by 0.1 for the next tick.
    item->OnFrameTick();
    EXPECT_FLOAT_EQ(item->transform.position.y, 10.0f);
    EXPECT_FLOAT_EQ(item->transform.rotation.w, 1.0f);
    item->OnFrameTick();
    // The bob is 4 times the squared sine, so it never dips below the start: sin(0.1) is about
    // 0.0998, its square 0.00997, giving a rise of 0.0399.
    EXPECT_NEAR(item->transform.position.y, 10.0f + 4.0f * std::sin(0.1f) * std::sin(0.1f), 1e-5);
    EXPECT_NEAR(item->transform.position.y, 10.0399f, 1e-4);
    // 200 ticks of 0.1 make 20 radians, several full bobs, so both the top at 14 and the bottom at
    // 10 are passed.
    for (int i = 0; i < 200; ++i) {
        item->OnFrameTick();
        EXPECT_LE(item->transform.position.y, 14.0f + 1e-4f);
        EXPECT_GE(item->transform.position.y, 10.0f);
    }
}

TEST_F(PickupItemTest, IsTouchedWithinItsRadiusUnlessHidden) {
    Properties p;
    p.Set("modelname", "none");
    boost::shared_ptr<PickupItem> item = Spawn(p);
    EXPECT_FLOAT_EQ(item->radius, 36.0f);
    EXPECT_TRUE(Touches(*item, 35.9f));
    EXPECT_FALSE(Touches(*item, 36.1f));
    item->RecvMessage("DisableDraw");
    // Even a line through the centre misses while the item is hidden.
    EXPECT_FALSE(Touches(*item, 0.0f));
    item->RecvMessage("EnableDraw");
    EXPECT_TRUE(Touches(*item, 0.0f));
}

TEST_F(PickupItemTest, KeysOfTheWrongTypeKeepTheDefaults) {
    Properties p;
    p.Set("radius", std::string("big"));
    // A number is not accepted as a flag, so the item stays an ordinary one.
    p.Set("IsSecret", 1.0f);
    boost::shared_ptr<PickupItem> item = Spawn(p);
    ASSERT_TRUE(item);
    EXPECT_FLOAT_EQ(item->radius, 36.0f);
    EXPECT_FALSE(item->isSecret);
    EXPECT_NE(Printed().find("ERROR: Missing required property 'modelname'"), std::string::npos);
    EXPECT_NE(Printed().find("WARNING: PROPERTY 'radius' failed to cast"), std::string::npos);
    EXPECT_FALSE(item->modelController.GetModel());

    // The same keys with the right types do take effect, which shows the defaults above came from
    // the failed casts.
    Properties q;
    q.Set("name", "small");
    q.Set("radius", 5.0f);
    q.Set("IsSecret", true);
    boost::shared_ptr<PickupItem> small = Spawn(q);
    EXPECT_FLOAT_EQ(small->radius, 5.0f);
    EXPECT_TRUE(small->isSecret);
    EXPECT_FALSE(Touches(*small, 6.0f));
}

// Each pickup counts once toward the level's totals: as an item, or as a
// secret unless a crate left it (the crate counted it when it was built).
TEST_F(PickupItemTest, CountsOnceAsAnItemOrASecret) {
    struct Case {
        const char *name;
        bool secret, fromBreakable, keys;
        uint32_t items, secrets;
    } cases[] = {
        {"plain", false, false, false, 1, 0},
        {"loose_secret", true, false, true, 0, 1},
        {"crate_content", true, true, true, 0, 0},
        // Only a secret is counted with a crate: an item stays an item.
        {"odd_item", false, true, true, 1, 0},
    };
    for (const Case &c : cases) {
        // Starts each case from zero, since the totals would otherwise add up over the loop.
        game->stats = StatsTracker();
        Properties p;
        p.Set("name", c.name);
        p.Set("modelname", "none");
        // The first case leaves both flags out, so it also covers their defaults.
        if (c.keys) {
            p.Set("IsSecret", c.secret);
            p.Set("isFromBreakable", c.fromBreakable);
        }
        ASSERT_TRUE(Spawn(p)) << c.name;
        EXPECT_EQ(game->stats.itemsTotal, c.items) << c.name;
        EXPECT_EQ(game->stats.secretsTotal, c.secrets) << c.name;
    }
}

}  // namespace
