// "level2" played from its start up to the Zazuvera: the camera rides down
// the hall, the Zazuvera appears ahead, glides to its nodes, calls up its
// zombies through the level script and casts fireballs at the camera. The
// level script's summon function prints a line; the fireballs print theirs
// as they miss or hit; the frames show a fireball that has just missed, one
// just cast with the two zombies risen beside the Zazuvera, and a zombie
// come up to the camera as it passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"

namespace {

int Count(const std::string &text, const std::string &line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(GameEndToEndZazuvera, ItSummonsAndCastsAsTheCameraComes) {
    testkit::DebugCapture lines;
    testkit::Recording play;
    play.startLevel = "level2";
    play.passes = 1250;
    play.shots = {940, 1060, 1240};
    play.holdStill = true;
    play.sway = false;
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(play);
    ASSERT_EQ(frames.size(), play.shots.size());
    const std::string all = lines.All();
    EXPECT_GE(Count(all, "Zazuvera_Summon:"), 1);
    EXPECT_GE(Count(all, "Fireball missed") + Count(all, "Fireball hit"), 1);
    for (size_t i = 0; i < frames.size(); ++i)
        testkit::ExpectLikeReference(frames[i], "zazuvera_" + std::to_string(play.shots[i]));
}
