// The second level's first stretch played straight from its start, the
// device held still so the crosshair rests at the centre: the maggot rears
// up on the right and snaps at the passing player, the wisp swoops down the
// camera's line and is shot down by the held fire button just before it
// reaches him, and the zguard among the crates warns under a closing white
// reticle, fires under a red one and runs between its nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/EndToEnd.h"

namespace {

struct Shot {
    int pass;
    const char *reference;
};

const Shot kShots[] = {
    {300, "level2_maggot"},         // striking, on the right
    {402, "level2_wisp_close"},     // under fire, just ahead
    {432, "level2_wisp_down"},      // hit, it spins down where it was
    {506, "level2_zguard_warning"}, // the white reticle, still wide, on its head
    {544, "level2_zguard_firing"},  // the red reticle as its burst hits
    {556, "level2_zguard_running"}, // burst done, on its way to cover
};

// The HUD's fire button covers (432, 272); held while the wisp closes in.
const int kFirePass = 300;
const int kFireHold = 150;

}  // namespace

TEST(GameEndToEndLevel2Monsters, TheMaggotTheWispAndTheZguardFight) {
    testkit::Recording play;
    play.startLevel = "level2";
    play.holdStill = true;
    play.sway = false;
    play.presses.push_back({kFirePass, 432, 272, kFireHold});
    for (const Shot &s : kShots) play.shots.push_back(s.pass);
    play.passes = play.shots.back() + 1;
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(play);
    ASSERT_EQ(frames.size(), play.shots.size());
    for (size_t i = 0; i < frames.size(); ++i) testkit::ExpectLikeReference(frames[i], kShots[i].reference);
    // The wisp's fall changes the view between the two passes.
    EXPECT_GT(testkit::DifferentShare(frames[1], frames[2], 12), 0.02);
}
