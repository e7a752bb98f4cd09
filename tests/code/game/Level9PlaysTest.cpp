// The Green Cellar (the bonus map "level9") played headless: the bot survives
// every vault's alarm on Cadet and Trooper and reaches the statistics
// screen, and passes the cellar's challenge; a few
// frames of the ride look as recorded; a start from the last checkpoint
// stands in the held vault with the stored inventory and rides on to the
// last one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Properties.h"
#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/ShellHeadless.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/TolvaneGame.h"
#include "code/game/challenge/ChallengeRecord.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/SaveGameHelpers.h"
#include "code/game/shell/AccelFilter.h"
#include "code/game/shell/TolvaneAppDelegate.h"
#include "kit/BotPlay.h"
#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"

namespace {

// Every error line but the silent audio layer's lost events, which a
// headless play at full speed can print.
std::vector<std::string> RealErrors(const std::string &lines) {
    std::vector<std::string> found;
    size_t at = 0;
    while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(at, end - at);
        const bool error = line.find("ERROR") != std::string::npos || line.find("Unknown message") != std::string::npos;
        if (error && line.find("Failed to get event") == std::string::npos) found.push_back(line);
        at = end + 1;
    }
    return found;
}

// On Cadet by a player who never dodges; on Trooper by one who does.
struct BotRun {
    const char *difficulty;
    bool dodge;
};

class Level9BotPlay : public ::testing::TestWithParam<BotRun> {};

TEST_P(Level9BotPlay, SurvivesEveryAlarmAndReachesTheStatisticsScreen) {
    testkit::BotOptions options;
    options.level = "level9";
    options.difficulty = GetParam().difficulty;
    options.dodge = GetParam().dodge;
    options.passes = 30 * 60 * 5;
    testkit::TempDir docs;
    options.documents = docs.Path();
    std::string lines;
    testkit::BotReport report;
    {
        testkit::DebugCapture capture;
        report = testkit::PlayBot(options);
        lines = capture.All();
    }
    const std::vector<std::string> errors = RealErrors(lines);
    EXPECT_TRUE(errors.empty()) << errors.size() << " error lines, the first: " << (errors.empty() ? "" : errors[0]);
    EXPECT_GE(report.statsPass, 0) << "no statistics screen in " << report.passesRun << " passes; deaths "
                                   << report.deaths << ", lowest health " << report.lowestHealth
                                   << ", left alive: " << report.aliveAtEnd;
    EXPECT_EQ(report.deaths, 0);
    // Every vault was held by putting its monsters down, none by waiting them out.
    EXPECT_EQ(lines.find("held out"), std::string::npos);
    // The record the bonus maps list shows: the difficulty played and the
    // time against the par of three minutes.
    UserDefaults::Standard().Open(docs.File("defaults.json"));
    const Properties record = GetLevelStats("level9");
    UserDefaults::Standard().Open(std::string());
    std::string difficulty, parTime;
    EXPECT_TRUE(record.Get("difficulty", difficulty));
    EXPECT_TRUE(record.Get("partime", parTime));
    EXPECT_EQ(difficulty, options.difficulty);
    EXPECT_NE(parTime.find(" / 3:00"), std::string::npos) << parTime;
    std::printf("level9 on %s: statistics at pass %d, lowest health %d, %d of %d shots hit, %d reloads, "
                "%d changes, %d dodges, %d pickup taps\n",
                options.difficulty.c_str(), report.statsPass, report.lowestHealth, report.shotsHit, report.shotsFired,
                report.reloads, report.weaponChanges, report.dodges, report.pickupTaps);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, Level9BotPlay,
                         ::testing::Values(BotRun{"cadet", false}, BotRun{"trooper", true}),
                         [](const ::testing::TestParamInfo<BotRun> &info) {
                             return std::string(info.param.difficulty);
                         });

// The cellar's challenge by its place in the list: the titles declared
// before it in the shipped challenges.
int CellarChallengeIndex() {
    const char *data = getenv("TOLVANE_DATA");
    std::ifstream file(std::string(data ? data : ".") + "/Challenges.lua");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string title = "\ttitle = \"";
    const size_t cellar = text.find(title + "Cellar Sweep\"");
    if (cellar == std::string::npos) return -1;
    int index = 0;
    for (size_t at = text.find(title); at < cellar; at = text.find(title, at + 1)) ++index;
    return index;
}

