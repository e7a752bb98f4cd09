// The boss level played straight from its start: the ride down the passage
// into the arena, the VuraZezuro rising at its far end with its meter on the
// HUD, and its fireballs on the way to the player.
#include <gtest/gtest.h>

#include "kit/EndToEnd.h"

namespace {

// The boss meter's fill, in the quarter-size frame: strongly red while shown.
bool BossMeterShows(const HeadlessFrame &frame) {
    const int x = 60, y = 4;
    const size_t at = (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
    if (at + 2 >= frame.rgba.size()) return false;
    const int r = frame.rgba[at], g = frame.rgba[at + 1], b = frame.rgba[at + 2];
    return r > 150 && g < 80 && b < 80;
}

TEST(GameEndToEndVuraZezuroTest, TheBossRisesInTheArenaAndThrows) {
    testkit::Recording play;
    play.startLevel = "level3";
    play.holdStill = true;
    play.sway = false;
    // In the passage; the boss throwing from a side node; its first fireball
    // reaching the camera; a later one rising over it from the far node.
    play.shots = {200, 600, 640, 976};
    play.passes = 977;
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(play);
    ASSERT_EQ(frames.size(), play.shots.size());
    EXPECT_FALSE(BossMeterShows(frames[0]));
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_TRUE(BossMeterShows(frames[i])) << play.shots[i];
    testkit::ExpectLikeReference(frames[0], "vurazezuro_passage");
    testkit::ExpectLikeReference(frames[1], "vurazezuro_throw");
    testkit::ExpectLikeReference(frames[2], "vurazezuro_fireball");
    testkit::ExpectLikeReference(frames[3], "vurazezuro_far_node");
}

}  // namespace
