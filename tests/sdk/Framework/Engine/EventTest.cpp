/*
 * Pins down the order and lifetime rules of named events: a host maps names to events, a client
 * subscribes a delegate by name, and a send walks the subscribers from newest to oldest. Listeners
 * append their names to gLog, so one comparison checks both who was called and in what order. Many
 * cases change subscriptions, clients or the host from inside a handler. EntryCount then shows
 * whether an entry emptied during the walk has been dropped yet or waits for the next send.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Event.h"
#include "Engine/SystemEvents.h"

using fastdelegate::MakeDelegate;

namespace {

// Outlives the single test, so SetUp clears it; the EventClient test has no fixture and clears it
// itself.
std::vector<std::string> gLog;

// A listener that logs its calls and can be told to do things mid-send.
struct Listener : EventClient<Properties> {
    explicit Listener(const std::string &n) : name(n) {}
    void OnEvent(Properties &payload) {
        gLog.push_back(name);
        if (action) action(payload);
    }
    // Builds a new delegate on each call. Delegates to the same object and method compare equal,
    // which is why Unsubscribe(a.Handler()) finds the entry made from an earlier one.
    EventHost<Properties>::EventType::Handler Handler() { return MakeDelegate(this, &Listener::OnEvent); }
    std::string name;
    // Runs after the name is logged, so a listener that unsubscribes itself still shows up for
    // that call. When empty it is skipped.
    std::function<void(Properties &)> action;
};

class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        host.AddEvent("FrameTick");
        // Keeping the event itself lets tests send, unsubscribe and count without the host. Once
        // AddEvent replaces the name, this pointer still refers to the old event.
        ASSERT_TRUE(host.GetEvent("FrameTick", event));
    }
    // Uses a new payload per call, so values set by a handler reach later handlers of the same
    // send but not the next Send.
    void Send() {
        Properties payload;
        event->Send(payload);
    }
    EventHost<Properties> host{"TolvaneGame"};
    boost::shared_ptr<Event<Properties> > event;
};

typedef std::vector<std::string> Log;

}  // namespace

TEST_F(EventTest, NewestSubscriberIsCalledFirst) {
    Listener a("A"), b("B");
    a.Subscribe(&host, "FrameTick", a.Handler());
    b.Subscribe(&host, "FrameTick", b.Handler());
    Send();
    EXPECT_EQ(gLog, (Log{"B", "A"}));
    EXPECT_EQ(event->GetName(), "FrameTick");
    EXPECT_EQ(event->GetHostName(), "TolvaneGame");
}

// Equal delegates are not merged: two subscriptions make two entries, and each Unsubscribe takes
// away one of them.
TEST_F(EventTest, TwiceSubscribedIsTwiceCalledAndUnsubscribedOneAtATime) {
    Listener a("A");
    event->Subscribe(a.Handler());
    event->Subscribe(a.Handler());
    Send();
    EXPECT_EQ(gLog, (Log{"A", "A"}));
    gLog.clear();
    event->Unsubscribe(a.Handler());
    Send();
    EXPECT_EQ(gLog, (Log{"A"}));
    gLog.clear();
    event->Unsubscribe(a.Handler());
    Send();
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(event->EntryCount(), 0u);
    // Unsubscribing what is not subscribed does nothing.
    event->Unsubscribe(a.Handler());
}

// B empties A's entry while it still lies ahead of the walk. The walk then reaches it, skips the
// call and drops it, so the count is 1 straight after the send.
TEST_F(EventTest, UnsubscribeDuringASendSuppressesTheLaterCall) {
    Listener a("A"), b("B");
    a.Subscribe(&host, "FrameTick", a.Handler());  // called second
    b.Subscribe(&host, "FrameTick", b.Handler());  // called first
    b.action = [&](Properties &) { event->Unsubscribe(a.Handler()); };
    Send();
    EXPECT_EQ(gLog, (Log{"B"}));
    EXPECT_EQ(event->EntryCount(), 1u);
}

// The entry being called is emptied under the walk, which must still go on to A. The first send
// logs B, A and the second adds one more A.
TEST_F(EventTest, HandlerThatUnsubscribesItselfRunsOnce) {
    Listener a("A"), b("B");
    a.Subscribe(&host, "FrameTick", a.Handler());
    b.Subscribe(&host, "FrameTick", b.Handler());
    b.action = [&](Properties &) { event->Unsubscribe(b.Handler()); };
    Send();
    EXPECT_EQ(event->EntryCount(), 1u);
    Send();
    EXPECT_EQ(gLog, (Log{"B", "A", "A"}));
}

// When A runs, the walk has already passed B, so B's emptied entry is not met again and still
// counts: 2 after the first send, 1 after the second has swept it.
TEST_F(EventTest, EntryEmptiedBehindTheWalkStaysUntilTheNextSend) {
    Listener a("A"), b("B");
    a.Subscribe(&host, "FrameTick", a.Handler());
    b.Subscribe(&host, "FrameTick", b.Handler());
    a.action = [&](Properties &) { event->Unsubscribe(b.Handler()); };
    Send();
    EXPECT_EQ(gLog, (Log{"B", "A"}));
    EXPECT_EQ(event->EntryCount(), 2u);
    Send();
    EXPECT_EQ(event->EntryCount(), 1u);
    EXPECT_EQ(gLog, (Log{"B", "A", "A"}));
}

TEST_F(EventTest, HandlerAddedDuringASendWaitsForTheNextSend) {
    Listener a("A"), c("C");
    a.Subscribe(&host, "FrameTick", a.Handler());
    a.action = [&](Properties &) {
        // The guard keeps the second send from subscribing C again. C is newer than A, so it is
        // called first from then on.
        if (c.subscriptions.empty()) c.Subscribe(&host, "FrameTick", c.Handler());
    };
    Send();
    EXPECT_EQ(gLog, (Log{"A"}));
    gLog.clear();
    Send();
    EXPECT_EQ(gLog, (Log{"C", "A"}));
}

// B is newer and runs first, so the value it writes is already there when A reads it. With the
// subscriptions the other way round, seen would stay 0.
TEST_F(EventTest, HandlersShareThePayload) {
    Listener a("A"), b("B");
    a.Subscribe(&host, "FrameTick", a.Handler());
    b.Subscribe(&host, "FrameTick", b.Handler());
    b.action = [](Properties &p) { p.Set<float>("damage", 4.0f); };
    float seen = 0;
    a.action = [&](Properties &p) { p.Get("damage", seen); };
    Send();
    EXPECT_EQ(seen, 4.0f);
}

// Destroying a client takes back all its subscriptions, here two equal ones, so no entry is left
// pointing at a dead object.
TEST_F(EventTest, DestroyedClientIsNeverCalled) {
    Listener a("A");
    auto b = std::make_unique<Listener>("B");
    a.Subscribe(&host, "FrameTick", a.Handler());
    b->Subscribe(&host, "FrameTick", b->Handler());
    b->Subscribe(&host, "FrameTick", b->Handler());
    Send();
    EXPECT_EQ(gLog, (Log{"B", "B", "A"}));
    gLog.clear();
    b.reset();
    Send();
    EXPECT_EQ(gLog, (Log{"A"}));
    EXPECT_EQ(event->EntryCount(), 1u);
}

// A is newer and destroys B before the walk gets there. The entry must be emptied at that moment,
// since calling it would use a deleted listener.
TEST_F(EventTest, ClientDestroyedDuringASendIsNotCalledLaterInIt) {
    Listener a("A");
    auto b = std::make_unique<Listener>("B");
    b->Subscribe(&host, "FrameTick", b->Handler());  // later in the walk
    a.Subscribe(&host, "FrameTick", a.Handler());
    a.action = [&](Properties &) { b.reset(); };
    Send();
    EXPECT_EQ(gLog, (Log{"A"}));
}

// Neither the host nor the clients' records keep the replaced event alive, so the fixture's
// pointer is its sole owner. After event.reset() b's record has expired, and destroying b must
// leave the new event, with C in it, as it was.
TEST_F(EventTest, AddEventReplacesTheEventAndDropsItsSubscribers) {
    Listener a("A");
    auto b = std::make_unique<Listener>("B");
    a.Subscribe(&host, "FrameTick", a.Handler());
    b->Subscribe(&host, "FrameTick", b->Handler());
    host.AddEvent("FrameTick");
    host.SendEvent("FrameTick");
    EXPECT_TRUE(gLog.empty());
    // The old event lives on only while someone holds it.
    EXPECT_EQ(event.use_count(), 1);
    event.reset();
    // A client of the old event is destroyed without effect on the new one.
    Listener c("C");
    c.Subscribe(&host, "FrameTick", c.Handler());
    b.reset();
    host.SendEvent("FrameTick");
    EXPECT_EQ(gLog, (Log{"C"}));
    EXPECT_EQ(host.events.Size(), 1u);
}

// The lock refuses the new name Tap but still lets FrameTick be replaced. A was subscribed to the
// replaced event, so the later send reaches nobody and the table keeps its size of 1.
TEST_F(EventTest, LockedHostReplacesEventsButAddsNoNewOnes) {
    Listener a("A");
    a.Subscribe(&host, "FrameTick", a.Handler());
    host.events.locked = true;
    host.AddEvent("Tap");
    host.AddEvent("FrameTick");
    host.events.locked = false;
    boost::shared_ptr<Event<Properties> > tap;
    EXPECT_FALSE(host.GetEvent("Tap", tap));
    host.SendEvent("FrameTick");
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(host.events.Size(), 1u);
}

// Subscribe keeps no pending request: an event added later under that name starts without the
// earlier caller.
TEST_F(EventTest, SubscribingToAMissingNameDoesNothing) {
    Listener a("A");
    a.Subscribe(&host, "Tap", a.Handler());
    EXPECT_TRUE(a.subscriptions.empty());
    host.AddEvent("Tap");
    host.SendEvent("Tap");
    EXPECT_TRUE(gLog.empty());
}

// A send by name alone passes the global bag by reference, so B's note reaches A within the send.
// It is emptied afterwards so that nothing leaks into the next send.
TEST_F(EventTest, NameOnlySendUsesTheSharedBagAndEmptiesIt) {
    Listener a("A"), b("B");
    a.Subscribe(&host, "FrameTick", a.Handler());
    b.Subscribe(&host, "FrameTick", b.Handler());
    b.action = [](Properties &p) { p.Set("note", "written"); };
    std::string seen;
    a.action = [&](Properties &p) {
        EXPECT_EQ(&p, &gEmptyPropertiesForEventHost);
        p.Get("note", seen);
    };
    host.SendEvent(std::string("FrameTick"));
    EXPECT_EQ(seen, "written");
    EXPECT_EQ(gEmptyPropertiesForEventHost.Size(), 0u);
    // A missing name calls nothing and still leaves the bag empty.
    gEmptyPropertiesForEventHost.Set("stale", "x");
    host.SendEvent("NoSuchEvent");
    EXPECT_EQ(gEmptyPropertiesForEventHost.Size(), 0u);
}

// B, called first, deletes the host whose SendEvent is still running. A is called nevertheless, so
// the event must stay alive until its walk ends, independently of its host.
TEST_F(EventTest, HostReplacedOrDestroyedDuringItsOwnSend) {
    auto owner = std::make_unique<EventHost<Properties> >("Zombie01");
    owner->AddEvent("Destruct");
    Listener a("A"), b("B");
    a.Subscribe(owner.get(), "Destruct", a.Handler());
    b.Subscribe(owner.get(), "Destruct", b.Handler());
    b.action = [&](Properties &) { owner.reset(); };
    EventHost<Properties> *raw = owner.get();
    raw->SendEvent("Destruct");
    EXPECT_EQ(gLog, (Log{"B", "A"}));
    EXPECT_EQ(owner, nullptr);
    // The clients' records are expired and simply dropped.
    a.UnSubscribeAllEvents();
    EXPECT_TRUE(a.subscriptions.empty());
}

// The outer send calls C, then B, which empties its own entry and sends again. The inner send
// calls C and A, passing over the emptied entry, and the outer one then resumes with A: C, B, C,
// A, A. The outer walk has to survive whatever the inner one does to the emptied entry.
TEST_F(EventTest, NestedSendOfTheSameEventAfterAnEntryWasEmptied) {
    Listener a("A"), b("B"), c("C");
    a.Subscribe(&host, "FrameTick", a.Handler());
    b.Subscribe(&host, "FrameTick", b.Handler());
    c.Subscribe(&host, "FrameTick", c.Handler());
    int depth = 0;
    // B empties its own entry and sends the event again from inside.
    b.action = [&](Properties &) {
        if (depth++ == 0) {
            event->Unsubscribe(b.Handler());
            Send();
        }
    };
    Send();
    EXPECT_EQ(gLog, (Log{"C", "B", "C", "A", "A"}));
    gLog.clear();
    Send();
    EXPECT_EQ(gLog, (Log{"C", "A"}));
    EXPECT_EQ(event->EntryCount(), 2u);
}

TEST(SystemEvents, NameOnlySendCarriesAFreshZeroPayload) {
    SystemEvents bus("gSystemEvents");
    bus.AddEvent("OnClickPause_Resume");
    struct Menu : EventClient<SystemEventData> {
        // Writing 9 after recording the value would show up in the second send if the payload were
        // reused; both sends record 0.
        void OnResume(SystemEventData &d) { values.push_back(d.value); d.value = 9; }
        std::vector<int> values;
    } menu;
    menu.Subscribe(&bus, "OnClickPause_Resume", MakeDelegate(&menu, &Menu::OnResume));
    bus.SendEvent("OnClickPause_Resume");
    bus.SendEvent("OnClickPause_Resume");
    EXPECT_EQ(menu.values, (std::vector<int>{0, 0}));
    // A payload with a value goes through GetEvent and Send.
    boost::shared_ptr<Event<SystemEventData> > ev;
    ASSERT_TRUE(bus.GetEvent("OnClickPause_Resume", ev));
    SystemEventData data;
    data.value = 1;
    ev->Send(data);
    EXPECT_EQ(menu.values.back(), 1);
    // A failed GetEvent must leave the caller's pointer as it was and not clear it, so it starts
    // out non-null here.
    boost::shared_ptr<Event<SystemEventData> > untouched = ev;
    EXPECT_FALSE(bus.GetEvent("Missing", untouched));
    EXPECT_EQ(untouched, ev);
}

// A use count of 1 after Subscribe shows that the client holds no owning reference. The host is
// then destroyed before the listener, whose own cleanup has to cope with that.
TEST(EventClient, SubscribesThroughASharedHostWithoutKeepingItAlive) {
    gLog.clear();
    boost::shared_ptr<EventHost<Properties> > host(new EventHost<Properties>("TolvaneGame"));
    host->AddEvent("Tap");
    Listener a("A");
    a.Subscribe(host, "Tap", a.Handler());
    EXPECT_EQ(host.use_count(), 1);
    host->SendEvent("Tap");
    EXPECT_EQ(gLog, (Log{"A"}));
    host.reset();
}

// Listeners let go in any order (a store releases its objects by name, not
// by age) leave exactly the others, still newest first; of equal handlers
// subscribed apart, the newest place is emptied.
TEST_F(EventTest, ListenersLetGoInAnyOrderLeaveTheOthersInTheirOrder) {
    std::vector<std::unique_ptr<Listener> > listeners;
    for (int i = 0; i < 2000; ++i) {
        listeners.emplace_back(new Listener(std::to_string(i)));
        listeners.back()->Subscribe(&host, "FrameTick", listeners.back()->Handler());
    }
    for (int k = 0; k < 2000; ++k) {
        // 797 and 2000 share no factor, so k * 797 % 2000 visits each index exactly once in a
        // scattered order: 0, 797, 1594, 391 and so on.
        const int i = (k * 797) % 2000;
        if (i % 3 != 0) listeners[i].reset();
    }
    Send();
    Log kept;
    // The survivors are the multiples of 3 from 0 to 1998, 667 of them, listed from the highest
    // because the newest is called first.
    for (int i = 1998; i >= 0; i -= 3) kept.push_back(std::to_string(i));
    EXPECT_EQ(gLog, kept);
    EXPECT_EQ(event->EntryCount(), kept.size());

    // Destroying the remaining listeners empties the event, so the second half starts without
    // entries.
    listeners.clear();
    gLog.clear();
    Listener a("A"), b("B");
    event->Subscribe(a.Handler());
    event->Subscribe(b.Handler());
    event->Subscribe(a.Handler());
    event->Unsubscribe(a.Handler());
    Send();
    // The newest A went; the older one is behind B.
    EXPECT_EQ(gLog, (Log{"B", "A"}));
}

// An event that never fires (a relay's, say) keeps nothing of those who
// subscribed and left: churn leaves no emptied entries behind.
TEST_F(EventTest, LeavingAnEventThatNeverFiresTakesTheEntryWithIt) {
    Listener a("A");
    a.Subscribe(&host, "FrameTick", a.Handler());
    // Each round adds two entries and removes them when churn goes out of scope. No send is
    // running then, so they must go at once instead of waiting for a walk to sweep them.
    for (int i = 0; i < 10000; ++i) {
        Listener churn("C");
        churn.Subscribe(&host, "FrameTick", churn.Handler());
        churn.Subscribe(&host, "FrameTick", churn.Handler());
    }
    EXPECT_EQ(event->EntryCount(), 1u);
    Send();
    EXPECT_EQ(gLog, (Log{"A"}));
}
