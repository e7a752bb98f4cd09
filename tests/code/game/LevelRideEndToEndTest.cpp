// "level1" ridden headless on Cadet, watched pass by pass: the camera stays
// inside the hall through dodges and hits (blows the ride gives now and
// then), a hit turns the view no further than the level's kick allows, the
// statistics screen comes when the rail ends (also after a checkpoint
// reload, which resumes the ride where the checkpoint was).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <lua.hpp>
#include <string>
#include <vector>

#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "code/game/level/MapFile.h"
#include "Math/MathDefs.h"
#include "System/SystemModuleFile.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/TolvaneGame.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/EndToEnd.h"
#include "kit/TempDir.h"
#include "Target/desktop/DesktopControls.h"
#include "kit/ActionKeys.h"

namespace {

// The level runs from a few passes after the loading screen's tap.
const int kLevelRuns = testkit::kStartLevelTapPass + 20;

TolvaneGame *Game() { return dynamic_cast<TolvaneGame *>(gGame); }

TolvaneCamera *RailCamera() {
    TolvaneClient *client = Game() ? &Game()->GetWorld().Client() : nullptr;
    return client ? &client->GetRailCamera() : nullptr;
}

bool RunLua(const std::string &code) {
    TolvaneGameScript *script = Game() ? Game()->GetWorld().GetGameScript() : nullptr;
    return script && luaL_dostring(script->GetState(), code.c_str()) == 0;
}

// A script global as a number; -1 when it is not one (quietly: the level may
// not have set it yet).
float LuaNumber(const std::string &name) {
    TolvaneGameScript *script = Game() ? Game()->GetWorld().GetGameScript() : nullptr;
    float value = -1.0f;
    if (script && RunLua("TEST_PEEK = tonumber(" + name + ") or -1")) script->GetGlobal("TEST_PEEK", value);
    return value;
}

// Stands in for a player who fights back: the ride, not the fight, is watched.
const char *const kTopUpHealth = "game:SetPlayerHealth(100)";

// The level ends from a trigger a few frames short of the rail's last.
const int kEndFramesShort = 5;

// Flags the level's results (the statistics screen) in the script state.
const char *const kWatchResults =
    "RIDE_ENDED = 0\n"
    "local show = StatsScreen_Show\n"
    "function StatsScreen_Show(partime) RIDE_ENDED = 1 show(partime) end\n";

struct Box {
    Vector3 min, max;
    bool Holds(const Vector3 &p) const {
        return p.x > min.x && p.x < max.x && p.y > min.y && p.y < max.y && p.z > min.z && p.z < max.z;
    }
};

// The bounds of everything the level's map draws: the hall's own walls.
bool HallBounds(Box &box) {
    if (!gFile) return false;
    int size = 0;
    void *data = gFile->LoadFile("level1.map", &size);
    if (!data) return false;
    MapFileData map;
    const bool read = ReadMapFile(static_cast<unsigned char *>(data), size_t(size), 0, "level1.map", map);
    gFile->FreeFile(data);
    if (!read || map.vertices.empty()) return false;
    const VertexPosClrTex &first = map.vertices[0];
    box.min = box.max = Vector3(first.x, first.y, first.z);
    for (const VertexPosClrTex &v : map.vertices) {
        box.min = Vector3(std::min(box.min.x, v.x), std::min(box.min.y, v.y), std::min(box.min.z, v.z));
        box.max = Vector3(std::max(box.max.x, v.x), std::max(box.max.y, v.y), std::max(box.max.z, v.z));
    }
    return true;
}

float DegreesBetween(Vector3 a, Vector3 b) {
    a.Normalize();
    b.Normalize();
    const float c = std::max(-1.0f, std::min(1.0f, a.Dot(b)));
    return std::acos(c) * TOLVANE_M_RAD2DEG;
}

// Passes between two blows the ride gives the player.
const int kBlowEvery = 300;

// A blow on the player as a monster's lands, kicking his view.
void HitThePlayer() {
    boost::shared_ptr<GameObject> player = gGame ? gGame->GetPlayer().lock() : nullptr;
    if (!player) return;
    Properties blow;
    blow.Set<float>("damage", 5.0f);
    blow.Set("attacker", std::string("the ride"));
    player->RecvMessage("TakeDamage", blow);
}

// What a player who never aims does to get through: taps (the hall's door
// waits for one), shakes a grabber off and dodges whatever is offered.
void KeepTheRideGoing(ShellHeadless &shell, int from, int to) {
    for (int pass = from; pass < to; pass += 6) {
        shell.AddKey(pass, testkit::KeyFor(testkit::kEvadeAction), true);
        shell.AddKey(pass + 1, testkit::KeyFor(testkit::kEvadeAction), false);
        shell.AddKey(pass + 3, DesktopControls::kShakeKey, true);
        shell.AddKey(pass + 4, DesktopControls::kShakeKey, false);
    }
}

void TapEvery(testkit::Recording &rec, int from, int to, int every) {
    for (int pass = from; pass < to; pass += every) rec.presses.push_back({pass, 240, 24});
}

// One whole ride, shared by the tests below.
struct Ride {
    bool played = false;
    bool boundsRead = false;
    Box hall;
    int lastFrame = 0;
    std::vector<Vector3> positions;
    int dodgePasses = 0;
    int kickPasses = 0;
    float largestKickTurn = 0.0f;
    float kickBound = 0.0f;
    float railAtEnd = -1.0f;
    int endedPass = -1;
};

const int kRidePasses = 2700;

const Ride &PlayedRide() {
    static Ride ride;
    if (ride.played) return ride;
    ride.played = true;
    testkit::TempDir docs;
    testkit::Recording rec = testkit::StillRecording("level1", kRidePasses);
    rec.documents = docs.Path();
    TapEvery(rec, kLevelRuns + 200, kRidePasses - 200, 90);
    auto look = [&] {
        TolvaneCamera *camera = RailCamera();
        if (!camera || !camera->path) return;
        if (!ride.boundsRead) {
            ride.boundsRead = HallBounds(ride.hall);
            RunLua(kWatchResults);
            ride.lastFrame = int(camera->path->GetNumFrames()) - 1;
            float x = 0, y = 0, z = 0;
            TolvaneGameScript *script = Game()->GetWorld().GetGameScript();
            script->GetGlobal("SlashKickMaxX", x);
            script->GetGlobal("SlashKickMaxY", y);
            script->GetGlobal("SlashKickMaxZ", z);
            // The kick is added to a forward direction a unit long, and the
            // view settles at most where the kick points.
            ride.kickBound = std::atan(Vector3(x, y, z).Length()) * TOLVANE_M_RAD2DEG;
        }
        if (ride.endedPass >= 0) return;
        ride.positions.push_back(camera->Position());
        if (camera->GetDodgeEffectFrac() < 1.0f) ++ride.dodgePasses;
        if (camera->GetSlashEffectFrac() < 1.0f) {
            ++ride.kickPasses;
            ride.largestKickTurn = std::max(ride.largestKickTurn, DegreesBetween(camera->Fwd(), camera->FwdNoOffset()));
        }
        if (int(ride.positions.size()) % 60 == 0) RunLua(kTopUpHealth);
        // A blow now and then, wherever the ride is: the monsters strike only
        // from where the player sees them, and this one never aims at them.
        if (int(ride.positions.size()) % kBlowEvery == kBlowEvery / 2) HitThePlayer();
        if (LuaNumber("RIDE_ENDED") == 1.0f) {
            ride.endedPass = int(ride.positions.size());
            ride.railAtEnd = camera->railPosition;
        }
    };
    rec.more = [&](ShellHeadless &shell) {
        for (int pass = kLevelRuns; pass < kRidePasses; ++pass) shell.AddCall(pass, look);
        KeepTheRideGoing(shell, kLevelRuns + 200, kRidePasses);
    };
    testkit::PlayRecording(rec);
    return ride;
}

TEST(LevelRideEndToEnd, DodgesAndHitsKeepTheCameraInsideTheHall) {
    const Ride &ride = PlayedRide();
    ASSERT_TRUE(ride.boundsRead);
    // The hall is far wider than a dodge and taller than the eye.
    EXPECT_GT(ride.hall.max.x - ride.hall.min.x, 8 * 32.0f);
    EXPECT_GT(ride.hall.max.y - ride.hall.min.y, 2 * 56.0f);
    ASSERT_FALSE(ride.positions.empty());
    EXPECT_GT(ride.dodgePasses, 0) << "no dodge was made";
    EXPECT_GT(ride.kickPasses, 0) << "the player was never hit";
    int outside = 0;
    for (const Vector3 &p : ride.positions)
        if (!ride.hall.Holds(p) && ++outside < 5)
            ADD_FAILURE() << "outside at " << p.x << " " << p.y << " " << p.z << " hall " << ride.hall.min.x << " "
                          << ride.hall.min.y << " " << ride.hall.min.z << " .. " << ride.hall.max.x << " "
                          << ride.hall.max.y << " " << ride.hall.max.z;
    EXPECT_EQ(outside, 0);
}

TEST(LevelRideEndToEnd, AHitTurnsTheViewNoFurtherThanTheKick) {
    const Ride &ride = PlayedRide();
    ASSERT_GT(ride.kickPasses, 0) << "the player was never hit";
    ASSERT_GT(ride.kickBound, 0.0f);
    EXPECT_LT(ride.kickBound, 20.0f);
    // One degree for the crosshair's sway, which is at the centre here.
    EXPECT_LE(ride.largestKickTurn, ride.kickBound + 1.0f);
}

TEST(LevelRideEndToEnd, TheStatisticsScreenComesWhenTheRailEnds) {
    const Ride &ride = PlayedRide();
    ASSERT_GE(ride.endedPass, 0) << "the level never ended";
    EXPECT_GE(ride.railAtEnd, float(ride.lastFrame - kEndFramesShort));
}

// Saved where the level saves it (its first zombie down), then reloaded: the
// ride goes on from there, without the opening caption or that zombie, and
// still ends with the rail.
TEST(LevelRideEndToEnd, ACheckpointReloadResumesTheRideWhereItWasSaved) {
    testkit::TempDir docs;
    const int save = kLevelRuns + 560, reload = save + 30, passes = 2800;
    testkit::Recording rec = testkit::StillRecording("level1", passes);
    rec.documents = docs.Path();
    TapEvery(rec, kLevelRuns + 200, passes - 200, 90);
    float savedRail = -1.0f, resumedRail = -1.0f, railAtEnd = -1.0f;
    int lastFrame = 0, resumedPass = -1, endedPass = -1;
    bool hallZombieAfter = true, captionAfter = true, watching = false;
    rec.more = [&](ShellHeadless &shell) {
        shell.AddCall(save, [&] {
            TolvaneCamera *camera = RailCamera();
            ASSERT_TRUE(camera);
            ASSERT_TRUE(RunLua("Monsters_HallClear()"));
            savedRail = camera->railPosition;
            lastFrame = int(camera->path->GetNumFrames()) - 1;
        });
        shell.AddCall(reload, [] { ASSERT_TRUE(RunLua("game:LoadCheckpoint()")); });
        for (int pass = reload + 1; pass < passes; ++pass)
            shell.AddCall(pass, [&, pass] {
                TolvaneCamera *camera = RailCamera();
                if (!camera || !camera->path || !Game()->GetWorld().GetGameScript()) return;
                // The reloaded level's script: until then the old one runs on.
                if (!watching) {
                    if (LuaNumber("RESUME_WATCHED") == 1.0f) return;
                    float checkpoint = 0.0f;
                    if (!Game()->GetWorld().GetGameScript()->GetGlobal("LEVEL_CHECKPOINT", checkpoint) || checkpoint < 2.0f ||
                        gGame->IsLevelLoading())
                        return;
                    watching = RunLua(std::string(kWatchResults) + "RESUME_WATCHED = 1\n");
                    resumedRail = camera->railPosition;
                    resumedPass = pass;
                    hallZombieAfter = bool(gGame->GetObjectManager().Get("zombie_hall"));
                    return;
                }
                // The opening caption would hold play time still by now.
                if (pass == resumedPass + 30) captionAfter = !Game()->ShouldAdvanceGameTime();
                if ((pass - resumedPass) % 60 == 0) RunLua(kTopUpHealth);
                if (endedPass < 0 && LuaNumber("RIDE_ENDED") == 1.0f) {
                    endedPass = pass;
                    railAtEnd = camera->railPosition;
                }
            });
        KeepTheRideGoing(shell, kLevelRuns + 200, passes);
    };
    testkit::PlayRecording(rec);
    ASSERT_GT(savedRail, 10.0f) << "the checkpoint was saved before the ride had gone anywhere";
    ASSERT_GE(resumedPass, 0) << "the checkpoint was never reloaded";
    // The camera ticks once when it takes the rail position back.
    EXPECT_NEAR(resumedRail, savedRail, 1.0f);
    EXPECT_FALSE(hallZombieAfter);
    EXPECT_FALSE(captionAfter);
    ASSERT_GE(endedPass, 0) << "the resumed level never ended";
    EXPECT_GE(railAtEnd, float(lastFrame - kEndFramesShort));
}

// The far end's checkpoint is where a resumed ride starts without the
// fiends: a player who leaves them standing has it saved only once the last
// of them is down, never while one still throws at him (here none falls,
// and none is saved); one who brings them down has it saved.
TEST(LevelRideEndToEnd, TheFarEndIsSavedOnlyWithNoFiendStanding) {
    for (const bool fight : {false, true}) {
        SCOPED_TRACE(fight ? "the fiends brought down" : "the fiends left standing");
        testkit::TempDir docs;
        const int passes = 2400;
        testkit::Recording rec = testkit::StillRecording("level1", passes, testkit::kOnlyCaptures);
        rec.documents = docs.Path();
        TapEvery(rec, kLevelRuns + 200, passes - 200, 90);
        rec.more = [&](ShellHeadless &shell) { KeepTheRideGoing(shell, kLevelRuns + 200, passes); };
        int arrived = -1, savedWithOneStanding = 0, farEndSaved = -1, cameFarEnd = -1;
        testkit::PlayLooking(rec, [&](ShellHeadless &, int pass) {
            TolvaneCamera *camera = RailCamera();
            if (!Game() || !camera || pass < kLevelRuns) return;
            if (pass % 60 == 0) RunLua(kTopUpHealth);
            int standing = 0;
            for (const char *name : {"fiend_1", "fiend_2", "fiend_3"}) {
                boost::shared_ptr<GameObject> fiend = gGame->GetObjectManager().Get(name);
                if (!fiend) continue;
                if (arrived < 0) arrived = pass;
                // The fight stands in for a player who brings them down once they show.
                if (fight && pass > arrived + 200) RunLua(std::string("game:Get('") + name + "'):Message('TakeDamage', { damage = 1000, isFromExplosion = true })");
                standing += fiend->GetHealth() > 0;
            }
            if (cameFarEnd < 0 && gGame->GetObjectManager().Get("zombie_far_1")) cameFarEnd = pass;
            if (farEndSaved < 0 && Game()->GetWorld().GetLevelCheckpoint() >= 3.0f) {
                farEndSaved = pass;
                savedWithOneStanding = standing;
            }
        });
        ASSERT_GE(arrived, 0) << "the fiends never came";
        ASSERT_GE(cameFarEnd, 0) << "the ride never reached the far end";
        EXPECT_EQ(savedWithOneStanding, 0) << "saved with fiends standing";
        if (fight) {
            EXPECT_GE(farEndSaved, 0) << "never saved with the fiends down";
        } else {
            EXPECT_LT(farEndSaved, 0) << "saved with the fiends left standing";
        }
    }
}

}  // namespace
