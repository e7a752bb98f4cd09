// Held rides go on. level8's lower path holds the ride at the foot of the
// steps while its Fiends throw, for six seconds of play: whatever order the
// fight's events come in (the Fiends down at once, late or never, the
// player short of ammunition as the hold begins, a pause, a reload of
// checkpoint 1 from inside the hold), the camera moves again within those
// six seconds and a moment more; also when other scripts spend the budget
// of the ticks in which its timed relay comes due. Every level's held
// fights, from its start and each checkpoint, go on once their monsters are
// down (kit/HeldRides.h watches them); level8's ledge keeps its Zazuvera in
// sight; and the watch names a ride left standing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/Player.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/Settings.h"
#include "code/game/script/TolvaneGameScript.h"
#include "Engine/InputEvent.h"
#include "Engine/LuaVM.h"
#include "Target/desktop/ShellSignals.h"
#include "kit/HeldRides.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"

namespace {

const int kSecond = 30;
// The hold's own length, and the slack allowed for the camera's ease.
const int kFiendHoldPasses = 6 * kSecond;
const int kRideOnSlack = kSecond;

// What happens in the hold, in passes from its start (-1: never).
struct PathHold {
    const char *name;
    int killAt;       // every monster put down
    bool shortAtHold;  // the guns emptied as it begins
    int takeBoxesAt;   // every box taken
    int pauseAt, pauseFor;
    int reloadAt;     // checkpoint 1 loaded back, as a resume from it
    // Every tick's budget for script calls spent ahead of the hold's own
    // calls from this many passes after its timed relay is made, for
    // kSpentPasses (the relay comes due 6 s after it is made).
    int spendAfterRelay = -1;
};

const int kSpentPasses = 2 * kSecond;
const char kRideOnRelay[] = "r_l8_fiends_ride_on";

// An alarm that rings every tick and, while asked to, loops until the
// tick's budget stops it. Made after the hold's relay, it ticks ahead of
// it: the relay's call in such a tick is refused before it runs.
const char kSpender[] =
    "PlantedSpendTicks = 0\n"
    "function PlantedSpend()\n"
    "  if PlantedSpendTicks <= 0 then return end\n"
    "  PlantedSpendTicks = PlantedSpendTicks - 1\n"
    "  local n = 0 while true do n = n + math.sin(n) end\n"
    "end\n"
    "game:Spawn({ classname = 'Alarm', name = 'a_planted_spender', func = 'PlantedSpend', secs = 0.01, count = 0 })\n";

bool RunInLevel(TolvaneGame &game, const std::string &text) {
    return game.GetWorld().GetGameScript()->GetLuaVM().RunString(text.c_str()) == 0;
}

std::string PathHoldName(const ::testing::TestParamInfo<PathHold> &info) { return info.param.name; }

class Level8PathHold : public ::testing::TestWithParam<PathHold> {};

// Before the Fiends' trigger: the ride comes to the hold with them throwing.
const Vector3 kBeforeTheFiends(0.0f, 72.0f, -3400.0f);

TEST_P(Level8PathHold, TheRideGoesOnWithinItsSixSeconds) {
    const PathHold how = GetParam();
    int heldAt = -1, wentOnAt = -1, holds = 0, pausedPasses = 0, reloadedAt = -1, placedAt = -1;
    int relayMadeAt = -1;
    bool keptThroughSpend = false;
    float lastRail = -1.0f;
    int still = 0;
    bool reloaded = false;
    std::string trail;
    testkit::PlayProbed("level8", 30 * 70, [&](int pass, TolvaneGame &game) {
        Player *player = testkit::ThePlayer(game);
        if (!player || game.GetFrontEnd().GetLoadScreen().enabled || game.GetWorld().InPlay().levelSetupInProgress) {
            testkit::StartWhenLoaded(game, "level8");
            still = 0;
            return;
        }
        player->godMode = true;
        TolvaneCamera &camera = game.GetWorld().Client().GetRailCamera();
        if (placedAt < 0 || (reloaded && placedAt < reloadedAt)) {
            // Checkpoint 1 kept at the path's start, then the ride carried on.
            if (placedAt < 0) {
                game.GetWorld().SetLevelCheckpoint(1.0f);
                ::SaveCheckpoint();
            }
            camera.JumpToNearestPoint(kBeforeTheFiends);
            placedAt = pass;
            return;
        }
        if (how.spendAfterRelay >= 0) {
            const bool relay = testkit::Exists(game, kRideOnRelay);
            if (relay && relayMadeAt < 0) {
                relayMadeAt = pass;
                ASSERT_TRUE(RunInLevel(game, kSpender));
            }
            if (pass == relayMadeAt + how.spendAfterRelay) {
                ASSERT_TRUE(RunInLevel(game, "PlantedSpendTicks = " + std::to_string(kSpentPasses)));
            }
            // Due within the spent ticks, its call was refused, and kept.
            if (relayMadeAt >= 0 && pass == relayMadeAt + how.spendAfterRelay + kSpentPasses - 1)
                keptThroughSpend = relay;
        }
        const bool paused = game.GetFrontEnd().IsPaused();
        const float rail = testkit::RailPosition(game);
        still = rail == lastRail && !paused ? still + 1 : 0;
        lastRail = rail;
        if (heldAt < 0) {
            if (still == 10 && camera.Position().z > -3300.0f) {
                heldAt = pass;
                ++holds;
                pausedPasses = 0;
                if (how.shortAtHold) {
                    for (AmmoType kind : {Shells, Bullets, Cells}) player->SetAmmoCountForType(kind, 0);
                    for (unsigned int slot = 0; slot < 3; ++slot) player->SetWeaponMagazineCount(slot, 0);
                }
            }
            return;
        }
        if (paused) ++pausedPasses;
        const int in = pass - heldAt - pausedPasses;
        if (in == how.killAt) game.GetWorld().KillEnemiesCheat();
        if (in == how.takeBoxesAt) testkit::TakeEverything(game, *player);
        if (how.pauseAt >= 0 && pass - heldAt == how.pauseAt) game.GetFrontEnd().Pause(true);
        if (how.pauseAt >= 0 && pass - heldAt == how.pauseAt + how.pauseFor) game.GetFrontEnd().Pause(false);
        if (how.reloadAt >= 0 && !reloaded && in == how.reloadAt) {
            reloaded = true;
            reloadedAt = pass;
            heldAt = -1;
            game.GetLoader().DeferLoadCheckpoint(true);
            return;
        }
        if (wentOnAt < 0 && rail != 0.0f && still == 0 && !paused && in > 0) {
            wentOnAt = pass;
            char line[120];
            std::snprintf(line, sizeof line, "held at pass %d, went on %d passes of play later", heldAt, in);
            trail = line;
        }
    }, testkit::ProbedPlay{std::string(), {}, 1000000, nullptr});
    ASSERT_GE(heldAt, 0) << "the ride never stopped at the foot of the steps";
    if (how.reloadAt >= 0) {
        EXPECT_EQ(holds, 2) << "held again after the reload";
    }
    if (how.spendAfterRelay >= 0) {
        EXPECT_TRUE(keptThroughSpend) << "the relay came due outside the spent ticks";
    }
    ASSERT_GE(wentOnAt, 0) << "the ride never went on after the hold at pass " << heldAt;
    EXPECT_LE(wentOnAt - heldAt - pausedPasses, kFiendHoldPasses + kRideOnSlack) << trail;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, Level8PathHold,
    ::testing::Values(PathHold{"FiendsDownAtOnce", 1, false, -1, -1, 0, -1},
                      PathHold{"FiendsDownLate", 5 * kSecond, false, -1, -1, 0, -1},
                      PathHold{"FiendsStanding", -1, false, -1, -1, 0, -1},
                      PathHold{"ShortAsItBegins", 1, true, -1, -1, 0, -1},
                      PathHold{"ShortBoxesTaken", 4 * kSecond, true, 3 * kSecond, -1, 0, -1},
                      PathHold{"PausedInTheHold", 3 * kSecond, false, -1, 2 * kSecond, 3 * kSecond, -1},
                      PathHold{"ReloadedInTheHold", -1, true, -1, -1, 0, 3 * kSecond},
                      PathHold{"BudgetSpentAsItIsDue", 1, false, -1, -1, 0, -1, 5 * kSecond}),
    PathHoldName);

}  // namespace

