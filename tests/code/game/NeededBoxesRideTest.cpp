// The boxes of ammunition a player runs dry by stay in reach of a finger as
// the ride moves on past them. Each level is ridden headless by a player who
// cannot die, with every gun he holds kept dry (nothing loaded, nothing
// carried: each box of ammunition is needed) and every monster put down the
// moment it comes, so the ride moves on past each box as soon as it may.
// Every frame, each box named is judged as the boxes' check of the rides
// judges it (kit/RideFrames.h): once shown three quarters clear, it goes on
// showing three quarters of what of it lies on the screen clear of the HUD,
// the monsters and the world, in both button layouts, until the ride carries
// it more than half past the screen's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Target/desktop/ShellPlatform.h"
#include "Target/desktop/ShellSignals.h"
#include "Engine/Camera.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/AmmoType.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/RideFrames.h"
#include "kit/ScreenShare.h"
#include "kit/TempDir.h"

namespace {

// Farther than this a box is a speck in the fog.
const float kBoxReach = 1024.0f;
const char *const kLayouts[2] = {"shipped", "swapped"};

// A box's least share clear once it had shown, per layout (1: never judged).
struct Judged {
    bool shown[2] = {false, false}, everShown[2] = {false, false};
    float worst[2] = {1.0f, 1.0f};
    std::string where[2];
};

struct DryRide {
    std::map<std::string, Judged> boxes;
    bool ended = false;
    int passes = 0;
};

DryRide RideDry(const std::string &level, const std::vector<std::string> &names) {
    DryRide ride;
    testkit::TempDir docs;
    testkit::Recording rec = testkit::LevelRide(level, 30 * 60 * 6, docs.Path());
    int nextTap = 0;
    rec.onGameThread = [&](int pass) {
        TolvaneGame *game = testkit::Game();
        if (!game || game->GetFrontEnd().GetLevelName() != level || game->GetFrontEnd().GetLoadScreen().enabled ||
            game->GetWorld().InPlay().levelSetupInProgress || game->GetWorld().IsCinematicRunning())
            return;
        Player *player = testkit::ThePlayer(*game);
        if (!player || !player->ShouldTestInput() || player->GetUIName() == "StatsScreen") return;
        TolvaneCamera &camera = game->GetWorld().Client().GetRailCamera();
        if (!player->constrictorName.empty() || camera.GetDodgeEffectFrac() != 1.0f || camera.IsInCover()) return;
        std::vector<GameObject *> boxes;
        for (const std::string &name : names)
            if (const boost::shared_ptr<GameObject> box = game->GetObjectManager().Get(name))
                if (box->drawEnabled) {
                    // Farther, or behind the eye, it is no target for a finger yet.
                    const Vector3 to = box->transform.position - camera.Position();
                    if (to.Length() <= kBoxReach && to.Dot(game->GetViewCamera()->Fwd()) > 0.0f)
                        boxes.push_back(box.get());
                    else
                        ride.boxes[box->name].shown[0] = ride.boxes[box->name].shown[1] = false;
                }
        if (boxes.empty()) return;
        const std::vector<std::vector<testkit::ScreenShare>> shares = testkit::MeasureInBothLayouts(*game, boxes);
        for (int layout = 0; layout < 2; ++layout)
            for (size_t i = 0; i < boxes.size(); ++i) {
                const testkit::ScreenShare &s = shares[size_t(layout)][i];
                Judged &judged = ride.boxes[boxes[i]->name];
                if (s.onScreenPixels == 0 || 2 * s.onScreenPixels < s.unoccludedPixels) {
                    judged.shown[layout] = false;
                    continue;
                }
                // What a finger reaches: the gun takes no touch.
                const int underGunAlone = s.visiblePixels + s.underHudPixels - s.clearOfWorldPixels;
                const float clear = float(s.visiblePixels + underGunAlone) / float(s.onScreenPixels);
                if (!judged.shown[layout]) {
                    judged.shown[layout] = clear >= testkit::kNeededBoxShows;
                    judged.everShown[layout] = judged.everShown[layout] || judged.shown[layout];
                    continue;
                }
                if (clear < judged.worst[layout]) {
                    judged.worst[layout] = clear;
                    char at[160];
                    std::snprintf(at, sizeof at, "pass %d, the eye at (%.0f, %.0f, %.0f), %d under the HUD", pass,
                                  double(camera.Position().x), double(camera.Position().y),
                                  double(camera.Position().z), s.underHudPixels - underGunAlone);
                    judged.where[layout] = at;
                }
            }
    };
    testkit::PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
        Player *player = testkit::RideToPlay(shell, level, false, pass, nextTap);
        if (!player) return;
        TolvaneGame *game = testkit::Game();
        ride.passes = pass;
        if (player->GetUIName() == "StatsScreen") {
            ride.ended = true;
            RequestShellTermination(true);
            return;
        }
        player->godMode = true;
        for (AmmoType kind : {Shells, Bullets, Cells}) player->SetAmmoCountForType(kind, 0);
        for (const boost::shared_ptr<Weapon> &weapon : player->weapons)
            if (weapon) weapon->SetMagazineCount(0);
        game->GetWorld().KillEnemiesCheat();
    });
    return ride;
}

struct Stretch {
    const char *level;
    std::vector<std::string> boxes;
};

class NeededBoxesRide : public ::testing::TestWithParam<Stretch> {};

TEST_P(NeededBoxesRide, EachStaysThreeQuartersClearAsTheRideMovesOn) {
    const Stretch &stretch = GetParam();
    const DryRide ride = RideDry(stretch.level, stretch.boxes);
    ASSERT_TRUE(ride.ended) << "no statistics screen in " << ride.passes << " passes";
    for (const std::string &name : stretch.boxes) {
        const auto it = ride.boxes.find(name);
        ASSERT_NE(it, ride.boxes.end()) << name << " never came into view";
        for (int layout = 0; layout < 2; ++layout) {
            std::printf("BOX | %s | %s, %s | %s, worst %.2f %s\n", stretch.level, name.c_str(), kLayouts[layout],
                        it->second.everShown[layout] ? "shown" : "never shown", double(it->second.worst[layout]),
                        it->second.where[layout].c_str());
            EXPECT_TRUE(it->second.everShown[layout]) << name << ", " << kLayouts[layout] << ": never three quarters clear";
            EXPECT_GE(it->second.worst[layout], testkit::kNeededBoxShows)
                << name << ", " << kLayouts[layout] << ": " << it->second.where[layout];
        }
    }
}

// Each level a suite of its own, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(Level5, NeededBoxesRide, ::testing::Values(Stretch{"level5", {"pickup_bullets_5a"}}),
                         [](const ::testing::TestParamInfo<Stretch> &info) { return std::string(info.param.level); });

}  // namespace
