// The whole game on the sample content, headless, each case two plays set
// side by side: one recording played twice gives the same pixels (the front
// end, the way into "level1", the loading screen's tap and ten seconds of the
// level with recorded tilt), and a setting changed in one play shows against
// the other. Frames are also compared with reference images kept in
// tests/data/e2e (quarter size); TOLVANE_UPDATE_REFERENCES=1 writes the
// current frames there instead, for a picture changed on purpose. The single
// plays are rows of the plays table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/game/materials/MaterialDOT3.h"
#include "kit/EndToEnd.h"
#include "kit/TempDir.h"

TEST(GameEndToEnd, TheFrontEndLeadsIntoLevel1AndTheRideLooksAsRecorded) {
    // New Game, then Cadet; the loading screen's tap; ten seconds of level1.
    testkit::Recording rec;
    rec.presses = {{40, 96, 96}, {70, 240, 144}, {130, 240, 160}};
    rec.shots = {35, 65, 120, 200, 330, 440};
    const char *names[] = {"mainmenu", "difficulty", "loading", "level1_intro", "level1_ride", "level1_later"};
    rec.passes = 445;
    std::vector<HeadlessFrame> first = testkit::PlayRecording(rec);
    std::vector<HeadlessFrame> second = testkit::PlayRecording(rec);
    ASSERT_EQ(first.size(), rec.shots.size());
    ASSERT_EQ(second.size(), rec.shots.size());
    for (size_t i = 0; i < rec.shots.size(); ++i) {
        // The same recording gives the same pixels.
        EXPECT_TRUE(first[i].rgba == second[i].rgba) << names[i];
        testkit::ExpectLikeReference(first[i], names[i]);
    }
}

// The world's mean brightness, all channels together.
static double MeanLevel(const HeadlessFrame &frame) {
    double sum = 0.0;
    for (size_t i = 0; i + 3 < frame.rgba.size(); i += 4) sum += frame.rgba[i] + frame.rgba[i + 1] + frame.rgba[i + 2];
    return frame.rgba.empty() ? 0.0 : sum / double(frame.rgba.size() / 4 * 3);
}

TEST(GameEndToEnd, InLevel1TheBrightnessSettingBrightensTheWalls) {
    // Two plays that pause and resume at the same passes; in the second the
    // Brightness row is tapped while paused (the first taps the window's
    // title instead), so the frames after Resume differ only by it.
    auto play = [](float tapY) {
        testkit::TempDir docs;
        testkit::Recording rec;
        rec.documents = docs.Path();
        rec.presses = {{40, 96, 96}, {70, 240, 144}, {130, 240, 160},
                       {300, 456, 24}, {320, 206, tapY}, {340, 206, 70}};
        rec.shots = {360};
        rec.passes = 361;
        std::vector<HeadlessFrame> frames = testkit::PlayRecording(rec);
        MaterialDOT3::SetOverbrightEnabled(false);
        return frames;
    };
    std::vector<HeadlessFrame> plain = play(40);
    std::vector<HeadlessFrame> bright = play(200);
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(bright.size(), 1u);
    ASSERT_EQ(plain[0].rgba.size(), bright[0].rgba.size());
    // Brighter as a whole, and nowhere darker.
    EXPECT_GT(MeanLevel(bright[0]), MeanLevel(plain[0]) * 1.15);
    int darker = 0;
    for (size_t i = 0; i < plain[0].rgba.size(); ++i) darker += bright[0].rgba[i] + 8 < plain[0].rgba[i];
    EXPECT_EQ(darker, 0);
    testkit::ExpectLikeReference(bright[0], "level1_bright");
}