namespace {

// Every held fight of the campaign, from each level's start and resumed at
// each checkpoint it saves on the way: ridden by a player who cannot die,
// whose monsters fall as soon as the ride is held (at once) or five
// seconds into a hold (late), it goes on from every hold within its time
// (kit/HeldRides.h) and reaches the level's results.
struct HeldFight {
    const char *level;
    int killAfter;  // passes of a hold before everything in it is put down
};

std::string HeldFightName(const ::testing::TestParamInfo<HeldFight> &info) {
    return std::string(info.param.level) + (info.param.killAfter > 30 ? "Late" : "AtOnce");
}

class HeldFights : public ::testing::TestWithParam<HeldFight> {};

TEST_P(HeldFights, EveryHoldGoesOnFromTheStartAndEveryCheckpoint) {
    const HeldFight fight = GetParam();
    testkit::HeldRideReport report;
    testkit::HeldRideWatch watch(report);
    int resultsAt = -1, still = 0, heldFor = 0, resumes = 0, lastPass = 0;
    float lastRail = -1.0f, resumedFrom = 1.0f;
    std::string resumed;
    testkit::PlayProbed(fight.level, 30 * 60 * 6, [&](int pass, TolvaneGame &game) {
        lastPass = pass;
        if (pass == 1) SetHelpTextEnabled(false);
        Player *player = testkit::ThePlayer(game);
        if (!player || game.GetFrontEnd().GetLoadScreen().enabled || game.GetWorld().InPlay().levelSetupInProgress) {
            if (game.GetFrontEnd().GetLoadScreen().enabled) testkit::StartWhenLoaded(game, fight.level);
            still = heldFor = 0;
            return;
        }
        watch.Look(game, pass);
        if (player->GetUIName() == "StatsScreen") {
            if (resultsAt < 0) resultsAt = pass;
            RequestShellTermination(true);
            return;
        }
        player->godMode = true;
        // A grab is shaken off at once; a tap asked for is given.
        if (!player->constrictorName.empty()) player->OnShake(EV_Shake());
        if (game.GetWorld().IsWaitingForTap()) game.SendEvent("Tap");
        // Each checkpoint the ride saves is resumed once, as from the menu.
        const float checkpoint = game.GetWorld().InPlay().levelCheckpoint;
        if (checkpoint > resumedFrom && !game.GetFrontEnd().IsPaused()) {
            resumedFrom = checkpoint;
            ++resumes;
            resumed += " " + std::to_string(int(checkpoint));
            game.GetLoader().DeferLoadCheckpoint(false);
            return;
        }
        const float rail = testkit::RailPosition(game);
        still = rail == lastRail && !game.GetFrontEnd().IsPaused() ? still + 1 : 0;
        lastRail = rail;
        heldFor = still >= 10 ? heldFor + 1 : 0;
        if (heldFor >= fight.killAfter) game.GetWorld().KillEnemiesCheat();
    }, testkit::ProbedPlay{std::string(), {}, 1000000, nullptr});
    RequestShellTermination(false);
    EXPECT_GE(resultsAt, 0) << fight.level << ": the results never showed (" << lastPass << " passes, resumed at"
                            << resumed << ")";
    testkit::ExpectHeldRidesGoOn(report);
    std::printf("%s: %d holds, resumed at%s, the longest with nothing left %.1f s, with nothing shown %.1f s, "
                "results at pass %d\n",
                fight.level, report.holds, resumed.c_str(), report.longestEmptyPasses / 30.0,
                report.longestUnseenPasses / 30.0, resultsAt);
}

// One suite a level, so the rides run side by side.
INSTANTIATE_TEST_SUITE_P(Level1, HeldFights, ::testing::Values(HeldFight{"level1", 10}), HeldFightName);
INSTANTIATE_TEST_SUITE_P(Level2, HeldFights, ::testing::Values(HeldFight{"level2", 10}), HeldFightName);
INSTANTIATE_TEST_SUITE_P(Level3, HeldFights, ::testing::Values(HeldFight{"level3", 10}), HeldFightName);
INSTANTIATE_TEST_SUITE_P(Level4, HeldFights, ::testing::Values(HeldFight{"level4", 10}), HeldFightName);
INSTANTIATE_TEST_SUITE_P(Level5, HeldFights, ::testing::Values(HeldFight{"level5", 10}), HeldFightName);
INSTANTIATE_TEST_SUITE_P(Level6, HeldFights, ::testing::Values(HeldFight{"level6", 10}), HeldFightName);
INSTANTIATE_TEST_SUITE_P(Level7, HeldFights, ::testing::Values(HeldFight{"level7", 10}), HeldFightName);
INSTANTIATE_TEST_SUITE_P(Level8, HeldFights, ::testing::Values(HeldFight{"level8", 10}, HeldFight{"level8", 150}),
                         HeldFightName);
INSTANTIATE_TEST_SUITE_P(Level9, HeldFights, ::testing::Values(HeldFight{"level9", 10}, HeldFight{"level9", 150}),
                         HeldFightName);

}  // namespace

