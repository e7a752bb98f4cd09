// "level8", the red mountain, played headless: the bot climbs it on Cadet
// and on Trooper and beats its boss, and passes the summit's challenge; two
// frames of its start look as recorded; and a start from the summit's
// checkpoint fast-forwards there with the stored inventory, and two frames
// of the summit's fight look as recorded.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Camera.h"
#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/ShellHeadless.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/shell/AccelFilter.h"
#include "code/game/shell/TolvaneAppDelegate.h"
#include "kit/BotPlay.h"
#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"

namespace {

// The printed lines that must not show while the level plays: errors of
// the script and of its messages. A headless play at full speed may miss
// a sound event (code 83); that line alone is allowed.
std::string Faults(const std::string &lines) {
    std::string faults;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        const bool error = line.find("ERROR") != std::string::npos || line.find("Unknown message") != std::string::npos;
        const bool missedSound = line.find("Failed to get event") != std::string::npos &&
                                 line.find("code 83") != std::string::npos;
        if (error && !missedSound) faults += line + "\n";
    }
    return faults;
}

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
    std::string lines;
    testkit::BotReport report;
    {
        testkit::DebugCapture capture;
        report = testkit::PlayBot(options);
        lines = capture.All();
    }
    EXPECT_EQ(Faults(lines), "");
    EXPECT_GE(report.statsPass, 0) << "no statistics screen in " << report.passesRun << " passes; deaths "
                                   << report.deaths << ", lowest health " << report.lowestHealth
                                   << ", left alive: " << report.aliveAtEnd;
    EXPECT_EQ(report.deaths, 0);
    std::printf("level8 on %s: statistics at pass %d, lowest health %d, %d of %d shots hit for %.0f damage, "
                "%d reloads, %d changes, %d shakes, %d dodges, %d pickup taps\n",
                options.difficulty.c_str(), report.statsPass, report.lowestHealth, report.shotsHit,
                report.shotsFired, report.damageDelivered, report.reloads, report.weaponChanges, report.shakes,
                report.dodges, report.pickupTaps);
    std::fflush(stdout);
    return report;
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
    // The climb is the campaign's hardest: it hurts.
    EXPECT_LT(report.lowestHealth, 100);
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

// The summit's challenge by its place in the challenge list: the titles
// declared before it in the shipped script.
int SummitChallengeIndex() {
    std::ifstream in(DesktopResourceFolder() + "/Challenges.lua");
    std::stringstream text;
    text << in.rdbuf();
    const std::string script = text.str();
    const size_t at = script.find("title = \"Summit Sprint\"");
    if (at == std::string::npos) return -1;
    int index = 0;
    for (size_t t = script.find("title = \""); t < at; t = script.find("title = \"", t + 1)) ++index;
    return index;
}

TEST(Level8Challenge, TheBotClimbsInTimeOnCadetAndTheChallengeIsSavedAsPassed) {
    testkit::TempDir docs;
    testkit::BotOptions options;
    options.challenge = SummitChallengeIndex();
    ASSERT_GE(options.challenge, 0);
    options.documents = docs.Path();
    options.passes = 30 * 60 * 5;
    std::string lines;
    testkit::BotReport report;
    {
        testkit::DebugCapture capture;
        report = testkit::PlayBot(options);
        lines = capture.All();
    }
    EXPECT_EQ(Faults(lines), "");
    EXPECT_EQ(report.challengeTitle, "Summit Sprint");
    EXPECT_EQ(report.challengeLevel, "level8");
    EXPECT_EQ(report.challengeDifficulty, "cadet");
    EXPECT_GE(report.challengePassPass, 0) << "not passed in " << report.passesRun << " passes; failures "
                                           << report.challengeFailures << ", deaths " << report.deaths
                                           << ", left alive: " << report.aliveAtEnd;
    EXPECT_EQ(report.challengeFailures, 0);
}

struct Shot {
    int pass;
    const char *reference;
};

