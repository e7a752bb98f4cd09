// What every bot ride expects of the player's sight, asked of made-up
// reports: a ride in which monsters struck the player must have measured an
// attack start; one whose monsters all fell before they struck has nothing
// to measure and passes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "kit/BotPlay.h"
#include "kit/LevelPlay.h"

namespace {

struct Ride {
    const char *what;
    int met, blows, attackStarts;
    bool fails;
};

TEST(SightRules, ARideInWhichMonstersStruckMustMeasureAnAttack) {
    const Ride rides[] = {
        {"no monsters", 0, 0, 0, false},
        {"every monster shot down before it could attack", 7, 0, 0, false},
        {"blows taken, no attack measured", 7, 2, 0, true},
        {"blows taken, attacks measured", 7, 2, 3, false},
    };
    for (const Ride &ride : rides) {
        SCOPED_TRACE(ride.what);
        testkit::BotReport report;
        report.monstersMet = ride.met;
        report.blowsTaken = ride.blows;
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
