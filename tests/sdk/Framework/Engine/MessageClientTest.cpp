/*
 * Checks that a message name finds its registered delegate and that the delegate works on the
 * caller's own Properties, which is how a reply gets back. RecvMessage answers whether a handler
 * ran and logs an error when there was none. The table holds one handler per name, so registering
 * again replaces the old one, and a handler may empty that table or delete its object while it is
 * being called.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine/MessageClient.h"
#include "Engine/Properties.h"
#include "kit/DebugCapture.h"

using fastdelegate::MakeDelegate;

namespace {

struct Monster : MessageClient<Properties> {
    Monster() { HandleMessage("TakeDamage", MakeDelegate(this, &Monster::MSG_TakeDamage)); }
    virtual ~Monster() {}
    void MSG_TakeDamage(Properties &p) {
        // Stays 0 when the bag has no "damage", so a message sent by name alone counts as a call
        // but costs no health.
        float damage = 0;
        p.Get("damage", damage);
        health -= damage;
        // The reply goes back in the caller's bag.
        p.Set<float>("damageTaken", damage);
        ++calls;
    }
    float health = 100;
    int calls = 0;
};

struct Boss : Monster {
    // The Monster constructor has already registered its handler under this name; this later
    // registration takes its place.
    Boss() { HandleMessage("TakeDamage", MakeDelegate(this, &Boss::MSG_TakeHalfDamage)); }
    void MSG_TakeHalfDamage(Properties &p) {
        float damage = 0;
        p.Get("damage", damage);
        health -= damage / 2;
    }
};

}  // namespace

TEST(MessageClient, HandlerRunsWithTheCallersPayloadAndMayReply) {
    testkit::DebugCapture capture;
    Monster m;
    Properties p;
    p.Set<float>("damage", 30.0f);
    EXPECT_TRUE(m.RecvMessage("TakeDamage", p));
    EXPECT_EQ(m.health, 70.0f);
    float taken = 0;
    EXPECT_TRUE(p.Get("damageTaken", taken));
    EXPECT_EQ(taken, 30.0f);
    // Name only: a fresh empty bag.
    EXPECT_TRUE(m.RecvMessage("TakeDamage"));
    EXPECT_EQ(m.calls, 2);
    EXPECT_EQ(m.health, 70.0f);
    EXPECT_EQ(capture.Errors(), "");
}

TEST(MessageClient, UnknownMessageIsReportedAndLeavesThePayload) {
    testkit::DebugCapture capture;
    Monster m;
    Properties p;
    p.Set<float>("damage", 30.0f);
    EXPECT_FALSE(m.RecvMessage("Heal", p));
    EXPECT_FALSE(m.RecvMessage("Heal"));
    // Still only "damage": no handler ran to add a reply.
    EXPECT_EQ(p.Size(), 1u);
    EXPECT_EQ(capture.Errors(),
              "ERROR: MessageClient::RecvMessage: Unknown message Heal\n"
              "ERROR: MessageClient::RecvMessage: Unknown message Heal\n");
    // An emptied handler counts as none.
    capture.Clear();
    m.HandleMessage("TakeDamage", MessageClient<Properties>::Handler());
    EXPECT_FALSE(m.RecvMessage("TakeDamage", p));
    EXPECT_EQ(capture.Errors(), "ERROR: MessageClient::RecvMessage: Unknown message TakeDamage\n");
}

TEST(MessageClient, LastRegistrationWins) {
    Boss b;
    Properties p;
    p.Set<float>("damage", 30.0f);
    EXPECT_TRUE(b.RecvMessage("TakeDamage", p));
    EXPECT_EQ(b.health, 85.0f);
    EXPECT_EQ(b.calls, 0);
    EXPECT_EQ(b.messageHandlers.Size(), 1u);
}

TEST(MessageClient, HandlerMayClearTheTableOrDestroyItsReceiver) {
    struct SelfDestruct : MessageClient<Properties> {
        // The receiver is gone when this returns, so RecvMessage must not touch its members
        // afterwards.
        void MSG_Die(Properties &) { delete this; }
        // Drops the very entry being called, so the call cannot depend on the table keeping it.
        void MSG_Forget(Properties &) { messageHandlers.Clear(); }
    };
    auto *s = new SelfDestruct;
    s->HandleMessage("Forget", MakeDelegate(s, &SelfDestruct::MSG_Forget));
    s->HandleMessage("Die", MakeDelegate(s, &SelfDestruct::MSG_Die));
    EXPECT_TRUE(s->RecvMessage("Forget"));
    EXPECT_EQ(s->messageHandlers.Size(), 0u);
    // Forget removed this handler along with its own, so it is registered again.
    s->HandleMessage("Die", MakeDelegate(s, &SelfDestruct::MSG_Die));
    EXPECT_TRUE(s->RecvMessage("Die"));
}
