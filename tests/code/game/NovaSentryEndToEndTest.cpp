// level1 played headless as far as the Nova and the sentry robot: the Nova
// is tapped up from the floor as it bobs past, fire is held on the HUD's fire
// button until the full charge throws the ball, and the ball passes the
// sentry, which flinches and flashes red. Frames at fixed passes are compared
// with reference images kept in tests/data/e2e (quarter size).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/EndToEnd.h"

TEST(NovaSentryEndToEnd, TheNovaIsTakenChargedAndThrownPastTheSentry) {
    testkit::Recording rec;
    // New Game, Cadet, the loading screen's tap; the Nova at pass 500; fire
    // held from pass 531 (the charge is full 105 passes later, the ball
    // thrown where the sentry meets it).
    rec.presses = {{40, 96, 96}, {70, 240, 144}, {130, 240, 160}, {500, 314, 114}, {531, 432, 272, 140}};
    // The Nova and the sentry ahead; the sentry near; hit; overhead.
    rec.shots = {480, 600, 680, 730};
    rec.passes = 735;
    std::vector<HeadlessFrame> frames = testkit::PlayRecording(rec);
    ASSERT_EQ(frames.size(), rec.shots.size());
    for (size_t i = 0; i < rec.shots.size(); ++i)
        testkit::ExpectLikeReference(frames[i], "nova_" + std::to_string(rec.shots[i]));
}
