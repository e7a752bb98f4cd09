/*
 * Steps a player through small tracks and checks the position and rotation it gives at known
 * ticks. Tick moves the time on by the speed and marks the pose stale; the pose is worked out when
 * it is asked for, and a relative origin is applied on the way out. Most tracks have x equal to
 * the frame number, so the position read back is the time itself. The tests also fix when playback
 * ends or restarts and how short or uneven tracks behave.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/XAnimGroup.h"
#include "Engine/XAnimPlayer.h"
#include "kit/DebugCapture.h"
#include "kit/XanWriter.h"

using namespace testkit;

namespace {

// One animation read through a real group.
class OneAnim {
public:
    explicit OneAnim(const XanAnimation &a) {
        XanBytes bytes = XanFile({a});
        group.reset(new XAnimGroup(XanBlock(bytes), unsigned(bytes.size())));
        data = group->Get(a.name);
    }
    // The data pointer comes from this group, so the group has to live as long as any player using
    // the data.
    std::unique_ptr<XAnimGroup> group;
    XAnimData *data = nullptr;
};

XanAnimation Track(std::vector<XanPosKey> pos, std::vector<XanRotKey> rot = {}) {
    return XanAnimation{"a", pos, rot};
}

// The odd starting values here and in Rot would show through if GetCurrent left its outputs
// unwritten, as it does for an empty player.
Vector3 Pos(XAnimPlayer &p) {
    Vector3 v(-1, -1, -1);
    Quat q;
    p.GetCurrent(v, q);
    return v;
}

Quat Rot(XAnimPlayer &p) {
    Vector3 v;
    Quat q(9, 9, 9, 9);
    p.GetCurrent(v, q);
    return q;
}

}  // namespace

TEST(XAnimPlayer, EmptyPlayerDoesNothing) {
    XAnimPlayer p;
    EXPECT_FALSE(p.IsValid());
    EXPECT_TRUE(p.IsFinished());
    EXPECT_FALSE(p.Tick());
    EXPECT_EQ(p.time, 0.0f);
    Vector3 v(1, 2, 3);
    Quat q(4, 5, 6, 7);
    p.GetCurrent(v, q);
    EXPECT_EQ(v, Vector3(1, 2, 3));
    EXPECT_EQ(q.w, 7.0f);
}

TEST(XAnimPlayer, HalfSpeedReachesOneAndAHalfAfterThreeTicks) {
    OneAnim a(Track({{0, 0, 0, 0}, {10, 10, 0, 0}}));
    ASSERT_NE(a.data, nullptr);
    XAnimPlayer p(a.data);
    p.SetSpeed(0.5f);
    // Three ticks of 0.5 bring the time to 1.5, and x equals the frame on this track.
    for (int i = 0; i < 3; ++i) p.Tick();
    EXPECT_FLOAT_EQ(p.time, 1.5f);
    Vector3 v = Pos(p);
    EXPECT_FLOAT_EQ(v.x, 1.5f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
}

TEST(XAnimPlayer, SpeedOnlyTakesPositiveValues) {
    XAnimPlayer p;
    p.SetSpeed(0.0f);
    EXPECT_EQ(p.speed, 1.0f);
    p.SetSpeed(-1.0f);
    EXPECT_EQ(p.speed, 1.0f);
    p.SetSpeed(2.5f);
    p.SetSpeed(0.0f);
    EXPECT_EQ(p.speed, 2.5f);
}

TEST(XAnimPlayer, NonLoopingEndsOneTickAfterTheLastFrame) {
    // Sine and cosine of 45 degrees, which make the second key a quarter turn about Y.
    const float s = 0.70710678f;
    OneAnim a(Track({{0, 0, 0, 0}, {10, 10, 0, 0}}, {{0, 0, 0, 0, 1}, {10, 0, s, 0, s}}));
    XAnimPlayer p(a.data);
    for (int tick = 1; tick <= 10; ++tick) {
        p.Tick();
        // On tick 10 the time equals the last frame, which still counts as playing; only tick 11
        // goes past it.
        EXPECT_FALSE(p.IsFinished()) << tick;
    }
    EXPECT_FLOAT_EQ(Pos(p).x, 10.0f);
    Quat q = Rot(p);
    EXPECT_NEAR(q.y, s, 1e-6);
    EXPECT_NEAR(q.w, s, 1e-6);
    p.Tick();
    EXPECT_TRUE(p.IsFinished());
    EXPECT_FLOAT_EQ(Pos(p).x, 10.0f);
}

TEST(XAnimPlayer, LoopingStartsOverEveryFramePlusTwoTicks) {
    OneAnim a(Track({{0, 0, 0, 0}, {10, 10, 0, 0}}, {{0, 0, 0, 0, 1}, {10, 0, 0, 0, 1}}));
    XAnimPlayer p(a.data);
    p.SetLooped(true);
    EXPECT_TRUE(p.IsFinished());  // a looping player always counts as finished
    std::vector<int> restarts;
    for (int tick = 1; tick <= 36; ++tick)
        if (p.Tick()) restarts.push_back(tick);
    // Ticks 1 to 10 play up to the last frame, tick 11 runs past it and tick 12 sets the time back
    // to 0, so the period is 10 + 2.
    EXPECT_EQ(restarts, (std::vector<int>{12, 24, 36}));
    EXPECT_EQ(p.time, 0.0f);
    EXPECT_FLOAT_EQ(Pos(p).x, 0.0f);
}

TEST(XAnimPlayer, ATrackKeepsItsValueUntilItsFirstFrame) {
    OneAnim a(Track({{5, 5, 5, 5}, {15, 15, 5, 5}}));
    XAnimPlayer p(a.data);
    for (int tick = 1; tick <= 4; ++tick) {
        p.Tick();
        EXPECT_EQ(Pos(p), Vector3(0, 0, 0)) << tick;
    }
    p.Tick();
    EXPECT_EQ(Pos(p), Vector3(5, 5, 5));
    p.Tick();
    // One frame past the key at 5, a tenth of the way to the key at 15: 5 + 10 x 0.1 = 6.
    EXPECT_FLOAT_EQ(Pos(p).x, 6.0f);
}

TEST(XAnimPlayer, OneKeyPerTrackHoldsAtOnceAndEndsAtOnce) {
    OneAnim a(Track({{3, 1, 2, 3}}, {{3, 0, 0, 1, 0}}));
    XAnimPlayer p(a.data);
    // The single key is applied on construction, with no Tick or Eval, even though its frame is 3
    // and the time is still 0.
    EXPECT_FALSE(p.dirty);
    EXPECT_EQ(p.position, Vector3(1, 2, 3));
    EXPECT_EQ(p.rotation.z, 1.0f);
    EXPECT_TRUE(p.IsFinished());
    XAnimPlayer looping(a.data);
    looping.SetLooped(true);
    EXPECT_TRUE(looping.Tick());
    EXPECT_TRUE(looping.Tick());
}

TEST(XAnimPlayer, RotationOnlyTrackLeavesThePositionAlone) {
    OneAnim a(Track({}, {{0, 0, 0, 0, 1}, {4, 1, 0, 0, 0}}));
    XAnimPlayer p(a.data);
    p.Tick();
    p.Tick();
    EXPECT_EQ(Pos(p), Vector3(0, 0, 0));
    // Halfway to a half turn about X is a quarter turn, with x near 0.707. A plain average without
    // normalising would give 0.5 and fail.
    EXPECT_GT(Rot(p).x, 0.5f);
    p.SetRelative(true);
    p.SetRelativeOrigin(Vector3(4, 5, 6), Quat());
    EXPECT_EQ(Pos(p), Vector3(4, 5, 6));
}

TEST(XAnimPlayer, RelativeModeAddsTheOrigin) {
    OneAnim a(Track({{0, 1, 2, 3}, {10, 11, 2, 3}}, {{0, 0, 0, 0, 1}, {10, 0, 0, 0, 1}}));
    XAnimPlayer p(a.data);
    p.SetRelative(true);
    p.SetRelativeOrigin(Vector3(100, 200, 300), Quat());
    p.Tick();
    EXPECT_EQ(Pos(p), Vector3(102, 202, 303));
    Quat q = Rot(p);
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);

    // A quarter turn about +Y takes +X to -Z; the rotations compose as
    // animation x origin.
    const float s = 0.70710678f;
    // Only the origin changes, with no Tick between, and the next read must already reflect it.
    p.SetRelativeOrigin(Vector3(100, 200, 300), Quat(0, s, 0, s));
    Vector3 v = Pos(p);
    // The animated position (2, 2, 3) turns into (3, 2, -2) before the origin is added, giving
    // (103, 202, 298).
    EXPECT_NEAR(v.x, 100 + 3, 1e-4);
    EXPECT_NEAR(v.y, 202, 1e-4);
    EXPECT_NEAR(v.z, 300 - 2, 1e-4);
    q = Rot(p);
    EXPECT_NEAR(q.y, s, 1e-6);
    EXPECT_NEAR(q.w, s, 1e-6);
}

TEST(XAnimPlayer, EqualKeyFramesNeverDivideByZero) {
    // Each pair of neighbouring keys has a span of 0 frames, the divisor of an interpolation.
    OneAnim a(Track({{0, 0, 0, 0}, {0, 4, 0, 0}, {0, 8, 0, 0}}, {{2, 0, 0, 0, 1}, {2, 1, 0, 0, 0}}));
    XAnimPlayer p(a.data);
    EXPECT_EQ(p.position, Vector3(4, 0, 0));
    for (int i = 0; i < 4; ++i) {
        p.Tick();
        Vector3 v = Pos(p);
        Quat q = Rot(p);
        // NaN is unequal to itself, so these comparisons fail if a division by zero got through.
        EXPECT_TRUE(v.x == v.x && q.x == q.x && q.w == q.w);
    }
    EXPECT_EQ(Pos(p), Vector3(8, 0, 0));
    EXPECT_EQ(Rot(p).x, 1.0f);
    EXPECT_TRUE(p.IsFinished());
}

TEST(XAnimPlayer, EvaluatesLazily) {
    OneAnim a(Track({{0, 0, 0, 0}, {10, 10, 0, 0}}));
    XAnimPlayer p(a.data);
    p.Tick();
    EXPECT_TRUE(p.dirty);
    // The stored position is still the old one; reading the field directly without Eval gives a
    // stale value.
    EXPECT_EQ(p.position.x, 0.0f);
    p.Eval();
    EXPECT_FALSE(p.dirty);
    EXPECT_FLOAT_EQ(p.position.x, 1.0f);
}
