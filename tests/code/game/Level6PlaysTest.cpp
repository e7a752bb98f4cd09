// The Cinder Choir played headless: the bot rides it to its statistics
// screen and through its challenge, a few frames of the ride compared with
// their references, a start from its later checkpoint that brings the
// camera there with the kept inventory and leaves out what lies behind, and
// the brick walls that stop shots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Game/GameObjectManager.h"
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

// The lines a level must never print while it plays.
void ExpectNoFaultLines(const std::string &lines) {
    for (const char *bad : {"Unknown message", "LUA ERROR"}) {
        const size_t at = lines.find(bad);
        EXPECT_EQ(at, std::string::npos) << lines.substr(at == std::string::npos ? 0 : at, 200);
    }
    // A headless play at full speed may miss a sound event; nothing else may fail.
    size_t at = 0;
    while ((at = lines.find("ERROR:", at)) != std::string::npos) {
        const size_t end = lines.find('\n', at);
        const std::string line = lines.substr(at, end == std::string::npos ? std::string::npos : end - at);
        EXPECT_NE(line.find("Failed to get event"), std::string::npos) << line;
        at += 6;
    }
}

struct Play {
    const char *difficulty;
    bool dodge;
};

class Level6BotPlay : public ::testing::TestWithParam<Play> {};

// On Cadet by a player who only aims, fires, reloads, changes weapon and
// taps pickups; on Trooper by one who also dodges.
TEST_P(Level6BotPlay, ReachesTheStatisticsScreenAlive) {
    testkit::BotOptions options;
    options.level = "level6";
    options.difficulty = GetParam().difficulty;
    options.dodge = GetParam().dodge;
    options.passes = 30 * 60 * 6;
    std::string lines;
    testkit::BotReport report;
    {
        testkit::DebugCapture capture;
        report = testkit::PlayBot(options);
        lines = capture.All();
    }
    ExpectNoFaultLines(lines);
    EXPECT_GE(report.statsPass, 0) << "no statistics screen in " << report.passesRun << " passes; deaths "
                                   << report.deaths << ", lowest health " << report.lowestHealth
                                   << ", left alive: " << report.aliveAtEnd;
    EXPECT_EQ(report.deaths, 0);
    // The camera waits for both pairs: none of them is left standing.
    EXPECT_EQ(report.aliveAtEnd.find("vazireru"), std::string::npos) << report.aliveAtEnd;
    std::printf("level6 on %s: statistics at pass %d, lowest health %d, %d of %d shots hit for %.0f damage, "
                "%d pickup taps, %d changes; left alive: %s\n",
                options.difficulty.c_str(), report.statsPass, report.lowestHealth, report.shotsHit, report.shotsFired, report.damageDelivered,
                report.pickupTaps, report.weaponChanges, report.aliveAtEnd.c_str());
}

INSTANTIATE_TEST_SUITE_P(Difficulties, Level6BotPlay, ::testing::Values(Play{"cadet", false}, Play{"trooper", true}),
                         [](const ::testing::TestParamInfo<Play> &info) { return std::string(info.param.difficulty); });

// The ride's start in the nave (soot above, embers below) under its caption, the zombies
// coming up the aisle past the crates under the hole burnt in the roof
// (the burning sky in it), and the nave further on. Only these frames are
// drawn.
TEST(Level6EndToEnd, TheNaveAndItsZombiesUnderTheBurntRoof) {
    testkit::Recording rec;
    rec.startLevel = "level6";
    rec.sway = false;
    rec.holdStill = true;
    rec.drawEvery = 1000000;
    // Fire held down the aisle, where the zombies come.
    rec.presses = {{300, 432, 272, 280}};
    rec.shots = {110, 420, 600};
    rec.passes = 601;
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(rec);
    ASSERT_EQ(frames.size(), 3u);
    testkit::ExpectLikeReference(frames[0], "level6_start");
    testkit::ExpectLikeReference(frames[1], "level6_pews");
    testkit::ExpectLikeReference(frames[2], "level6_mid_nave");
    // The camera moved on between the first two and the world is not one colour.
    EXPECT_GT(testkit::DifferentShare(frames[0], frames[2], 12), 0.05);
}

