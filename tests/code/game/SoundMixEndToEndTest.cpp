// What a player hears, mixed as the device would mix it: level1 ridden with
// fire held, every block the kit renders on the game's stepped clock heard
// through its tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "System/SystemModuleSoundDesktop.h"
#include "kit/ActionKeys.h"
#include "kit/EndToEnd.h"

namespace {

struct Heard {
    size_t frames = 0;
    size_t fullScale = 0;
    int peak = 0;
};

Heard &TheHeard() {
    static Heard heard;
    return heard;
}

}  // namespace

// Shots, the gun's spin, the monsters and the music together stay under
// full scale: the mix bends its loudest moments under its ceiling instead
// of clipping them.
TEST(SoundMixEndToEnd, Level1WithFireHeldNeverReachesFullScale) {
    // From the ride's start, 55 seconds of it.
    const int from = testkit::kStartLevelTapPass + 5, passes = from + 55 * 30;
    TheHeard() = Heard();
    testkit::Recording recording;
    recording.startLevel = "level1";
    recording.passes = passes;
    recording.holdStill = true;
    recording.sway = false;
    recording.drawEvery = testkit::kOnlyCaptures;
    // Pressed afresh every two seconds while the opening caption may still
    // hold the gun, then held.
    recording.more = [from](ShellHeadless &shell) {
        for (int pass = from; pass < from + 300; pass += 60) {
            if (pass > from) testkit::ActionKey(shell, pass - 2, testkit::kFireAction, false);
            testkit::ActionKey(shell, pass, testkit::kFireAction, true);
        }
    };
    recording.onGameThread = [from](int pass) {
        if (pass != from) return;
        auto *sound = dynamic_cast<SystemModuleSoundDesktop *>(gSound.get());
        ASSERT_TRUE(sound && sound->Kit());
        sound->Kit()->SetTap([](const int16_t *frames, size_t count) {
            Heard &heard = TheHeard();
            heard.frames += count;
            for (size_t i = 0; i < 2 * count; ++i) {
                const int v = std::abs(int(frames[i]));
                heard.peak = std::max(heard.peak, v);
                heard.fullScale += v >= 32767;
            }
        });
    };
    testkit::PlayRecording(recording);
    const Heard &heard = TheHeard();
    EXPECT_GE(heard.frames, size_t(54 * 22050));
    EXPECT_EQ(heard.fullScale, 0u);
    // Peaks bent under -1 dBFS (32767 x 10^(-1/20)).
    EXPECT_LE(heard.peak, 29203);
    // The fire was heard: the mix went past the music alone.
    EXPECT_GT(heard.peak, 16000);
    std::printf("level1, fire held: %zu frames, peak %d, %zu samples at full scale\n", heard.frames, heard.peak,
                heard.fullScale);
}
