// The Quiet Works played headless: the bot rides it on Cadet to the
// statistics screen alive and passes its challenge; a few frames show its start with the muzzle
// flash of the held gun and its burning furnace row; and a start from its
// later checkpoint comes back past the stretches behind it, with the
// inventory the checkpoint kept.
#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/ShellHeadless.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/TolvaneGame.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/player/WeaponFlash.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/shell/AccelFilter.h"
#include "code/game/shell/TolvaneAppDelegate.h"
#include "kit/BotPlay.h"
#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"

namespace {

// Error lines other than the silent audio layer's "code 83" at full speed.
std::string UnexpectedErrors(const std::string &lines) {
    std::string found;
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(start, end - start);
        const bool bad = line.find("ERROR") != std::string::npos || line.find("Unknown message") != std::string::npos;
        if (bad && line.find("code 83") == std::string::npos) found += line + "\n";
        start = end + 1;
    }
    return found;
}

// On Cadet a player who only aims and fires; on Trooper one who also dodges.
struct Ride {
    const char *difficulty;
    bool dodge;
};

class Level7BotPlay : public ::testing::TestWithParam<Ride> {};

TEST_P(Level7BotPlay, ReachesTheStatisticsScreenAlive) {
    testkit::BotOptions options;
    options.level = "level7";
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
    EXPECT_EQ(UnexpectedErrors(lines), "");
    EXPECT_GE(report.statsPass, 0) << "no statistics screen in " << report.passesRun << " passes; deaths "
                                   << report.deaths << ", lowest health " << report.lowestHealth
                                   << ", left alive: " << report.aliveAtEnd;
    EXPECT_EQ(report.deaths, 0);
    EXPECT_GT(report.shotsHit, 0);
    std::printf("level7 on %s: statistics at pass %d, lowest health %d, %d of %d shots hit, "
                "%d reloads, %d changes, %d dodges, %d pickup taps\n",
                options.difficulty.c_str(), report.statsPass, report.lowestHealth, report.shotsHit, report.shotsFired,
                report.reloads, report.weaponChanges, report.dodges, report.pickupTaps);
}

INSTANTIATE_TEST_SUITE_P(Level7, Level7BotPlay, ::testing::Values(Ride{"cadet", false}, Ride{"trooper", true}),
                         [](const ::testing::TestParamInfo<Ride> &info) { return std::string(info.param.difficulty); });

// The place of the level's challenge in the shipped list: every challenge
// declares its title on a line of its own, in the list's order.
int ChallengeIndex(const std::string &title) {
    std::ifstream file(DesktopResourceFolder() + "/Challenges.lua");
    std::string line;
    int index = 0;
    while (std::getline(file, line)) {
        const size_t at = line.find("title = \"");
        if (at == std::string::npos) continue;
        if (line.compare(at + 9, title.size() + 1, title + "\"") == 0) return index;
        ++index;
    }
    return -1;
}

TEST(Level7Challenge, TheBotPutsDownEnoughOfTheWorksDeadOnCadet) {
    testkit::TempDir docs;
    testkit::BotOptions options;
    options.challenge = ChallengeIndex("Graveyard Shift");
    ASSERT_GE(options.challenge, 0);
    options.documents = docs.Path();
    options.passes = 30 * 60 * 6;
    std::string lines;
    testkit::BotReport report;
    {
        testkit::DebugCapture capture;
        report = testkit::PlayBot(options);
        lines = capture.All();
    }
    EXPECT_EQ(UnexpectedErrors(lines), "");
    EXPECT_EQ(report.challengeTitle, "Graveyard Shift");
    EXPECT_EQ(report.challengeLevel, "level7");
    EXPECT_EQ(report.challengeDifficulty, "cadet");
    EXPECT_GE(report.challengePassPass, 0) << "not passed in " << report.passesRun << " passes; failures "
                                           << report.challengeFailures << ", deaths " << report.deaths
                                           << ", lowest health " << report.lowestHealth;
    EXPECT_EQ(report.challengeFailures, 0);
}

TolvaneGame *Game() { return dynamic_cast<TolvaneGame *>(gGame); }

// Share of the frame's pixels that glow like fire: bright red over green
// over blue.
double FireShare(const HeadlessFrame &frame, int x0, int y0, int x1, int y1) {
    int count = 0, total = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t *p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            ++total;
            if (p[0] > 180 && p[0] > p[1] + 30 && p[1] > p[2] + 20) ++count;
        }
    }
    return total ? double(count) / total : 0.0;
}