// Where "Cinder Sweep" stands in the challenge list: the challenges are
// added in the order of the file, each naming its title on a line of its own.
int CinderSweepIndex() {
    const char *tests = std::getenv("TOLVANE_TEST_SOURCE_DIR");
    std::ifstream file(std::string(tests ? tests : ".") + "/../content/scripts/Challenges.lua");
    int index = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.find("title = \"") == std::string::npos) continue;
        if (line.find("\"Cinder Sweep\"") != std::string::npos) return index;
        ++index;
    }
    return -1;
}

// The level's challenge played from the challenge list on its own
// difficulty (Cadet) by the bot, and saved as passed.
TEST(Level6Challenge, TheBotSweepsTheChoirAndPasses) {
    const int index = CinderSweepIndex();
    ASSERT_GE(index, 0);
    testkit::TempDir docs;
    testkit::BotOptions options;
    options.challenge = index;
    options.documents = docs.Path();
    options.dodge = false;
    options.passes = 30 * 60 * 6;
    std::string lines;
    testkit::BotReport report;
    {
        testkit::DebugCapture capture;
        report = testkit::PlayBot(options);
        lines = capture.All();
    }
    ExpectNoFaultLines(lines);
    EXPECT_EQ(report.challengeTitle, "Cinder Sweep");
    EXPECT_EQ(report.challengeLevel, "level6");
    EXPECT_GE(report.challengePassPass, 0) << "not passed in " << report.passesRun << " passes; failures "
                                           << report.challengeFailures << ", deaths " << report.deaths
                                           << ", left alive: " << report.aliveAtEnd;
    EXPECT_EQ(report.challengeFailures, 0);
}

// The headless shell that lets the test look at the game before each pass.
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

