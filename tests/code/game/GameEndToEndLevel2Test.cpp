// The second level played straight from its start: the second hall
// and the HUD, and the ride moving on down it.
#include <gtest/gtest.h>

#include "kit/EndToEnd.h"

namespace {

TEST(GameEndToEndLevel2Test, TheRideStartsInTheSecondHallAndMovesOn) {
    testkit::Recording play;
    play.startLevel = "level2";
    play.passes = 330;
    play.shots = {90, 320};
    play.holdStill = true;
    play.sway = false;
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(play);
    ASSERT_EQ(frames.size(), 2u);
    testkit::ExpectLikeReference(frames[0], "level2_start");
    testkit::ExpectLikeReference(frames[1], "level2_ride");
    // The camera moved: the two views differ.
    EXPECT_GT(testkit::DifferentShare(frames[0], frames[1], 12), 0.05);
}

}  // namespace
