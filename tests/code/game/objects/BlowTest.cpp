// The "TakeDamage" payload every sender builds: the keys the receivers and
// the scripts read, with their types, and only those the blow has.
#include <gtest/gtest.h>

#include <string>

#include "code/game/objects/Blow.h"

TEST(BlowTest, APlainBlowCarriesItsDamageAlone) {
    Properties payload = TakeDamagePayload(Blow(5.0f));
    float damage = 0.0f;
    EXPECT_TRUE(payload.Get<float>("damage", damage));
    EXPECT_EQ(damage, 5.0f);
    EXPECT_EQ(payload.Size(), 1u);
}

TEST(BlowTest, EachPartOfABlowHasItsOwnKeyAndType) {
    Properties payload = TakeDamagePayload(Blow(21.0f).Pain(0.75f).FromExplosion().KickLight().By("z1"));
    float damage = 0.0f, pain = 0.0f;
    bool explosion = false, kick = false;
    std::string attacker;
    EXPECT_TRUE(payload.Get<float>("damage", damage));
    EXPECT_TRUE(payload.Get<float>("painMultiplier", pain));
    EXPECT_TRUE(payload.Get<bool>("isFromExplosion", explosion));
    EXPECT_TRUE(payload.Get<bool>("kicklight", kick));
    EXPECT_TRUE(payload.Get<std::string>("attacker", attacker));
    EXPECT_EQ(damage, 21.0f);
    EXPECT_EQ(pain, 0.75f);
    EXPECT_TRUE(explosion);
    EXPECT_TRUE(kick);
    EXPECT_EQ(attacker, "z1");
    EXPECT_EQ(payload.Size(), 5u);
    // The construction key of a projectile is not the message's.
    EXPECT_FALSE(payload.Get<float>("PainMultiplier", pain));
}

// A heavy kick is the absence of "kicklight"; a nameless attacker is still
// one, so a listener that counts blows by "attacker" misses none.
TEST(BlowTest, WhatABlowLacksIsLeftOutButANamelessAttackerIsKept) {
    struct Case {
        Blow blow;
        const char *key;
        bool present;
    } cases[] = {
        {Blow(1.0f).KickLight(false), "kicklight", false},
        {Blow(1.0f), "isFromExplosion", false},
        {Blow(1.0f), "painMultiplier", false},
        {Blow(1.0f), "attacker", false},
        {Blow(1.0f).By(""), "attacker", true},
        {Blow(1.0f).Pain(1.0f), "painMultiplier", true},
    };
    for (const Case &c : cases) {
        Properties payload = TakeDamagePayload(c.blow);
        Properties::const_iterator where;
        EXPECT_EQ(payload.Find(Hash(c.key), where), c.present) << c.key;
    }
}

// The one reader of the payload gives back the blow it was built from, so
// the keys are written in one place both ways.
TEST(BlowTest, ThePayloadReadsBackAsTheBlowItWasBuiltFrom) {
    for (const Blow &sent : {Blow(5.0f), Blow(21.0f).Pain(0.75f).FromExplosion().KickLight().By("z1"),
                             Blow(0.5f).By(""), Blow(3.0f).Pain(1.0f)}) {
        const Blow read = ReadBlow(TakeDamagePayload(sent), -1.0f);
        EXPECT_EQ(read.damage, sent.damage);
        EXPECT_TRUE(read.painMultiplier == sent.painMultiplier);
        EXPECT_EQ(read.fromExplosion, sent.fromExplosion);
        EXPECT_EQ(read.kickLight, sent.kickLight);
        EXPECT_TRUE(read.attacker == sent.attacker);
    }
}

// A script's message may lack a key or give it in another type: the damage
// is then the receiver's own, and a light kick is any "kicklight" at all.
TEST(BlowTest, AScriptsPayloadReadsWithTheReceiversDefaults) {
    Properties payload;
    payload.Set<std::string>("damage", "lots");
    payload.Set<float>("kicklight", 0.0f);
    payload.Set<float>("isFromExplosion", 1.0f);
    const Blow read = ReadBlow(payload, 7.0f);
    EXPECT_EQ(read.damage, 7.0f);
    EXPECT_FALSE(read.painMultiplier);
    EXPECT_FALSE(read.fromExplosion);
    EXPECT_TRUE(read.kickLight);
    EXPECT_FALSE(read.attacker);
    EXPECT_EQ(ReadBlow(Properties(), 2.0f, true).damage, 2.0f);
}
