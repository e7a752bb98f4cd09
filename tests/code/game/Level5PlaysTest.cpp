// "level5", the Ember Vault, played headless: the bot rides it on Cadet and
// on Trooper to its statistics screen alive and without an error line, and
// passes its challenge from the challenge list; the bridge's drop jumps the
// ride to the landing and switches the lava sheets and the bridge as the
// vault's triggers say; a ride resumed from either checkpoint starts there
// with the dressing as it was left (and from the landing's with the stored
// inventory); a few frames of the ride look as recorded.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/UITextBox.h"
#include "Game/GameObjectManager.h"
#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/ShellHeadless.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/script/TolvaneGameScript.h"
#include "code/game/shell/AccelFilter.h"
#include "code/game/shell/TolvaneAppDelegate.h"
#include "kit/BotPlay.h"
#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"

namespace {

// The lines a sound event may print when a headless play runs at full
// speed; the audio layer's own matter, not the level's.
std::string WithoutAudioEventLines(const std::string &lines) {
    std::istringstream in(lines);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.find("Failed to get event") == std::string::npos || line.find("code 83") == std::string::npos)
            kept += line + "\n";
    return kept;
}

void ExpectNoErrorLines(const std::string &all) {
    const std::string lines = WithoutAudioEventLines(all);
    for (const char *bad : {"ERROR:", "LUA ERROR", "Unknown message"}) {
        const size_t at = lines.find(bad);
        EXPECT_EQ(at, std::string::npos) << lines.substr(at == std::string::npos ? 0 : at, 240);
    }
}

// On Cadet a player who only aims, fires, reloads, changes weapon and taps
// the pickups; on Trooper one who also dodges.
TEST(Level5BotPlay, ReachesTheStatisticsScreenAliveWithoutAnErrorLine) {
    struct Play {
        const char *difficulty;
        bool dodge;
    };
    for (const Play &play : {Play{"cadet", false}, Play{"trooper", true}}) {
        SCOPED_TRACE(play.difficulty);
        testkit::BotOptions options;
        options.level = "level5";
        options.difficulty = play.difficulty;
        options.dodge = play.dodge;
        options.passes = 30 * 60 * 5;
        std::string lines;
        testkit::BotReport report;
        {
            testkit::DebugCapture capture;
            report = testkit::PlayBot(options);
            lines = capture.All();
        }
        ExpectNoErrorLines(lines);
        EXPECT_GE(report.statsPass, 0) << "no statistics screen in " << report.passesRun << " passes; deaths "
                                       << report.deaths << ", lowest health " << report.lowestHealth
                                       << ", left alive: " << report.aliveAtEnd;
        EXPECT_EQ(report.deaths, 0);
        // The vault fights back: the bot is hurt, and it fights its way through.
        EXPECT_LT(report.lowestHealth, 100);
        EXPECT_GT(report.shotsHit, 0);
        std::printf("level5 on %s: statistics at pass %d, lowest health %d, %d of %d shots hit for %.0f damage, "
                    "%d reloads, %d changes, %d dodges, %d pickup taps\n",
                    play.difficulty, report.statsPass, report.lowestHealth, report.shotsHit, report.shotsFired,
                    report.damageDelivered, report.reloads, report.weaponChanges, report.dodges, report.pickupTaps);
    }
}

// The vault's challenge by its place in the challenge list: each challenge
// there names its title once, in the list's order.
int VaultChallengeIndex() {
    const char *tests = std::getenv("TOLVANE_TEST_SOURCE_DIR");
    if (!tests) return -1;
    std::ifstream in(std::string(tests) + "/../content/scripts/Challenges.lua");
    std::string line;
    int index = 0;
    while (std::getline(in, line)) {
        const size_t at = line.find("title = \"");
        if (at == std::string::npos) continue;
        if (line.find("\"Burn the Brood\"") != std::string::npos) return index;
        ++index;
    }
    return -1;
}

