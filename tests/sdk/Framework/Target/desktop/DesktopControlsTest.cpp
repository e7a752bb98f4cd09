#include "Target/desktop/DesktopControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Records what the controls send; shows the HUD buttons it is told to.
class RecordingDelegate : public ShellDelegate {
public:
    void ApplicationDidFinishLaunching() override {}
    void ApplicationWillResignActive() override {}
    void ApplicationDidBecomeActive() override {}
    void ApplicationDidReceiveMemoryWarning() override {}
    void ApplicationWillTerminate() override {}
    bool GameThreadFinished() const override { return false; }
    void Accelerometer(double x, double y, double z) override { samples.push_back({x, y, z, false}); }
    void ExactTilt(double x, double y, double z) override { samples.push_back({x, y, z, true}); }
    void Touches(ShellTouchCall call, const ShellTouchEvent &event) override {
        std::string line = std::to_string(int(call)) + ":";
        for (const ShellTouch &t : event.touches)
            line += " " + std::to_string(int(t.x)) + "," + std::to_string(int(t.y)) + "/" + std::to_string(t.phase);
        touches.push_back(line);
    }
    bool HudButtonPoint(ShellHudButton button, float &x, float &y) override {
        if (!shown[button]) return false;
        x = 100.0f + 10.0f * button;
        y = 200.0f;
        return true;
    }
    ShellAimWindow AimWindow() override { return window; }
    unsigned int HudLetGoCount() override { return letGo; }

    struct Sample {
        double x, y, z;
        bool exact;  // sent as the exact tilt of keys and mouse, not a sensor's
    };
    std::vector<Sample> samples;
    std::vector<std::string> touches;
    bool shown[kHudButtonCount] = {true, true, true, true, true};
    ShellAimWindow window;
    unsigned int letGo = 0;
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
    const Case cases[] = {{kKeyAimUp, 1, 0}, {kKeyAimDown, -1, 0}, {kKeyAimLeft, 0, 1}, {kKeyAimRight, 0, -1}};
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
    controls.Key(delegate, kKeyAimLeft, true);
    controls.Key(delegate, kKeyAimLeft, false);
    Run(0.1);
    EXPECT_NEAR(LastAngleY(), 0.02 * rate, 1e-9);
}

