// "level3" ridden from its start by the bot of the test kit, which dodges
// the boss's fireballs as a player would, a few ticks before each arrives:
// every other time through the dodge key, and in between by a click on the
// dodge button where it is drawn. Each press made on the dodge prompt's
// words steps the view aside, and the fireball it was timed for flies past
// (kit/OfferFrames.h judges both, and the button lit under the words, on
// the ride's own frames).
#include <gtest/gtest.h>

#include "kit/BotPlay.h"
#include "kit/LevelPlay.h"

TEST(DodgeOfferPlays, Level3sFireballsAreDodgedByTheKeyAndByTheButton) {
    testkit::BotOptions options = testkit::RideOptions("level3", testkit::Ride{"cadet", true}, 30 * 60 * 4);
    options.dodgeByButton = true;
    const testkit::BotReport report = testkit::PlayBot(options);
    const auto found = report.offers.byLevel.find("level3");
    ASSERT_NE(found, report.offers.byLevel.end()) << "no dodge prompt was judged in level3";
    const testkit::OfferChecks &level3 = found->second;
    // Presses by the key and by the button (they take turns), each judged.
    EXPECT_GE(level3.keyAnswers.judged, 4);
    EXPECT_EQ(level3.keyAnswers.failed, 0) << level3.keyAnswers.where;
    EXPECT_GE(level3.timedMiss.judged, 2);
    EXPECT_EQ(level3.timedMiss.failed, 0) << level3.timedMiss.where;
    EXPECT_GT(level3.buttonLit.judged, 0);
    EXPECT_EQ(level3.buttonLit.failed, 0) << level3.buttonLit.where;
}

// The same ride by a player who dodges the moment "Dodge!" comes up, as
// one answers a prompt: the boss throws from far across the arena, and
// each dodge so taken still runs as its fireball arrives. No fireball
// lands.
TEST(DodgeOfferPlays, Level3sFireballsMissAPlayerWhoDodgesAsSoonAsOffered) {
    testkit::BotOptions options = testkit::RideOptions("level3", testkit::Ride{"cadet", true}, 30 * 60 * 4);
    options.dodgeEveryOffer = true;
    options.dodgeByButton = true;
    const testkit::BotReport report = testkit::PlayBot(options);
    const auto found = report.offers.byLevel.find("level3");
    ASSERT_NE(found, report.offers.byLevel.end()) << "no dodge prompt was judged in level3";
    EXPECT_GE(found->second.keyAnswers.judged, 4);
    EXPECT_EQ(found->second.keyAnswers.failed, 0) << found->second.keyAnswers.where;
    EXPECT_EQ(report.blowsTaken, 0) << report.unseenWhat;
    EXPECT_EQ(report.lowestHealth, 100);
}
