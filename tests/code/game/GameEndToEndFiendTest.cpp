// Play-throughs of "level1" past its fiends with recorded touches: into the
// level as the other play-throughs go, then the ride through the middle of
// the hall where three fiends take turns to lob fireballs at the camera.
// Each fireball lights the dodge prompt and the HUD's dodge button while it
// flies; a tap on the button as one comes in makes it fly past. The
// fireballs' own trace lines tell hits from misses; the frames of a fireball
// coming in and of a throw are compared with references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"

namespace {

testkit::Recording IntoLevel1() {
    testkit::Recording rec;
    // New Game, Cadet, the loading screen's tap (as the other play-throughs).
    rec.presses = {{40, 96, 96}, {70, 240, 144}, {130, 240, 160}};
    rec.sway = false;
    rec.holdStill = true;
    return rec;
}

// The ride has stopped in front of the fiends; a fireball thrown by the third
// is on its way and close by this pass; without a dodge it strikes the camera
// a little later.
const int kIncomingPass = 1160;
// The dodge button's middle.
const float kEvadeX = 436.0f, kEvadeY = 176.0f;
// The first fiend, near the middle of the view, has just let a fireball go.
const int kThrowPass = 1168;
const int kLastPass = 1230;

struct Outcome {
    int hits;
    int misses;
};

Outcome Count(const testkit::DebugCapture &lines) {
    const std::string all = lines.All();
    Outcome outcome{0, 0};
    for (size_t at = all.find("Fireball hit 'player1'"); at != std::string::npos;
         at = all.find("Fireball hit 'player1'", at + 1))
        ++outcome.hits;
    for (size_t at = all.find("Fireball missed"); at != std::string::npos; at = all.find("Fireball missed", at + 1))
        ++outcome.misses;
    return outcome;
}

}  // namespace

TEST(GameEndToEndFiend, FiendsThrowFireballsThatADodgeMakesMiss) {
    Outcome standing;
    {
        testkit::DebugCapture lines;
        testkit::Recording rec = IntoLevel1();
        rec.shots = {kIncomingPass, kThrowPass};
        rec.passes = kLastPass;
        std::vector<HeadlessFrame> frames = testkit::PlayRecording(rec);
        ASSERT_EQ(frames.size(), rec.shots.size());
        standing = Count(lines);
        testkit::ExpectLikeReference(frames[0], "fiend_fireball_incoming");
        testkit::ExpectLikeReference(frames[1], "fiend_throw");
    }
    // Fireballs fly, strike and fly past.
    EXPECT_GT(standing.hits, 0);
    EXPECT_GT(standing.misses, 0);

    Outcome dodging;
    {
        testkit::DebugCapture lines;
        testkit::Recording rec = IntoLevel1();
        rec.presses.push_back({kIncomingPass, kEvadeX, kEvadeY});
        rec.passes = kLastPass;
        testkit::PlayRecording(rec);
        dodging = Count(lines);
    }
    // The one dodged flies past instead; the others fare as before.
    EXPECT_EQ(dodging.hits, standing.hits - 1);
    EXPECT_EQ(dodging.misses, standing.misses + 1);
}
