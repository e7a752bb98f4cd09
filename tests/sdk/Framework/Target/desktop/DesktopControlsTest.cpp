#include "Target/desktop/DesktopControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/QuietShellDelegate.h"

namespace {

// Records what the controls send.
class RecordingDelegate : public testkit::QuietShellDelegate {
public:
    void Accelerometer(double x, double y, double z) override { samples.push_back({x, y, z, false}); }
    void ExactTilt(double x, double y, double z) override { samples.push_back({x, y, z, true}); }
    void Touches(ShellTouchCall call, const ShellTouchEvent &event) override {
        std::string line = std::to_string(int(call)) + ":";
        for (const ShellTouch &t : event.touches)
            line += " " + std::to_string(int(t.x)) + "," + std::to_string(int(t.y)) + "/" + std::to_string(t.phase);
        touches.push_back(line);
    }
    void Key(DesktopKey key, bool down) override {
        touches.push_back("key " + std::to_string(int(key)) + (down ? " down" : " up"));
    }
    ShellAimWindow AimWindow() override { return window; }

    struct Sample {
        double x, y, z;
        bool exact;  // sent as the exact tilt of keys and mouse, not a sensor's
    };
    std::vector<Sample> samples;
    // Touch calls and keys, in the order they came.
    std::vector<std::string> touches;
    ShellAimWindow window;
};

class DesktopControlsTest : public ::testing::Test {
protected:
    // Samples every 0.02 s for the given seconds.
    void Run(double seconds) {
        for (int i = 0; i < int(std::lround(seconds / 0.02)); ++i) controls.Sample(delegate, &delegate, 0.02);
    }
    double LastAngleX() const { return std::asin(delegate.samples.back().x); }
    double LastAngleY() const { return std::asin(delegate.samples.back().y); }

