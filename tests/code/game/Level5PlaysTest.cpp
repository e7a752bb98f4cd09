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
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/UITextBox.h"
#include "Game/GameObjectManager.h"
#include "Target/desktop/ShellHeadless.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/BotPlay.h"
#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"

namespace {

// The lines a sound event may print when a headless play runs at full
// speed; the audio layer's own matter, not the level's.
const std::vector<std::string> kMissedSound = {"Failed to get event", "code 83"};

// On Cadet a player who only aims, fires, reloads, changes weapon and taps
// the pickups; on Trooper one who also dodges.
TEST(Level5BotPlay, ReachesTheStatisticsScreenAliveWithoutAnErrorLine) {
    for (const testkit::Ride &play : testkit::kCadetAndTrooper) {
        SCOPED_TRACE(play.difficulty);
        const testkit::BotReport report =
            testkit::ExpectTheBotReachesTheStatisticsScreen(testkit::RideOptions("level5", play, 30 * 60 * 5), kMissedSound);
        // It fights its way through.
        EXPECT_GT(report.shotsHit, 0);
    }
    // The vault fights back: a player who only watches is hurt on Cadet
    // (one who fights, aiming as at once as the keys and mouse allow, may
    // put every thrower down before its first fireball lands).
    testkit::BotOptions watching = testkit::RideOptions("level5", testkit::Ride{"cadet", false}, 30 * 60 * 2);
    watching.fight = false;
    std::string lines;
    const testkit::BotReport watched = testkit::PlayBotPrinting(watching, lines);
    EXPECT_LT(watched.lowestHealth, 100);
    // Whatever hurts him, he saw start.
    testkit::ExpectNothingFromOutOfSight(watched);
}

// "Burn the Brood": the bot, put on the vault from the challenge list,
// makes its kills before the gate; the challenge is passed without a
// failure and kept as passed.
TEST(Level5Challenge, TheBotBurnsTheBroodAndItIsSavedAsPassed) {
    testkit::BotOptions options;
    options.passes = 30 * 60 * 4;
    const testkit::ChallengeRun run = testkit::PlayChallenge("Burn the Brood", options);
    testkit::ExpectPassedAndSaved(run, "Burn the Brood", "level5");
    EXPECT_EQ(run.report.deaths, 0);
    EXPECT_GT(run.report.kills, 0);
}

// The vault from its start, the game's documents going to docs.
void Play(const testkit::TempDir &docs, int passes, const testkit::Probe &probe) {
    testkit::ProbedPlay play;
    play.documents = docs.Path();
    testkit::PlayProbed("level5", passes, probe, play);
}

bool RunLua(TolvaneGame &game, const std::string &code) {
    TolvaneGameScript *script = game.GetWorld().GetGameScript();
    return script && luaL_dostring(script->GetState(), code.c_str()) == 0;
}

float LuaNumber(TolvaneGame &game, const std::string &expression) {
    float value = -1.0f;
    if (RunLua(game, "TEST_PEEK = tonumber(" + expression + ") or -1")) game.GetWorld().GetGameScript()->GetGlobal("TEST_PEEK", value);
    return value;
}

float CameraZ(TolvaneGame &game) { return game.GetWorld().Client().GetRailCamera().Position().z; }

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

// The centre print's text while it shows; empty when it does not.
std::string CenterPrintShown(TolvaneGame &game) {
    boost::shared_ptr<UIElement> widget;
    if (!game.GetWorld().GetGameResources().GetResource("CenterPrint", widget)) return std::string();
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
    const testkit::Held stored{"shotgun", 31, 170};
    testkit::TempDir docs;
    std::string dressingBefore, dressingAfterDrop, dressingResumed;
    float zBeforeDrop = 0, zAfterDrop = 0, zResumed = 0, checkpointResumed = -1, zCaption = 0;
    int dropPass = -1, savedPass = -1, resumedPass = -1;
    CheckpointSaveData atCheckpoint2, atCheckpoint3;
    bool saved2 = false;
    testkit::Held resumed;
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
                saved2 = testkit::ReadCheckpointIn(docs.Path(), atCheckpoint2);
                testkit::Equip(game, stored);
            }
            if (pass > 70 && dropPass < 0 && game.GetFrontEnd().GetLevelName() == "level5") {
                const float z = CameraZ(game);
                if (z > 0.0f) {
                    dropPass = pass;
                    zAfterDrop = z;
                    dressingAfterDrop = Dressing(game);
                } else {
                    zBeforeDrop = z;
                    if (captionOnTheBridge.empty()) {
                        captionOnTheBridge = CenterPrintShown(game);
                        zCaption = z;
                    }
                }
            }
            if (dropPass > 0 && savedPass < 0 &&
                testkit::ReadCheckpointIn(docs.Path(), atCheckpoint3) && atCheckpoint3.checkpointNumber == 3.0f) {
                savedPass = pass;
                // What the player holds after the save is not what a resume brings back.
                testkit::Equip(game, testkit::Held{"minigun", 2, 9});
                game.GetLoader().DeferLoadCheckpoint(true);
            }
            if (savedPass > 0 && resumedPass < 0) testkit::StartWhenLoaded(game, "level5");
            if (savedPass > 0 && resumedPass < 0 && !game.GetFrontEnd().IsPaused() && !game.GetWorld().InPlay().levelSetupInProgress &&
                testkit::ThePlayer(game) && !game.GetLoader().IsCheckpointLoadPending()) {
                resumedPass = pass;
            }
            // A few passes on, once the manager has applied the stored state.
            if (resumedPass > 0 && pass == resumedPass + 5) {
                resumedLevel = game.GetFrontEnd().GetLevelName();
                zResumed = CameraZ(game);
                resumed = testkit::Holding(game);
                dressingResumed = Dressing(game);
                checkpointResumed = LuaNumber(game, "LEVEL_CHECKPOINT");
                causewayMonster = Shown(game, "fiend_5_3");
            }
        });
        lines = capture.All();
    }
    EXPECT_EQ(testkit::FaultLines(lines, kMissedSound), "");
    EXPECT_EQ(dressingBefore, "lava_near_l=on lava_near_r=on bridge=on lava_far_l=off lava_far_r=off ");

    ASSERT_TRUE(saved2);
    EXPECT_EQ(atCheckpoint2.mapName, "level5");
    EXPECT_EQ(atCheckpoint2.checkpointNumber, 2.0f);

    // The ride went onto the bridge (its deck begins at -1600, where the
    // causeway breaks off), was told why it drops once there and stood on
    // the planks, then stood on the landing.
    EXPECT_EQ(captionOnTheBridge, "The bridge gives way!");
    EXPECT_GT(zCaption, -1600.0f);
    ASSERT_GT(dropPass, 0);
    EXPECT_GT(zBeforeDrop, -1600.0f);
    EXPECT_LT(zBeforeDrop, -1000.0f);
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
        if (pass > 60 && savedPass < 0 && testkit::ReadCheckpointIn(docs.Path(), saved) && saved.checkpointNumber == 2.0f) {
            savedPass = pass;
            game.GetLoader().DeferLoadCheckpoint(true);
        }
        if (savedPass > 0 && resumedPass < 0) testkit::StartWhenLoaded(game, "level5");
        if (savedPass > 0 && resumedPass < 0 && !game.GetFrontEnd().IsPaused() && !game.GetWorld().InPlay().levelSetupInProgress &&
            testkit::ThePlayer(game) && !game.GetLoader().IsCheckpointLoadPending())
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
// its lava channels; the ride held under the ledge fiends' fire; the melee
// fiend up the causeway with its claws raised, then its claw landing once it
// stands where he sees it (the view flashes red): the first such frame of
// the looks after the raised claws. While the ride is held the walls stand
// still in the picture but the lava flows on.
TEST(Level5EndToEnd, LooksAsRecorded) {
    constexpr int kClaws = 1413, kLooks = 60, kLookEvery = 8;
    testkit::Recording rec = testkit::StillRecording("level5", kClaws + kLooks * kLookEvery + 8);
    rec.shots = {75, 800, 808, kClaws};
    for (int look = 1; look <= kLooks; ++look) rec.shots.push_back(kClaws + look * kLookEvery);
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(rec);
    ASSERT_EQ(frames.size(), rec.shots.size());
    testkit::ExpectLikeReference(frames[0], "level5_start");
    testkit::ExpectLikeReference(frames[1], "level5_ledge_fiends");
    testkit::ExpectLikeReference(frames[3], "level5_fiend_slashes");

    EXPECT_EQ(ChangedPixels(frames[1], frames[2], 10, 30, 5, 30), 0) << "the ride moved while held";
    for (int side : {0, 100}) {
        const LavaPatch patch = CompareLava(frames[1], frames[2], side, side + 20, 40, 60);
        EXPECT_GT(patch.lava, 20) << "no lava in view at x " << side;
        EXPECT_GT(patch.changed * 4, patch.lava) << "the lava stood still at x " << side;
    }
    EXPECT_LT(RedShare(frames[3]), 0.1);
    size_t strike = 4;
    while (strike < frames.size() && RedShare(frames[strike]) <= 0.5) ++strike;
    ASSERT_LT(strike, frames.size()) << "the fiend's claw never landed";
    testkit::ExpectLikeReference(frames[strike], "level5_fiend_strikes");
}

}  // namespace