// "Burn the Brood": the bot, put on the vault from the challenge list,
// makes its kills before the gate; the challenge is passed without a
// failure and kept as passed.
TEST(Level5Challenge, TheBotBurnsTheBroodAndItIsSavedAsPassed) {
    testkit::TempDir docs;
    testkit::BotOptions options;
    options.challenge = VaultChallengeIndex();
    ASSERT_GE(options.challenge, 3);
    options.documents = docs.Path();
    options.passes = 30 * 60 * 4;
    const testkit::BotReport report = testkit::PlayBot(options);
    EXPECT_EQ(report.challengeTitle, "Burn the Brood");
    EXPECT_EQ(report.challengeLevel, "level5");
    EXPECT_EQ(report.challengeDifficulty, "cadet");
    EXPECT_GE(report.challengePassPass, 0) << "not passed in " << report.passesRun << " passes; failures "
                                           << report.challengeFailures << ", deaths " << report.deaths
                                           << ", left alive: " << report.aliveAtEnd;
    EXPECT_EQ(report.challengeFailures, 0);
    EXPECT_EQ(report.deaths, 0);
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

// Plays the shipped content from the start of level5 for the given passes,
// the loading screen tapped away at pass 40 and the device held still; the
// game's documents go to docs.
void Play(const testkit::TempDir &docs, int passes, std::function<void(int, TolvaneGame &)> probe) {
    testkit::ScopedEnv env;
    testkit::TempDir content;
    std::error_code error;
    std::filesystem::copy(DesktopResourceFolder(), content.Path(), std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    std::ofstream(content.File("TolvaneGame.lua"), std::ios::app) << "\nStartLevel = \"level5\"\n";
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

bool RunLua(TolvaneGame &game, const std::string &code) {
    TolvaneGameScript *script = game.GetGameScript();
    return script && luaL_dostring(script->GetState(), code.c_str()) == 0;
}

float LuaNumber(TolvaneGame &game, const std::string &expression) {
    float value = -1.0f;
    if (RunLua(game, "TEST_PEEK = tonumber(" + expression + ") or -1")) game.GetGameScript()->GetGlobal("TEST_PEEK", value);
    return value;
}

float CameraZ(TolvaneGame &game) { return game.GetClient()->GetRailCamera().Position().z; }

Player *ThePlayer(TolvaneGame &game) { return dynamic_cast<Player *>(game.GetPlayer().lock().get()); }

// "-" for an object the level does not hold, else whether it is drawn.
std::string Shown(TolvaneGame &game, const char *name) {
    boost::shared_ptr<GameObject> object = game.GetObjectManager().Get(name);
    if (!object) return "-";
    return object->drawEnabled && object->tickEnabled ? "on" : "off";
}

// The dressing's state, one line: what the visibility manager switched.
std::string Dressing(TolvaneGame &game) {
    std::string line;
    for (const char *name : {"lava_near_l", "lava_near_r", "bridge", "lava_far_l", "lava_far_r"})
        line += std::string(name) + "=" + Shown(game, name) + " ";
    return line;
}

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
    if (Player *player = ThePlayer(game)) {
        player->SetCurrentWeapon(held.weapon);
        player->SetAmmoCountForType(Shells, held.shells);
        player->SetAmmoCountForType(Bullets, held.bullets);
    }
}

bool ReadCheckpoint(const testkit::TempDir &docs, CheckpointSaveData &out) {
    FILE *file = fopen(docs.File("checkpoint").c_str(), "rb");
    if (!file) return false;
    CheckpointRecordBytes bytes;
    const size_t count = fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    if (count != bytes.size()) return false;
    DecodeCheckpointRecord(bytes, out);
    return true;
}

// The centre print's text while it shows; empty when it does not.
std::string CenterPrintShown(TolvaneGame &game) {
    boost::shared_ptr<UIElement> widget;
    if (!game.GetGameResources().GetResource("CenterPrint", widget)) return std::string();
    UITextBox *box = dynamic_cast<UITextBox *>(widget.get());
    return box && box->visible ? box->GetText() : std::string();
}

// The ride is put by the causeway's checkpoint trigger (the jump command
// itself), rides on to the bridge, which gives way with a caption: the view
// drops to the landing across the pool and the landing's checkpoint is saved
// with what the player held. Then the checkpoint is loaded as a resumed game would:
// the ride starts on the landing, the player holds what was stored, the
// dressing is as the drop left it and the causeway's monsters never come.
TEST(Level5Checkpoints, TheBridgeDropsTheRideToTheLandingAndAResumeStartsThere) {
    const Held stored{"shotgun", 31, 170};
    testkit::TempDir docs;
    std::string dressingBefore, dressingAfterDrop, dressingResumed;
    float zBeforeDrop = 0, zAfterDrop = 0, zResumed = 0, checkpointResumed = -1;
    int dropPass = -1, savedPass = -1, resumedPass = -1;
    CheckpointSaveData atCheckpoint2, atCheckpoint3;
    bool saved2 = false;
    Held resumed;
    std::string resumedLevel, causewayMonster = "?", captionOnTheBridge;
    std::string lines;
    {
        testkit::DebugCapture capture;
        Play(docs, 520, [&](int pass, TolvaneGame &game) {
            if (pass >= 50 && resumedPass < 0) RunLua(game, "game:SetPlayerHealth(100)");
            if (pass == 60) {
                dressingBefore = Dressing(game);
                EXPECT_TRUE(RunLua(game, "game:JumpCameraToNearestPoint(\"t_checkpoint_5_2\")"));
            }
            if (pass == 70) {
                saved2 = ReadCheckpoint(docs, atCheckpoint2);
                Equip(game, stored);
            }
            if (pass > 70 && dropPass < 0 && game.GetLevelName() == "level5") {
                const float z = CameraZ(game);
                if (z > 0.0f) {
                    dropPass = pass;
                    zAfterDrop = z;
                    dressingAfterDrop = Dressing(game);
                } else {
                    zBeforeDrop = z;
                    if (z > -1900.0f && captionOnTheBridge.empty()) captionOnTheBridge = CenterPrintShown(game);
                }
            }
            if (dropPass > 0 && savedPass < 0 &&
                ReadCheckpoint(docs, atCheckpoint3) && atCheckpoint3.checkpointNumber == 3.0f) {
                savedPass = pass;
                // What the player holds after the save is not what a resume brings back.
                Equip(game, Held{"minigun", 2, 9});
                game.DeferLoadCheckpoint(true);
            }
            if (savedPass > 0 && resumedPass < 0 && game.GetLevelName() == "level5" && game.IsPaused() &&
                game.GetLoadScreen().enabled && !game.IsLevelLoadPending() && !game.IsCheckpointLoadPending())
                game.StartLevel();
            if (savedPass > 0 && resumedPass < 0 && !game.IsPaused() && !game.IsLevelSetupInProgress() &&
                ThePlayer(game) && !game.IsCheckpointLoadPending()) {
                resumedPass = pass;
            }
            // A few passes on, once the manager has applied the stored state.
            if (resumedPass > 0 && pass == resumedPass + 5) {
                resumedLevel = game.GetLevelName();
                zResumed = CameraZ(game);
                resumed = Holding(game);
                dressingResumed = Dressing(game);
                checkpointResumed = LuaNumber(game, "LEVEL_CHECKPOINT");
                causewayMonster = Shown(game, "fiend_5_3");
            }
        });
        lines = capture.All();
    }
    ExpectNoErrorLines(lines);
    EXPECT_EQ(dressingBefore, "lava_near_l=on lava_near_r=on bridge=on lava_far_l=off lava_far_r=off ");

    ASSERT_TRUE(saved2);
    EXPECT_EQ(atCheckpoint2.mapName, "level5");
    EXPECT_EQ(atCheckpoint2.checkpointNumber, 2.0f);

    // The ride stood on the causeway short of the pool, told why it drops,
    // then stood on the landing.
    EXPECT_EQ(captionOnTheBridge, "The bridge gives way!");
    ASSERT_GT(dropPass, 0);
    EXPECT_LT(zBeforeDrop, -1500.0f);
    EXPECT_GT(zAfterDrop, 1500.0f);
    EXPECT_LT(zAfterDrop, 2000.0f);
    EXPECT_EQ(dressingAfterDrop, "lava_near_l=off lava_near_r=off bridge=- lava_far_l=on lava_far_r=on ");

    ASSERT_GT(savedPass, 0);
    EXPECT_EQ(atCheckpoint3.mapName, "level5");
    EXPECT_EQ(atCheckpoint3.inventory.shells, stored.shells);
    EXPECT_EQ(atCheckpoint3.inventory.weaponName, stored.weapon);

    ASSERT_GT(resumedPass, 0) << "the checkpoint was never resumed";
    EXPECT_EQ(resumedLevel, "level5");
    EXPECT_EQ(checkpointResumed, 3.0f);
    EXPECT_GT(zResumed, 1500.0f);
    EXPECT_EQ(resumed, stored);
    // The bridge the reload built again is gone at once, as it was.
    EXPECT_EQ(dressingResumed, dressingAfterDrop);
    EXPECT_EQ(causewayMonster, "-");
}

// A ride resumed before the pool (where nothing managed has gone yet, so
// the checkpoint keeps no switches) still shows the causeway's lava and the
// bridge: the level plays the trigger sequence up to the vault's start.
TEST(Level5Checkpoints, AResumeBeforeThePoolShowsTheCausewaysLavaAndTheBridge) {
    testkit::TempDir docs;
    int savedPass = -1, resumedPass = -1;
    float zResumed = 0, checkpointResumed = -1;
    std::string dressingResumed;
    Play(docs, 260, [&](int pass, TolvaneGame &game) {
        if (pass >= 50 && resumedPass < 0) RunLua(game, "game:SetPlayerHealth(100)");
        if (pass == 60) RunLua(game, "game:JumpCameraToNearestPoint(\"t_checkpoint_5_2\")");
        CheckpointSaveData saved;
        if (pass > 60 && savedPass < 0 && ReadCheckpoint(docs, saved) && saved.checkpointNumber == 2.0f) {
            savedPass = pass;
            game.DeferLoadCheckpoint(true);
        }
        if (savedPass > 0 && resumedPass < 0 && game.GetLevelName() == "level5" && game.IsPaused() &&
            game.GetLoadScreen().enabled && !game.IsLevelLoadPending() && !game.IsCheckpointLoadPending())
            game.StartLevel();
        if (savedPass > 0 && resumedPass < 0 && !game.IsPaused() && !game.IsLevelSetupInProgress() &&
            ThePlayer(game) && !game.IsCheckpointLoadPending())
            resumedPass = pass;
        if (resumedPass > 0 && pass == resumedPass + 5) {
            zResumed = CameraZ(game);
            checkpointResumed = LuaNumber(game, "LEVEL_CHECKPOINT");
            dressingResumed = Dressing(game);
        }
    });
    ASSERT_GT(resumedPass, 0) << "the checkpoint was never resumed";
    EXPECT_EQ(checkpointResumed, 2.0f);
    EXPECT_LT(zResumed, -1800.0f);
    EXPECT_GT(zResumed, -2200.0f);
    EXPECT_EQ(dressingResumed, "lava_near_l=on lava_near_r=on bridge=on lava_far_l=off lava_far_r=off ");
}

}  // namespace

namespace {

// Pixels of the lava's orange in a rectangle of a quarter-size frame, and
// how many of them another frame shows otherwise.
struct LavaPatch {
    int lava = 0, changed = 0;
};
LavaPatch CompareLava(const HeadlessFrame &a, const HeadlessFrame &b, int x0, int x1, int y0, int y1) {
    LavaPatch patch;
    for (int y = y0; y < y1 && y < a.height; ++y) {
        for (int x = x0; x < x1 && x < a.width; ++x) {
            const size_t at = (size_t(y) * size_t(a.width) + size_t(x)) * 4;
            const uint8_t *p = &a.rgba[at], *q = &b.rgba[at];
            if (!(p[0] > 180 && p[1] > 40 && p[1] < 200 && p[2] < 90)) continue;
            ++patch.lava;
            int most = 0;
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(p[c]) - int(q[c])));
            patch.changed += most > 24;
        }
    }
    return patch;
}

