#include <gtest/gtest.h>

#include "MonsterKit.h"
#include "kit/LogCapture.h"

using namespace monstertest;

namespace {

class MonsterQueueTest : public MonsterTest {
protected:
    MonsterQueueTest() { Monster::sFireballQueue.Reset(); }
    ~MonsterQueueTest() override { Monster::sFireballQueue.Reset(); }

    boost::shared_ptr<Monster> Thrower(const std::string &name) {
        return boost::dynamic_pointer_cast<Monster>(Spawn("PlainMonster", name));
    }
    // Ticks of 1/30 s until the monster is head; how many it took.
    int TicksUntilHead(const Monster &m, int limit = 200) {
        for (int ticks = 0; ticks < limit; ++ticks) {
            if (m.IsFireballQueueHead()) return ticks;
            game.Tick();
        }
        return -1;
    }
};

TEST_F(MonsterQueueTest, TheHeadsOwnDelaySpacesTheNextThrow) {
    boost::shared_ptr<Monster> a = Thrower("a"), b = Thrower("b"), c = Thrower("c");
    EXPECT_FALSE(a->IsFireballQueueHead());  // an empty queue has no head

    a->AddToFireballQueue(2.0f);
    b->AddToFireballQueue(0.5f);
    c->AddToFireballQueue(1.0f);
    EXPECT_TRUE(a->IsFireballQueueHead());  // joined an idle queue: head at once
    EXPECT_FALSE(b->IsFireballQueueHead());

    a->RemoveFromFireballQueue();
    EXPECT_FALSE(a->IsInFireballQueue());
    EXPECT_EQ(TicksUntilHead(*b), 60);  // 2.0 s of game time

    b->RemoveFromFireballQueue();
    EXPECT_EQ(TicksUntilHead(*c), 15);  // then b's own 0.5 s
}

TEST_F(MonsterQueueTest, JoiningAgainKeepsThePlaceAndLeavingFromBehindStartsNoSpacing) {
    boost::shared_ptr<Monster> a = Thrower("a"), b = Thrower("b"), c = Thrower("c");
    a->AddToFireballQueue(3.0f);
    b->AddToFireballQueue(3.0f);
    c->AddToFireballQueue(3.0f);
    b->AddToFireballQueue(0.0f);  // only b's delay changes
    EXPECT_EQ(Monster::sFireballQueue.Size(), 3u);

    c->RemoveFromFireballQueue();  // not the head: no spacing
    EXPECT_TRUE(a->IsFireballQueueHead());
    a->RemoveFromFireballQueue();
    EXPECT_EQ(TicksUntilHead(*b), 90);
    b->RemoveFromFireballQueue();  // b's delay is now 0
    a->AddToFireballQueue(1.0f);   // back at the end, and at once head
    EXPECT_TRUE(a->IsFireballQueueHead());

    c->RemoveFromFireballQueue();  // not queued at all: nothing changes
    EXPECT_TRUE(a->IsFireballQueueHead());
}

TEST_F(MonsterQueueTest, ADestroyedHeadLeavesLikeAnyHeadAndAResetClearsEverything) {
    boost::shared_ptr<Monster> b = Thrower("b");
    {
        boost::shared_ptr<Monster> a = Thrower("a");
        a->AddToFireballQueue(1.0f);
        b->AddToFireballQueue(1.0f);
        game.objects.Release(a);
    }
    EXPECT_EQ(Monster::sFireballQueue.Size(), 1u);
    EXPECT_FALSE(b->IsFireballQueueHead());
    EXPECT_EQ(TicksUntilHead(*b), 30);

    b->RemoveFromFireballQueue();  // spacing of 1 s running
    boost::shared_ptr<Monster> c = Thrower("c");
    c->AddToFireballQueue(1.0f);
    EXPECT_FALSE(c->IsFireballQueueHead());
    Monster::sFireballQueue.Reset();
    EXPECT_FALSE(c->IsInFireballQueue());
    c->AddToFireballQueue(1.0f);
    EXPECT_TRUE(c->IsFireballQueueHead());
}

TEST_F(MonsterQueueTest, PrintingTheQueueDoesNothing) {
    boost::shared_ptr<Monster> a = Thrower("a"), b = Thrower("b");
    a->AddToFireballQueue(1.0f);
    b->AddToFireballQueue(1.0f);
    testkit::LogCapture output;
    Monster::sFireballQueue.Print();
    EXPECT_EQ(output.Text(), "");
    EXPECT_EQ(Monster::sFireballQueue.Size(), 2u);
    EXPECT_TRUE(a->IsFireballQueueHead());
    EXPECT_TRUE(b->IsInFireballQueue());
}

}  // namespace
