/*
 * Checks delegates that bind an object to one of its methods: calling, emptiness, copying and
 * comparison. Comparison matters as much as calling, since events find the entry to unsubscribe by
 * an equal delegate. The small class family covers the awkward bindings: virtual methods, a base
 * that does not start at the object's address, and const methods.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine/FastDelegate.h"

using fastdelegate::FastDelegate0;
using fastdelegate::FastDelegate1;
using fastdelegate::MakeDelegate;

namespace {

struct Base {
    virtual ~Base() {}
    virtual void Hit(int &n) { n += 1; }
    void Plain(int &n) { n += 100; }
    void Ping() { ++pings; }
    int Peek(int add) const { return pings + add; }
    int pings = 0;
};

struct Derived : Base {
    void Hit(int &n) override { n += 10; }
};

// A second base moves Other's subobject away from the object's start.
struct Padding {
    virtual ~Padding() {}
    long pad[3] = {};
};
struct Other {
    void Add(int &n) { n += tag; }
    int tag = 1000;
};
struct Multi : Padding, Other {};

}  // namespace

TEST(FastDelegate, EmptyDelegates) {
    FastDelegate1<int &> a, b;
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(!a);
    EXPECT_TRUE(a == b);
    Base obj;
    a = MakeDelegate(&obj, &Base::Plain);
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, b);
    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a, b);
}

TEST(FastDelegate, VirtualMethodsCallTheObjectsOverride) {
    Derived d;
    Base &asBase = d;
    // Bound through the base type, the call still dispatches virtually: Derived adds 10, and the
    // plain Base below adds 1 to make 11.
    FastDelegate1<int &> hit = MakeDelegate(&asBase, &Base::Hit);
    int n = 0;
    hit(n);
    EXPECT_EQ(n, 10);
    Base b;
    MakeDelegate(&b, &Base::Hit)(n);
    EXPECT_EQ(n, 11);
}

TEST(FastDelegate, EqualityIsSameObjectAndSameMethod) {
    Derived d1, d2;
    FastDelegate1<int &> a = MakeDelegate(&d1, &Base::Hit);
    EXPECT_EQ(a, MakeDelegate(&d1, &Base::Hit));
    // The static type of the pointer does not count, just the object and method it leads to.
    EXPECT_EQ(a, MakeDelegate(static_cast<Base *>(&d1), &Base::Hit));
    EXPECT_NE(a, MakeDelegate(&d2, &Base::Hit));
    EXPECT_NE(a, MakeDelegate(&d1, &Base::Plain));
    // Copies are plain values and compare equal.
    FastDelegate1<int &> copy = a;
    EXPECT_EQ(copy, a);
}

TEST(FastDelegate, BindsThroughAnOffsetBaseAndConstMethods) {
    Multi m;
    // Add belongs to Other, so the object pointer must be shifted past Padding. Unshifted, tag
    // would be read from Padding's bytes and n would not be 1000.
    FastDelegate1<int &> add = MakeDelegate(&m, &Multi::Add);
    int n = 0;
    add(n);
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(add, MakeDelegate(static_cast<Other *>(&m), &Other::Add));

    Base b;
    FastDelegate0<> ping = MakeDelegate(&b, &Base::Ping);
    ping();
    ping();
    EXPECT_EQ(b.pings, 2);
    FastDelegate1<int, int> peek = MakeDelegate(static_cast<const Base *>(&b), &Base::Peek);
    // Two pings plus the argument 5 give 7.
    EXPECT_EQ(peek(5), 7);
}
