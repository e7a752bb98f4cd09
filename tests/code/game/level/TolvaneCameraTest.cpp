/*
 * Runs TolvaneCamera tick by tick along short rails made in memory and checks its position, angles
 * and effect timings. MakePath sends points through the byte format that CameraAnim loads, and
 * SetAnim hands the camera a pointer, so each path is declared before its camera and outlives it.
 * TicksUntil measures how long an effect lasts. Tests that compare exact offsets mostly switch
 * view bob off first, so that only the effect under test moves the camera. GameDouble stands in
 * for the game where the aim point or the player matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Engine/CameraAnim.h"
#include "Game/GameObject.h"
#include "code/game/level/TolvaneCamera.h"
#include "formats/GeometryFiles.h"
#include "kit/GameDouble.h"

using formats::PathKey;

namespace {

CameraAnim MakePath(const std::vector<Vector3> &points) {
    std::vector<PathKey> keys;
    // The rotation is the same in every key, so the points alone shape the rail.
    for (const Vector3 &p : points) keys.push_back({p.x, p.y, p.z, 0, 0, 0, 1});
    std::vector<uint8_t> bytes = formats::CameraPathBlock(keys);
    CameraAnim path;
    path.Load(bytes.data(), bytes.size());
    return path;
}

// Frames every 10 units along +X.
CameraAnim StraightPath(int frames) {
    std::vector<Vector3> points;
    for (int i = 0; i < frames; ++i) points.push_back(Vector3(10.0f * i, 0, 0));
    return MakePath(points);
}

// Ticks until done() holds; the count, or -1 after 1000.
int TicksUntil(TolvaneCamera &camera, const std::function<bool()> &done) {
    // The camera ticks before the condition is asked, so the answer is at least 1 even when the
    // condition already held.
    for (int n = 1; n <= 1000; ++n) {
        camera.Tick();
        if (done()) return n;
    }
    return -1;
}

float DegreesBetween(Vector3 a, Vector3 b) {
    a.Normalize();
    b.Normalize();
    // Rounding can lift the dot product of two equal unit vectors just above 1, where acos gives
    // NaN; the min prevents that. Both vectors arrive by value, so normalizing them leaves the
    // caller's untouched.
    return std::acos(std::min(1.0f, a.Dot(b))) / TOLVANE_M_DEG2RAD;
}

// Subscribes to its own LookAtDone event and counts the arrivals, which lets a test see each time
// the camera reports to the player. The event is added before it is subscribed to.
class Player : public GameObject {
public:
    explicit Player(Properties &p) : GameObject(p) {
        AddEvent("LookAtDone");
        lookAtDone.Subscribe(this, "LookAtDone", EventClient<Properties>::Handler(this, &Player::OnLookAtDone));
    }
    void OnFrameTick() override {}
    void OnLookAtDone(Properties &) { ++done; }
    EventClient<Properties> lookAtDone;
    int done = 0;
};

}  // namespace

TEST(TolvaneCamera, RailStopsTwoFramesBeforeItsEnd) {
    CameraAnim ten = StraightPath(10), two = StraightPath(2);
    TolvaneCamera camera;
    camera.SetAnim(&ten);
    // Setting both speeds alike skips the easing, so the rail advances a whole frame a tick from
    // the start.
    camera.speed = camera.targetSpeed = 1.0f;
    for (int i = 0; i < 50; ++i) camera.Tick();
    // Ten frames are numbered 0 to 9 and the rail halts at 10 - 2 = 8, which is x = 80. With two
    // frames the same rule gives 0, so that camera never leaves the start.
    EXPECT_EQ(camera.railPosition, 8.0f);
    EXPECT_NEAR(camera.PositionNoOffset().x, 80.0f, 1e-4);

    camera.SetAnim(&two);
    camera.speed = camera.targetSpeed = 1.0f;
    for (int i = 0; i < 10; ++i) camera.Tick();
    EXPECT_EQ(camera.railPosition, 0.0f);
}

TEST(TolvaneCamera, SpeedEasesAndCoverHoldsTheRail) {
    CameraAnim path = StraightPath(100);
    TolvaneCamera camera;
    camera.SetAnim(&path);
    camera.SetSpeed(0.5f, 0.0f);
    // An ease of 0 passed to SetSpeed ends up as 0.1; taken literally it would never let the speed
    // change.
    EXPECT_EQ(camera.speedEase, 0.1f);
    camera.Tick();
    // Each tick closes a tenth of the gap: 0.5 * 0.1 = 0.05, then 0.45 * 0.1 = 0.045.
    EXPECT_FLOAT_EQ(camera.speed, 0.05f);
    camera.Tick();
    EXPECT_FLOAT_EQ(camera.speed, 0.05f + 0.045f);
    // After two ticks the rail has moved only 0.05, because a tick moves by the speed it began
    // with and eases afterwards; the first tick moved by 0.
    EXPECT_FLOAT_EQ(camera.railPosition, 0.05f);

    camera.StartCoverEffect();
    const float held = camera.railPosition, heldSpeed = camera.speed;
    for (int i = 0; i < 5; ++i) camera.Tick();
    camera.StopCoverEffect();
    // The 0.00001 the start left is still there after five steps back.
    EXPECT_EQ(TicksUntil(camera, [&] { return !camera.IsInCover(); }), 6);
    // Rail and speed are both frozen until cover has fully ended, so the ride resumes exactly
    // where it stopped.
    EXPECT_EQ(camera.railPosition, held);
    EXPECT_EQ(camera.speed, heldSpeed);
    camera.Tick();
    EXPECT_GT(camera.railPosition, held);
}

TEST(TolvaneCamera, CoverMovesTowardTheCoverPointAndNeedsARail) {
    CameraAnim path = StraightPath(10);
    TolvaneCamera camera;
    camera.SetAnim(&path);
    camera.SetViewBobActive(false);
    camera.SetCoverPos(Vector3(0, 0, 20));
    camera.StartCoverEffect();
    // The fraction grows by about a fifteenth a tick, and at 1 the camera's z is that of the cover
    // point.
    EXPECT_EQ(TicksUntil(camera, [&] { return camera.coverFrac == 1.0f; }), 15);
    EXPECT_NEAR(camera.Position().z, 20.0f, 1e-3);

    TolvaneCamera noRail;
    noRail.SetViewBobActive(false);
    noRail.SetCoverPos(Vector3(0, 0, 20));
    noRail.StartCoverEffect();
    for (int i = 0; i < 20; ++i) noRail.Tick();
    // Without a rail the cover state still switches on, but the position gets no cover offset.
    EXPECT_TRUE(noRail.IsInCover());
    EXPECT_EQ(noRail.Position().z, noRail.PositionNoOffset().z);
}

TEST(TolvaneCamera, EffectDurations) {
    TolvaneCamera camera;
    // Equal minimum and maximum leave no spread in the kick.
    camera.SetSlashKickMinMax(Vector3(1, 1, 1), Vector3(1, 1, 1));
    camera.StartSlashEffect(Vector3(0, 1, 0));
    // The 1 taken off is the tick on which the effect is found to be over, so 17 is the number of
    // ticks it was still on. The dodge and zoom counts below work the same way.
    EXPECT_EQ(TicksUntil(camera, [&] { return !camera.slashOn; }) - 1, 17);
    EXPECT_EQ(camera.GetSlashEffectFrac(), 1.0f);
    EXPECT_EQ(camera.slashNarrowing, 0.0f);

    camera.StartDodgeEffect(1.0f);
    EXPECT_EQ(TicksUntil(camera, [&] { return !camera.dodgeOn; }) - 1, 20);
    camera.StartDodgeEffect(-1.0f);
    camera.KillDodgeEffect();
    // A killed dodge is not off at once; the next tick ends it, against 20 ticks for one left to
    // run.
    EXPECT_EQ(TicksUntil(camera, [&] { return !camera.dodgeOn; }), 1);

    camera.StartFovZoomEffect(30.0f);
    EXPECT_EQ(TicksUntil(camera, [&] { return !camera.zoomOn; }) - 1, 24);
    // The zoomed angle stays after the zoom is over. The later checks on this same camera build on
    // it: 15 when fully constricted, and 30 again afterwards.
    EXPECT_EQ(camera.FOVDeg(), 30.0f);

    camera.StartConstrictedEffect();
    EXPECT_EQ(TicksUntil(camera, [&] { return camera.constrictedFrac == 1.0f; }), 29);
    EXPECT_EQ(camera.FOVDeg(), 15.0f);
    // Back to nothing 15 ticks after the stop; single-precision steps leave a
    // residue below 1e-7 that the 16th clears.
    camera.StopConstrictedEffect();
    EXPECT_EQ(TicksUntil(camera, [&] { return camera.constrictedFrac < 1e-7f; }), 15);
    EXPECT_LT(camera.constrictedNarrowing, 1e-5f);
    EXPECT_EQ(TicksUntil(camera, [&] { return camera.constrictedFrac == 0.0f; }), 1);
    camera.Tick();
    EXPECT_EQ(camera.FOVDeg(), 30.0f);

    camera.StartDeadEffect();
    EXPECT_EQ(TicksUntil(camera, [&] { return camera.IsDeadEffectComplete(); }), 29);
    camera.StopDeadEffect();
    // As with the constricted effect, rounding leaves a tiny residue after the 40 steps back, and
    // one more tick clears it to exactly 0.
    EXPECT_EQ(TicksUntil(camera, [&] { return camera.deadFrac < 1e-6f; }), 40);
    EXPECT_EQ(TicksUntil(camera, [&] { return camera.deadFrac == 0.0f; }), 1);
}

// A zoom's fraction starts at 0, grows a 24th a tick and rests at 1 once the
// zoom is over.
TEST(TolvaneCamera, TheZoomFractionRunsFromNothingToWholeAcrossAZoom) {
    TolvaneCamera camera;
    EXPECT_EQ(camera.GetFovZoomEffectFrac(), 0.0f);
    camera.StartFovZoomEffect(30.0f);
    EXPECT_EQ(camera.GetFovZoomEffectFrac(), 0.0f);
    camera.Tick();
    EXPECT_FLOAT_EQ(camera.GetFovZoomEffectFrac(), 1.0f / 24.0f);
    camera.Tick();
    EXPECT_FLOAT_EQ(camera.GetFovZoomEffectFrac(), 2.0f / 24.0f);
    ASSERT_GT(TicksUntil(camera, [&] { return !camera.zoomOn; }), 0);
    EXPECT_EQ(camera.GetFovZoomEffectFrac(), 1.0f);
}

TEST(TolvaneCamera, EarthquakesKeepTheLongerTime) {
    TolvaneCamera camera;
    camera.SetViewBobActive(false);
    camera.StartEarthquakeEffect(2.0f);
    camera.StartEarthquakeEffect(1.0f);
    EXPECT_EQ(camera.quakeTime, 2.0f);
    // Two seconds last 60 ticks, so a tick takes off a thirtieth of a second. The shorter quake
    // started second neither cuts the time down nor adds to it.
    EXPECT_EQ(TicksUntil(camera, [&] { return camera.quakeTime < 1e-6f; }), 60);
    EXPECT_EQ(TicksUntil(camera, [&] { return camera.quakeTime == 0.0f; }), 1);
    // The height is compared one tick after the time has reached 0, once the shake has left the
    // position.
    camera.Tick();
    EXPECT_EQ(camera.Position().y, camera.PositionNoOffset().y);
    camera.StartEarthquakeEffect(1.0f);
    camera.Tick();
    EXPECT_NE(camera.Position().y, camera.PositionNoOffset().y);
    camera.StopEarthquakeEffect();
    EXPECT_EQ(camera.quakeClock, 0.0f);
}

// A stopped earthquake has no time left and its clock starts again.
TEST(TolvaneCamera, AStoppedEarthquakeIsOverAtOnce) {
    TolvaneCamera camera;
    camera.SetViewBobActive(false);
    camera.StartEarthquakeEffect(2.0f);
    camera.Tick();
    camera.StopEarthquakeEffect();
    EXPECT_EQ(camera.quakeTime, 0.0f);
    EXPECT_EQ(camera.quakeClock, 0.0f);
    camera.Tick();
    EXPECT_EQ(camera.Position().y, camera.PositionNoOffset().y);
}

TEST(TolvaneCamera, DeathFallSinksWithoutViewBob) {
    CameraAnim path = StraightPath(100);
    TolvaneCamera camera;
    camera.SetAnim(&path);
    camera.speed = camera.targetSpeed = 0.5f;
    // Set directly, so the test starts from a full fall without ticking through the effect.
    camera.deadFrac = 1.0f;
    camera.Tick();
    camera.Tick();
    // Down to about 20 over the floor from the ride's eye height of about 72.
    EXPECT_NEAR(camera.Position().y, -52.0f, 1e-4);
    // View bob was not switched off here and the rail is moving, so equal x and z show that the
    // fall suppresses the sway.
    EXPECT_EQ(camera.Position().x, camera.PositionNoOffset().x);
    EXPECT_EQ(camera.Position().z, camera.PositionNoOffset().z);
}

TEST(TolvaneCamera, ViewSwaysTowardTheCrosshair) {
    testkit::GameDouble game;
    CameraAnim path = MakePath({Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(0, 0, 20)});
    struct Case {
        Vector2 aim;
        float degrees;
    };
    // The screen centre gives no sway, while the side edges, 240 pixels away, and the top, 160
    // away, all give 3 degrees: each axis is scaled by its own half-size.
    for (const Case &c : {Case{Vector2(240, 160), 0.0f}, Case{Vector2(480, 160), 3.0f}, Case{Vector2(240, 0), 3.0f},
                          Case{Vector2(0, 160), 3.0f}}) {
        SCOPED_TRACE(c.aim.x + c.aim.y);
        game.aimPoint = c.aim;
        // A new camera for each aim point starts without sway from the case before, and 40 ticks
        // let it settle.
        TolvaneCamera camera(&game);
        camera.SetAnim(&path);
        for (int i = 0; i < 40; ++i) camera.Tick();
        EXPECT_NEAR(DegreesBetween(camera.Fwd(), camera.FwdNoOffset()), c.degrees, 0.01f);
    }
}

TEST(TolvaneCamera, JumpToNearestPointPicksTheSegmentAhead) {
    CameraAnim path = StraightPath(4);
    TolvaneCamera camera;
    camera.SetAnim(&path);
    camera.JumpToNearestPoint(Vector3(15, 0, 0));
    EXPECT_FLOAT_EQ(camera.railPosition, 1.0f);
    camera.JumpToNearestPoint(Vector3(15, 4, 0));
    EXPECT_FLOAT_EQ(camera.railPosition, 1.4f);
    // Behind the rail's start no segment qualifies.
    camera.JumpToNearestPoint(Vector3(-5, 0, 0));
    EXPECT_EQ(camera.railPosition, 0.0f);

    // With no rail to search, the call must leave the position as it was.
    TolvaneCamera noRail;
    noRail.railPosition = 3.0f;
    noRail.JumpToNearestPoint(Vector3(15, 0, 0));
    EXPECT_EQ(noRail.railPosition, 3.0f);
}

TEST(TolvaneCamera, RailPositionSurvivesACheckpoint) {
    CameraAnim path = StraightPath(20);
    TolvaneCamera camera;
    camera.SetAnim(&path);
    camera.speed = camera.targetSpeed = 0.7f;
    for (int i = 0; i < 9; ++i) camera.Tick();
    float saved = 0.0f;
    camera.SaveCheckpoint(saved);
    EXPECT_EQ(saved, camera.railPosition);

    TolvaneCamera restored;
    restored.Reset();
    restored.SetAnim(&path);
    restored.LoadCheckpoint(saved);
    // No Tick follows the load: the position on the rail, about 63 for nine ticks at 0.7, must be
    // right at once, and the yaw must already be on its target rather than turning toward it.
    EXPECT_EQ(restored.railPosition, saved);
    EXPECT_NEAR(restored.PositionNoOffset().x, 10.0f * saved, 1e-3);
    EXPECT_EQ(restored.Yaw(), restored.TargetYaw());
}

TEST(TolvaneCamera, LookAtDoneGoesToThePlayerWhenTheYawArrives) {
    testkit::GameDouble game;
    Properties p;
    p.Set("name", "player1");
    boost::shared_ptr<Player> player(new Player(p));
    game.player = player;
    CameraAnim path = StraightPath(10);
    TolvaneCamera camera(&game);
    camera.SetAnim(&path);
    camera.Tick();
    // The camera already faces along the rail, so the first tick counts as an arrival.
    EXPECT_EQ(player->done, 1);
    // Looking back the other way takes several turning ticks.
    camera.lookOverride = true;
    camera.lookPoint = Vector3(-100, 0, 0);
    camera.Tick();
    EXPECT_EQ(player->done, 1);
    int ticks = TicksUntil(camera, [&] { return player->done == 2; });
    EXPECT_GT(ticks, 5);
    camera.Tick();
    // The event is sent again on the next tick while the yaw stays on target, so a listener must
    // cope with repeats.
    EXPECT_EQ(player->done, 3);
}
