// "level4", the long stair, played headless. A bot climbs it on Cadet and on
// Trooper with the player mortal and reaches the statistics screen alive. On
// the Cadet climb it is offered cover from the guards, takes it, sees the
// offer withdrawn, is grabbed by the quick zombie and shakes it off, and
// passes both checkpoints; frames of the climb are compared with their
// references where these things first show. The checkpoint saved on the
// fourth landing is then loaded as Resume on the main menu loads it: the
// climb goes on from there without the fights already won, with the
// inventory the player held when it was saved. The stair's challenge is
// passed on Cadet and saved so.
#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/monsters/Monster.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "kit/BotPlay.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"

namespace {

// What the player holds, as one line.
std::string Holding(TolvaneGame &game) {
    Player *player = testkit::ThePlayer(game);
    if (!player) return "no player";
    std::ostringstream out;
    out << (player->GetCurrentWeapon() ? player->GetCurrentWeapon()->name : std::string("-")) << " shells "
        << player->GetAmmoCountForType(Shells) << " bullets " << player->GetAmmoCountForType(Bullets)
        << " shotgun magazine " << player->GetWeaponMagazineCount(1) << " minigun magazine "
        << player->GetWeaponMagazineCount(0);
    return out.str();
}

// What the bot's climb showed, looked at between passes.
struct Climb {
    bool coverOffered = false, tookCover = false, coverWithdrawn = false;
    bool grabbed = false, shookFree = false;
    std::set<int> checkpoints;
    int flames = 0;
    std::string heldAtCheckpoint3;
    int startPass = -1, coverPass = -1, grabPass = -1, grabberNearPass = -1;
    std::vector<HeadlessFrame> frames;
    std::vector<std::string> names;
};

const int kFirstPlayPass = 45;

void Watch(ShellHeadless &shell, Climb &climb, const testkit::TempDir &docs, const testkit::TempDir &kept, int pass) {
    // The frames drawn so far, taken while the game thread waits.
    while (climb.frames.size() < shell.Frames().size())
        climb.frames.push_back(testkit::Shrink(shell.Frames()[climb.frames.size()]));
    TolvaneGame *game = testkit::Game();
    if (!game || game->GetFrontEnd().GetLevelName() != "level4" || game->GetFrontEnd().GetLoadScreen().enabled) return;
    Player *player = testkit::ThePlayer(*game);
    if (!player) return;
    auto capture = [&](int at, const char *name) {
        shell.CaptureFrame(at);
        climb.names.push_back(name);
    };
    if (climb.startPass < 0 && pass >= kFirstPlayPass) {
        climb.startPass = pass;
        int flames = 0;
        for (const auto &entry : game->GetObjectManager().objects.pairs)
            if (entry.second && entry.second->className == "AmbientModel") ++flames;
        climb.flames = flames;
        // Faded in, the opening caption still up.
        capture(pass + 40, "level4_start");
    }
    const bool inCover = game->GetWorld().Client().GetRailCamera().IsInCover();
    if (player->coverOfferCount > 0 && !climb.coverOffered) {
        climb.coverOffered = true;
        climb.coverPass = pass;
        capture(pass + 24, "level4_cover");
    }
    if (climb.coverOffered && inCover) climb.tookCover = true;
    if (climb.coverOffered && player->coverOfferCount == 0 && !inCover) climb.coverWithdrawn = true;
    // The quick zombie at its long arm's length, about to seize the player.
    if (climb.grabberNearPass < 0)
        if (const Monster *grabber = dynamic_cast<const Monster *>(game->GetObjectManager().Get("zombie_grabber").get())) {
            const Vector3 d = grabber->BodyCentre() - game->GetWorld().Client().GetRailCamera().Position();
            if (std::sqrt(d.x * d.x + d.z * d.z) < 120.0f) {
                climb.grabberNearPass = pass;
                capture(pass + 1, "level4_grab");
            }
        }
    if (!player->constrictorName.empty() && !climb.grabbed) {
        climb.grabbed = true;
        climb.grabPass = pass;
    }
    if (climb.grabbed && player->constrictorName.empty() && player->dead == 0) climb.shookFree = true;
    const int checkpoint = int(game->GetWorld().InPlay().levelCheckpoint);
    if (checkpoint == 3 && !climb.checkpoints.count(3)) {
        // Kept aside before the statistics screen saves the next level's start over it.
        std::error_code error;
        std::filesystem::copy_file(docs.File("checkpoint"), kept.File("checkpoint"), error);
        climb.heldAtCheckpoint3 = Holding(*game);
    }
    if (checkpoint >= 2) climb.checkpoints.insert(checkpoint);
}

TEST(Level4Plays, ACadetClimbsToTheTopThroughCoverAndAGrabAndResumesAtTheLastCheckpoint) {
    testkit::TempDir docs, kept;
    Climb climb;
    testkit::BotOptions options;
    options.level = "level4";
    options.difficulty = "cadet";
    options.dodge = true;  // the bot answers a cover offer as it answers a dodge
    options.documents = docs.Path();
    options.passes = 30 * 60 * 5;
    options.more = [&](ShellHeadless &shell) {
        for (int pass = 1; pass < options.passes; ++pass)
            shell.AddCall(pass, [&, pass] { Watch(shell, climb, docs, kept, pass); });
    };
    // The quick zombie is let come until it has seized the player once:
    // quick hands shoot it down before it closes.
    options.spares = [&](const Monster &monster) { return monster.name == "zombie_grabber" && !climb.grabbed; };
    std::string lines;
    const testkit::BotReport report = testkit::PlayBotPrinting(options, lines);
    std::printf("level4 on cadet: statistics at pass %d, lowest health %d, %d of %d shots hit, "
                "%d cover/dodge taps, %d shakes, %d pickup taps, items %d / %d, secrets %d / %d; cover at %d, grab at %d; "
                "%s\n",
                report.statsPass, report.lowestHealth, report.shotsHit, report.shotsFired,
                report.dodges, report.shakes, report.pickupTaps, report.itemsTaken, report.itemsTotal,
                report.secretsTaken, report.secretsTotal, climb.coverPass, climb.grabPass,
                testkit::SightFigures(report).c_str());
    EXPECT_GE(report.statsPass, 0) << "no statistics screen in " << report.passesRun << " passes; lowest health "
                                   << report.lowestHealth << ", left alive: " << report.aliveAtEnd;
    EXPECT_EQ(report.deaths, 0);
    testkit::ExpectNothingFromOutOfSight(report);
    EXPECT_EQ(testkit::FaultLines(lines), "");
    // A flame on every brazier, drawn as billboards.
    EXPECT_EQ(climb.flames, 31);
    EXPECT_TRUE(climb.coverOffered);
    EXPECT_TRUE(climb.tookCover);
    EXPECT_TRUE(climb.coverWithdrawn);
    EXPECT_TRUE(climb.grabbed);
    EXPECT_TRUE(climb.shookFree);
    EXPECT_EQ(climb.checkpoints, (std::set<int>{2, 3}));

    ASSERT_EQ(climb.frames.size(), climb.names.size());
    for (size_t i = 0; i < climb.frames.size(); ++i) testkit::ExpectLikeReference(climb.frames[i], climb.names[i]);

    // The checkpoint of the fourth landing, loaded into a fresh game.
    CheckpointSaveData saved;
    ASSERT_TRUE(testkit::ReadCheckpointIn(kept.Path(), saved)) << "no checkpoint 3 was saved";
    EXPECT_EQ(saved.mapName, "level4");
    EXPECT_EQ(saved.checkpointNumber, 3.0f);
    bool resumed = false, earlierFightsGone = false, summitAhead = false;
    float railAtResume = -1.0f, railLater = -1.0f;
    std::string heldAfterResume;
    // From the main menu, as its Resume does.
    testkit::Recording rec = testkit::StillRecording(std::string(), 300, testkit::kOnlyCaptures);
    rec.documents = kept.Path();
    rec.more = [&](ShellHeadless &shell) {
        shell.AddCall(60, [] {
            if (TolvaneGame *game = testkit::Game()) game->GetLoader().DeferLoadCheckpoint(false);
        });
        for (int pass = 61; pass < rec.passes; ++pass)
            shell.AddCall(pass, [&, pass] {
                TolvaneGame *game = testkit::Game();
                if (!game || game->GetFrontEnd().GetLevelName() != "level4") return;
                testkit::StartWhenLoaded(*game, "level4");
                if (game->GetFrontEnd().GetLoadScreen().enabled || game->GetWorld().InPlay().levelSetupInProgress || !testkit::ThePlayer(*game)) return;
                if (!resumed) {
                    resumed = true;
                    railAtResume = testkit::RailPosition(*game);
                    earlierFightsGone = !testkit::Exists(*game, "t_stair_court") && !testkit::Exists(*game, "t_stair_guard") &&
                                        !testkit::Exists(*game, "t_stair_grab") && !testkit::Exists(*game, "t_stair_guards");
                    summitAhead = testkit::Exists(*game, "t_stair_summit");
                    heldAfterResume = Holding(*game);
                }
                if (pass == rec.passes - 1) railLater = testkit::RailPosition(*game);
            });
    };
    testkit::PlayRecording(rec);
    ASSERT_TRUE(resumed);
    EXPECT_NEAR(railAtResume, saved.railPosition, 0.5f);
    EXPECT_GT(railLater, railAtResume) << "the climb goes on from the checkpoint";
    EXPECT_TRUE(earlierFightsGone);
    EXPECT_TRUE(summitAhead);
    EXPECT_EQ(heldAfterResume, climb.heldAtCheckpoint3);
}

// On Trooper the guards and zombies hit twice as hard; a player who takes
// the cover offered still reaches the top alive.
TEST(Level4Plays, ATrooperClimbsToTheTopAlive) {
    testkit::BotOptions options;
    options.level = "level4";
    options.difficulty = "trooper";
    options.passes = 30 * 60 * 5;
    std::string lines;
    const testkit::BotReport report = testkit::PlayBotPrinting(options, lines);
    testkit::PrintRide(options, report);
    EXPECT_GE(report.statsPass, 0) << "lowest health " << report.lowestHealth << ", left alive: " << report.aliveAtEnd;
    EXPECT_EQ(report.deaths, 0);
    testkit::ExpectNothingFromOutOfSight(report);
    EXPECT_EQ(testkit::FaultLines(lines), "");
}

TEST(Level4Challenge, TheBotPassesSteadyClimbOnCadetAndItIsSavedAsPassed) {
    testkit::BotOptions options;
    options.passes = 30 * 60 * 5;
    testkit::ExpectPassedAndSaved(testkit::PlayChallenge("Steady Climb", options), "Steady Climb", "level4");
}

}  // namespace
