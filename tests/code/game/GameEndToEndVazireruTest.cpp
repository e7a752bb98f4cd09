// "level2" played straight from its start, with the device held still and
// no shots fired: the Vazireru pair steps out as the camera nears the middle
// of the hall and throws its fireballs at the camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/EndToEnd.h"

namespace {

TEST(GameEndToEndVazireruTest, ThePairStepsOutAndThrowsFireballs) {
    testkit::Recording play;
    play.startLevel = "level2";
    play.holdStill = true;
    play.sway = false;
    play.shots = {1250, 1350, 1450, 1550, 1650, 1750, 1850};
    play.passes = 1851;
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(play);
    ASSERT_EQ(frames.size(), play.shots.size());
    for (size_t i = 0; i < frames.size(); ++i) testkit::ExpectLikeReference(frames[i], "vazireru_" + std::to_string(i));
}

}  // namespace
