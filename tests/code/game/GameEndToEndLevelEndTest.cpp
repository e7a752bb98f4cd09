// The sample level played to its end, headless: the statistics screen
// comes up over the finished level, a tap reveals all of it, and its next
// level button leads on to "level2", whose loading screen waits for a tap.
// Frames are compared
// with reference images in tests/data/e2e (quarter size);
// TOLVANE_UPDATE_REFERENCES=1 writes the current frames there instead.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Target/desktop/UserDefaults.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/SaveGameHelpers.h"
#include "kit/EndToEnd.h"
#include "kit/TempDir.h"

namespace {

// New Game, Cadet and the loading screen's tap, as the front-end test
// plays them; level1 starts about pass 135 and the ride reaches the hall's
// far end some 72 seconds later (it stops before the fiends, and a grab
// holds it a moment), where the statistics screen comes up between passes
// 2330 and 2380.
const int kRevealShot = 2425;              // the first row shown, the others still hidden
const int kTapReveal = 2435;               // past the 29 ticks a tap waits, before the reveal ends
const int kStatsShot = kTapReveal + 15;
const int kNextLevel = kStatsShot + 5;     // the screen's next-level button
const int kLoadingShot = kNextLevel + 70;  // fade out, then the next level loads

TEST(GameEndToEndLevelEnd, Level1EndsOnTheStatisticsScreenWhoseNextLevelLoadsTheSecondLevel) {
    testkit::TempDir docs;
    testkit::Recording rec;
    rec.documents = docs.Path();
    // The hall's zombie is shot down on the way (the aim lowered onto it and
    // the HUD's fire button held while it stands in front of the crosshair),
    // and the one that grabs the player near the far end is shaken off.
    rec.presses = {{40, 96, 96},         {70, 240, 144},          {130, 240, 160}, {440, 432, 272, 60},
                   {kTapReveal, 100, 100}, {kNextLevel, 240, 297}};
    rec.more = [](ShellHeadless &shell) {
        shell.AddKey(300, kKeyAimDown, true);
        shell.AddKey(306, kKeyAimDown, false);
        for (int pass = 1900; pass < 2300; pass += 30) {
            shell.AddKey(pass, kKeyShake, true);
            shell.AddKey(pass + 2, kKeyShake, false);
        }
    };
    rec.shots = {kRevealShot, kStatsShot, kLoadingShot};
    rec.passes = kLoadingShot + 1;
    rec.sway = false;
    rec.holdStill = true;
    std::vector<HeadlessFrame> frames = testkit::PlayRecording(rec);
    ASSERT_EQ(frames.size(), 3u);
    testkit::ExpectLikeReference(frames[0], "stats_reveal");
    testkit::ExpectLikeReference(frames[1], "stats_screen");
    testkit::ExpectLikeReference(frames[2], "next_level_loading");

    // The level's record, at the difficulty played.
    UserDefaults::Standard().Open(docs.Path() + "/defaults.json");
    const Properties record = GetLevelStats("level1");
    UserDefaults::Standard().Open(std::string());
    std::string difficulty, rank;
    unsigned int score = 0;
    EXPECT_TRUE(record.Get("difficulty", difficulty));
    EXPECT_TRUE(record.Get("rank", rank));
    EXPECT_TRUE(record.Get("score", score));
    EXPECT_EQ(difficulty, "cadet");
    EXPECT_EQ(rank, "D");
    EXPECT_EQ(score, 58700u);

    // The checkpoint for the start of the next level stays for a later resume.
    std::ifstream file(docs.Path() + "/checkpoint", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), kCheckpointRecordSize);
    CheckpointRecordBytes raw;
    std::copy(bytes.begin(), bytes.end(), raw.begin());
    CheckpointSaveData saved;
    DecodeCheckpointRecord(raw, saved);
    EXPECT_EQ(saved.mapName, "level2");
    EXPECT_EQ(saved.skyName, "skydome_mars");
    EXPECT_EQ(saved.difficulty, "cadet");
}

}  // namespace
