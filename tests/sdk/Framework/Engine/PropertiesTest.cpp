/*
 * Checks the typed property bag: a value reads back under the exact type it was stored with, and a
 * failed read returns false and leaves the caller's variable alone. The tests tell apart the
 * outcomes by what is printed: silence for a missing key, a warning for another type, and an error
 * on top when the read was required. The last test covers copying, the lock that keeps new keys
 * out, and clearing.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>

#include "Engine/Properties.h"
#include "Math/Vector3.h"
#include "kit/DebugCapture.h"

TEST(Properties, ReadsAreExactlyTyped) {
    testkit::DebugCapture capture;
    Properties bag;
    // The types are spelled out because the stored type decides which later reads succeed.
    bag.Set<float>("count", 3.0f);
    bag.Set<int>("index", 7);
    bag.Set<bool>("use_boss_meter", true);
    bag.Set<unsigned int>("kills", 12u);
    bag.Set("name", "zombie01");

    // A script number read as an int: warning, false, default kept.
    int count = -1;
    EXPECT_FALSE(bag.Get("count", count));
    EXPECT_EQ(count, -1);
    EXPECT_EQ(capture.Errors(), "WARNING: PROPERTY 'count' failed to cast\n");
    float countF = 0;
    EXPECT_TRUE(bag.Get("count", countF));
    EXPECT_EQ(countF, 3.0f);

    // No conversions in any direction.
    capture.Clear();
    // The starting values differ from what a conversion would give, such as 5.0 against the stored
    // index 7, so an unwanted write would show.
    float f = 5.0f;
    bool b = false;
    unsigned int u = 1;
    std::string s = "default";
    EXPECT_FALSE(bag.Get("index", f));
    EXPECT_FALSE(bag.Get("count", b));
    // Even int to unsigned int is refused, although 7 would fit both.
    EXPECT_FALSE(bag.Get("index", u));
    EXPECT_FALSE(bag.Get("count", s));
    EXPECT_EQ(f, 5.0f);
    EXPECT_FALSE(b);
    EXPECT_EQ(u, 1u);
    EXPECT_EQ(s, "default");
    // One warning per failed read, in call order, naming the key but not the types.
    EXPECT_EQ(capture.Errors(),
              "WARNING: PROPERTY 'index' failed to cast\n"
              "WARNING: PROPERTY 'count' failed to cast\n"
              "WARNING: PROPERTY 'index' failed to cast\n"
              "WARNING: PROPERTY 'count' failed to cast\n");

    int index = 0;
    EXPECT_TRUE(bag.Get("index", index));
    EXPECT_EQ(index, 7);
    EXPECT_TRUE(bag.Get("use_boss_meter", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(bag.Get("kills", u));
    EXPECT_EQ(u, 12u);
    // A C string reads back as std::string.
    EXPECT_TRUE(bag.Get("name", s));
    EXPECT_EQ(s, "zombie01");
    const char *text = "x";
    // A C string is stored as std::string, so asking for the pointer type it was set with fails.
    EXPECT_FALSE(bag.Get("name", text));
    EXPECT_EQ(capture.Prints(), "");
}

TEST(Properties, MissingKeysAreSilentExceptForRequiredReads) {
    testkit::DebugCapture capture;
    Properties empty;
    float f = 2.5f;
    EXPECT_FALSE(empty.Get("health", f));
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(capture.Errors(), "");

    // A required read that fails reports through its result and the printed error; it does not
    // stop the caller, who must check the result.
    EXPECT_FALSE(empty.GetRequired("modelname", f));
    EXPECT_EQ(capture.Errors(), "ERROR: Missing required property 'modelname'\n");
    EXPECT_EQ(f, 2.5f);

    // The wrong type prints the warning and then the error.
    capture.Clear();
    Properties bag;
    bag.Set("modelname", "zombie.mdl");
    EXPECT_FALSE(bag.GetRequired("modelname", f));
    EXPECT_EQ(capture.Errors(),
              "WARNING: PROPERTY 'modelname' failed to cast\n"
              "ERROR: Missing required property 'modelname'\n");
    std::string s;
    capture.Clear();
    EXPECT_TRUE(bag.GetRequired("modelname", s));
    EXPECT_EQ(s, "zombie.mdl");
    EXPECT_EQ(capture.Errors(), "");
}

TEST(Properties, AnEmptyValueReadsLikeAnotherType) {
    testkit::DebugCapture capture;
    Properties bag;
    // The key is present although its value is empty, so the read gives the cast warning and not
    // the silence of a missing key.
    bag.Set("nothing", boost::any());
    int v = 4;
    EXPECT_FALSE(bag.Get("nothing", v));
    EXPECT_EQ(v, 4);
    EXPECT_EQ(capture.Errors(), "WARNING: PROPERTY 'nothing' failed to cast\n");
}

TEST(Properties, HoldsEngineValuesByExactType) {
    struct Thing {
        int id;
    };
    Properties bag;
    bag.Set("position", Vector3(1, 2, 3));
    boost::shared_ptr<Thing> thing(new Thing{5});
    // The weak reference does not keep the object alive. The local thing must outlive the lock()
    // below, which would otherwise return null and be dereferenced.
    bag.Set("owner", boost::weak_ptr<Thing>(thing));
    Vector3 v;
    ASSERT_TRUE(bag.Get("position", v));
    EXPECT_EQ(v.y, 2.0f);
    boost::weak_ptr<Thing> owner;
    ASSERT_TRUE(bag.Get("owner", owner));
    EXPECT_EQ(owner.lock()->id, 5);
    // A shared pointer is not the weak reference that was stored.
    testkit::DebugCapture capture;
    boost::shared_ptr<Thing> strong;
    EXPECT_FALSE(bag.Get("owner", strong));
}

TEST(Properties, CopiesAreIndependentAndKeepTheLock) {
    Properties a;
    a.Set<float>("damage", 10.0f);
    a.locked = true;
    Properties b = a;
    EXPECT_TRUE(b.locked);
    // The copy took over the lock, so it has to be unlocked before "painMultiplier" can be added.
    // The lock is held per bag: the original stays locked.
    b.locked = false;
    b.Set<float>("damage", 20.0f);
    b.Set<float>("painMultiplier", 2.0f);
    float d = 0;
    ASSERT_TRUE(a.Get("damage", d));
    EXPECT_EQ(d, 10.0f);
    // The second key went into the copy alone, so the original still has just "damage", at 10.
    EXPECT_EQ(a.Size(), 1u);
    ASSERT_TRUE(b.Get("damage", d));
    EXPECT_EQ(d, 20.0f);

    // Locked: a new key is dropped, a present one replaced.
    a.Set<float>("new", 1.0f);
    a.Set<float>("damage", 11.0f);
    // The size stays 1 because "new" was dropped without an error, while the value of "damage"
    // went from 10 to 11.
    EXPECT_EQ(a.Size(), 1u);
    ASSERT_TRUE(a.Get("damage", d));
    EXPECT_EQ(d, 11.0f);
    // Clearing empties the bag for re-use.
    b.Clear();
    EXPECT_EQ(b.Size(), 0u);
}
