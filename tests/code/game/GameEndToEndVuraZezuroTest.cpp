// The boss level played straight from its start: the ride down the passage
// into the arena, the VuraZezuro rising at its far end with its meter on the
// HUD, its fireballs on the way to the player, and the meter falling while
// the player fires at it.
#include <gtest/gtest.h>

#include "kit/EndToEnd.h"

namespace {

// Red pixels along the boss meter's fill, in the quarter-size frame.
int BossMeterFill(const HeadlessFrame &frame) {
    const int y = 4;
    int red = 0;
    for (int x = 30; x < 90 && x < frame.width; ++x) {
        const size_t at = (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
        if (at + 2 >= frame.rgba.size()) break;
        const int r = frame.rgba[at], g = frame.rgba[at + 1], b = frame.rgba[at + 2];
        red += r > 150 && g < 80 && b < 80;
    }
    return red;
}

TEST(GameEndToEndVuraZezuroTest, TheBossRisesInTheArenaThrowsAndTakesFire) {
    testkit::Recording play;
    play.startLevel = "level3";
    play.holdStill = true;
    play.sway = false;
    // In the passage; the boss throwing from the left node; its first
    // fireball reaching the camera; the boss running to the right node, where
    // the aim, turned left and up onto it, meets it while the fire button is
    // held; the meter lower after the burst.
    play.shots = {200, 600, 640, 760, 880};
    // The HUD's fire button covers (432, 272).
    play.presses = {{760, 432, 272, 120}};
    play.more = [](ShellHeadless &shell) {
        shell.AddKey(700, kKeyAimLeft, true);
        shell.AddKey(716, kKeyAimLeft, false);
        shell.AddKey(700, kKeyAimUp, true);
        shell.AddKey(705, kKeyAimUp, false);
    };
    play.passes = 881;
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(play);
    ASSERT_EQ(frames.size(), play.shots.size());
    EXPECT_EQ(BossMeterFill(frames[0]), 0);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_GT(BossMeterFill(frames[i]), 0) << play.shots[i];
    EXPECT_LT(BossMeterFill(frames[4]), BossMeterFill(frames[3]));
    testkit::ExpectLikeReference(frames[0], "vurazezuro_passage");
    testkit::ExpectLikeReference(frames[1], "vurazezuro_throw");
    testkit::ExpectLikeReference(frames[2], "vurazezuro_fireball");
    testkit::ExpectLikeReference(frames[3], "vurazezuro_side_node");
    testkit::ExpectLikeReference(frames[4], "vurazezuro_hit");
}

}  // namespace
