#include "code/game/shell/AccelFilter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Target/desktop/DesktopControls.h"
#include "kit/QuietShellDelegate.h"

namespace {

class AccelFilterTest : public ::testing::Test {
protected:
    void SetUp() override { AccelResetFilter(); }
    void TearDown() override { AccelResetFilter(); }

    // One sample; answers the two outputs.
    std::pair<float, float> Sample(float x, float y, float z, bool smooth = true) {
        float outX = 0, outY = 0;
        AccelTransformAndFilter(x, y, z, outX, outY, smooth);
        return std::make_pair(outX, outY);
    }
};

TEST_F(AccelFilterTest, StepApproachesTheInputBySixteenths) {
    // x = sin(0.5) with z < 0 gives the angle input 0.5 for lookAngleX.
    const float x = std::sin(0.5f);
    EXPECT_FLOAT_EQ(Sample(x, 0, -1).first, 0.03125f);
    EXPECT_FLOAT_EQ(Sample(x, 0, -1).first, 0.060546875f);
    float out = 0;
    for (int i = 0; i < 400; ++i) out = Sample(x, 0, -1).first;
    EXPECT_NEAR(out, 0.5f, 0.0002f);
}

TEST_F(AccelFilterTest, ChangesBelowTheThresholdHoldTheOutputExactly) {
    const float a = std::sin(0.5f);
    float held = 0;
    for (int i = 0; i < 400; ++i) held = Sample(a, 0, -1).first;
    // Inputs within 0.0001 of the output leave it exactly where it is.
    const float near = std::sin(held + 0.00005f);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Sample(near, 0, -1).first, held);
    EXPECT_NE(Sample(std::sin(held + 0.01f), 0, -1).first, held);
}

TEST_F(AccelFilterTest, SignRulesAndClamps) {
    struct Case {
        float x, z;
        bool invert;
        float expected;  // first output from rest
    };
    const float a = 0.3f;
    const float s = std::sin(a);
    const Case cases[] = {
        {s, -1.0f, false, a / 16},  {s, 0.0f, false, -a / 16},  {s, 0.5f, false, -a / 16},
        {s, -1.0f, true, -a / 16},  {s, 0.5f, true, a / 16},
        {1.3f, -1.0f, false, 1.5707964f / 16},  // above 1 reads as 1
        {-7.0f, -1.0f, false, -1.5707964f / 16},
    };
    for (const Case &c : cases) {
        AccelResetFilter();
        AccelSetInvertLook(c.invert);
        EXPECT_NEAR(Sample(c.x, 0, c.z).first, c.expected, 1e-6f) << c.x << " z " << c.z << " inv " << c.invert;
    }
    // lookAngleY ignores both the invert switch and z.
    AccelResetFilter();
    AccelSetInvertLook(true);
    EXPECT_NEAR(Sample(0, s, 1.0f).second, a / 16, 1e-6f);
}

// The desktop's exact tilt: no easing and no jitter threshold, the same
// signs, neutral pose and clamp; a sensor's sample afterwards eases on from it.
TEST_F(AccelFilterTest, AnExactTiltIsTakenAsItComes) {
    EXPECT_NEAR(Sample(std::sin(0.5f), std::sin(-0.25f), -1, false).first, 0.5f, 1e-6f);
    EXPECT_NEAR(Sample(std::sin(0.5f), std::sin(-0.25f), -1, false).second, -0.25f, 1e-6f);
    EXPECT_NEAR(Sample(std::sin(0.50005f), 0, -1, false).first, 0.50005f, 1e-6f);
    EXPECT_NEAR(Sample(std::sin(0.3f), 0, -1, true).first, 0.50005f + (0.3f - 0.50005f) / 16, 1e-6f);
    AccelSetInvertLook(true);
    EXPECT_NEAR(Sample(std::sin(0.2f), 0, -1, false).first, -0.2f, 1e-6f);
    AccelSetInvertLook(false);
    Sample(std::sin(0.1f), std::sin(0.1f), -1, false);
    AccelCalibrate();
    const std::pair<float, float> out = Sample(std::sin(0.3f), std::sin(0.4f), -1, false);
    EXPECT_NEAR(out.first, 0.2f, 1e-6f);
    EXPECT_NEAR(out.second, 0.3f, 1e-6f);
    // Past half a turn from the neutral pose it stops there.
    AccelResetFilter();
    Sample(-1.0f, 0, -1, false);
    AccelCalibrate();
    EXPECT_FLOAT_EQ(Sample(1.0f, 0, -1, false).first, 1.5707964f);
}

