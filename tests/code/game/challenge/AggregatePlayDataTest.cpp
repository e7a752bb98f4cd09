/*
 * Checks the play totals that challenges are judged by. Kills, damage taken and grabs are counted
 * from game events the object listens to; shots, items, damage delivered and difficulty are read
 * from the game's progress on request. The fixture loads a front end and builds the object on that
 * game's progress, so the tests can raise events or write the stats directly and compare the
 * getters. The last test hands the same object to a Scoring, which turns growth in the totals into
 * points.
 */
#include "code/game/challenge/AggregatePlayData.h"

#include <luabind/luabind.hpp>

#include "../ui/FrontEndKit.h"
#include "Engine/LuaVM.h"
#include "code/game/challenge/ChallengeScoring.h"
#include "kit/DebugCapture.h"

namespace {

class PlayDataTest : public frontend::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        LoadFrontEnd();
        data.reset(new AggregatePlayData(game->GetProgress()));
    }
    void TearDown() override {
        // Goes before the base class takes the game down, because the object is built on that
        // game's progress and listens to its events.
        data.reset();
        FrontEndTest::TearDown();
    }
    // Looks the event up by name and sends it with the payload. A failed assertion here leaves
    // only this helper, so the calling test still runs on.
    void Raise(const char *name, Properties &payload) {
        EventHost<Properties>::EventPtr event;
        ASSERT_TRUE(game->GetEvent(name, event)) << name;
        event->Send(payload);
    }
    void TookDamage(float amount) {
        Properties payload;
        payload.Set("damageTaken", amount);
        Raise("PlayerTookDamage", payload);
    }
    std::unique_ptr<AggregatePlayData> data;
};

TEST_F(PlayDataTest, CountsKillsDamageAndGrabsFromTheGamesEventsUntilReset) {
    game->SendEvent("MonsterDied");
    game->SendEvent("MonsterDied");
    for (float hit : {1.0f, 2.0f, 5.0f}) TookDamage(hit);
    game->SendEvent("PlayerWasConstricted");
    game->SendEvent("PlayerWasConstricted");
    EXPECT_EQ(data->MonstersKilled(), 2);
    EXPECT_FLOAT_EQ(data->damageTaken, 8.0f);
    EXPECT_EQ(data->DamageTaken(), 8);
    EXPECT_EQ(data->TimesGrabbed(), 2);

    // A payload without the amount, or with another type, adds nothing.
    testkit::DebugCapture debug;
    Properties empty;
    Raise("PlayerTookDamage", empty);
    Properties wrong;
    wrong.Set("damageTaken", std::string("lots"));
    Raise("PlayerTookDamage", wrong);
    EXPECT_EQ(data->DamageTaken(), 8);
    // The capture began after the valid hits, so this message stems from the empty payload and the
    // next one from the string.
    EXPECT_NE(debug.Errors().find("ERROR: Missing required property 'damageTaken'"), std::string::npos);
    EXPECT_NE(debug.Errors().find("WARNING: PROPERTY 'damageTaken' failed to cast"), std::string::npos);

    data->Reset();
    EXPECT_EQ(data->MonstersKilled(), 0);
    EXPECT_EQ(data->DamageTaken(), 0);
    EXPECT_EQ(data->TimesGrabbed(), 0);

    // Gone with the object: no subscription outlives it.
    data.reset();
    game->SendEvent("MonsterDied");
}

TEST_F(PlayDataTest, ReadsTheTrackerLiveAndTruncates) {
    EXPECT_FLOAT_EQ(data->ShotAccuracy(), 1.0f);  // before the first shot
    game->GetProgress().GetStats().shotsFired = 4;
    game->GetProgress().GetStats().shotsHit = 3;
    game->GetProgress().GetStats().headshots = 1;
    game->GetProgress().GetStats().damageDelivered = 149.6f;
    game->GetProgress().GetStats().itemsTaken = 2;
    game->GetProgress().GetStats().secretsTaken = 1;
    game->GetProgress().SetDifficulty("veteran");
    EXPECT_FLOAT_EQ(data->ShotAccuracy(), 0.75f);
    EXPECT_EQ(data->ShotsFired(), 4);
    EXPECT_EQ(data->ShotsHit(), 3);
    EXPECT_EQ(data->Headshots(), 1);
    // Cut, not rounded: 149.6 gives 149.
    EXPECT_EQ(data->DamageDelivered(), 149);
    EXPECT_EQ(data->ItemsTaken(), 2);
    EXPECT_EQ(data->SecretsTaken(), 1);
    EXPECT_EQ(data->Difficulty(), "veteran");
    // The front end's player holds no weapon and has no health to speak of.
    game->GetObjectManager().Release(game->GetPlayer().lock());
    game->GetWorld().CachePlayerPointer();
    EXPECT_EQ(data->PlayerHealth(), 0);
    EXPECT_FLOAT_EQ(data->CurrentWeaponPointScale(), 1.0f);
}

TEST_F(PlayDataTest, ScoringTakesTheDifferencesOfTheTotalsSoFractionsAreNotLost) {
    Challenge::Scoring scoring;
    {
        // The VM ends with this block, so the scoring must hold the configured points by itself
        // when it ticks later.
        LuaVM vm;
        luabind::open(vm.GetState());
        ASSERT_EQ(vm.RunString("ScoringConfig = { PointsForDamageDelivered = 2, PointsForMonstersKilled = 50 }"), 0);
        scoring.Configure(vm);
    }
    game->GetProgress().GetStats().damageDelivered = 0.6f;
    scoring.Tick(data.get());
    EXPECT_EQ(scoring.GetScore(), 0);
    game->GetProgress().GetStats().damageDelivered = 1.2f;
    game->SendEvent("MonsterDied");
    scoring.Tick(data.get());
    // The total went from 0.6 to 1.2, which truncates from 0 to 1: one new point of damage at 2,
    // plus one kill at 50. Truncating the two gains of 0.6 separately would have given nothing.
    EXPECT_EQ(scoring.GetScore(), 2 + 50);
    scoring.Tick(data.get());  // nothing new
    EXPECT_EQ(scoring.GetScore(), 52);
    // Without play data a tick does nothing.
    scoring.Tick(nullptr);
    EXPECT_EQ(scoring.GetScore(), 52);
}

}  // namespace
