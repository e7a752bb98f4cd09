/*
 * Checks creation by class name and the store built on it. A factory maps a name to a creator
 * function; the manager calls its factory, files the product under the product's own name and sets
 * the product's manager pointer, which Release later consults. Widget counts its live instances,
 * so the tests can tell whether a refused or released object was really destroyed. Failures are
 * reported through an empty pointer or false, and the expected messages are compared with the
 * captured output.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <string>

#include "Engine/Factory.h"
#include "Engine/ObjectManager.h"
#include "Engine/Properties.h"
#include "kit/DebugCapture.h"

namespace {

struct Widget {
    explicit Widget(Properties &p, int k = 0) : kind(k) {
        // Without a "name" property the string stays empty, and the object is then filed under the
        // empty name.
        p.Get("name", name);
        ++sLive;
    }
    ~Widget() { --sLive; }
    std::string name;
    // Set by the manager when it creates the object and cleared by a successful Release. It stays
    // set when Release fails on a locked table.
    ObjectManager<std::string, Widget> *manager = nullptr;
    // Tells which creator made the object: 1 for NewFirst, 2 for NewSecond.
    int kind;
    static int sLive;
};
int Widget::sLive = 0;

boost::shared_ptr<Widget> NewFirst(Properties &p) { return boost::shared_ptr<Widget>(new Widget(p, 1)); }
boost::shared_ptr<Widget> NewSecond(Properties &p) { return boost::shared_ptr<Widget>(new Widget(p, 2)); }
// A registered creator that yields no object, as opposed to a class name the factory does not
// know.
boost::shared_ptr<Widget> NewNothing(Properties &) { return boost::shared_ptr<Widget>(); }

typedef Factory<std::string, boost::shared_ptr<Widget>, Properties, DefaultFactoryError,
                boost::shared_ptr<Widget> (*)(Properties &)>
    WidgetFactory;
typedef ObjectManager<std::string, Widget> WidgetManager;

Properties Named(const char *name) {
    Properties p;
    // A null name leaves the property out altogether, which differs from setting it to an empty
    // string.
    if (name) p.Set("name", name);
    return p;
}

class ObjectManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.factory.Register("UIElement", &NewFirst);
        manager.factory.Register("Nothing", &NewNothing);
    }
    testkit::DebugCapture capture;
    WidgetManager manager;
};

}  // namespace

// The second Register is refused with a message and does not overwrite, so the product still has
// kind 1.
TEST(Factory, ReRegisteringKeepsTheFirstCreator) {
    WidgetFactory factory;
    testkit::DebugCapture capture;
    EXPECT_TRUE(factory.Register("UIElement", &NewFirst));
    EXPECT_FALSE(factory.Register("UIElement", &NewSecond));
    EXPECT_EQ(capture.TakeOut(), "FACTORY ERROR:\tre-registered name\n");
    Properties p = Named("a");
    EXPECT_EQ(factory.Instance("UIElement", p)->kind, 1);
}

TEST(Factory, UnknownNameYieldsEmptyProduct) {
    WidgetFactory factory;
    Properties p;
    testkit::DebugCapture capture;
    EXPECT_FALSE(factory.Instance("UIWindow", p));
    EXPECT_EQ(capture.TakeOut(), "FACTORY ERROR:\tUnknown name during Instance\n");
}

TEST_F(ObjectManagerTest, StoresOneObjectPerName) {
    Properties p = Named("hud");
    boost::shared_ptr<Widget> first = manager.Instance("UIElement", p);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->manager, &manager);
    EXPECT_EQ(manager.Get("hud"), first);
    // The second Instance constructs a widget before its name is found to be taken. An unchanged
    // live count proves that this surplus object was destroyed and not leaked.
    int liveBefore = Widget::sLive;
    boost::shared_ptr<Widget> second = manager.Instance("UIElement", p);
    EXPECT_FALSE(second);
    EXPECT_EQ(Widget::sLive, liveBefore);
    EXPECT_EQ(manager.Get("hud"), first);
    EXPECT_FALSE(manager.Get("other"));
    EXPECT_EQ(capture.Errors() + capture.Prints(), "");
}

// Both cases return an empty pointer, but just the unknown class prints a message. A creator's
// empty product is passed back silently, and neither adds an entry to the table.
TEST_F(ObjectManagerTest, UnknownClassOrEmptyCreatorStoresNothing) {
    Properties p = Named("x");
    capture.TakeOut();
    EXPECT_FALSE(manager.Instance("UIWindow", p));
    EXPECT_EQ(capture.TakeOut(), "FACTORY ERROR:\tUnknown name during Instance\n");
    capture.TakeOut();
    EXPECT_FALSE(manager.Instance("Nothing", p));
    EXPECT_EQ(capture.TakeOut(), "");
    EXPECT_EQ(manager.objects.Size(), 0u);
}

// The empty string counts as a name like any other, so a second nameless object is refused as a
// duplicate.
TEST_F(ObjectManagerTest, NamelessObjectsShareTheEmptyName) {
    Properties p = Named(nullptr);
    ASSERT_TRUE(manager.Instance("UIElement", p));
    EXPECT_FALSE(manager.Instance("UIElement", p));
    EXPECT_TRUE(manager.Get(""));
}

TEST_F(ObjectManagerTest, ReleaseOnceThenNotManaged) {
    Properties p = Named("hud");
    boost::shared_ptr<Widget> w = manager.Instance("UIElement", p);
    EXPECT_TRUE(manager.Release(w));
    EXPECT_EQ(w->manager, nullptr);
    EXPECT_FALSE(manager.Get("hud"));
    // Still alive through our reference.
    EXPECT_EQ(w->name, "hud");
    char expected[128];
    // The expected text is formatted at run time because it contains the object's address.
    snprintf(expected, sizeof expected, "ObjectManager::Release: I don't manage object %p\n", (void *)w.get());
    EXPECT_FALSE(manager.Release(w));
    EXPECT_EQ(capture.Prints(), expected);
    // A later object of the same name is a new, separate one.
    boost::shared_ptr<Widget> again = manager.Instance("UIElement", p);
    ASSERT_TRUE(again);
    EXPECT_NE(again, w);

    EXPECT_FALSE(manager.Release(boost::shared_ptr<Widget>()));
    EXPECT_EQ(capture.Errors(), "WARNING: ObjectManager::Release: tried to release null object\n");
}

// Both managers hold an object named "hud", so a release by name alone would remove the wrong one.
// The object's manager pointer decides, and neither table changes.
TEST_F(ObjectManagerTest, ReleaseOfAnotherManagersObjectChangesNothing) {
    WidgetManager other;
    other.factory.Register("UIElement", &NewFirst);
    Properties p = Named("hud");
    boost::shared_ptr<Widget> mine = manager.Instance("UIElement", p);
    boost::shared_ptr<Widget> theirs = other.Instance("UIElement", p);
    EXPECT_FALSE(manager.Release(theirs));
    EXPECT_EQ(theirs->manager, &other);
    EXPECT_EQ(other.Get("hud"), theirs);
    EXPECT_EQ(manager.Get("hud"), mine);
}

// With the table locked the removal fails, so Release must leave the manager pointer in place;
// otherwise the object would be stored but no longer releasable.
TEST_F(ObjectManagerTest, LockedTableRefusesReleaseAndStorage) {
    Properties p = Named("hud");
    boost::shared_ptr<Widget> w = manager.Instance("UIElement", p);
    manager.objects.locked = true;
    EXPECT_FALSE(manager.Release(w));
    char expected[128];
    snprintf(expected, sizeof expected, "ObjectManager::Release: I should have object %p but I don't\n",
             (void *)w.get());
    EXPECT_EQ(capture.Prints(), expected);
    EXPECT_EQ(w->manager, &manager);
    EXPECT_EQ(manager.Get("hud"), w);

    // Made while locked: returned and marked, but not stored.
    Properties q = Named("late");
    boost::shared_ptr<Widget> late = manager.Instance("UIElement", q);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->manager, &manager);
    EXPECT_FALSE(manager.Get("late"));
    manager.objects.locked = false;

    // Releasing it must not remove a namesake stored later.
    boost::shared_ptr<Widget> namesake = manager.Instance("UIElement", q);
    ASSERT_TRUE(namesake);
    // late still points to this manager, but the entry under its name is a different object.
    // Release therefore has to compare the stored object as well as the name.
    EXPECT_FALSE(manager.Release(late));
    EXPECT_EQ(manager.Get("late"), namesake);
}

TEST(ObjectManager, DestroyingTheManagerDestroysWhatOnlyItHeld) {
    int before = Widget::sLive;
    boost::shared_ptr<Widget> kept;
    {
        WidgetManager manager;
        manager.factory.Register("UIElement", &NewFirst);
        Properties a = Named("a"), b = Named("b");
        kept = manager.Instance("UIElement", a);
        // The returned pointer is discarded, so the manager is the sole owner of "b". When the
        // scope ends "b" dies and "a" lives on through kept, which takes the count from before + 2
        // to before + 1.
        manager.Instance("UIElement", b);
        EXPECT_EQ(Widget::sLive, before + 2);
    }
    EXPECT_EQ(Widget::sLive, before + 1);
    EXPECT_EQ(kept->name, "a");
}