// Played from the challenge list, the cellar's challenge is passed on Cadet
// with every monster down, and saved as passed.
TEST(Level9Challenge, TheCellarSweepIsPassedOnCadet) {
    testkit::TempDir docs;
    testkit::BotOptions options;
    options.challenge = CellarChallengeIndex();
    ASSERT_GE(options.challenge, 0);
    options.documents = docs.Path();
    options.passes = 30 * 60 * 5;
    const testkit::BotReport report = testkit::PlayBot(options);
    EXPECT_EQ(report.challengeTitle, "Cellar Sweep");
    EXPECT_EQ(report.challengeLevel, "level9");
    EXPECT_EQ(report.challengeDifficulty, "cadet");
    EXPECT_GE(report.challengePassPass, 0) << "not passed in " << report.passesRun << " passes; failures "
                                           << report.challengeFailures << ", deaths " << report.deaths;
    EXPECT_EQ(report.challengeFailures, 0);
    Properties identity;
    identity.Set<std::string>("title", report.challengeTitle);
    identity.Set<std::string>("level", report.challengeLevel);
    identity.Set<std::string>("difficulty", report.challengeDifficulty);
    Challenge::ChallengeList saved;
    saved.emplace_back(new Challenge::Challenge);
    saved.back()->ReadTable(identity);
    Challenge::LoadResults(docs.File("challenges"), saved);
    EXPECT_TRUE(saved.back()->IsComplete());
}

// The frames a recording of the level captures, drawing only those.
std::vector<HeadlessFrame> Frames(const std::vector<int> &passes, std::function<void(ShellHeadless &)> more = nullptr) {
    testkit::Recording rec;
    rec.startLevel = "level9";
    rec.shots = passes;
    rec.passes = passes.back() + 1;
    rec.sway = false;
    rec.holdStill = true;
    rec.drawEvery = 1000000;
    rec.more = more;
    return testkit::PlayRecording(rec);
}

// Share of pixels in the middle of the view whose green stands above red and blue.
double GreenShare(const HeadlessFrame &frame) {
    int green = 0, all = 0;
    for (int y = frame.height / 6; y < frame.height * 5 / 6; ++y) {
        for (int x = frame.width / 6; x < frame.width * 5 / 6; ++x) {
            const uint8_t *p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            green += p[1] > p[0] && p[1] > p[2];
            ++all;
        }
    }
    return all ? double(green) / all : 0.0;
}

// The stair down from the door under the opening caption; the ride stopped
// in the first vault as its alarm starts; the same vault with its three
// rings' monsters loose and the first ones close.
TEST(Level9EndToEnd, TheStairTheFirstVaultAndItsWaves) {
    const std::vector<HeadlessFrame> frames = Frames({90, 530, 960});
    ASSERT_EQ(frames.size(), 3u);
    testkit::ExpectLikeReference(frames[0], "level9_stair");
    testkit::ExpectLikeReference(frames[1], "level9_vault_alarm");
    testkit::ExpectLikeReference(frames[2], "level9_vault_waves");
    // A green place, in the fog and on the walls.
    for (const HeadlessFrame &frame : frames) EXPECT_GT(GreenShare(frame), 0.5);
}

// The shell that lets the test look at the game between passes.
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

Player *ThePlayer(TolvaneGame &game) { return dynamic_cast<Player *>(game.GetPlayer().lock().get()); }

bool Exists(TolvaneGame &game, const std::string &name) { return bool(game.GetObjectManager().Get(name)); }