namespace {

// level8's ledge holds the ride until the Zazuvera is down, however long:
// left alone there (the pair put down, the zombies it calls up put down as
// they climb out), it never stays out of the player's sight more than five
// seconds, wherever its gliding takes it.
TEST(Level8Ledge, TheZazuveraLeftAloneKeepsComingBackIntoSight) {
    testkit::HeldRideReport report;
    testkit::HeldRideWatch watch(report);
    int heldAt = -1, lastPass = 0;
    bool alive = false;
    testkit::PlayProbed("level8", 30 * 80, [&](int pass, TolvaneGame &game) {
        Player *player = testkit::ThePlayer(game);
        if (!player || game.GetFrontEnd().GetLoadScreen().enabled || game.GetWorld().InPlay().levelSetupInProgress) return;
        player->godMode = true;
        lastPass = pass;
        if (pass == 60) game.GetWorld().Client().GetRailCamera().JumpToNearestPoint(Vector3(0.0f, 168.0f, -1400.0f));
        if (pass <= 60) return;
        if (!player->constrictorName.empty()) player->OnShake(EV_Shake());
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            GameObject *object = entry.second.get();
            if (!object || object->GetHealth() <= 0 || object->name == "l8_zazuvera" || !object->IsMonster()) continue;
            // Only once the ride is held: the pair and the zombies.
            if (heldAt < 0 && object->name.rfind("l8_summoned_", 0) != 0) continue;
            Properties blow;
            blow.Set<float>("damage", 1000.0f);
            object->RecvMessage("TakeDamage", blow);
        }
        if (heldAt < 0 && testkit::Exists(game, "l8_vazireru_leader") && game.GetWorld().Client().GetRailCamera().Position().z > -200.0f &&
            report.holds > 0)
            heldAt = pass;
        watch.Look(game, pass);
        const boost::shared_ptr<GameObject> zazuvera = game.GetObjectManager().Get("l8_zazuvera");
        alive = zazuvera && zazuvera->GetHealth() > 0;
    }, testkit::ProbedPlay{std::string(), {}, 1000000, nullptr});
    ASSERT_GE(heldAt, 0) << "the ride never stopped on the ledge";
    EXPECT_TRUE(alive) << "the Zazuvera is to be left standing";
    EXPECT_GT(lastPass - heldAt, 30 * 40) << "held less than 40 s";
    EXPECT_EQ(report.unseen, 0) << report.what;
    std::printf("the ledge held %.0f s; the longest with nothing of its fight shown %.1f s\n", (lastPass - heldAt) / 30.0,
                report.longestUnseenPasses / 30.0);
}

}  // namespace

