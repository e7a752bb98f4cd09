/*
 * Checks the table of game objects: creating them through the factory under a unique name, and
 * asking which of them a line or a sphere touches. Instance reads name and class from a property
 * bag and stores what the factory makes in a map ordered by name hash. The queries walk that map
 * with its lock set, so an object born during a walk cannot change the table under it. Probe
 * objects with simple spheres stand in for real ones, which lets the contact fractions be worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/MadeRecord.h"
#include "Engine/UtilMap.h"
#include "Game/GameObjectManager.h"
#include "ProbeObject.h"
#include "kit/DebugCapture.h"
#include "kit/GameDouble.h"

using namespace testkit;

namespace {

class GameObjectManagerTest : public ::testing::Test {
protected:
    // The factory knows only this class, so any other class name in a bag takes the unknown-name
    // path.
    void SetUp() override { game.objects.factory.Register("Probe", &ProbeObject::Create); }

    boost::shared_ptr<ProbeObject> Sphere(const std::string &name, float radius, Vector3 at) {
        return SpawnProbe(game.objects, ProbeBag(name, radius, at));
    }

    // Leaves t at its default, which serves as the upper bound of the search.
    GameObjectManager::GetFirstObjectTouchingLineInfo Line(Vector3 start, Vector3 dir) {
        GameObjectManager::GetFirstObjectTouchingLineInfo info;
        info.start = start;
        info.direction = dir;
        return info;
    }

    GameDouble game;
    DebugCapture capture;
};

}  // namespace

TEST_F(GameObjectManagerTest, InstanceStoresByNameAndRefusesATakenName) {
    boost::shared_ptr<ProbeObject> a = Sphere("a", 1, Vector3());
    ASSERT_TRUE(a);
    EXPECT_EQ(game.objects.Get("a"), a);
    EXPECT_EQ(a->manager, &game.objects);

    Properties again = ProbeBag("a");
    // The refused bag asks for x 50; x staying 0 shows that the object already stored was neither
    // replaced nor moved.
    again.Set<float>("tx", 50.0f);
    EXPECT_FALSE(game.objects.Instance(again));
    EXPECT_EQ(capture.Errors(), "ERROR: GameObjectManager::Instance failed because 'a' already exists\n");
    EXPECT_EQ(game.objects.Get("a")->transform.position.x, 0.0f);

    // Discards what the refusal printed, so the next comparison sees the factory's line alone.
    capture.TakeOut();
    Properties unknown = ProbeBag("u");
    unknown.Set("classname", "Nothing");
    EXPECT_FALSE(game.objects.Instance(unknown));
    EXPECT_EQ(capture.TakeOut(), "FACTORY ERROR:\tUnknown name during Instance\n");
}

// A class is noted once however many of it are made; a refused name and an
// unknown class note nothing.
TEST_F(GameObjectManagerTest, InstanceNotesTheClassOfWhatItMakes) {
    // The record is reached through static calls and is shared by all tests in the process, so it
    // is emptied before use and again at the end.
    MadeRecord::Forget();
    Sphere("a", 1, Vector3());
    Sphere("b", 1, Vector3());
    Properties taken = ProbeBag("a");
    // This class is not registered either, but the name is refused first. "Other" must not show up
    // in the record.
    taken.Set("classname", "Other");
    EXPECT_FALSE(game.objects.Instance(taken));
    Properties unknown = ProbeBag("u");
    unknown.Set("classname", "Nothing");
    EXPECT_FALSE(game.objects.Instance(unknown));
    const std::map<std::string, std::set<std::string> > expected = {{"world object", {"Probe"}}};
    EXPECT_EQ(MadeRecord::Made(), expected);
    MadeRecord::Forget();
}

TEST_F(GameObjectManagerTest, AManagerAlreadyInTheBagIsKept) {
    GameObjectManager other;
    Properties p = ProbeBag("a");
    p.Set<GameObject::Manager *>("manager", &other);
    boost::shared_ptr<GameObject> a = game.objects.Instance(p);
    ASSERT_TRUE(a);
    GameObject::Manager *inBag = nullptr;
    // Instance must not overwrite the bag's entry, even though the object itself ends up with the
    // storing manager.
    p.Get("manager", inBag);
    EXPECT_EQ(inBag, &other);
    // The storing manager sets its own pointer on the object.
    EXPECT_EQ(a->manager, &game.objects);
}

TEST_F(GameObjectManagerTest, NameAndClassAreReadFreshOnEveryCall) {
    ASSERT_TRUE(Sphere("b", 0, Vector3()));
    // A bag without "name" right after one that named b: it is not b's name
    // that gets looked up, so no already-exists line; the new object takes
    // the empty name.
    Properties noName;
    noName.Set("classname", "Probe");
    boost::shared_ptr<GameObject> unnamed = game.objects.Instance(noName);
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->name, "");
    EXPECT_EQ(game.objects.Get(""), unnamed);
    EXPECT_EQ(capture.Errors(), "ERROR: Missing required property 'name'\n");

    // Nor does a bag without "classname" borrow the last class.
    capture.Clear();
    // Both the errors and the output of the first half are dropped, so the checks below see only
    // what the bag without a class causes.
    capture.TakeOut();
    Properties noClass;
    noClass.Set("name", "c");
    EXPECT_FALSE(game.objects.Instance(noClass));
    EXPECT_EQ(capture.TakeOut(), "FACTORY ERROR:\tUnknown name during Instance\n");
    EXPECT_FALSE(game.objects.Get("c"));

    // A name of another type warns and counts as missing.
    Properties badName;
    badName.Set("classname", "Probe");
    badName.Set<float>("name", 3.0f);
    // The unusable name counts as empty, and the unnamed object above already holds that name, so
    // nothing is made. The cast warning has to be the first line, with other errors allowed after
    // it.
    EXPECT_FALSE(game.objects.Instance(badName));  // the empty name is taken now
    EXPECT_EQ(capture.Errors().find("WARNING: PROPERTY 'name' failed to cast\n"), 0u);
}

TEST_F(GameObjectManagerTest, FirstContactIsTheNearest) {
    Sphere("far", 1, Vector3(0, 0, 20));
    Sphere("near", 1, Vector3(0, 0, 10));
    Sphere("aside", 1, Vector3(5, 0, 10));
    GameObjectManager::GetFirstObjectTouchingLineInfo info = Line(Vector3(0, 0, 0), Vector3(0, 0, 2));
    ASSERT_TRUE(game.objects.GetFirstObjectTouchingLine(info));
    EXPECT_EQ(info.object->name, "near");
    // t counts in lengths of the direction, which is 2 here. The sphere at 10 with radius 1 is
    // entered at z 9 and left at z 11, giving 9 / 2 = 4.5 and 11 / 2 = 5.5.
    EXPECT_FLOAT_EQ(info.t, 4.5f);
    EXPECT_FLOAT_EQ(info.t2, 5.5f);
    EXPECT_EQ(info.collision.point, Vector3(0, 0, 9));
    // The lock set for the walk must be released again, or later spawns would not be stored.
    EXPECT_FALSE(game.objects.objects.locked);
}

TEST_F(GameObjectManagerTest, EqualContactsGoToTheSmallerNameHash) {
    // Two spheres at the same place, found at the same t.
    const char *names[] = {"alpha", "beta"};
    // The table is walked in ascending hash order and an equal t does not displace the earlier
    // find, so the smaller hash wins. The objects are spawned in the reverse of the name list,
    // since spawn order should not matter.
    bool firstIsSmaller = Hash(std::string(names[0])) < Hash(std::string(names[1]));
    Sphere(names[1], 1, Vector3(0, 0, 10));
    Sphere(names[0], 1, Vector3(0, 0, 10));
    GameObjectManager::GetFirstObjectTouchingLineInfo info = Line(Vector3(), Vector3(0, 0, 1));
    ASSERT_TRUE(game.objects.GetFirstObjectTouchingLine(info));
    EXPECT_EQ(info.object->name, firstIsSmaller ? names[0] : names[1]);
}

TEST_F(GameObjectManagerTest, ALineStartingInsideAnObjectGivesANegativeFraction) {
    Sphere("around", 5, Vector3(0, 0, 0));
    Sphere("ahead", 1, Vector3(0, 0, 3));
    GameObjectManager::GetFirstObjectTouchingLineInfo info = Line(Vector3(), Vector3(0, 0, 1));
    // The line is inside "around" from t -5 to 5 and inside "ahead" from 2 to 4. The smallest
    // entry wins, even when it is negative.
    ASSERT_TRUE(game.objects.GetFirstObjectTouchingLine(info));
    EXPECT_EQ(info.object->name, "around");
    EXPECT_FLOAT_EQ(info.t, -5.0f);
    EXPECT_FLOAT_EQ(info.t2, 5.0f);
    EXPECT_EQ(info.collision.point, Vector3(0, 0, -5));

    // Wholly behind the start: not found.
    game.objects.Release(game.objects.Get("around"));
    // Both are removed so that only the sphere behind the start is left to find.
    game.objects.Release(game.objects.Get("ahead"));
    Sphere("behind", 1, Vector3(0, 0, -10));
    GameObjectManager::GetFirstObjectTouchingLineInfo none = Line(Vector3(), Vector3(0, 0, 1));
    // That sphere spans t -11 to -9. A negative entry counts only if the exit is not behind the
    // start as well, so nothing is found and t keeps its default.
    EXPECT_FALSE(game.objects.GetFirstObjectTouchingLine(none));
    EXPECT_FALSE(none.object);
    EXPECT_EQ(none.t, 10000000.0f);
}

TEST_F(GameObjectManagerTest, TheCallersBoundIsExclusive) {
    Sphere("at100", 1, Vector3(0, 0, 101));
    Sphere("at150", 1, Vector3(0, 0, 151));
    GameObjectManager::GetFirstObjectTouchingLineInfo info = Line(Vector3(), Vector3(0, 0, 1));
    // The sphere centred at 101 with radius 1 is entered at exactly t 100. A bound of 100 excludes
    // it, 100.5 lets it in, and the one entered at 150 is out of reach both times.
    info.t = 100.0f;
    EXPECT_FALSE(game.objects.GetFirstObjectTouchingLine(info));
    info.t = 100.5f;
    ASSERT_TRUE(game.objects.GetFirstObjectTouchingLine(info));
    EXPECT_EQ(info.object->name, "at100");
}

TEST_F(GameObjectManagerTest, HiddenObjectsAndAnEmptyManagerGiveNothing) {
    GameObjectManager::GetFirstObjectTouchingLineInfo info = Line(Vector3(), Vector3(0, 0, 1));
    // Queries on an empty table must report false, not fail.
    EXPECT_FALSE(game.objects.GetFirstObjectTouchingLine(info));
    GameObjectManager::GetObjectsTouchingLineInfo all;
    all.direction = Vector3(0, 0, 1);
    EXPECT_FALSE(game.objects.GetObjectsTouchingLine(all));
    GameObjectManager::GetObjectsTouchingSphereInfo sphere;
    sphere.radius = 100;
    EXPECT_FALSE(game.objects.GetObjectsTouchingSphere(sphere));

    // One object has drawing switched off and the other has radius 0; neither may count as a
    // contact, though both lie on the line.
    Sphere("hidden", 1, Vector3(0, 0, 10))->DisableDraw();
    Sphere("plain", 0, Vector3(0, 0, 10));  // no test of its own
    EXPECT_FALSE(game.objects.GetFirstObjectTouchingLine(info));
}

TEST_F(GameObjectManagerTest, AllContactsAndSpheresAppendToEarlierResults) {
    boost::shared_ptr<ProbeObject> head = Sphere("one", 1, Vector3(0, 0, 10));
    head->headHit = true;
    Sphere("two", 1, Vector3(0, 0, 20));
    Sphere("far away", 1, Vector3(100, 0, 0));

    GameObjectManager::GetObjectsTouchingLineInfo all;
    all.direction = Vector3(0, 0, 1);
    ASSERT_TRUE(game.objects.GetObjectsTouchingLine(all));
    ASSERT_EQ(all.results.size(), 2u);
    for (const auto &r : all.results) {
        EXPECT_EQ(r.collision.headHit, r.object->name == "one");
        // The line starts at the origin with a unit direction, so the contact's z equals its t.
        EXPECT_EQ(r.collision.point, Vector3(0, 0, r.t));
    }
    // The info is used again without clearing, and the two contacts are added behind the first
    // two.
    ASSERT_TRUE(game.objects.GetObjectsTouchingLine(all));
    EXPECT_EQ(all.results.size(), 4u);

    GameObjectManager::GetObjectsTouchingSphereInfo near;
    // The query sphere reaches from z 10 to 20 and so touches both objects on the axis, while the
    // one at x 100 stays out.
    near.centre = Vector3(0, 0, 15);
    near.radius = 5;
    ASSERT_TRUE(game.objects.GetObjectsTouchingSphere(near));
    ASSERT_EQ(near.results.size(), 2u);
    game.objects.GetObjectsTouchingSphere(near);
    ASSERT_EQ(near.results.size(), 4u);
    // An unchanged table is walked in the same order, so the second pair of results repeats the
    // first.
    EXPECT_EQ(near.results[0].object, near.results[2].object);
    EXPECT_EQ(near.results[1].point, near.results[3].point);
}

TEST_F(GameObjectManagerTest, TheTableIsLockedDuringAWalk) {
    // An object spawned by a test during the walk is made but not stored, so
    // the walk's table never changes under it.
    struct Spawner : public ProbeObject {
        explicit Spawner(Properties &p) : ProbeObject(p) {}
        bool IsTouchingSphere(const Vector3 &, float, Vector3 &) const override {
            GameObjectManager *objects = static_cast<GameObjectManager *>(manager);
            locked = objects && objects->objects.locked;
            // Spawns in the middle of the walk. The first object is called "born0", the name
            // looked up afterwards.
            if (objects) born.push_back(SpawnProbe(*objects, ProbeBag("born" + std::to_string(born.size()))));
            return false;
        }
        // The overridden test is const, so what it records has to be mutable.
        mutable bool locked = false;
        mutable std::vector<boost::shared_ptr<ProbeObject> > born;
    };
    Sphere("a", 1, Vector3());
    Sphere("b", 1, Vector3(5, 0, 0));
    Properties p = ProbeBag("s");
    Spawner s(p);
    // Stored by hand: the factory knows only probes.
    s.manager = &game.objects;
    // The object lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // default one would delete it.
    boost::shared_ptr<GameObject> held(&s, [](GameObject *) {});
    // Goes straight into the table and past Instance, which is why the manager pointer was set by
    // hand above.
    game.objects.objects.Set("s", held);
    const size_t before = game.objects.objects.Size();
    GameObjectManager::GetObjectsTouchingSphereInfo info;
    game.objects.GetObjectsTouchingSphere(info);
    EXPECT_TRUE(s.locked);
    // Exactly one spawn shows that the walk asked this object once.
    ASSERT_EQ(s.born.size(), 1u);
    EXPECT_TRUE(s.born[0]) << "the object is made";
    EXPECT_FALSE(game.objects.Get("born0")) << "but not stored while the table is locked";
    EXPECT_EQ(game.objects.objects.Size(), before);
    EXPECT_FALSE(game.objects.objects.locked);
    // After the walk a spawn is stored again.
    EXPECT_TRUE(Sphere("after", 1, Vector3()));
    EXPECT_TRUE(game.objects.Get("after"));
    s.born.clear();
    // The table belongs to the fixture and outlives this stack object, so its entry must be gone
    // before the test body ends, or it would point at a dead object.
    game.objects.objects.Clear();
}
