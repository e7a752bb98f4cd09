// "level8", the red mountain, played headless: the bot climbs it on Cadet
// and on Trooper and beats its boss, and passes the summit's challenge; two
// frames of its start look as recorded; and a start from the summit's
// checkpoint fast-forwards there with the stored inventory, and two frames
// of the summit's fight look as recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Camera.h"
#include "Target/desktop/ShellHeadless.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "kit/BotPlay.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"

namespace {

// The printed lines that must not show while the level plays: errors of
// the script and of its messages. A headless play at full speed may miss
// a sound event (code 83); that line alone is allowed.
const std::vector<std::string> kMissedSound = {"Failed to get event", "code 83"};

// Red pixels along the left of the boss meter's fill, found where the HUD
// puts it (top middle) in a quarter-size frame of any size.
int BossMeterFill(const HeadlessFrame &frame) {
    const int y = frame.height * 4 / 80;
    int red = 0;
    for (int x = frame.width * 30 / 120; x < frame.width * 90 / 120; ++x) {
        const uint8_t *p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
        red += p[0] > 150 && p[1] < 80 && p[2] < 80;
    }
    return red;
}

// Plays the level with the bot: it reaches the statistics screen alive,
// with no error printed on the way.
testkit::BotReport Climb(testkit::BotOptions options) {
    options.level = "level8";
    options.passes = 30 * 60 * 6;
    return testkit::ExpectTheBotReachesTheStatisticsScreen(options, kMissedSound);
}

TEST(Level8BotPlay, ACadetClimbsBeatsTheBossAndReachesTheStatisticsScreenAlive) {
    testkit::BotOptions options;
    options.difficulty = "cadet";
    options.dodge = false;
    // Two frames of the summit's fight: the boss just risen and the bot's
    // fire on it a while later.
    const int risen = 3200, later = 3700;
    std::vector<HeadlessFrame> boss;
    options.more = [&](ShellHeadless &shell) {
        shell.CaptureFrame(risen);
        shell.CaptureFrame(later);
        shell.AddCall(later + 1, [&shell, &boss] {
            for (const HeadlessFrame &frame : shell.Frames()) boss.push_back(testkit::Shrink(frame));
        });
    };
    const testkit::BotReport report = Climb(options);
    // The climb's monsters fight back: they begin attacks on him. (A bot
    // that shoots as well as this one kills them before most blows land.)
    EXPECT_GT(report.attackStarts, 0);
    // The boss's health shows on its meter and falls under fire.
    ASSERT_EQ(boss.size(), 2u);
    EXPECT_GT(BossMeterFill(boss[0]), 0);
    EXPECT_LT(BossMeterFill(boss[1]), BossMeterFill(boss[0]));
}

// On Trooper the damage is doubled; a player who also dodges the
// fireballs and the boss's leap still gets to the top.
TEST(Level8BotPlay, ATrooperWhoDodgesReachesTheStatisticsScreenAlive) {
    testkit::BotOptions options;
    options.difficulty = "trooper";
    options.dodge = true;
    Climb(options);
}

TEST(Level8Challenge, TheBotClimbsInTimeOnCadetAndTheChallengeIsSavedAsPassed) {
    testkit::BotOptions options;
    options.passes = 30 * 60 * 5;
    testkit::ExpectTheBotPassesTheChallenge("Summit Sprint", "level8", options, kMissedSound);
}

struct Shot {
    int pass;
    const char *reference;
};

// The ride from its start, drawn only at the compared passes, the device
// held still.
std::vector<HeadlessFrame> Ride(const std::vector<Shot> &shots, int passes) {
    testkit::Recording rec = testkit::StillRecording("level8", passes, testkit::kOnlyCaptures);
    for (const Shot &shot : shots) rec.shots.push_back(shot.pass);
    return testkit::PlayRecording(rec);
}

TEST(Level8EndToEnd, TheCaptionAndThePathBetweenTheCliffs) {
    // The opening caption in its letterbox over the path between the
    // cliffs; the zombies coming down the path past a first-aid case.
    const std::vector<Shot> shots = {{90, "level8_start"}, {300, "level8_path"}};
    const std::vector<HeadlessFrame> frames = Ride(shots, 301);
    ASSERT_EQ(frames.size(), shots.size());
    for (size_t i = 0; i < frames.size(); ++i) testkit::ExpectLikeReference(frames[i], shots[i].reference);
    EXPECT_GT(testkit::DifferentShare(frames[0], frames[1], 12), 0.05);
}

// Resumed there, the ride goes on across the summit: the BossZodev's
// entrance, the view closed in on it under the cinematic bars (which hide
// the HUD and its boss meter) as two Zodevs run in, then one is at the
// camera with the BossZodev behind it under the boss meter; the ones
// compared with their references.
TEST(Level8Checkpoint, AStartFromTheSummitsCheckpointFastForwardsWithTheStoredInventory) {
    CheckpointSaveData saved;
    bool savedOne = false, pathArmed = true, summitArmed = false, pathPickup = true;
    float cameraZ = -1e9f;
    std::vector<HeadlessFrame> summit;
    testkit::CheckpointReload reload;
    reload.level = "level8";
    reload.passes = 460;
    reload.play.captures = {400, 450};
    reload.play.frames = &summit;
    // The ride is carried to just below the summit's edge; the real trigger
    // there saves checkpoint 3 with what the player holds.
    reload.save = [](TolvaneGame &game) {
        game.GetWorld().Client().GetRailCamera().JumpToNearestPoint(Vector3(0.0f, 264.0f, 1280.0f));
    };
    reload.loadPass = 120;
    // The boss as the entrance shows it: its height on the screen at most,
    // and how far from the middle it stood then.
    float bossTallest = 0.0f, bossOffCentre = 0.0f;
    reload.look = [&](int pass, TolvaneGame &game) {
        if (pass == 120) savedOne = ReadCheckpointFromDisk(saved);
        const Camera *view = game.GetViewCamera();
        const boost::shared_ptr<GameObject> boss = game.GetObjectManager().Get("l8_boss");
        Vector2 foot, head;
        if (view && boss && game.GetFrontEnd().GetLetterBox().IsEnabled() &&
            view->Project(boss->transform.position, foot) &&
            view->Project(boss->transform.position + Vector3(0.0f, 83.0f, 0.0f), head) &&
            foot.y - head.y > bossTallest) {
            bossTallest = foot.y - head.y;
            bossOffCentre = std::fabs((foot.x + head.x) * 0.5f - 240.0f);
        }
        if (pass != 250) return;
        if (const Camera *camera = game.GetViewCamera()) cameraZ = camera->Position().z;
        pathArmed = testkit::Exists(game, "t_l8_path_zombies");
        pathPickup = testkit::Exists(game, "pickup_l8_health_1");
        summitArmed = testkit::Exists(game, "t_l8_boss");
    };
    testkit::ExpectTheCheckpointReloadsWithTheInventory(reload, testkit::Held{"shotgun", 31, 177});
    ASSERT_TRUE(savedOne);
    EXPECT_EQ(saved.mapName, "level8");
    EXPECT_EQ(saved.checkpointNumber, 3.0f);
    // On the summit, past the climb, whose monsters and pickups are not set
    // again; the boss still waits.
    EXPECT_GT(cameraZ, 1200.0f);
    EXPECT_FALSE(pathArmed);
    EXPECT_FALSE(pathPickup);
    EXPECT_TRUE(summitArmed);
    ASSERT_EQ(summit.size(), 2u);
    testkit::ExpectLikeReference(summit[0], "level8_summit_zodevs");
    testkit::ExpectLikeReference(summit[1], "level8_summit_boss");
    EXPECT_EQ(BossMeterFill(summit[0]), 0) << "the bars are in";
    EXPECT_GT(BossMeterFill(summit[1]), 0);
    // Under the bars the view turned to the boss by the far altar and closed
    // in on it: it stood a fifth of the screen's height or more, near the middle.
    EXPECT_GT(bossTallest, 64.0f);
    EXPECT_LT(bossOffCentre, 80.0f);
}

}  // namespace