// One play, three frames: the yard at the start under the opening caption;
// fire held on the fire button, the minigun flashing at its muzzle; the
// camera set down before the furnace row, its furnaces burning.
TEST(Level7EndToEnd, TheYardTheMuzzleFlashAndTheBurningFurnaces) {
    testkit::Recording rec;
    rec.startLevel = "level7";
    rec.sway = false;
    rec.holdStill = true;
    rec.drawEvery = 1000000;
    rec.presses = {{84, 432, 272, 14}};
    rec.shots = {80, 90, 130};
    rec.passes = 131;
    bool flashed = false;
    rec.more = [&](ShellHeadless &shell) {
        shell.AddCall(89, [&] {
            if (TolvaneGame *game = Game()) {
                auto flash = boost::dynamic_pointer_cast<WeaponFlash>(game->GetObjectManager().Get("level7_minigun_flash"));
                flashed = flash && flash->active;
            }
        });
        shell.AddCall(110, [] {
            if (TolvaneGame *game = Game()) game->GetClient()->GetRailCamera().JumpToNearestPoint(Vector3(0, 72, -1250));
        });
    };
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(rec);
    ASSERT_EQ(frames.size(), 3u);
    testkit::ExpectLikeReference(frames[0], "level7_start");
    testkit::ExpectLikeReference(frames[1], "level7_muzzle_flash");
    testkit::ExpectLikeReference(frames[2], "level7_furnaces");
    EXPECT_TRUE(flashed);
    // The flash lights the view past the gun's muzzle (left of the middle,
    // below it; clear of the HUD's buttons), which was dark before.
    const HeadlessFrame &still = frames[0], &firing = frames[1];
    const int w = still.width, h = still.height;
    EXPECT_GT(FireShare(firing, w / 4, h / 2, w * 5 / 8, h * 7 / 8),
              FireShare(still, w / 4, h / 2, w * 5 / 8, h * 7 / 8) + 0.005);
    // The furnaces' flames on both sides of the view.
    EXPECT_GT(FireShare(frames[2], 0, 0, w / 2, h), 0.001);
    EXPECT_GT(FireShare(frames[2], w / 2, 0, w, h), 0.001);
}

// The headless shell with a look into the game before each pass.
class ProbedShell : public ShellHeadless {
public:
    void BeforeGamePass() override {
        if (TolvaneGame *game = Game())
            if (probe) probe(pass, *game);
        ++pass;
        ShellHeadless::BeforeGamePass();
    }
    std::function<void(int, TolvaneGame &)> probe;
    int pass = 0;
};

// Plays the shipped content from the start of the level, its loading
// screen tapped away at pass 40, the device held still.
void Play(const std::string &level, int passes, std::function<void(int, TolvaneGame &)> probe) {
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

float RailPosition(TolvaneGame &game) {
    float position = 0.0f;
    game.GetClient()->GetRailCamera().SaveCheckpoint(position);
    return position;
}

// The ride set down in the trigger of the level's last checkpoint saves it
// there; a reload of it comes back at that point of the rail, with what the
// player then held, and builds nothing of the stretches behind it.
TEST(Level7Checkpoint, TheLastCheckpointFastForwardsAndHandsOverTheInventory) {
    const Held stored{"shotgun", 31, 177};
    Held reloaded;
    float savedRail = -1.0f, reloadedRail = -1.0f;
    bool reloadedLevel = false, behindBuilt = true, aheadBuilt = false;
    int checkpoint = -1;
    Play("level7", 170, [&](int pass, TolvaneGame &game) {
        if (pass == 50) {
            Equip(game, stored);
            game.GetClient()->GetRailCamera().JumpToNearestPoint(Vector3(0, 72, 2100));
        }
        if (pass == 58) {
            savedRail = RailPosition(game);
            Equip(game, Held{"minigun", 2, 7});
            game.DeferLoadCheckpoint(true);
        }
        if (pass > 58 && !game.IsCheckpointLoadPending() && game.IsPaused() && game.GetLoadScreen().enabled &&
            !game.IsLevelLoadPending() && game.GetLevelName() == "level7")
            game.StartLevel();
        if (pass == 165) {
            reloadedLevel = game.GetLevelName() == "level7" && !game.IsLevelSetupInProgress();
            reloaded = Holding(game);
            reloadedRail = RailPosition(game);
            behindBuilt = game.GetObjectManager().Get("t_works_furnaces") || game.GetObjectManager().Get("t_works_cast");
            aheadBuilt = bool(game.GetObjectManager().Get("t_works_press"));
            CheckpointSaveData data;
            if (ReadCheckpointFromDisk(data)) checkpoint = int(data.checkpointNumber);
        }
    });
    EXPECT_TRUE(reloadedLevel);
    EXPECT_EQ(checkpoint, 3);
    EXPECT_EQ(reloaded, stored);
    // The saved point is well down the rail (360 frames), and the reload
    // starts there, the ride going on from it.
    EXPECT_GT(savedRail, 200.0f);
    EXPECT_GE(reloadedRail, savedRail);
    EXPECT_FALSE(behindBuilt);
    EXPECT_TRUE(aheadBuilt);
}

}  // namespace