void PlayLevel6(int passes, std::function<void(int, TolvaneGame &)> probe) {
    testkit::ScopedEnv env;
    testkit::TempDir content, docs;
    std::error_code error;
    std::filesystem::copy(DesktopResourceFolder(), content.Path(), std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    std::ofstream(content.File("TolvaneGame.lua"), std::ios::app) << "\nStartLevel = \"level6\"\n";
    env.Set("TOLVANE_DATA", content.Path().c_str());
    env.Set("TOLVANE_DOCUMENTS", docs.Path().c_str());
    UserDefaults::Standard().Open(docs.File("defaults.json"));
    AccelResetFilter();
    ProbedShell shell;
    shell.probe = probe;
    shell.SetPasses(passes);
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
        held.weapon = player->GetCurrentWeapon() ? player->GetCurrentWeapon()->name : std::string();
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

// The checkpoint at the choir's end as the level saves it (the camera on its
// trigger, number 3), then a reload of it: the ride stands there again with
// the kept inventory, the nave's and the screen's fights are not set up
// again, the apse's is.
TEST(Level6Checkpoint, TheChoirsEndCheckpointFastForwardsWithTheInventory) {
    const Held stored{"shotgun", 29, 170};
    Held reloaded;
    float savedRail = -1.0f, reloadedRail = -1.0f, reloadedZ = 0.0f;
    bool reloadedLevel = false, naveSetUp = true, screenSetUp = true, apseSetUp = false, novaThere = true;
    bool loadAsked = false;
    PlayLevel6(260, [&](int pass, TolvaneGame &game) {
        TolvaneCamera &camera = game.GetClient()->GetRailCamera();
        if (pass == 50) {
            Equip(game, stored);
            // Where the rail passes the checkpoint's trigger (z 2240).
            camera.LoadCheckpoint(250.0f);
            game.SetLevelCheckpoint(3);
            ::SaveCheckpoint();
            camera.SaveCheckpoint(savedRail);
        }
        if (pass == 55) Equip(game, Held{"minigun", 2, 7});
        if (pass == 60) {
            game.DeferLoadCheckpoint(true);
            loadAsked = true;
        }
        if (loadAsked && pass > 60 && game.GetLevelName() == "level6" && game.IsPaused() &&
            game.GetLoadScreen().enabled && !game.IsLevelLoadPending() && !game.IsCheckpointLoadPending())
            game.StartLevel();
        if (pass == 250) {
            reloadedLevel = game.GetLevelName() == "level6" && !game.IsLevelSetupInProgress();
            reloaded = Holding(game);
            camera.SaveCheckpoint(reloadedRail);
            reloadedZ = camera.PositionNoOffset().z;
            naveSetUp = Exists(game, "t_nave_pews");
            screenSetUp = Exists(game, "t_screen_fight");
            apseSetUp = Exists(game, "t_apse_fight");
            novaThere = Exists(game, "nova_pickup");
        }
    });
    EXPECT_NEAR(savedRail, 250.0f, 1.0f);
    EXPECT_TRUE(reloadedLevel);
    EXPECT_EQ(reloaded, stored);
    EXPECT_GE(reloadedRail, 250.0f);
    EXPECT_GT(reloadedZ, 2000.0f);
    EXPECT_FALSE(naveSetUp);
    EXPECT_FALSE(screenSetUp);
    EXPECT_FALSE(novaThere);
    EXPECT_TRUE(apseSetUp);
}

}  // namespace

namespace {

// The first object a shot from `from` toward `to` meets ("" for none).
std::string FirstHit(TolvaneGame &game, const Vector3 &from, const Vector3 &to) {
    GameObjectManager::GetFirstObjectTouchingLineInfo line;
    line.start = from;
    line.direction = to - from;
    if (!game.GetObjectManager().GetFirstObjectTouchingLine(line) || !line.object) return std::string();
    return line.object->name;
}

// The rood screen and the apse's front wall stop shots where their brick
// stands and let them through their openings: from where the camera waits
// at the screen, a shot at the choir behind either half or above the arch
// ends in the brick, one through the arch flies on; likewise at the apse.
TEST(Level6Cover, TheScreensBrickStopsShotsAndItsArchLetsThemThrough) {
    struct Shot {
        Vector3 from, to;
        const char *hit;
    };
    const Vector3 screenStop(0.0f, 72.0f, -1280.0f), apseStop(0.0f, 72.0f, 2240.0f);
    const std::vector<Shot> shots = {
        // Past the arch's sides (x 160) and its top (y 320) where the line crosses the screen.
        {screenStop, Vector3(-640.0f, 40.0f, -400.0f), "screen_left"},
        {screenStop, Vector3(640.0f, 40.0f, -400.0f), "screen_right"},
        {screenStop, Vector3(0.0f, 900.0f, -400.0f), "screen_top"},
        {screenStop, Vector3(-400.0f, 40.0f, -400.0f), ""},
        {screenStop, Vector3(0.0f, 40.0f, -256.0f), ""},
        // The apse's opening is 768 wide.
        {apseStop, Vector3(-1200.0f, 40.0f, 3200.0f), "apse_left"},
        {apseStop, Vector3(1200.0f, 40.0f, 3200.0f), "apse_right"},
        {apseStop, Vector3(-560.0f, 40.0f, 3200.0f), ""},
        {apseStop, Vector3(0.0f, 72.0f, 4160.0f), ""},
    };
    std::vector<std::string> hits;
    PlayLevel6(60, [&](int pass, TolvaneGame &game) {
        if (pass != 55) return;
        for (const Shot &shot : shots) hits.push_back(FirstHit(game, shot.from, shot.to));
    });
    ASSERT_EQ(hits.size(), shots.size());
    for (size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(hits[i], shots[i].hit) << "shot " << i;
}

}  // namespace