namespace {

// The ledge's fight as its script names it: the pair and the Zazuvera.
const char *const kLedgeFight[] = {"l8_vazireru_leader", "l8_vazireru_partner", "l8_zazuvera"};

bool Standing(TolvaneGame &game, const char *name) {
    const boost::shared_ptr<GameObject> monster = game.GetObjectManager().Get(name);
    return monster && monster->GetHealth() > 0;
}

}  // namespace

testkit::ProbedPlay Undrawn() {
    testkit::ProbedPlay play;
    play.drawEvery = 1000000;
    return play;
}

// The ride waits on the ledge for the Vazireru pair, the Zazuvera and the
// zombies it calls up, as long as they stand: a player who fires nothing
// at the pair for half a minute (the zombies put down as they climb out)
// stays where he is; once they are down the ride goes on.
TEST(Level8Ledge, TheRideWaitsForThePairAndTheZazuveraHoweverLong) {
    float heldRail = -1.0f;
    int heldAt = -1, wentOnAt = -1, killedAt = -1;
    std::string wentOnWhile;
    float lastRail = -1.0f;
    int still = 0;
    testkit::PlayProbed("level8", 30 * 75, [&](int pass, TolvaneGame &game) {
        Player *player = testkit::ThePlayer(game);
        if (!player || game.GetFrontEnd().GetLoadScreen().enabled || game.GetWorld().InPlay().levelSetupInProgress) return;
        player->godMode = true;
        // Carried to the foot of the ledge: its fight comes as the ride climbs.
        if (pass == 60) game.GetWorld().Client().GetRailCamera().JumpToNearestPoint(Vector3(0.0f, 168.0f, -1400.0f));
        if (pass <= 60) return;
        // The zombies are put down as they climb out, so none holds the player.
        for (const auto &entry : game.GetObjectManager().objects.pairs)
            if (entry.second && entry.second->name.rfind("l8_summoned_", 0) == 0 && entry.second->GetHealth() > 0) {
                Properties blow;
                blow.Set<float>("damage", 1000.0f);
                entry.second->RecvMessage("TakeDamage", blow);
            }
        const float rail = testkit::RailPosition(game);
        still = rail == lastRail ? still + 1 : 0;
        lastRail = rail;
        if (heldAt < 0 && still == 30 && testkit::Exists(game, "l8_vazireru_leader")) {
            heldAt = pass;
            heldRail = rail;
        }
        if (heldAt < 0) return;
        if (wentOnAt < 0 && rail != heldRail) {
            wentOnAt = pass;
            for (const char *name : kLedgeFight)
                if (Standing(game, name)) wentOnWhile += std::string(name) + " ";
        }
        // Half a minute held, then everything there is put down.
        if (killedAt < 0 && pass >= heldAt + 30 * 30) {
            killedAt = pass;
            game.GetWorld().KillEnemiesCheat();
        }
    }, Undrawn());
    ASSERT_GE(heldAt, 0) << "the ride never stopped on the ledge with the pair there";
    EXPECT_EQ(wentOnWhile, "") << "the ride went on " << (wentOnAt - heldAt) / 30 << " s into the hold";
    ASSERT_GE(killedAt, 0);
    ASSERT_GE(wentOnAt, 0) << "the ride never went on once the ledge was clear";
    EXPECT_GE(wentOnAt, killedAt);
    EXPECT_LE(wentOnAt - killedAt, 30 * 3) << "the ride went on late";
}
