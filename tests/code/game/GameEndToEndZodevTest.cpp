// The demons played through: in "level1" a Zodev rises at the far end of the
// hall, runs at the camera and swings; in "level2" the boss form backs off,
// roars and leaps at the camera with the dodge prompt up. The frames are
// compared with references.
#include <gtest/gtest.h>

#include <vector>

#include "kit/EndToEnd.h"

namespace {

// New Game, Cadet, the loading screen's tap, then the aim lowered and fire
// held on the hall's zombie (as its own play-through does), so the player
// lives to meet the demon.
testkit::Recording IntoLevel1() {
    testkit::Recording rec;
    rec.presses = {{40, 96, 96}, {70, 240, 144}, {130, 240, 160}, {440, 432, 272, 60}};
    rec.sway = false;
    rec.holdStill = true;
    rec.more = [](ShellHeadless &shell) {
        shell.AddKey(300, kKeyAimDown, true);
        shell.AddKey(306, kKeyAimDown, false);
    };
    return rec;
}

}  // namespace

TEST(GameEndToEndZodev, TheHallsZodevRunsUpAndSwings) {
    testkit::Recording rec = IntoLevel1();
    // Far down the hall on the run; then in reach (its swing reaches far), arms wide.
    rec.shots = {1750, 1815};
    rec.passes = 1816;
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(rec);
    ASSERT_EQ(frames.size(), rec.shots.size());
    testkit::ExpectLikeReference(frames[0], "zodev_running");
    testkit::ExpectLikeReference(frames[1], "zodev_swinging");
}

TEST(GameEndToEndZodev, TheBossBacksOffRoarsAndLeapsWithTheDodgePrompt) {
    testkit::Recording rec;
    rec.startLevel = "level2";
    rec.sway = false;
    rec.holdStill = true;
    // Running up; the roar after backing off; in the air with "Dodge!" shown;
    // the leap's blow.
    rec.shots = {2280, 2340, 2400, 2440};
    rec.passes = 2441;
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(rec);
    ASSERT_EQ(frames.size(), rec.shots.size());
    testkit::ExpectLikeReference(frames[0], "boss_zodev_running");
    testkit::ExpectLikeReference(frames[1], "boss_zodev_roar");
    testkit::ExpectLikeReference(frames[2], "boss_zodev_leap");
    testkit::ExpectLikeReference(frames[3], "boss_zodev_blow");
}