namespace {

// The watch itself: the Fiends' hold on level8's lower path with its timed
// relay taken away stands for good once the Fiends are down, and the watch
// names it, where it stood, seven seconds after the last one fell.
TEST(HeldRideWatch, ARideThatStandsWithNothingLeftIsNamed) {
    testkit::HeldRideReport report;
    testkit::HeldRideWatch watch(report);
    int still = 0, keptAt = -1, downAt = -1, namedAt = -1;
    float lastRail = -1.0f;
    testkit::PlayProbed("level8", 30 * 25, [&](int pass, TolvaneGame &game) {
        Player *player = testkit::ThePlayer(game);
        if (!player || game.GetFrontEnd().GetLoadScreen().enabled || game.GetWorld().InPlay().levelSetupInProgress) return;
        player->godMode = true;
        if (pass == 60) game.GetWorld().Client().GetRailCamera().JumpToNearestPoint(kBeforeTheFiends);
        if (pass <= 60) return;
        watch.Look(game, pass);
        if (namedAt < 0 && report.stuck > 0) namedAt = pass;
        const float rail = testkit::RailPosition(game);
        still = rail == lastRail ? still + 1 : 0;
        lastRail = rail;
        if (keptAt < 0 && still == 10 && testkit::Exists(game, "r_l8_fiends_ride_on")) {
            keptAt = pass;
            game.GetObjectManager().Release(game.GetObjectManager().Get("r_l8_fiends_ride_on"));
        }
        if (keptAt >= 0 && downAt < 0 && pass == keptAt + 30) {
            downAt = pass;
            game.GetWorld().KillEnemiesCheat();
        }
    }, testkit::ProbedPlay{std::string(), {}, 1000000, nullptr});
    ASSERT_GE(downAt, 0) << "the ride never stopped at the foot of the steps";
    ASSERT_EQ(report.stuck, 1) << report.what;
    EXPECT_GE(namedAt - downAt, testkit::kRideOnWithinPasses);
    EXPECT_LE(namedAt - downAt, testkit::kRideOnWithinPasses + 30);
    EXPECT_NE(report.what.find("level8: pass"), std::string::npos) << report.what;
    EXPECT_EQ(report.unseen, 0) << report.what;
}

}  // namespace
