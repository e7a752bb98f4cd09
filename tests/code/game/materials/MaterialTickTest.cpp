/*
 * Checks how the game's materials animate on the "FrameTick" event: glow and sentry pulses,
 * texture scroll offsets, and when a material subscribes at all. Most tests create a GameDouble,
 * build materials from Properties, send ticks and compare the public fields with values worked out
 * by hand. A tick computes from the count it finds and then raises it, so after n ticks a field
 * shows the value for count n - 1. Expected numbers throughout depend on that offset of one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Engine/Properties.h"
#include "Math/MathDefs.h"
#include "code/game/materials/MaterialBlend.h"
#include "code/game/materials/MaterialCommon.h"
#include "code/game/materials/MaterialDiffuse.h"
#include "code/game/materials/MaterialDiffuseMulti.h"
#include "code/game/materials/MaterialGlow.h"
#include "code/game/materials/MaterialSentry.h"
#include "kit/GameDouble.h"

using materials::ScrollOffset;

namespace {

float SinDeg(float degrees) { return std::sin(degrees * TOLVANE_M_DEG2RAD); }

// Counts the entries held by "FrameTick", or 0 if the lookup leaves the pointer empty. An entry
// whose subscriber has been destroyed stays in the count until the next send, so tick once before
// expecting a drop.
size_t FrameTickEntries(testkit::GameDouble &game) {
    EventHost<Properties>::EventPtr event;
    game.GetEvent("FrameTick", event);
    return event ? event->EntryCount() : 0;
}

}  // namespace

// The angle is 4 degrees times the count, modulo 180, and the glow is 0.5 plus its sine. Count 46
// gives 184, which wraps to 4 degrees, so the pulse repeats every 45 ticks.
TEST(MaterialGlowTick, PulsesAtTheSampleTicks) {
    // Must come before the material: subscribing happens in the material's constructor, and locals
    // are destroyed in reverse order, so the game outlives its subscriber.
    testkit::GameDouble game;
    Properties p;
    p.Set("r", 0.0f);  // the colour keys do not show on a glow
    MaterialGlow glow(p);
    EXPECT_FLOAT_EQ(glow.glow, 0.0f) << "black before the first tick";

    struct Sample {
        uint32_t tickCount;  // the count the tick found
        float glow;
    } samples[] = {
        {0, 0.5f}, {1, 0.5f + SinDeg(4)}, {22, 0.5f + SinDeg(88)}, {23, 0.5f + SinDeg(88)}, {44, 0.5f + SinDeg(176)},
        {45, 0.5f}, {46, 0.5f + SinDeg(4)}, {90, 0.5f},
    };
    uint32_t ticked = 0;
    for (const Sample &s : samples) {
        // Sends just enough ticks for the last one to find s.tickCount: going from sample 1 to
        // sample 22, 2 ticks are done and 23 - 2 = 21 follow.
        game.Tick(int(s.tickCount + 1 - ticked));
        ticked = s.tickCount + 1;
        EXPECT_EQ(glow.tickCount, ticked);
        EXPECT_FLOAT_EQ(glow.glow, s.glow) << "tick with count " << s.tickCount;
        // The sine never reaches 1, because multiples of 4 degrees pass from 88 to 92 and miss 90.
        EXPECT_LT(glow.glow, 1.5f);
    }

    // Paused ticks do not reach it.
    game.paused = true;
    game.Tick(5);
    EXPECT_EQ(glow.tickCount, ticked);
}

TEST(MaterialGlowTick, WrapsTheAngleInUnsignedArithmetic) {
    testkit::GameDouble game;
    Properties p;
    MaterialGlow glow(p);
    // 4 x 2^30 wraps to 0 before the remainder is taken.
    glow.tickCount = 1u << 30;
    // With a 64-bit product the remainder would be 4294967296 mod 180 = 76 degrees, so this tells
    // the two widths apart.
    game.Tick();
    EXPECT_FLOAT_EQ(glow.glow, 0.5f);
    glow.tickCount = 0xFFFFFFFFu;  // 4 x (2^32 - 1) wraps to 2^32 - 4: 4294967292 mod 180 = 72
    game.Tick();
    EXPECT_FLOAT_EQ(glow.glow, 0.5f + SinDeg(72));
    // The increment wraps as well, and the pulse starts over from count 0.
    EXPECT_EQ(glow.tickCount, 0u);
}

TEST(MaterialSentryTick, PulsesFromZeroEvery45Ticks) {
    testkit::GameDouble game;
    Properties p;
    MaterialSentry sentry(p);
    EXPECT_FLOAT_EQ(sentry.pulse, 0.0f);
    game.Tick();
    EXPECT_FLOAT_EQ(sentry.pulse, 0.0f);
    game.Tick(22);  // last tick found 22
    EXPECT_FLOAT_EQ(sentry.pulse, SinDeg(88));
    game.Tick(23);  // last tick found 45
    EXPECT_FLOAT_EQ(sentry.pulse, 0.0f);
    // This tick finds 46: 184 mod 180 leaves 4 degrees.
    game.Tick();
    EXPECT_FLOAT_EQ(sentry.pulse, SinDeg(4));
}

// The period is 30 / speed truncated to whole ticks, and the offset is the tick's remainder in
// that period divided by the period. At speed 0.5 the period is 60, so tick 61 gives 1/60.
TEST(MaterialScroll, OffsetsFollowTheWholeTickPeriod) {
    struct Case {
        float speed;
        uint32_t tick;
        float offset;
    } cases[] = {
        {0.5f, 0, 0.0f},       {0.5f, 1, 1.0f / 60},   {0.5f, 59, 59.0f / 60}, {0.5f, 60, 0.0f},
        {0.5f, 61, 1.0f / 60}, {0.5f, 600, 0.0f},      {1.0f, 29, 29.0f / 30}, {1.0f, 30, 0.0f},
        {0.7f, 42, 0.0f},       // 30 / 0.7 = 42.86 truncates to a period of 42
        {20.0f, 7, 0.0f},       // period 1: never moves
        {30.0f, 7, 0.0f},       // period 1
        {31.0f, 7, 0.0f},       // period 0: no whole-tick period, no division by zero
        {1000.0f, 3, 0.0f},     // likewise
        {-1.0f, 1, -1.0f / 30}, // a negative speed runs backwards
        {-1.0f, 30, 0.0f},
        {-31.0f, 5, 0.0f},
        {1e-12f, 100, 100.0f / 2147483647.0f},  // a period beyond the integer range stands practically still
        {std::numeric_limits<float>::infinity(), 5, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 5, 0.0f},
    };
    for (const Case &c : cases) EXPECT_FLOAT_EQ(ScrollOffset(c.tick, c.speed), c.offset) << c.speed << " @ " << c.tick;
}

TEST(MaterialScroll, HalfSpeedRepeatsEvery60Ticks) {
    testkit::GameDouble game;
    Properties p;
    p.Set("scroll_x", 0.5f);
    MaterialDiffuse diffuse(p);
    ASSERT_EQ(FrameTickEntries(game), 1u);
    float first[60];
    for (int n = 0; n < 60; ++n) {
        game.Tick();
        first[n] = diffuse.scrollOffsetX;
        EXPECT_FLOAT_EQ(first[n], float(n) / 60.0f);
        EXPECT_FLOAT_EQ(diffuse.scrollOffsetY, 0.0f) << "no scroll_y";
    }
    // The recording stopped after exactly one period, so n % 60 lines up with it for two more.
    for (int n = 0; n < 120; ++n) {
        game.Tick();
        EXPECT_FLOAT_EQ(diffuse.scrollOffsetX, first[n % 60]);
    }
}

TEST(MaterialScroll, SubscribesOnlyWhenItScrolls) {
    testkit::GameDouble game;
    {
        Properties still;
        still.Set("scroll_x", 0.0f);
        MaterialBlend blend(still);
        MaterialDiffuse diffuse(still);
        MaterialDiffuseMulti multi(still);
        // Three materials are alive here, so a zero speed counts as not scrolling even though the
        // key is present.
        EXPECT_EQ(FrameTickEntries(game), 0u);
        EXPECT_FALSE(blend.Scrolls());
        game.Tick(3);
        EXPECT_EQ(blend.tickCount, 0u);
    }
    {
        Properties y;
        y.Set("scroll_y", 1.0f);
        MaterialBlend blend(y);
        EXPECT_EQ(FrameTickEntries(game), 1u);
        // The second tick finds count 1, hence 1/30.
        game.Tick(2);
        EXPECT_FLOAT_EQ(blend.scrollOffsetX, 0.0f);
        EXPECT_FLOAT_EQ(blend.scrollOffsetY, 1.0f / 30);
    }
    // The destructor took the subscription away; the next send drops the entry.
    game.Tick();
    EXPECT_EQ(FrameTickEntries(game), 0u);
}

TEST(MaterialScroll, MultiMovesOnlyItsScrollingLayer) {
    testkit::GameDouble game;
    Properties p;
    p.Set("scroll_x2", 1.0f);
    MaterialDiffuseMulti multi(p);
    EXPECT_FALSE(multi.Layer1Scrolls());
    EXPECT_TRUE(multi.Layer2Scrolls());
    ASSERT_EQ(FrameTickEntries(game), 1u);
    // 31 ticks, so that the last one finds count 30 and shows the wrap back to 0.
    for (int n = 0; n < 31; ++n) {
        game.Tick();
        EXPECT_FLOAT_EQ(multi.scrollOffsetX2, float(n % 30) / 30.0f);
        EXPECT_FLOAT_EQ(multi.scrollOffsetY2, 0.0f);
        EXPECT_FLOAT_EQ(multi.scrollOffsetX1, 0.0f);
        EXPECT_FLOAT_EQ(multi.scrollOffsetY1, 0.0f);
    }

    // Every layer from the same tick count.
    Properties all;
    all.Set("scroll_x1", 0.5f);
    all.Set("scroll_y1", 1.0f);
    all.Set("scroll_y2", 3.0f);
    MaterialDiffuseMulti both(all);
    // The new material counts from its own zero, not from the 31 ticks already sent; the eighth
    // tick finds 7. Speed 3 has a period of 10, hence 7/10.
    game.Tick(8);
    EXPECT_FLOAT_EQ(both.scrollOffsetX1, 7.0f / 60);
    EXPECT_FLOAT_EQ(both.scrollOffsetY1, 7.0f / 30);
    EXPECT_FLOAT_EQ(both.scrollOffsetX2, 0.0f);
    EXPECT_FLOAT_EQ(both.scrollOffsetY2, 7.0f / 10);
}

TEST(MaterialTick, WithoutAGameModuleNothingAnimates) {
    // No GameDouble is made in this test; a game left over from elsewhere would make the checks
    // below meaningless, so stop here.
    ASSERT_EQ(gGame, nullptr);
    Properties p;
    p.Set("scroll_x", 1.0f);
    // The blend reads scroll_x and the multi scroll_x1; with both set, only the absent game can
    // keep them from subscribing.
    p.Set("scroll_x1", 1.0f);
    MaterialGlow glow(p);
    MaterialSentry sentry(p);
    MaterialBlend blend(p);
    MaterialDiffuseMulti multi(p);
    EXPECT_TRUE(glow.subscriptions.empty());
    EXPECT_TRUE(sentry.subscriptions.empty());
    EXPECT_TRUE(blend.subscriptions.empty());
    EXPECT_TRUE(multi.subscriptions.empty());
    EXPECT_FLOAT_EQ(glow.glow, 0.0f);
}

TEST(MaterialTick, DestroyedMaterialsAreNotTicked) {
    testkit::GameDouble game;
    Properties p;
    // Held by pointer so that the materials can be destroyed while the game is still alive and
    // ticking.
    std::unique_ptr<MaterialGlow> older(new MaterialGlow(p));
    std::unique_ptr<MaterialSentry> newer(new MaterialSentry(p));
    game.Tick();
    EXPECT_EQ(older->tickCount, 1u);
    newer.reset();
    older.reset();
    game.Tick();  // under the sanitizers: no call reaches a destroyed material
    EXPECT_EQ(FrameTickEntries(game), 0u);
}
