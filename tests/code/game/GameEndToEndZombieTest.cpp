// A play-through of "level1" that kills the zombie of the hall with recorded
// touches: into the level as the other play-through goes, then the fire
// button held while the zombie stands in front of the crosshair. The level
// saves checkpoint 2 once the zombie is down, so the saved checkpoint is the
// proof; the frames before and after are compared with references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "code/game/save/CheckpointSavegame.h"
#include "kit/EndToEnd.h"
#include "kit/TempDir.h"

namespace {

// The checkpoint the game left in the documents folder, if a whole one.
bool ReadCheckpoint(const std::string &path, CheckpointSaveData &out) {
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) return false;
    CheckpointRecordBytes bytes;
    const size_t count = fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    if (count != bytes.size()) return false;
    DecodeCheckpointRecord(bytes, out);
    return true;
}

testkit::Recording IntoLevel1(const std::string &documents) {
    testkit::Recording rec;
    // New Game, Cadet, the loading screen's tap (as the other play-through).
    rec.presses = {{40, 96, 96}, {70, 240, 144}, {130, 240, 160}};
    rec.documents = documents;
    // A still device keeps the crosshair at the centre, where the zombie walks.
    rec.sway = false;
    rec.holdStill = true;
    return rec;
}

// The zombie walks toward the camera down the middle of the hall; by this
// pass it stands in front of the crosshair, once the aim has been lowered
// onto it (the eye is above a zombie's head).
const int kAimDownPass = 300;
const int kFirePass = 440;
const int kFireHold = 60;
// Its fall and the 45 ticks of its dissolve are over.
const int kGonePass = 620;

// Pixels of blood red in the middle of the frame, away from the HUD.
int BloodPixels(const HeadlessFrame &frame) {
    int count = 0;
    for (int y = frame.height / 8; y < frame.height * 7 / 8; ++y) {
        for (int x = frame.width / 4; x < frame.width * 3 / 4; ++x) {
            const uint8_t *p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            count += p[0] > 90 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
        }
    }
    return count;
}

}  // namespace

TEST(GameEndToEndZombie, HoldingFireOnTheHallZombieKillsIt) {
    testkit::TempDir docs;
    testkit::Recording rec = IntoLevel1(docs.Path());
    // The HUD's fire button covers (432, 272).
    rec.presses.push_back({kFirePass, 432, 272, kFireHold});
    rec.more = [](ShellHeadless &shell) {
        shell.AddKey(kAimDownPass, kKeyAimDown, true);
        shell.AddKey(kAimDownPass + 6, kKeyAimDown, false);
    };
    // Frames come in pass order: in sight, two while the shots hit, gone.
    rec.shots = {kFirePass - 1, kFirePass + 6, kFirePass + 12, kGonePass};
    rec.passes = kGonePass + 1;
    std::vector<HeadlessFrame> frames = testkit::PlayRecording(rec);
    ASSERT_EQ(frames.size(), rec.shots.size());

    // Each hit throws blood out of the zombie.
    const int before = BloodPixels(frames[0]);
    EXPECT_GT(std::max(BloodPixels(frames[1]), BloodPixels(frames[2])), before + 10);

    CheckpointSaveData saved;
    ASSERT_TRUE(ReadCheckpoint(docs.File("checkpoint"), saved));
    EXPECT_EQ(saved.mapName, "level1");
    EXPECT_EQ(saved.checkpointNumber, 2.0f);
    EXPECT_GT(saved.stats.shotsHit, 0u);

    testkit::ExpectLikeReference(frames[0], "zombie_in_sight");
    testkit::ExpectLikeReference(frames[2], "zombie_hit");
    testkit::ExpectLikeReference(frames[3], "zombie_gone");
}

TEST(GameEndToEndZombie, WithoutFireTheZombieLives) {
    testkit::TempDir docs;
    testkit::Recording rec = IntoLevel1(docs.Path());
    rec.passes = kGonePass + 1;
    testkit::PlayRecording(rec);
    CheckpointSaveData saved;
    // No checkpoint 2 (New Game may have left checkpoint 1).
    if (ReadCheckpoint(docs.File("checkpoint"), saved)) {
        EXPECT_NE(saved.checkpointNumber, 2.0f);
    }
}
