// "level2" played straight from its start, with the device held still and
// no shot fired: as the camera nears the middle of the hall the Vazireru
// pair steps out between the pillars and throws its fireballs (the dodge
// prompt shows while one is on its way), rests, challenges again, and at
// last walks in to claw.
#include <gtest/gtest.h>

#include <vector>

#include "kit/EndToEnd.h"

namespace {

TEST(GameEndToEndVazireruTest, ThePairThrowsFireballsThenWalksInToClaw) {
    testkit::Recording play;
    play.startLevel = "level2";
    play.holdStill = true;
    play.sway = false;
    // Far off, the leader's burst on its way; two fireballs close; the pair
    // after its rest, arms flung wide; one of them at arm's length.
    play.shots = {1350, 1500, 1625, 1800};
    play.passes = 1801;
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(play);
    ASSERT_EQ(frames.size(), play.shots.size());
    testkit::ExpectLikeReference(frames[0], "vazireru_far_burst");
    testkit::ExpectLikeReference(frames[1], "vazireru_fireballs_close");
    testkit::ExpectLikeReference(frames[2], "vazireru_pair_sight");
    testkit::ExpectLikeReference(frames[3], "vazireru_claw");
    // The ride moved on between the shots.
    EXPECT_GT(testkit::DifferentShare(frames[0], frames[3], 12), 0.05);
}

}  // namespace
