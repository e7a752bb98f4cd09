// Nothing hurts the player once the last fight is over (kit/EndBlows.h):
// level8's summit, its boss felled while both summit Zodevs stand swinging
// at the camera, keeps the player's health whole through the closing caption,
// its bars and the fade to the results.
#include <gtest/gtest.h>

#include <string>

#include "Engine/InputEvent.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/objects/Blow.h"
#include "code/game/player/Player.h"
#include "code/game/save/Settings.h"
#include "Target/desktop/ShellSignals.h"
#include "kit/EndBlows.h"
#include "kit/LevelPlay.h"

namespace {

const int kSecond = 30;
// Long enough into the boss's fight for the summit's Zodevs to have come up.
const int kBossFallsAfter = 8 * kSecond;

TEST(Level8Summit, NothingHurtsThePlayerFromTheBossFallToTheResults) {
    testkit::EndBlowWatch watch;
    int bossSeenAt = -1, bossFellAt = -1, resultsAt = -1, zodevsNear = 0;
    int healthAtFall = -1, healthAtResults = -1;
    bool placed = false;
    testkit::PlayProbed("level8", 30 * 90, [&](int pass, TolvaneGame &game) {
        if (pass == 1) SetHelpTextEnabled(false);
        Player *player = testkit::ThePlayer(game);
        if (!player || game.GetFrontEnd().GetLoadScreen().enabled || game.GetWorld().InPlay().levelSetupInProgress) {
            if (game.GetFrontEnd().GetLoadScreen().enabled) testkit::StartWhenLoaded(game, "level8");
            return;
        }
        watch.Look(game, pass);
        if (player->GetUIName() == "StatsScreen") {
            if (resultsAt < 0) {
                resultsAt = pass;
                healthAtResults = player->health;
            }
            RequestShellTermination(true);
            return;
        }
        if (!placed) {
            // Just below the summit's edge: the Zodevs and then the boss come.
            game.GetWorld().Client().GetRailCamera().JumpToNearestPoint(Vector3(0.0f, 264.0f, 1280.0f));
            placed = true;
            return;
        }
        if (!player->constrictorName.empty()) player->OnShake(EV_Shake());
        const boost::shared_ptr<GameObject> boss = game.GetObjectManager().Get("l8_boss");
        if (bossFellAt < 0) {
            // Whole until the boss falls, whatever the Zodevs did meanwhile.
            player->health = 100;
            if (boss && bossSeenAt < 0) bossSeenAt = pass;
            if (bossSeenAt >= 0 && pass - bossSeenAt >= kBossFallsAfter) {
                const Vector3 eye = game.GetWorld().Client().GetRailCamera().Position();
                zodevsNear = 0;
                for (const char *name : {"l8_zodev_1", "l8_zodev_2"}) {
                    const boost::shared_ptr<GameObject> zodev = game.GetObjectManager().Get(name);
                    if (zodev && zodev->GetHealth() > 0 && (zodev->transform.position - eye).Length() < 400.0f)
                        ++zodevsNear;
                }
                Properties blow = TakeDamagePayload(Blow(100000.0f));
                if (boss) boss->RecvMessage("TakeDamage", blow);
                bossFellAt = pass;
                healthAtFall = player->health;
            }
        }
    }, testkit::ProbedPlay{std::string(), {}, 1000000, nullptr});
    RequestShellTermination(false);
    ASSERT_GE(bossSeenAt, 0) << "the boss never rose";
    ASSERT_GE(bossFellAt, 0);
    EXPECT_EQ(zodevsNear, 2) << "both summit Zodevs were to stand at the camera as the boss fell";
    ASSERT_GE(resultsAt, 0) << "the results never showed";
    EXPECT_EQ(healthAtResults, healthAtFall) << "hurt between the boss's fall and the results";
    watch.ExpectNoneHurt();
    std::printf("%s", watch.Report().Summary().c_str());
}

}  // namespace
