// The shipped levels played headless from recordings: each row of the table
// is one play (where it starts, the presses, the passes whose frames are
// compared with their references in tests/data/e2e at quarter size) and the
// few checks of its own beyond the pictures: of the frames, of the printed
// lines, of what the game saved.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Engine/Camera.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/TolvaneGame.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/LevelRecords.h"
#include "code/game/save/Settings.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"
#include "Target/desktop/DesktopControls.h"
#include "kit/ActionKeys.h"

namespace {

using Frames = std::vector<HeadlessFrame>;

struct Play {
    const char *name;
    // "" starts at the front end, as a player does.
    const char *level;
    std::vector<testkit::Press> presses;
    // The captured passes and their references, one for one; a pass with no
    // reference ("") is captured for the checks alone.
    std::vector<std::pair<int, std::string>> shots;
    int passes;
    // The device held still with the aim at the centre; otherwise it sways.
    bool still;
    // Checks beyond the references: of the frames, of the printed lines.
    std::function<void(const Frames &)> check;
    std::function<void(const std::string &)> checkLines;
    // Keys and other input beyond the presses.
    // (Left out of a play's row, they are empty.)
    std::function<void(ShellHeadless &)> more = nullptr;
    // Checks of what the play left in its documents folder (one of its own).
    std::function<void(const testkit::TempDir &)> checkSaved = nullptr;
};

// New Game, Cadet, the loading screen's tap.
const std::vector<testkit::Press> kIntoLevel1 = {{40, 96, 96}, {70, 240, 144}, {130, 240, 160}};

std::vector<testkit::Press> IntoLevel1And(std::vector<testkit::Press> more) {
    std::vector<testkit::Press> presses = kIntoLevel1;
    presses.insert(presses.end(), more.begin(), more.end());
    return presses;
}

// The aim lowered onto the hall's zombie as it walks up (the eye is above a
// zombie's head), for the fire held on it from pass 440.
void LowerTheAimOntoTheHallZombie(ShellHeadless &shell) {
    shell.AddKey(300, DesktopControls::kAimDownKey, true);
    shell.AddKey(306, DesktopControls::kAimDownKey, false);
}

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

int Count(const std::string &text, const std::string &line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

// What the Nova play saw, pass by pass: when the Nova became the player's
// gun, when a ball first flew, the balls, and the nearest a ball came to the
// sentry.
struct NovaSeen {
    int held = -1;
    int thrown = -1;
    std::set<std::string> balls;
    float nearest = 1e9f;
};

NovaSeen &TheNovaSeen() {
    static NovaSeen seen;
    return seen;
}

// The aim is taken by the mouse onto the sentry while the Nova charges, a
// step each pass, as a player would lead it there.
const int kNovaAimFrom = 560, kNovaAimTo = 640;

void WatchTheNova(ShellHeadless &shell) {
    TheNovaSeen() = NovaSeen();
    // The mouse's aim takes over from the start.
    testkit::ActionKey(shell, 0, testkit::kFireAction, false);
    shell.SetPassHook([&shell](int pass) {
        NovaSeen &seen = TheNovaSeen();
        TolvaneGame *game = testkit::Game();
        Player *player = game ? testkit::ThePlayer(*game) : nullptr;
        if (!player) return;
        const boost::shared_ptr<GameObject> target = game->GetObjectManager().Get("sentry1");
        Vector2 at;
        if (target && pass >= kNovaAimFrom && pass < kNovaAimTo && game->GetViewCamera() &&
            game->GetViewCamera()->Project(target->transform.position, at)) {
            const Vector2 aim = game->GetAimPoint();
            shell.AddMouseAim(pass + 1, (at.x - aim.x) * 0.3f, (at.y - aim.y) * 0.3f);
        }
        const Weapon *weapon = player->GetCurrentWeapon();
        if (seen.held < 0 && weapon && weapon->name == "nova") seen.held = pass;
        const GameObject *sentry = nullptr;
        std::vector<Vector3> balls;
        for (const auto &entry : game->GetObjectManager().objects.pairs) {
            const boost::shared_ptr<GameObject> &object = entry.second;
            if (!object) continue;
            if (object->className == "NovaProjectile") {
                if (seen.thrown < 0) seen.thrown = pass;
                seen.balls.insert(object->name);
                balls.push_back(object->transform.position);
            }
            if (object->name == "sentry1") sentry = object.get();
        }
        if (!sentry) return;
        for (const Vector3 &ball : balls)
            seen.nearest = std::min(seen.nearest, (ball - sentry->transform.position).Length());
    });
}

// Red pixels along the boss meter's fill, in the quarter-size frame.
int BossMeterFill(const HeadlessFrame &frame) {
    const int y = 4;
    int red = 0;
    for (int x = 30; x < 90 && x < frame.width; ++x) {
        const size_t at = (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
        if (at + 2 >= frame.rgba.size()) break;
        const int r = frame.rgba[at], g = frame.rgba[at + 1], b = frame.rgba[at + 2];
        red += r > 150 && g < 80 && b < 80;
    }
    return red;
}

// "level2" opens with the calibration tutorial over a held game; a player
// taps its Continue as it shows, which holds the level for kTutorialPasses.
const testkit::Press kContinueTutorial = {74, 304, 118};
const int kTutorialPasses = 3;

// A level2 play recorded without the tutorial: its Continue tapped, and
// everything after it later by the time the tutorial held the level.
Play Level2Play(Play play) {
    for (testkit::Press &press : play.presses)
        if (press.pass >= kContinueTutorial.pass) press.pass += kTutorialPasses;
    for (auto &shot : play.shots)
        if (shot.first >= kContinueTutorial.pass) shot.first += kTutorialPasses;
    play.passes += kTutorialPasses;
    play.presses.insert(play.presses.begin(), kContinueTutorial);
    return play;
}

std::vector<Play> Plays() {
    return {
        // The HUD's fire button held for a second and a half (the magazine
        // runs down), reload (a full magazine again, taken from the stock),
        // and a tap on the first-aid case ahead (it goes, with a blue flash
        // and its message).
        {"Level1_TheHudFiresReloadsAndTakesAPickup",
         "",
         IntoLevel1And({{300, 432, 272, 45}, {360, 48, 272}, {410, 330, 170}}),
         {{295, "level1_hud"}, {330, "level1_hud_firing"}, {413, "level1_hud_pickup"}, {425, "level1_hud_reloaded"}},
         430,
         false,
         nullptr,
         nullptr},
        // The Nova is tapped up from the floor as it bobs past (pass 500), fire
        // is held from pass 542 until the full charge throws the ball 105
        // passes later, the mouse having taken the aim onto the sentry high
        // by the right wall, and the ball flies past the sentry within the
        // ball's reach. The sentry stays teal: it answers only a ball whose
        // middle comes within 8 of its own. The Nova and the sentry ahead;
        // the Nova held, its magazine charging down; the ball by the sentry;
        // the sentry leaving the view by its corner as the ride passes.
        {"Level1_TheNovaIsTakenChargedAndThrownPastTheSentry",
         "",
         IntoLevel1And({{500, 275, 193}, {542, 432, 272, 140}}),
         {{480, "nova_480"}, {600, "nova_600"}, {660, "nova_660"}, {730, "nova_730"}},
         735,
         true,
         [](const Frames &) {
             const NovaSeen &seen = TheNovaSeen();
             // Taken before fire is held; one ball, thrown by the full charge
             // while fire is still held; it passes within its radius (64) of
             // the sentry.
             EXPECT_GE(seen.held, 500);
             EXPECT_LT(seen.held, 542);
             EXPECT_EQ(seen.balls.size(), 1u);
             EXPECT_GT(seen.thrown, 542);
             EXPECT_LT(seen.thrown, 542 + 140);
             EXPECT_LT(seen.nearest, 64.0f);
         },
         nullptr,
         WatchTheNova},
        // The aim lowered and fire held on the hall's zombie (as its own play
        // does), so the player lives to meet the demon: a Zodev far down the
        // hall on the run, then in reach (its swing reaches far), arms wide.
        {"Level1_TheHallsZodevRunsUpAndSwings",
         "",
         IntoLevel1And({{440, 432, 272, 60}}),
         {{1750, "zodev_running"}, {1811, "zodev_swinging"}},
         1812,
         true,
         nullptr,
         nullptr,
         LowerTheAimOntoTheHallZombie},
        // The second hall and the HUD, and the ride moving on down it.
        Level2Play({"Level2_TheRideStartsInTheSecondHallAndMovesOn",
         "level2",
         {},
         {{90, "level2_start"}, {320, "level2_ride"}},
         330,
         true,
         [](const Frames &frames) {
             // The camera moved: the two views differ.
             EXPECT_GT(testkit::DifferentShare(frames[0], frames[1], 12), 0.05);
         },
         nullptr}),
        // The maggot on the right of the hall running at the passing player;
        // the wisp swooping down the camera's line, close, and shot down by
        // the fire button held from pass 300; the zguard among the crates
        // warning under a closing white reticle, firing (the player's view
        // flashes red under its burst) and running on to its next node.
        Level2Play({"Level2_TheMaggotTheWispAndTheZguardFight",
         "level2",
         {{300, 432, 272, 150}},
         {{280, "level2_maggot"},
          {372, "level2_wisp_close"},
          {400, "level2_wisp_down"},
          {657, "level2_zguard_warning"},
          {702, "level2_zguard_firing"},
          {745, "level2_zguard_running"}},
         746,
         true,
         [](const Frames &frames) {
             // The wisp's fall changes the view between the two passes.
             EXPECT_GT(testkit::DifferentShare(frames[1], frames[2], 12), 0.02);
         },
         nullptr}),
        // The Zazuvera glides to its nodes, calls up its zombies through the
        // level script and casts fireballs at the camera: a fireball on its
        // way ("Dodge!") with the two zombies risen far off; the Zazuvera
        // casting close by with both zombies beside it; a zombie come up to
        // the camera as it passes.
        Level2Play({"Level2_TheZazuveraSummonsAndCastsAsTheCameraComes",
         "level2",
         {},
         {{1000, "zazuvera_fireball"}, {1195, "zazuvera_close_cast"}, {1222, "zazuvera_zombie_close"}},
         1250,
         true,
         nullptr,
         [](const std::string &lines) {
             EXPECT_GE(Count(lines, "Zazuvera_Summon:"), 1);
             EXPECT_GE(Count(lines, "Fireball missed") + Count(lines, "Fireball hit"), 1);
         }}),
        // As the camera nears the middle of the hall the Vazireru pair steps
        // out between the pillars and throws its fireballs (the dodge prompt
        // shows while one is on its way), rests and challenges again: far
        // off, the leader's burst on its way; two fireballs close; the pair
        // after its rest, arms flung wide; the leader at arm's length,
        // throwing, as the camera passes.
        Level2Play({"Level2_TheVazireruPairThrowsFireballsRestsAndChallengesAgain",
         "level2",
         {},
         {{1350, "vazireru_far_burst"},
          {1500, "vazireru_fireballs_close"},
          {1645, "vazireru_pair_sight"},
          {1880, "vazireru_close"}},
         1881,
         true,
         [](const Frames &frames) {
             // The ride moved on between the shots.
             EXPECT_GT(testkit::DifferentShare(frames[0], frames[3], 12), 0.05);
         },
         nullptr}),
        // The ride waits for the boss Zodev: running up; the roar after its
        // swing and back-off; in the air with "Dodge!" shown; the leap's blow.
        Level2Play({"Level2_TheBossZodevBacksOffRoarsAndLeapsWithTheDodgePrompt",
         "level2",
         {},
         {{2400, "boss_zodev_running"}, {2576, "boss_zodev_roar"}, {2616, "boss_zodev_leap"}, {2648, "boss_zodev_blow"}},
         2649,
         true,
         nullptr,
         nullptr}),
        // The ride down the passage into the arena, the VuraZezuro rising at
        // its far end with its meter on the HUD, its fireballs on the way to
        // the player, and the meter falling while the fire button is held on
        // it: in the passage; throwing from the left node; its first fireball
        // reaching the camera; the boss running to the right node, where the
        // aim, turned left onto it, meets it; the meter lower after
        // the burst.
        {"Level3_TheBossRisesInTheArenaThrowsAndTakesFire",
         "level3",
         {{760, 432, 272, 120}},
         {{200, "vurazezuro_passage"},
          {600, "vurazezuro_throw"},
          {640, "vurazezuro_fireball"},
          {760, "vurazezuro_side_node"},
          {880, "vurazezuro_hit"}},
         881,
         true,
         [](const Frames &frames) {
             EXPECT_EQ(BossMeterFill(frames[0]), 0);
             for (size_t i = 1; i < frames.size(); ++i) EXPECT_GT(BossMeterFill(frames[i]), 0) << i;
             EXPECT_LT(BossMeterFill(frames[4]), BossMeterFill(frames[3]));
         },
         nullptr,
         [](ShellHeadless &shell) {
             shell.AddKey(700, DesktopControls::kAimLeftKey, true);
             shell.AddKey(712, DesktopControls::kAimLeftKey, false);
         }},
        // The fire button held while the hall's zombie stands in front of the
        // crosshair: in sight, blood thrown out by the hits, gone once its
        // fall and dissolve are over; the level saves checkpoint 2 for it.
        {"Level1_HoldingFireOnTheHallZombieKillsIt",
         "",
         IntoLevel1And({{440, 432, 272, 60}}),
         {{439, "zombie_in_sight"}, {446, ""}, {452, "zombie_hit"}, {620, "zombie_gone"}},
         621,
         true,
         [](const Frames &frames) {
             const int before = BloodPixels(frames[0]);
             EXPECT_GT(std::max(BloodPixels(frames[1]), BloodPixels(frames[2])), before + 10);
         },
         nullptr,
         LowerTheAimOntoTheHallZombie,
         [](const testkit::TempDir &docs) {
             CheckpointSaveData saved;
             ASSERT_TRUE(testkit::ReadCheckpointIn(docs.Path(), saved));
             EXPECT_EQ(saved.mapName, "level1");
             EXPECT_EQ(saved.checkpointNumber, 2.0f);
             EXPECT_GT(saved.stats.shotsHit, 0u);
         }},
        // Without fire the zombie lives: no checkpoint 2 (New Game may have
        // left checkpoint 1).
        {"Level1_WithoutFireTheHallZombieLives",
         "",
         kIntoLevel1,
         {},
         621,
         true,
         nullptr,
         nullptr,
         nullptr,
         [](const testkit::TempDir &docs) {
             CheckpointSaveData saved;
             if (testkit::ReadCheckpointIn(docs.Path(), saved)) {
                 EXPECT_NE(saved.checkpointNumber, 2.0f);
             }
         }},
        // The level played to its end: the hall's zombie shot down on the way
        // and the one that grabs the player near the far end shaken off. The
        // statistics screen comes up between passes 2330 and 2380: its first
        // row shown, the others still hidden; a tap (past the 29 ticks a tap
        // waits) reveals all of it; its next-level button fades out and loads
        // "level2", whose loading screen waits for a tap. The level's record
        // is kept at the difficulty played, and the checkpoint for the start
        // of the next level stays for a later resume.
        {"Level1_EndsOnTheStatisticsScreenWhoseNextLevelLoadsTheSecondLevel",
         "",
         IntoLevel1And({{440, 432, 272, 60}, {2435, 100, 100}, {2455, 240, 297}}),
         {{2425, "stats_reveal"}, {2450, "stats_screen"}, {2525, "next_level_loading"}},
         2526,
         true,
         nullptr,
         nullptr,
         [](ShellHeadless &shell) {
             LowerTheAimOntoTheHallZombie(shell);
             for (int pass = 1900; pass < 2300; pass += 30) {
                 shell.AddKey(pass, DesktopControls::kShakeKey, true);
                 shell.AddKey(pass + 2, DesktopControls::kShakeKey, false);
             }
         },
         [](const testkit::TempDir &docs) {
             UserDefaults::Standard().Open(docs.File("defaults.json"));
             const Properties record = GetLevelStats("level1");
             UserDefaults::Standard().Open(std::string());
             std::string difficulty, rank;
             unsigned int score = 0;
             EXPECT_TRUE(record.Get("difficulty", difficulty));
             EXPECT_TRUE(record.Get("rank", rank));
             EXPECT_TRUE(record.Get("score", score));
             EXPECT_EQ(difficulty, "cadet");
             EXPECT_EQ(rank, "D");
             // Health 99 at the end, none of it lost to a blow from out of sight;
             // the time at the barred door counts, as all play does.
             EXPECT_EQ(score, 35400u);

             CheckpointSaveData saved;
             ASSERT_TRUE(testkit::ReadCheckpointIn(docs.Path(), saved));
             EXPECT_EQ(saved.mapName, "level2");
             EXPECT_EQ(saved.skyName, "skydome_mars");
             EXPECT_EQ(saved.difficulty, "cadet");
         }},
        // The HUD's pause button opens the window over a still game (the
        // picture stands still under it), the help text row clears its mark
        // and stores it, and Resume closes the window.
        {"Level1_ThePauseMenuStopsPlayChangesASettingAndResumes",
         "",
         IntoLevel1And({{300, 456, 24}, {320, 206, 174}, {340, 206, 70}}),
         {{310, "level1_paused"}, {315, ""}, {330, "level1_paused_help_off"}, {360, "level1_resumed"}},
         361,
         false,
         [](const Frames &frames) { EXPECT_TRUE(frames[0].rgba == frames[1].rgba); },
         nullptr,
         nullptr,
         [](const testkit::TempDir &docs) {
             UserDefaults::Standard().Open(docs.File("defaults.json"));
             EXPECT_FALSE(IsHelpTextEnabled());
             UserDefaults::Standard().Open(std::string());
         }},
        // The crosshair taken down to the bottom of the view with the aim
        // key: the gun dips at the bottom of the view, tipped down with the
        // aim, rather than rise into the middle with its back turned up.
        {"Level1_AimedLowTheGunDipsAtTheBottomOfTheView",
         "level1",
         {},
         {{290, "gun_aimed_low"}},
         291,
         true,
         nullptr,
         nullptr,
         [](ShellHeadless &shell) {
             testkit::ActionKey(shell, 0, testkit::kFireAction, false);
             shell.AddKey(262, DesktopControls::kAimDownKey, true);
             shell.AddKey(284, DesktopControls::kAimDownKey, false);
         }},
        // Struck down in the court at the stair's foot with zombies about:
        // the view falls and rolls and comes to rest above the floor, the
        // court and the zombies whole around it, neither seen from under
        // the floor nor from inside a body or a crate.
        {"Level4_TheViewFallsToRestAboveTheFloorOnADeath",
         "level4",
         {},
         {{340, "level4_death_fallen"}},
         341,
         true,
         nullptr,
         nullptr,
         [](ShellHeadless &shell) {
             // A last light blow, whose red flash is gone in a few ticks.
             shell.AddCall(300, [] {
                 TolvaneGame *game = testkit::Game();
                 Player *player = game ? testkit::ThePlayer(*game) : nullptr;
                 ASSERT_TRUE(player && game->GetWorld().GetGameScript());
                 ASSERT_EQ(luaL_dostring(game->GetWorld().GetGameScript()->GetState(), "game:SetPlayerHealth(1)"), 0);
                 Properties hit;
                 hit.Set("damage", 1.0f);
                 player->RecvMessage("TakeDamage", hit);
             });
         }},
        // A challenge ("Untouched", the list's third) from the front end:
        // its targets stand at the top left while it runs, and step aside
        // while the pause window is open rather than show through it.
        {"Level1_AChallengesTargetsStepAsideForThePauseMenu",
         "",
         {{40, 96, 234}, {60, 320, 191}, {80, 388, 267}, {150, 240, 160}, {300, 456, 24}},
         {{290, "challenge_running"}, {310, "challenge_paused"}},
         311,
         false,
         nullptr,
         nullptr},
    };
}

// A failure names the play, not its bytes.
void PrintTo(const Play &play, std::ostream *out) { *out << play.name; }

class GameEndToEndPlays : public ::testing::TestWithParam<Play> {};

TEST_P(GameEndToEndPlays, LooksAsRecorded) {
    const Play &play = GetParam();
    testkit::Recording rec;
    rec.startLevel = play.level;
    rec.presses = play.presses;
    for (const auto &shot : play.shots) rec.shots.push_back(shot.first);
    rec.passes = play.passes;
    rec.more = play.more;
    if (play.still) {
        rec.sway = false;
        rec.holdStill = true;
    }
    std::unique_ptr<testkit::DebugCapture> lines;
    if (play.checkLines) lines.reset(new testkit::DebugCapture);
    std::unique_ptr<testkit::TempDir> docs;
    if (play.checkSaved) {
        docs.reset(new testkit::TempDir);
        rec.documents = docs->Path();
    }
    const Frames frames = testkit::PlayRecording(rec);
    ASSERT_EQ(frames.size(), rec.shots.size());
    for (size_t i = 0; i < frames.size(); ++i)
        if (!play.shots[i].second.empty()) testkit::ExpectLikeReference(frames[i], play.shots[i].second);
    if (play.check) play.check(frames);
    if (play.checkLines) play.checkLines(lines->All());
    if (play.checkSaved) play.checkSaved(*docs);
}

INSTANTIATE_TEST_SUITE_P(Recordings, GameEndToEndPlays, ::testing::ValuesIn(Plays()),
                         [](const ::testing::TestParamInfo<Play> &info) { return std::string(info.param.name); });

}  // namespace
