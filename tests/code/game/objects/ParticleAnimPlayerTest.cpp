/*
 * Checks playback of keyframe tracks for scale, alpha and colour. Tick moves the time on by the
 * speed, and the Eval calls then work out values from the keys around that time. The player points
 * into the caller's keys, so these must outlive it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "code/game/objects/ParticleAnimPlayer.h"

namespace {

// A record over scale keys only.
ParticleAnimData ScaleTrack(const std::vector<ParticleFloatFrame> &keys) {
    // Only a pointer to the keys is stored, so the vector must stay alive and unchanged.
    ParticleAnimData data;
    data.scaleKeyCount = uint32_t(keys.size());
    data.scaleKeys = keys.empty() ? nullptr : keys.data();
    return data;
}

}  // namespace

TEST(ParticleAnimPlayer, ScaleGrowsBetweenKeysAndHoldsTheLast) {
    const std::vector<ParticleFloatFrame> keys = {{0, 4.0f}, {30, 8.0f}};
    const ParticleAnimData data = ScaleTrack(keys);
    ParticleAnimPlayer player(&data);
    for (int tick = 1; tick <= 40; ++tick) {
        player.Tick();
        player.EvalScale();
        // At tick 15, for instance, 4 + 15 * 4/30 gives 6.
        const float expected = tick <= 30 ? 4.0f + tick * (4.0f / 30.0f) : 8.0f;
        EXPECT_NEAR(player.scale, expected, 1e-5) << tick;
        // At tick 30 the time is on the last key and not yet past it; tick 31 finishes.
        EXPECT_EQ(player.IsFinished(), tick > 30) << tick;
    }
    player.Reset();
    EXPECT_EQ(player.scale, 0.0f);
    EXPECT_EQ(player.time, 0.0f);
    EXPECT_EQ(player.scaleKey, keys.data());
}

// A value needs two keys to run between. The lone 0.75 is never written, though its frame is
// passed.
TEST(ParticleAnimPlayer, EmptyAndLoneTracksNeverWriteAValue) {
    const std::vector<ParticleFloatFrame> lone = {{10, 0.75f}};
    const ParticleAnimData single = ScaleTrack(lone);
    const ParticleAnimData none = ScaleTrack({});
    // The cast gives the list one element type; a bare nullptr would not compile here.
    for (const ParticleAnimData *data : {&single, &none, static_cast<const ParticleAnimData *>(nullptr)}) {
        ParticleAnimPlayer player(data);
        for (int tick = 0; tick < 20; ++tick) {
            player.Tick();
            player.EvalColor();
            player.EvalAlpha();
            player.EvalScale();
        }
        EXPECT_EQ(player.scale, 0.0f);
        EXPECT_EQ(player.alpha, 0.0f);
        EXPECT_EQ(player.r + player.g + player.b, 0.0f);
        EXPECT_TRUE(player.IsFinished());
    }
}

TEST(ParticleAnimPlayer, KeysOnOneFrameGiveTheLaterValueWithoutDividingByZero) {
    const std::vector<ParticleFloatFrame> keys = {{0, 1.0f}, {0, 3.0f}, {10, 5.0f}};
    const ParticleAnimData data = ScaleTrack(keys);
    ParticleAnimPlayer player(&data);
    player.EvalScale();  // time 0: the cursor is still on the first of the pair
    EXPECT_EQ(player.scale, 3.0f);
    player.Tick();
    player.EvalScale();
    // One frame into the segment from 3 to 5 over ten frames: 3 + 2/10.
    EXPECT_NEAR(player.scale, 3.2f, 1e-6);
    EXPECT_TRUE(std::isfinite(player.scale));
}

TEST(ParticleAnimPlayer, BeforeTheFirstKeyTheFirstSegmentRunsBackwards) {
    const std::vector<ParticleFloatFrame> keys = {{10, 1.0f}, {20, 2.0f}};
    const ParticleAnimData data = ScaleTrack(keys);
    ParticleAnimPlayer player(&data);
    player.Tick();
    player.EvalScale();
    // The slope is 0.1 a frame, so time 1 gives 1 - 9 * 0.1.
    EXPECT_NEAR(player.scale, 0.1f, 1e-6);
}

TEST(ParticleAnimPlayer, ColourInterpolatesPerChannelAndSpeedMustBePositive) {
    const ParticleColorFrame colours[] = {{0, 0.0f, 1.0f, 0.5f}, {10, 1.0f, 0.0f, 0.5f}};
    ParticleAnimData data;
    data.colorKeyCount = 2;
    data.colorKeys = colours;
    ParticleAnimPlayer player(&data);
    player.SetSpeed(0.0f);
    player.SetSpeed(-2.0f);
    // Zero and negative speeds are ignored, leaving the default.
    EXPECT_EQ(player.speed, 1.0f);
    player.SetSpeed(2.5f);
    player.Tick();
    EXPECT_TRUE(player.ticked);
    player.Eval();
    EXPECT_FALSE(player.ticked);
    player.EvalColor();
    // One tick at speed 2.5 is a quarter of the ten frames.
    EXPECT_NEAR(player.r, 0.25f, 1e-6);
    EXPECT_NEAR(player.g, 0.75f, 1e-6);
    EXPECT_NEAR(player.b, 0.5f, 1e-6);
}