TEST_F(DesktopControlsTest, TheAimStaysWithinTheLookReachAroundTheNeutralPose) {
    delegate.window.centreX = 0.2;
    delegate.window.centreY = -0.1;
    delegate.window.reach = 0.3;
    controls.Key(delegate, kKeyAimRight, true);
    controls.Key(delegate, kKeyAimDown, true);
    Run(3.0);
    EXPECT_NEAR(LastAngleX(), 0.2 - 0.3, 1e-9);
    EXPECT_NEAR(LastAngleY(), -0.1 - 0.3, 1e-9);
    // Back the other way it moves at once, none of the held time wasted past the edge.
    controls.Key(delegate, kKeyAimRight, false);
    controls.Key(delegate, kKeyAimLeft, true);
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

TEST_F(DesktopControlsTest, HudKeysPressTheirButtonsWithAFingerOfTheirOwn) {
    // Fire held with the mouse down elsewhere: both touches go in every call.
    controls.Touch(delegate, -1, 10, 20, 0);
    controls.Key(delegate, kKeyFire, true);
    controls.Key(delegate, kKeyFire, true);  // a repeat: nothing new
    controls.Touch(delegate, -1, 12, 22, 1);
    controls.Key(delegate, kKeyFire, false);
    controls.Touch(delegate, -1, 12, 22, 3);
    const std::vector<std::string> expected = {
        "0: 10,20/0", "0: 10,20/2 100,200/0", "1: 12,22/1 100,200/2", "2: 12,22/2 100,200/3", "2: 12,22/3"};
    EXPECT_EQ(delegate.touches, expected);

    // A tap key is a tap on its button; a hidden button takes nothing.
    delegate.touches.clear();
    delegate.shown[kHudReload] = false;
    controls.Key(delegate, kKeyReload, true);
    controls.Key(delegate, kKeyReload, false);
    controls.Key(delegate, kKeyPause, true);
    controls.Key(delegate, kKeyPause, false);
    EXPECT_EQ(delegate.touches, (std::vector<std::string>{"0: 140,200/0", "2: 140,200/3"}));

    // Fire held while its button is away presses it once the button is back.
    delegate.touches.clear();
    delegate.shown[kHudFire] = false;
    controls.Key(delegate, kKeyFire, true);
    Run(0.04);
    EXPECT_TRUE(delegate.touches.empty());
    delegate.shown[kHudFire] = true;
    Run(0.02);
    Run(0.02);
    EXPECT_EQ(delegate.touches, (std::vector<std::string>{"0: 100,200/0"}));

    // Focus lost: the finger is cancelled and the key let go.
    delegate.touches.clear();
    controls.LoseFocus(delegate);
    Run(0.04);
    controls.Key(delegate, kKeyFire, false);
    EXPECT_EQ(delegate.touches, (std::vector<std::string>{"3: 100,200/4"}));
}

// No key's finger outstays its use: the game letting go of its HUD (a
// pause, a level load) lifts every one, and the key then presses nothing
// (not on a repeat either) until it is let go; any key let go lifts every
// other key's finger but that of fire while fire is held. Otherwise a click
// would only ever move a touch that never ends.
TEST_F(DesktopControlsTest, KeyFingersLiftWhenTheGameLetsGoOfItsHudAndWhenAnyKeyIsLetGo) {
    controls.Key(delegate, kKeyDodge, true);
    delegate.letGo = 1;
    Run(0.02);
    controls.Key(delegate, kKeyDodge, true);  // a repeat
    controls.Touch(delegate, -1, 10, 20, 0);
    controls.Touch(delegate, -1, 10, 20, 3);
    controls.Key(delegate, kKeyDodge, false);
    controls.Key(delegate, kKeyDodge, true);
    EXPECT_EQ(delegate.touches, (std::vector<std::string>{"0: 130,200/0", "2: 130,200/3", "0: 10,20/0", "2: 10,20/3",
                                                          "0: 130,200/0"}));

    // Fire held on top: an aim key let go lifts dodge's finger, not fire's.
    delegate.touches.clear();
    controls.Key(delegate, kKeyFire, true);
    controls.Key(delegate, kKeyAimLeft, true);
    controls.Key(delegate, kKeyAimLeft, false);
    controls.Key(delegate, kKeyDodge, false);
    EXPECT_EQ(delegate.touches, (std::vector<std::string>{"0: 130,200/2 100,200/0", "2: 130,200/3 100,200/2"}));

    // A pause lets go of fire too, and fire held on is not pressed again by
    // the samples, as it would be once a hidden button came back.
    delegate.touches.clear();
    delegate.letGo = 2;
    Run(0.1);
    controls.Key(delegate, kKeyFire, false);
    controls.Key(delegate, kKeyFire, true);
    EXPECT_EQ(delegate.touches, (std::vector<std::string>{"2: 100,200/3", "0: 100,200/0"}));
}

TEST_F(DesktopControlsTest, SpaceShakesOnceAndSamplesAreLostWithoutATarget) {
    controls.Key(delegate, kKeyShake, true);
    Run(0.06);
    ASSERT_EQ(delegate.samples.size(), 3u);
    EXPECT_GT(delegate.samples[0].z * delegate.samples[0].z, 4.0);
    EXPECT_LT(delegate.samples[1].z * delegate.samples[1].z, 4.0);
    // A shake is the sensor's; the aim is exact.
    EXPECT_FALSE(delegate.samples[0].exact);
    EXPECT_TRUE(delegate.samples[1].exact);
    controls.Key(delegate, kKeyShake, false);
    controls.Key(delegate, kKeyAimUp, true);
    controls.Sample(delegate, nullptr, 0.5);
    EXPECT_EQ(delegate.samples.size(), 3u);
    // The aim moved all the same.
    EXPECT_NEAR(controls.AimX(), 0.1 * DesktopControls::kKeyAimRate, 1e-9);
}

}  // namespace
