// Level4's first fight (the court at the foot of the long stair) played by
// a player who fires all the time but aims a little over each monster's
// head: his crosshair sits on the monster's top and his shots miss, so the
// ride stays held. Every zombie of the court that he fairly sees on his
// screen (counted in drawn pixels) comes on and attacks him within a while,
// and none attacks from where he does not see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/monsters/Monster.h"
#include "code/game/player/Player.h"
#include "kit/BotPlay.h"
#include "kit/LevelPlay.h"
#include "kit/ScreenShare.h"

namespace {

const float kScreenW = 480.0f, kScreenH = 320.0f;
// Long enough for all three to walk up and wait their turns; short of the
// blows' toll on the player.
const int kPasses = 30 * 45;
// The longest a court zombie may stand on the screen, alive, without
// beginning an attack once it has come this near (passes: 15 s; the
// court's far end lies three times as far).
const int kLongestIdle = 30 * 15;
const float kNear = 300.0f;

bool OnScreen(const Vector2 &at) { return at.x >= 0.0f && at.x <= kScreenW && at.y >= 0.0f && at.y <= kScreenH; }

bool InCourt(const std::string &name) { return name.rfind("zombie_court_", 0) == 0; }

// Seen fairly, in drawn pixels: its torso's centre on the screen clear of the
// HUD, and at least half of what of it lies on the screen showing (not
// hidden behind the others fighting up close, say).
const float kFairlySeen = 0.5f;

class HighAim : public testkit::BotHands {
public:
    struct Watch {
        unsigned int begun = 0;
        int idleSince = -1;
        int longestIdle = 0;
        int passesOnScreen = 0;
    };
    std::map<std::string, Watch> court;

    void See(TolvaneGame &game, int pass) override {
        TolvaneCamera &camera = game.GetWorld().Client().GetRailCamera();
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
            if (!monster || !InCourt(monster->name)) continue;
            Watch &watch = court[monster->name];
            Vector2 at;
            const bool shown = monster->GetHealth() > 0 && monster->drawEnabled && !monster->IsHidden() &&
                               camera.Project(monster->BodyCentre(), at) && OnScreen(at) &&
                               fairlySeen[monster->name];
            // Walking in from the far end is coming on; the wait counts
            // once it has come near.
            const Vector3 off = monster->transform.position - camera.Position();
            const bool near = off.x * off.x + off.z * off.z < kNear * kNear;
            if (!shown || monster->attacksBegun != watch.begun || !near) {
                watch.begun = monster->attacksBegun;
                watch.idleSince = shown ? pass : -1;
                watch.passesOnScreen += shown;
                continue;
            }
            ++watch.passesOnScreen;
            if (watch.idleSince < 0) watch.idleSince = pass;
            watch.longestIdle = std::max(watch.longestIdle, pass - watch.idleSince);
        }
    }

    // What the player sees of each live court zombie, measured on the frame.
    std::map<std::string, bool> fairlySeen;
    void LookOnGameThread(TolvaneGame &game, int) override {
        fairlySeen.clear();
        std::vector<GameObject *> objects;
        std::vector<Vector3> torsos;
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            Monster *monster = dynamic_cast<Monster *>(entry.second.get());
            if (!monster || !InCourt(monster->name) || monster->GetHealth() <= 0 || !monster->drawEnabled ||
                monster->IsHidden())
                continue;
            objects.push_back(monster);
            torsos.push_back(monster->BodyCentre());
        }
        if (objects.empty()) return;
        const std::vector<testkit::ScreenShare> shares = testkit::Measure(game, objects, torsos);
        for (size_t i = 0; i < objects.size(); ++i)
            fairlySeen[objects[i]->name] = shares[i].pointClear && shares[i].screenShare >= kFairlySeen;
    }

    // Just over the head of the nearest live monster on the screen, fire held
    // once there.
    bool Aim(TolvaneGame &game, const Player &, int, Vector2 &move) override {
        TolvaneCamera &camera = game.GetWorld().Client().GetRailCamera();
        const Vector3 eye = camera.Position();
        float nearest = 1e30f;
        Vector2 goal;
        bool found = false;
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
            if (!monster || monster->GetHealth() <= 0 || !monster->drawEnabled || monster->IsHidden()) continue;
            const float radius = std::max(monster->headSphere.radius, 4.0f);
            const Vector3 over = monster->HeadCentre() + Vector3(0.0f, 2.5f * radius, 0.0f);
            Vector2 at;
            if (!camera.Project(over, at) || !OnScreen(at)) continue;
            const Vector3 d = over - eye;
            const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            if (distance < nearest) {
                nearest = distance;
                goal = at;
                found = true;
            }
        }
        if (!found) return false;
        const Vector2 aim = game.GetAimPoint();
        Vector2 step((goal.x - aim.x) * 0.35f, (goal.y - aim.y) * 0.35f);
        const float length = std::sqrt(step.x * step.x + step.y * step.y);
        if (length > 12.0f) step = Vector2(step.x * 12.0f / length, step.y * 12.0f / length);
        move = step;
        return std::hypot(goal.x - aim.x, goal.y - aim.y) < 20.0f;
    }

    const PickupItem *Reach(TolvaneGame &, int, Vector2 &) override { return nullptr; }
};

TEST(HighAimCourt, EveryZombieInViewComesOnAndAttacks) {
    auto hands = std::make_shared<HighAim>();
    testkit::BotOptions options = testkit::RideOptions("level4", testkit::Ride{"cadet", false}, kPasses);
    options.hands = hands;
    std::string lines;
    const testkit::BotReport report = testkit::PlayBotPrinting(options, lines);
    ASSERT_EQ(hands->court.size(), 3u) << "the court's three zombies";
    for (const auto &one : hands->court) {
        std::printf("%s: %u attacks begun, %d passes on the screen, longest idle there %d passes\n",
                    one.first.c_str(), one.second.begun, one.second.passesOnScreen, one.second.longestIdle);
        EXPECT_GT(one.second.passesOnScreen, 0) << one.first;
        EXPECT_GT(one.second.begun, 0u) << one.first << " never attacked";
        EXPECT_LE(one.second.longestIdle, kLongestIdle) << one.first << " stood on the screen without attacking";
    }
    EXPECT_EQ(report.kills, 0) << "every shot goes over the heads";
    testkit::ExpectNothingFromOutOfSight(report);
}

}  // namespace
