/*
 * Drives the two ways a dead monster leaves the game, bursting into gibs or dissolving. The tests
 * set health by hand and call ShouldGib, DoGibEffect and DoDeathEffect directly, with no killing
 * hit. Gibbing hides the monster at once, the dissolve after 45 ticks. A hidden monster stays in
 * the game until everything on its releaseWaitList has gone, and is then released on the next
 * tick.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MonsterBaseKit.h"

using namespace monstertest;

TEST_F(MonsterTest, GibbingTakesTheThresholdOrWorseAndNamesEveryGibOfTheRun) {
    struct Case {
        const char *keys;
        int health;
        bool gibs;
    } cases[] = {
        {"{}", -20, true},
        {"{}", -19, false},
        {"{ gib_threshold = 0 }", 0, true},
        {"{ do_gib = false }", -500, false},
    };
    // The threshold itself counts as enough: without keys it is -20, so -20 gibs and -19 does not.
    // do_gib = false wins over any health.
    for (const Case &c : cases) {
        boost::shared_ptr<PlainMonster> m = MakePlain("case", c.keys);
        m->health = c.health;
        EXPECT_EQ(m->ShouldGib(), c.gibs) << c.keys << " " << c.health;
        // Each case uses the same name, so the monster is released before the next one is made.
        game.objects.Release(m);
    }

    boost::shared_ptr<PlainMonster> a = MakePlain("A", "{ radius = 20 }");
    boost::shared_ptr<PlainMonster> b = MakePlain("B", "{ radius = 0 }");
    a->health = b->health = -30;
    a->DoGibEffect();
    const Vector3 centreA(0.0f, 56.0f, 0.0f);
    std::vector<boost::shared_ptr<GameObject> > gibs;
    int first = -1;
    for (const auto &entry : game.objects.objects.pairs) {
        if (entry.second->className != "Gib") continue;
        gibs.push_back(entry.second);
        // stoi reads the leading digits of a name such as 12_gib_A and stops at the underscore.
        // The lowest index is searched for because neither the counter's start nor the order of
        // the pairs is taken for granted.
        const int index = std::stoi(entry.second->name);
        if (first < 0 || index < first) first = index;
    }
    ASSERT_EQ(gibs.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Alive(std::to_string(first + i) + "_gib_A")) << i;
    // Thrown out from within the body, between a tenth and three quarters of it.
    for (const boost::shared_ptr<GameObject> &gib : gibs) {
        // For a radius of 20 the limits are 2 and 15, measured before any tick has moved the gibs.
        const float out = gib->transform.position.DistanceFrom(centreA);
        EXPECT_GE(out, 2.0f - 1e-3f);
        EXPECT_LE(out, 15.0f + 1e-3f);
    }
    b->DoGibEffect();
    // The numbering runs on from one monster to the next, so B's four gibs follow A's.
    for (int i = 4; i < 8; ++i) {
        boost::shared_ptr<GameObject> gib = game.objects.Get(std::to_string(first + i) + "_gib_B");
        ASSERT_TRUE(gib) << i;
        // No body to come out of: every gib starts at its centre.
        EXPECT_TRUE(Near(gib->transform.position, Vector3(0.0f, 56.0f, 0.0f)));
    }
    EXPECT_TRUE(a->IsHidden());
    // One sound for each burst, not one for each gib.
    EXPECT_EQ(sound->Count("Monsters/Shared/Gib"), 2);
    EXPECT_EQ(sound->Count("Monsters/Shared/Disappear"), 0);
    ASSERT_GE(game.effects.size(), 1u);
    EXPECT_EQ(game.effects[0].name, "blood_gib_01");
    EXPECT_TRUE(Near(game.effects[0].at, centreA));
}

TEST_F(MonsterTest, TheDissolveRunsOnceAndHidesOnItsFortyFifthTick) {
    boost::shared_ptr<PlainMonster> m =
        MakePlain("m", "{ death_effect1 = 'smoke_a', death_effect2 = 'smoke_b' }", Vector3(5.0f, 0.0f, 0.0f));
    m->DoDeathEffect();
    // The second call must change nothing: one sound and two effects, not two and four.
    m->DoDeathEffect();
    EXPECT_EQ(sound->Count("Monsters/Shared/Disappear"), 1);
    ASSERT_EQ(game.effects.size(), 2u);
    EXPECT_EQ(game.effects[0].name, "smoke_a");
    EXPECT_EQ(game.effects[1].name, "smoke_b");
    EXPECT_TRUE(Near(game.effects[1].at, Vector3(5.0f, 0.0f, 0.0f)));

    game.Tick(44);
    EXPECT_EQ(m->deathEffectFrames, 44u);
    EXPECT_FALSE(m->IsHidden());
    game.Tick();
    EXPECT_TRUE(m->IsHidden());
    // Nothing of its own waits: gone on the next tick, its behaviour stopped.
    const int ticks = m->behaviourTicks;
    EXPECT_TRUE(Alive("m"));
    game.Tick();
    EXPECT_FALSE(Alive("m"));
    EXPECT_EQ(m->behaviourTicks, ticks);

    // A mistyped effect name warns and spawns nothing.
    boost::shared_ptr<PlainMonster> odd = MakePlain("odd", "{ death_effect1 = 3 }");
    odd->DoDeathEffect();
    EXPECT_EQ(game.effects.size(), 2u);
    EXPECT_NE(lines.Errors().find("PROPERTY 'death_effect1' failed to cast"), std::string::npos);
}

TEST_F(MonsterTest, AHiddenMonsterWaitsForEverythingItSpawned) {
    boost::shared_ptr<PlainMonster> m = MakePlain("m", "{ radius = 20 }");
    boost::shared_ptr<GameObject> fireball = Marker("fireball");
    m->AddToReleaseWaitList(fireball);
    m->AddToReleaseWaitList(boost::shared_ptr<GameObject>());
    m->health = -25;
    m->DoGibEffect();
    // Four gibs and the fireball; the null pointer was not added.
    ASSERT_EQ(m->releaseWaitList.size(), 5u);

    // Gibs settle and go within a few seconds; the fireball is still there.
    EXPECT_TRUE(TickUntil([&] {
        for (const auto &entry : game.objects.objects.pairs)
            if (entry.second->className == "Gib") return false;
        return true;
    }, 600));
    // The gibs are gone, so these extra ticks show that the fireball alone holds the monster back.
    game.Tick(3);
    EXPECT_TRUE(Alive("m"));
    game.objects.Release(fireball);
    fireball.reset();
    game.Tick();
    EXPECT_FALSE(Alive("m"));
}