// The ride from its start, drawn only at the compared passes, the device
// held still.
std::vector<HeadlessFrame> Ride(const std::vector<Shot> &shots, int passes) {
    testkit::Recording rec;
    rec.startLevel = "level8";
    rec.sway = false;
    rec.holdStill = true;
    rec.drawEvery = 1000000;
    for (const Shot &shot : shots) rec.shots.push_back(shot.pass);
    rec.passes = passes;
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

// The headless shell that lets a test look at the game before each pass,
// on the game thread, while the game stands between two passes.
class ProbedShell : public ShellHeadless {
public:
    void BeforeGamePass() override {
        TolvaneGame *game = dynamic_cast<TolvaneGame *>(gGame);
        if (game && probe) probe(pass, *game);
        ++pass;
        ShellHeadless::BeforeGamePass();
    }
    std::function<void(int, TolvaneGame &)> probe;
    int pass = 0;
};

// Plays the shipped content from the start of the level, the loading
// screen tapped away at pass 40 and the device held still.
void Play(const std::string &level, int passes, std::function<void(int, TolvaneGame &)> probe,
          const std::vector<int> &captures = {}, std::vector<HeadlessFrame> *frames = nullptr) {
    testkit::ScopedEnv env;
    testkit::TempDir content, docs;
    std::error_code error;
    std::filesystem::copy(DesktopResourceFolder(), content.Path(), std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    std::ofstream(content.File("TolvaneGame.lua"), std::ios::app) << "\nStartLevel = \"" << level << "\"\n";
    env.Set("TOLVANE_DATA", content.Path().c_str());
    env.Set("TOLVANE_DOCUMENTS", docs.Path().c_str());
    UserDefaults::Standard().Open(docs.File("defaults.json"));
    AccelResetFilter();
    ProbedShell shell;
    shell.probe = probe;
    shell.SetPasses(passes);
    for (int pass : captures) shell.CaptureFrame(pass);
    ShellTouchEvent tap;
    tap.touches.push_back(ShellTouch{240.0f, 160.0f, 0});
    tap.changed = 1;
    shell.AddTouches(40, kShellTouchesBegan, tap);
    tap.touches[0].phase = 3;
    shell.AddTouches(42, kShellTouchesEnded, tap);
    for (int pass = 0; pass < passes; ++pass) shell.AddTilt(pass, -0.15, 0.05, -0.98);
    shell.AddRandomSeed(1, 1234);
    int status;
    {
        TolvaneAppDelegate delegate(shell);
        status = shell.Run(delegate);
        delegate.ReleaseServices();
    }
    if (frames)
        for (const HeadlessFrame &frame : shell.Frames()) frames->push_back(testkit::Shrink(frame));
    EXPECT_EQ(status, 0);
    UserDefaults::Standard().Open(std::string());
    AccelResetFilter();
}

Player *ThePlayer(TolvaneGame &game) { return dynamic_cast<Player *>(game.GetPlayer().lock().get()); }

struct Held {
    std::string weapon;
    unsigned int shells = 0, bullets = 0;
    bool operator==(const Held &o) const { return weapon == o.weapon && shells == o.shells && bullets == o.bullets; }
};
std::ostream &operator<<(std::ostream &out, const Held &h) {
    return out << h.weapon << " shells " << h.shells << " bullets " << h.bullets;
}
Held Holding(TolvaneGame &game) {
    Held held;
    if (Player *player = ThePlayer(game)) {
        if (player->GetCurrentWeapon()) held.weapon = player->GetCurrentWeapon()->name;
        held.shells = player->GetAmmoCountForType(Shells);
        held.bullets = player->GetAmmoCountForType(Bullets);
    }
    return held;
}
void Equip(TolvaneGame &game, const Held &held) {
    Player *player = ThePlayer(game);
    if (!player) return;
    player->SetCurrentWeapon(held.weapon);
    player->SetAmmoCountForType(Shells, held.shells);
    player->SetAmmoCountForType(Bullets, held.bullets);
}

bool Exists(TolvaneGame &game, const char *name) { return bool(game.GetObjectManager().Get(name)); }

// Resumed there, the ride goes on across the summit: two Zodevs run in
// under the boss meter, then one is at the camera with the BossZodev
// behind it; the ones compared with their references.
TEST(Level8Checkpoint, AStartFromTheSummitsCheckpointFastForwardsWithTheStoredInventory) {
    const Held stored{"shotgun", 31, 177};
    CheckpointSaveData saved;
    bool savedOne = false, reloaded = false, pathArmed = true, summitArmed = false, pathPickup = true;
    float cameraZ = -1e9f;
    Held after;
    std::vector<HeadlessFrame> summit;
    Play("level8", 460, [&](int pass, TolvaneGame &game) {
        // The ride is carried to just below the summit's edge; the real
        // trigger there saves checkpoint 3 with what the player holds.
        if (pass == 50) {
            Equip(game, stored);
            game.GetClient()->GetRailCamera().JumpToNearestPoint(Vector3(0.0f, 264.0f, 1280.0f));
        }
        if (pass == 120) {
            savedOne = ReadCheckpointFromDisk(saved);
            Equip(game, Held{"minigun", 2, 7});
            game.DeferLoadCheckpoint(true);
        }
        if (pass > 120 && game.GetLevelName() == "level8" && game.IsPaused() && game.GetLoadScreen().enabled &&
            !game.IsLevelLoadPending() && !game.IsCheckpointLoadPending())
            game.StartLevel();
        if (pass == 250) {
            reloaded = game.GetLevelName() == "level8" && !game.IsLevelSetupInProgress();
            after = Holding(game);
            if (const Camera *camera = game.GetViewCamera()) cameraZ = camera->Position().z;
            pathArmed = Exists(game, "t_l8_path_zombies");
            pathPickup = Exists(game, "pickup_l8_health_1");
            summitArmed = Exists(game, "t_l8_boss");
        }
    }, {400, 450}, &summit);
    ASSERT_TRUE(savedOne);
    EXPECT_EQ(saved.mapName, "level8");
    EXPECT_EQ(saved.checkpointNumber, 3.0f);
    EXPECT_TRUE(reloaded);
    EXPECT_EQ(after, stored);
    // On the summit, past the climb, whose monsters and pickups are not set
    // again; the boss still waits.
    EXPECT_GT(cameraZ, 1200.0f);
    EXPECT_FALSE(pathArmed);
    EXPECT_FALSE(pathPickup);
    EXPECT_TRUE(summitArmed);
    ASSERT_EQ(summit.size(), 2u);
    testkit::ExpectLikeReference(summit[0], "level8_summit_zodevs");
    testkit::ExpectLikeReference(summit[1], "level8_summit_boss");
    for (const HeadlessFrame &frame : summit) EXPECT_GT(BossMeterFill(frame), 0);
}

}  // namespace
