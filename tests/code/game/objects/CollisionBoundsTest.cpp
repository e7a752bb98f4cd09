/*
 * Checks an invisible blocking box by dropping vertical lines on it through the object manager,
 * and a marker object that blocks nothing. The box is worked out from position, rotation and sizes
 * when the object is spawned, and later moves do not change it. Its draw flag decides whether
 * lines hit it, and sphere queries do not find it at all.
 */
#include <gtest/gtest.h>

#include "Game/GameObjectManager.h"
#include "WorldObjectsKit.h"
#include "code/game/objects/CollisionBounds.h"

using namespace worldobjects;

namespace {

class CollisionBoundsTest : public WorldObjectsTest {
protected:
    boost::shared_ptr<CollisionBounds> SpawnBox(const std::string &name, const Vector3 &at) {
        Properties p = Bag("CollisionBounds", name);
        SetPosition(p, at);
        return SpawnAs<CollisionBounds>(p);
    }

    // What a straight-down trace through (x, 0, z) hits first.
    GameObjectManager::Ptr FirstDownAt(float x, float z) {
        GameObjectManager::GetFirstObjectTouchingLineInfo info;
        info.start = Vector3(x, 1000.0f, z);
        info.direction = Vector3(0.0f, -1.0f, 0.0f);
        // The line starts at 1000, well above the boxes spawned here. When nothing is hit, the
        // object pointer stays empty, which the tests read as false.
        game.objects.GetFirstObjectTouchingLine(info);
        return info.object;
    }
};

void ExpectNear(const vesk::xoVec3 &got, const vesk::xoVec3 &want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

}  // namespace

TEST_F(CollisionBoundsTest, TheDefaultBoxBlocksWithinSixtyFourOfItsCentre) {
    boost::shared_ptr<CollisionBounds> box = SpawnBox("box", Vector3(100, 0, 0));
    // Extents are half sizes: 128 / 2 = 64. Around x = 100 the box runs from 36 to 164, so 163
    // hits while 165 and 35 miss.
    ExpectNear(box->box.extents, vesk::xoVec3(64, 64, 64));
    EXPECT_EQ(FirstDownAt(163, 0), box);
    EXPECT_EQ(FirstDownAt(100, -63), box);
    EXPECT_FALSE(FirstDownAt(165, 0));
    EXPECT_FALSE(FirstDownAt(35, 0));

    // Sizes are full sizes; a mistyped one warns and keeps 128.
    Properties p = Bag("CollisionBounds", "slab");
    SetPosition(p, Vector3(0, 0, 500));
    p.Set<float>("SizeX", 10.0f);
    p.Set("SizeZ", "wide");
    boost::shared_ptr<CollisionBounds> slab = SpawnAs<CollisionBounds>(p);
    ExpectNear(slab->box.extents, vesk::xoVec3(5, 64, 64));
    EXPECT_NE(Errors().find("WARNING: PROPERTY 'SizeZ' failed to cast\n"), std::string::npos);
    // Half of SizeX is 5, so x = 4 hits and x = 6 misses; z = 560 is 60 from the centre and within
    // 64.
    EXPECT_EQ(FirstDownAt(4, 560), slab);
    EXPECT_FALSE(FirstDownAt(6, 500));
}

// Kept as levels were laid out: the box turns by the inverse rotation, and
// about the world origin.
TEST_F(CollisionBoundsTest, ARotationTurnsTheBoxInverselyAboutTheWorldOrigin) {
    Properties p = Bag("CollisionBounds", "turned");
    SetPosition(p, Vector3(100, 0, 0));
    p.Set<float>("qy", 0.70710678f);
    p.Set<float>("qw", 0.70710678f);
    p.Set<float>("SizeX", 20.0f);
    boost::shared_ptr<CollisionBounds> box = SpawnAs<CollisionBounds>(p);
    // The quaternion is a quarter turn about y, which would carry (100, 0, 0) to (0, 0, -100). The
    // inverse turn gives z = +100, and the centre itself moves because the turn is about the
    // origin.
    ExpectNear(box->box.center, vesk::xoVec3(0, 0, 100));
    ExpectNear(box->box.axis[0], vesk::xoVec3(0, 0, 1));
    ExpectNear(box->box.axis[1], vesk::xoVec3(0, 1, 0));
    ExpectNear(box->box.axis[2], vesk::xoVec3(-1, 0, 0));
    // The thin first axis now runs along z.
    EXPECT_EQ(FirstDownAt(60, 109), box);
    // SizeX of 20 gives 10 each way, now along z from 90 to 110: 109 hits and 111 misses. The
    // place the object was given, (100, 0), lies outside its own box.
    EXPECT_FALSE(FirstDownAt(0, 111));
    EXPECT_FALSE(FirstDownAt(100, 0));

    // Built once: moving the object later moves nothing.
    box->transform.position = Vector3(1000, 0, 0);
    EXPECT_EQ(FirstDownAt(0, 100), box);
}

TEST_F(CollisionBoundsTest, OnlyADrawnBoxBlocksAndNeverASphere) {
    boost::shared_ptr<CollisionBounds> box = SpawnBox("box", Vector3(0, 0, 0));
    box->RecvMessage("DisableDraw");
    EXPECT_FALSE(FirstDownAt(0, 0));
    CollisionInfo info;
    float t = 7.0f, t2 = 8.0f;
    EXPECT_FALSE(box->IsTouchingLine(info, Vector3(0, 100, 0), Vector3(0, -1, 0), t, t2));
    // A miss leaves both distances as the caller set them.
    EXPECT_EQ(t, 7.0f);
    EXPECT_EQ(t2, 8.0f);
    box->RecvMessage("EnableDraw");
    EXPECT_TRUE(box->IsTouchingLine(info, Vector3(0, 100, 0), Vector3(0, -1, 0), t, t2));
    // From a height of 100 the line meets the top at 64 after 36 and leaves the bottom at -64
    // after 164.
    EXPECT_NEAR(t, 36.0f, 1e-3f);
    EXPECT_NEAR(t2, 164.0f, 1e-3f);

    GameObjectManager::GetObjectsTouchingSphereInfo sphere;
    sphere.radius = 1000.0f;
    // The query covers the whole box, which is drawn again by now, so neither distance nor the
    // draw flag explains the miss.
    EXPECT_FALSE(game.objects.GetObjectsTouchingSphere(sphere));
}

TEST_F(CollisionBoundsTest, ADummyIsAMarkerFoundByName) {
    Properties p = Bag("Dummy", "spot");
    SetPosition(p, Vector3(1, 2, 3));
    p.Set<float>("qz", 1.0f);
    p.Set<float>("qw", 0.0f);
    Spawn(p);
    boost::shared_ptr<GameObject> spot = game.objects.Get("spot");
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->transform.position, Vector3(1, 2, 3));
    EXPECT_EQ(spot->transform.rotation.z, 1.0f);
    EXPECT_EQ(spot->transform.rotation.w, 0.0f);
    EXPECT_FALSE(FirstDownAt(1, 3));
    // Ticking must not remove the marker, as it has to stay findable by name.
    game.Tick(2);
    EXPECT_TRUE(Alive("spot"));
}