// Plays level9 from its start for the given passes, the loading screen
// tapped away at pass 40 and the device held still.
void PlayLevel9(int passes, std::function<void(int, TolvaneGame &)> probe) {
    testkit::ScopedEnv env;
    testkit::TempDir content, docs;
    std::error_code error;
    std::filesystem::copy(DesktopResourceFolder(), content.Path(), std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    std::ofstream(content.File("TolvaneGame.lua"), std::ios::app) << "\nStartLevel = \"level9\"\n";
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

// A checkpoint saved as a vault is held (the camera stopped where its
// trigger lies) is loaded again: the level fast-forwards there, with the
// stored inventory in hand, the supplies left for the held vault waiting,
// only the later vaults' alarms still to come, and the ride going on.
struct Resume {
    float checkpoint;
    float stopZ;          // where the held vault stops the ride
    const char *held;     // the vaults held before the checkpoint, by id
    const char *waiting;  // the vaults still to come
};

class Level9Checkpoint : public ::testing::TestWithParam<Resume> {};

TEST_P(Level9Checkpoint, StartsInTheHeldVaultWithTheStoredInventory) {
    const Resume resume = GetParam();
    struct Held {
        std::string weapon;
        unsigned shells = 0, bullets = 0;
    };
    const Held stored{"shotgun", 31, 177};
    Held reloaded;
    bool reloadedLevel = false;
    std::string triggersLeft, heldTriggersLeft, supplies, otherSupplies, monsters;
    float savedRail = -1.0f, reloadedRail = -1.0f, laterRail = -1.0f;
    const std::string lastHeld(1, resume.held[std::strlen(resume.held) - 1]);
    PlayLevel9(260, [&](int pass, TolvaneGame &game) {
        TolvaneCamera &camera = game.GetClient()->GetRailCamera();
        if (pass == 50) {
            if (Player *player = ThePlayer(game)) {
                player->SetCurrentWeapon(stored.weapon);
                player->SetAmmoCountForType(Shells, stored.shells);
                player->SetAmmoCountForType(Bullets, stored.bullets);
            }
            camera.JumpToNearestPoint(Vector3(0.0f, 72.0f, resume.stopZ));
            savedRail = camera.railPosition;
            game.SetLevelCheckpoint(resume.checkpoint);
            ::SaveCheckpoint();
        }
        if (pass == 55)
            if (Player *player = ThePlayer(game)) player->SetAmmoCountForType(Bullets, 3);
        if (pass == 60) game.DeferLoadCheckpoint(true);
        if (pass > 60 && !game.IsCheckpointLoadPending() && game.IsPaused() && game.GetLevelName() == "level9" &&
            game.GetLoadScreen().enabled && !game.IsLevelLoadPending())
            game.StartLevel();
        if (pass == 150) {
            reloadedLevel = game.GetLevelName() == "level9" && !game.IsLevelSetupInProgress() && !game.IsPaused();
            reloadedRail = camera.railPosition;
            if (Player *player = ThePlayer(game)) {
                reloaded.weapon = player->GetCurrentWeapon() ? player->GetCurrentWeapon()->name : "";
                reloaded.shells = player->GetAmmoCountForType(Shells);
                reloaded.bullets = player->GetAmmoCountForType(Bullets);
            }
            for (const char *id : {"a", "b", "c"}) {
                if (Exists(game, std::string("t_l9_vault_") + id)) (std::strchr(resume.held, id[0]) ? heldTriggersLeft : triggersLeft) += id;
                const bool vaultSupplies = Exists(game, std::string("pickup_l9") + id + "_1");
                if (vaultSupplies) (id == lastHeld ? supplies : otherSupplies) += id;
                for (const char *first : {"_zombie1", "_fiend1"})
                    if (Exists(game, std::string("l9_") + id + "1" + first)) monsters += id;
            }
        }
        if (pass == 259) laterRail = camera.railPosition;
    });
    EXPECT_TRUE(reloadedLevel);
    EXPECT_EQ(reloaded.weapon, stored.weapon);
    EXPECT_EQ(reloaded.shells, stored.shells);
    EXPECT_EQ(reloaded.bullets, stored.bullets);
    ASSERT_GT(savedRail, 30.0f);
    EXPECT_NEAR(reloadedRail, savedRail, 12.0f);
    EXPECT_GT(laterRail, reloadedRail + 3.0f);
    EXPECT_EQ(heldTriggersLeft, "");
    EXPECT_EQ(triggersLeft, resume.waiting);
    EXPECT_EQ(supplies, lastHeld);
    EXPECT_EQ(otherSupplies, "");
    EXPECT_EQ(monsters, "");
}

INSTANTIATE_TEST_SUITE_P(Checkpoints, Level9Checkpoint,
                         ::testing::Values(Resume{2.0f, -2560.0f, "a", "bc"}, Resume{3.0f, -320.0f, "ab", "c"}),
                         [](const ::testing::TestParamInfo<Resume> &info) {
                             return "Checkpoint" + std::to_string(int(info.param.checkpoint));
                         });

}  // namespace