    RecordingDelegate delegate;
    DesktopControls controls;
};

TEST_F(DesktopControlsTest, HeldKeysTiltAtASteadyRateAndTheTiltStaysWhenReleased) {
    const double rate = DesktopControls::kKeyAimRate;
    // Up raises (x grows), Left turns left (y grows); each for 0.4 s.
    struct Case {
        DesktopKey key;
        double x, y;
    };
    const Case cases[] = {{DesktopControls::kAimUpKey, 1, 0}, {DesktopControls::kAimDownKey, -1, 0}, {DesktopControls::kAimLeftKey, 0, 1}, {DesktopControls::kAimRightKey, 0, -1}};
    for (const Case &c : cases) {
        DesktopControls fresh;
        controls = fresh;
        controls.Key(delegate, c.key, true);
        Run(0.2);
        EXPECT_NEAR(LastAngleX(), c.x * 0.2 * rate, 1e-9) << c.key;
        EXPECT_NEAR(LastAngleY(), c.y * 0.2 * rate, 1e-9) << c.key;
        Run(0.2);
        controls.Key(delegate, c.key, false);
        Run(1.0);
        // Released: it stays where it was left, face up.
        EXPECT_NEAR(LastAngleX(), c.x * 0.4 * rate, 1e-9) << c.key;
        EXPECT_NEAR(LastAngleY(), c.y * 0.4 * rate, 1e-9) << c.key;
        EXPECT_LT(delegate.samples.back().z, 0.0);
    }
    // A key pressed and let go between two samples still moves one sample's step.
    controls = DesktopControls();
    controls.Key(delegate, DesktopControls::kAimLeftKey, true);
    controls.Key(delegate, DesktopControls::kAimLeftKey, false);
    Run(0.1);
    EXPECT_NEAR(LastAngleY(), 0.02 * rate, 1e-9);
}

TEST_F(DesktopControlsTest, TheAimStaysWithinTheLookReachAroundTheNeutralPose) {
    delegate.window.centreX = 0.2;
    delegate.window.centreY = -0.1;
    delegate.window.reach = 0.3;
    controls.Key(delegate, DesktopControls::kAimRightKey, true);
    controls.Key(delegate, DesktopControls::kAimDownKey, true);
    Run(3.0);
    EXPECT_NEAR(LastAngleX(), 0.2 - 0.3, 1e-9);
    EXPECT_NEAR(LastAngleY(), -0.1 - 0.3, 1e-9);
    // Back the other way it moves at once, none of the held time wasted past the edge.
    controls.Key(delegate, DesktopControls::kAimRightKey, false);
    controls.Key(delegate, DesktopControls::kAimLeftKey, true);
    Run(0.2);
    EXPECT_NEAR(LastAngleY(), -0.4 + 0.2 * DesktopControls::kKeyAimRate, 1e-9);

    // The mouse: half the screen's width (240 points) or height (160) is the whole reach.
    controls = DesktopControls();
    delegate.window = ShellAimWindow();
    delegate.window.reach = 0.3;
    controls.MouseAim(delegate, 120.0f, 0.0f);  // right
    controls.MouseAim(delegate, 0.0f, -40.0f);  // up
    Run(0.02);
    EXPECT_NEAR(LastAngleY(), -0.15, 1e-6);
    EXPECT_NEAR(LastAngleX(), 0.075, 1e-6);
    controls.MouseAim(delegate, 2000.0f, 0.0f);
    Run(0.02);
    EXPECT_NEAR(LastAngleY(), -0.3, 1e-6);
}

std::string KeyLine(DesktopKey key, bool down) { return "key " + std::to_string(int(key)) + (down ? " down" : " up"); }

// The controls name the key and leave its meaning to the delegate: each key
// goes once down and once up, whatever the window repeats, and a key held
// makes no touch, so the mouse's touches stay the mouse's alone.
TEST_F(DesktopControlsTest, KeysAreToldOnceAndTouchNothing) {
    controls.Touch(delegate, -1, 10, 20, 0);
    controls.Key(delegate, kKeyF, true);
    controls.Key(delegate, kKeyF, true);  // a repeat: nothing new
    controls.Touch(delegate, -1, 12, 22, 1);
    controls.Key(delegate, kKeyF, false);
    controls.Key(delegate, kKeyF, false);  // nothing held: nothing new
    controls.Touch(delegate, -1, 12, 22, 3);
    Run(0.04);
    const std::vector<std::string> expected = {"0: 10,20/0", KeyLine(kKeyF, true), "1: 12,22/1", KeyLine(kKeyF, false),
                                               "2: 12,22/3"};
    EXPECT_EQ(delegate.touches, expected);

    // Every key the desktop knows goes through, the aim keys and the shake too.
    delegate.touches.clear();
    std::vector<std::string> all;
    for (int k = 0; k < kDesktopKeyCount; ++k) {
        controls.Key(delegate, DesktopKey(k), true);
        controls.Key(delegate, DesktopKey(k), false);
        all.push_back(KeyLine(DesktopKey(k), true));
        all.push_back(KeyLine(DesktopKey(k), false));
    }
    controls.Key(delegate, kDesktopKeyCount, true);  // none such
    EXPECT_EQ(delegate.touches, all);
}

// Focus lost: the touches are cancelled and every held key is let go, told
// once; the window's late release of such a key tells nothing more.
TEST_F(DesktopControlsTest, FocusLossCancelsTheTouchesAndLetsGoOfTheKeys) {
    controls.Touch(delegate, -1, 10, 20, 0);
    controls.Key(delegate, kKeyF, true);
    controls.Key(delegate, kKeyLeftShift, true);
    delegate.touches.clear();
    controls.LoseFocus(delegate);
    EXPECT_EQ(delegate.touches,
              (std::vector<std::string>{"3: 10,20/4", KeyLine(kKeyF, false), KeyLine(kKeyLeftShift, false)}));
    delegate.touches.clear();
    Run(0.04);
    controls.Key(delegate, kKeyF, false);
    controls.Touch(delegate, -1, 10, 20, 3);  // never began since
    EXPECT_TRUE(delegate.touches.empty());
    // Pressed again, it goes down again.
    controls.Key(delegate, kKeyF, true);
    EXPECT_EQ(delegate.touches, (std::vector<std::string>{KeyLine(kKeyF, true)}));
}

TEST_F(DesktopControlsTest, SpaceShakesOnceAndSamplesAreLostWithoutATarget) {
    controls.Key(delegate, DesktopControls::kShakeKey, true);
    Run(0.06);
    ASSERT_EQ(delegate.samples.size(), 3u);
    EXPECT_GT(delegate.samples[0].z * delegate.samples[0].z, 4.0);
    EXPECT_LT(delegate.samples[1].z * delegate.samples[1].z, 4.0);
    // A shake is the sensor's; the aim is exact.
    EXPECT_FALSE(delegate.samples[0].exact);
    EXPECT_TRUE(delegate.samples[1].exact);
    controls.Key(delegate, DesktopControls::kShakeKey, false);
    controls.Key(delegate, DesktopControls::kAimUpKey, true);
    controls.Sample(delegate, nullptr, 0.5);
    EXPECT_EQ(delegate.samples.size(), 3u);
    // The aim moved all the same.
    EXPECT_NEAR(controls.AimX(), 0.1 * DesktopControls::kKeyAimRate, 1e-9);
}

}  // namespace