int ChangedPixels(const HeadlessFrame &a, const HeadlessFrame &b, int x0, int x1, int y0, int y1) {
    int changed = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t at = (size_t(y) * size_t(a.width) + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.rgba[at + c]) - int(b.rgba[at + c])) > 24) {
                    ++changed;
                    break;
                }
        }
    return changed;
}

// Share of the frame's pixels that are the red of a hit's flash.
double RedShare(const HeadlessFrame &frame) {
    size_t red = 0;
    for (size_t at = 0; at + 3 < frame.rgba.size(); at += 4)
        red += frame.rgba[at] > 150 && frame.rgba[at + 1] < 60 && frame.rgba[at + 2] < 60;
    return double(red) / double(frame.rgba.size() / 4);
}

// A player who never fires: the opening caption over the causeway between
// its lava channels; the ride held under the ledge fiends' fire (the dodge
// prompt up); the melee fiend up the causeway with its claws raised, then
// its claw landing (the view flashes red). While the ride is held the walls
// stand still in the picture but the lava flows on.
TEST(Level5EndToEnd, LooksAsRecorded) {
    testkit::Recording rec;
    rec.startLevel = "level5";
    rec.sway = false;
    rec.holdStill = true;
    rec.shots = {75, 800, 808, 1420, 1430};
    rec.passes = 1431;
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(rec);
    ASSERT_EQ(frames.size(), rec.shots.size());
    testkit::ExpectLikeReference(frames[0], "level5_start");
    testkit::ExpectLikeReference(frames[1], "level5_ledge_fiends");
    testkit::ExpectLikeReference(frames[3], "level5_fiend_slashes");
    testkit::ExpectLikeReference(frames[4], "level5_fiend_strikes");

    EXPECT_EQ(ChangedPixels(frames[1], frames[2], 10, 30, 5, 30), 0) << "the ride moved while held";
    for (int side : {0, 100}) {
        const LavaPatch patch = CompareLava(frames[1], frames[2], side, side + 20, 40, 60);
        EXPECT_GT(patch.lava, 20) << "no lava in view at x " << side;
        EXPECT_GT(patch.changed * 4, patch.lava) << "the lava stood still at x " << side;
    }
    EXPECT_LT(RedShare(frames[3]), 0.1);
    EXPECT_GT(RedShare(frames[4]), 0.5);
}

}  // namespace
