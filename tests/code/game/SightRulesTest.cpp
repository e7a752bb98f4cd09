// What every bot ride expects of the player's sight, asked of made-up
// reports: a ride whose monsters stood on the screen long enough to attack
// must have measured an attack start; one whose monsters all fell first has
// nothing to measure and passes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "kit/BotPlay.h"
#include "kit/LevelPlay.h"

namespace {

struct Ride {
    const char *what;
    int met, givenTheirChance, attackStarts;
    bool fails;
};

TEST(SightRules, ARideWhoseMonstersHadTheirChanceMustMeasureAnAttack) {
    const Ride rides[] = {
        {"no monsters", 0, 0, 0, false},
        {"every monster shot down before it could attack", 7, 0, 0, false},
        {"monsters ten seconds on the screen, no attack measured", 7, 2, 0, true},
        {"monsters ten seconds on the screen, attacks measured", 7, 2, 3, false},
    };
    for (const Ride &ride : rides) {
        SCOPED_TRACE(ride.what);
        testkit::BotReport report;
        report.monstersMet = ride.met;
        report.monstersGivenTheirChance = ride.givenTheirChance;
        report.attackStarts = ride.attackStarts;
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            testkit::ExpectNothingFromOutOfSight(report);
        }
        EXPECT_EQ(failures.size() > 0, ride.fails);
    }
}

}  // namespace