TEST_F(AccelFilterTest, CalibrationSetsTheNeutralPose) {
    Sample(0.5f, 0.2f, -1);
    EXPECT_TRUE(AccelCalibrate());
    EXPECT_TRUE(AccelCanCalibrate());
    std::pair<float, float> out = Sample(0.5f, 0.2f, -1);
    EXPECT_EQ(out.first, 0.0f);
    EXPECT_EQ(out.second, 0.0f);

    // Neutral at -pi/2 and x = 1: the input is pi, the output stops at pi/2.
    AccelResetFilter();
    Sample(-1.0f, 0, -1);
    AccelCalibrate();
    float held = 0;
    for (int i = 0; i < 1000; ++i) held = Sample(1.0f, 0, -1).first;
    EXPECT_FLOAT_EQ(held, 1.5707964f);
}

TEST_F(AccelFilterTest, CalibratingBeforeAnySampleUsesALevelPose) {
    AccelCalibrate();
    EXPECT_NEAR(Sample(std::sin(0.4f), 0, -1).first, 0.4f / 16, 1e-6f);
}

// The keys' stand-in for the phone, read by the game's filter: the look
// window the game gives the keys is centred on its neutral pose.
class KeyHand : public testkit::QuietShellDelegate {
public:
    void Accelerometer(double x, double y, double z) override { Take(x, y, z, true); }
    void ExactTilt(double x, double y, double z) override { Take(x, y, z, false); }
    ShellAimWindow AimWindow() override {
        float x = 0, y = 0;
        AccelNeutral(x, y);
        ShellAimWindow window;
        window.centreX = x;
        window.centreY = y;
        window.reach = kReach;
        return window;
    }
    // Holds the key for a while, sampled as the window does.
    void Hold(DesktopKey key, double seconds) {
        controls.Key(*this, key, true);
        for (double t = 0; t < seconds; t += 0.05) controls.Sample(*this, this, 0.05);
        controls.Key(*this, key, false);
        controls.Sample(*this, this, 0.05);
    }
    // The look's reach at the lowest cursor speed: its widest.
    static constexpr float kReach = 0.3490659f;
    DesktopControls controls;
    float lookX = 0, lookY = 0;

private:
    void Take(double x, double y, double z, bool smooth) {
        float fx = float(x), fy = float(y), fz = float(z);
        AccelTransformAndFilter(fx, fy, fz, lookX, lookY, smooth);
    }
};

TEST_F(AccelFilterTest, CalibratingWithTheAimAtTheEdgeAgainAndAgainKeepsTheWholeLook) {
    // A player who aims low at what struck him, dies and rides again from
    // the checkpoint, again and again: each level start calibrates with the
    // aim where the keys left it.
    KeyHand hand;
    for (DesktopKey edge : {kKeyDown, kKeyUp, kKeyLeft, kKeyRight}) {
        AccelResetFilter();
        hand.controls = DesktopControls();
        for (int death = 0; death < 20; ++death) {
            hand.Hold(edge, 3.0);
            EXPECT_TRUE(AccelCalibrate());
        }
        // Both ends of the look still reach the screen's edges.
        hand.Hold(kKeyDown, 6.0);
        hand.Hold(kKeyLeft, 6.0);
        EXPECT_NEAR(hand.lookX, -KeyHand::kReach, 1e-5f) << DesktopKeyName(edge);
        EXPECT_NEAR(hand.lookY, KeyHand::kReach, 1e-5f) << DesktopKeyName(edge);
        hand.Hold(kKeyUp, 6.0);
        hand.Hold(kKeyRight, 6.0);
        EXPECT_NEAR(hand.lookX, KeyHand::kReach, 1e-5f) << DesktopKeyName(edge);
        EXPECT_NEAR(hand.lookY, -KeyHand::kReach, 1e-5f) << DesktopKeyName(edge);
    }
}

}  // namespace
