// "level2"'s opening played headless and undrawn: with help texts on, the
// calibration tutorial holds the level (the game paused, the ride still)
// until its Continue, which Calibrate does not stand in for; then the
// speaker's pane slides in and, a few seconds later, out. With help texts
// off the pane comes at once.
#include <gtest/gtest.h>

#include <map>
#include <vector>
#include <string>

#include "Engine/UIElement.h"
#include "Math/Vector2.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/TolvaneGame.h"
#include "code/game/save/Settings.h"
#include "code/game/ui/CharacterPane.h"
#include "code/game/ui/KeyBindings.h"
#include "kit/ActionKeys.h"
#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"
#include "Target/desktop/DesktopControls.h"

namespace {

bool Shown(TolvaneGame &game, const char *name) {
    boost::shared_ptr<UIElement> widget;
    return game.resources.GetResource(name, widget) && widget->visible;
}

// The level's state at one pass.
struct Look {
    bool paused = false, tutorial = false, pane = false;
    float rail = -1.0f, paneIn = -1.0f;
};

Look LookAt(TolvaneGame &game) {
    Look look;
    look.paused = game.GetFrontEnd().IsPaused();
    look.tutorial = Shown(game, "TutorialCalibration");
    boost::shared_ptr<UIElement> widget;
    if (game.resources.GetResource("Level2Speaker", widget))
        if (UICharacterPane *pane = dynamic_cast<UICharacterPane *>(widget.get())) {
            look.pane = pane->visible;
            look.paneIn = pane->fraction;
        }
    look.rail = game.GetWorld().Client().GetRailCamera().railPosition;
    return look;
}

TEST(Level2OpeningEndToEnd, TheTutorialHoldsTheLevelUntilContinueThenTheSpeakerSlidesInAndOut) {
    // The passes: the level starts at about 43 and its opening comes a
    // second later; Calibrate is tapped at 100, Continue at 130.
    const int kCalibrate = 100, kContinue = 130;
    for (bool helpTexts : {true, false}) {
        SCOPED_TRACE(helpTexts ? "help texts on" : "help texts off");
        testkit::TempDir docs;
        UserDefaults::Standard().Open(docs.File("defaults.json"));
        SetHelpTextEnabled(helpTexts);
        UserDefaults::Standard().Open(std::string());

        testkit::Recording rec = testkit::StillRecording("level2", 400, testkit::kOnlyCaptures);
        rec.documents = docs.Path();
        rec.window = true;
        std::map<int, Look> looks;
        int paneFirst = -1, paneGone = -1;
        std::string errors;
        {
            testkit::DebugCapture lines;
            testkit::PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
                TolvaneGame *game = testkit::Game();
                if (!game || game->GetFrontEnd().GetLevelName() != "level2" || game->GetFrontEnd().GetLoadScreen().enabled) return;
                const Look look = LookAt(*game);
                looks[pass] = look;
                if (look.pane && paneFirst < 0) paneFirst = pass;
                if (!look.pane && paneFirst >= 0 && paneGone < 0) paneGone = pass;
                if (pass == kCalibrate) testkit::TapWidget(shell, *game, "MainMenu_button_calibrate_01", pass);
                if (pass == kContinue) testkit::TapWidget(shell, *game, "TutorialCalibration_continue", pass);
            });
            errors = lines.Errors();
        }
        ASSERT_TRUE(looks.count(90) && looks.count(kContinue + 10)) << "level2 did not start";
        if (helpTexts) {
            // Held from the opening to Continue: paused, the ride still, no pane.
            for (int pass : {90, kCalibrate + 10, kContinue}) {
                SCOPED_TRACE(pass);
                EXPECT_TRUE(looks[pass].paused);
                EXPECT_TRUE(looks[pass].tutorial);
                EXPECT_FALSE(looks[pass].pane);
                EXPECT_EQ(looks[pass].rail, looks[90].rail);
            }
            // Continue: the tutorial goes, play and the ride go on, the pane comes.
            const Look after = looks[kContinue + 10];
            EXPECT_FALSE(after.paused);
            EXPECT_FALSE(after.tutorial);
            EXPECT_GT(after.rail, looks[90].rail);
            EXPECT_GT(paneFirst, kContinue);
        } else {
            EXPECT_FALSE(looks[90].paused);
            EXPECT_FALSE(looks[90].tutorial);
            EXPECT_GT(paneFirst, 60);
            EXPECT_LT(paneFirst, 90);
        }
        // In fully after its half-second slide; out after its few seconds.
        ASSERT_GE(paneFirst, 0);
        EXPECT_FLOAT_EQ(looks[paneFirst + 20].paneIn, 1.0f);
        EXPECT_GT(paneGone, paneFirst + 30 * 3);
        EXPECT_LT(paneGone, paneFirst + 30 * 5);
        EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
    }
}

// The tutorial answers the keys as its Continue, through the window's
// controls: Escape (the pause key) as the main menu's panels take it for
// their Back, and the tap key (Enter) as a confirm. Neither brings up the
// pause window over the held game.
TEST(Level2OpeningEndToEnd, ThePauseAndTapKeysAnswerTheTutorialAsItsContinue) {
    const int kPress = 100;
    for (const char *action : {testkit::kPauseAction, kWorldTapAction}) {
        SCOPED_TRACE(action);
        testkit::TempDir docs;
        UserDefaults::Standard().Open(docs.File("defaults.json"));
        SetHelpTextEnabled(true);
        UserDefaults::Standard().Open(std::string());
        testkit::Recording rec = testkit::StillRecording("level2", kPress + 12, testkit::kOnlyCaptures);
        rec.documents = docs.Path();
        rec.window = true;
        rec.more = [&](ShellHeadless &shell) {
            testkit::ActionKey(shell, kPress, action, true);
            testkit::ActionKey(shell, kPress + 2, action, false);
        };
        std::map<int, Look> looks;
        bool pauseWindow = false;
        testkit::PlayLooking(rec, [&](ShellHeadless &, int pass) {
            TolvaneGame *game = testkit::Game();
            if (!game || game->GetFrontEnd().GetLevelName() != "level2" || game->GetFrontEnd().GetLoadScreen().enabled)
                return;
            looks[pass] = LookAt(*game);
            pauseWindow = pauseWindow || game->GetFrontEnd().GetMenus().GetPauseMenu().IsPauseMenuVisible();
        });
        ASSERT_TRUE(looks.count(kPress) && looks.count(kPress + 10)) << "level2 did not start";
        EXPECT_TRUE(looks[kPress].tutorial);
        EXPECT_TRUE(looks[kPress].paused);
        EXPECT_FALSE(looks[kPress + 10].tutorial) << "the key did not answer the tutorial";
        EXPECT_FALSE(looks[kPress + 10].paused);
        EXPECT_FALSE(pauseWindow);
    }
}

// The crosshair's middle on a quarter-size frame: the mean place of its
// bright cyan, away from the tutorial's panel at the top; x -1 when none.
Vector2 CrosshairAt(const HeadlessFrame &frame) {
    float sx = 0.0f, sy = 0.0f;
    int n = 0;
    for (int y = frame.height * 37 / 80; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint8_t *p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            if (p[0] < 100 && p[1] > 150 && p[2] > 150) {
                sx += float(x);
                sy += float(y);
                ++n;
            }
        }
    return n ? Vector2(sx / float(n), sy / float(n)) : Vector2(-1.0f, -1.0f);
}

// The tutorial asks for an aim, so it shows where the aim is: the crosshair
// is drawn over the held game, clear of the panel, and follows the aim keys;
// Calibrate says it took the aim, and the crosshair comes back to the
// middle, the aim taken being the middle now.
TEST(Level2OpeningEndToEnd, TheTutorialShowsTheCrosshairWhereTheAimIsAndCalibrateSaysItTookIt) {
    testkit::TempDir docs;
    UserDefaults::Standard().Open(docs.File("defaults.json"));
    SetHelpTextEnabled(true);
    UserDefaults::Standard().Open(std::string());
    const int kShown = 90, kAimed = 104, kCalibrate = 106, kCalibrated = 125;
    testkit::Recording rec = testkit::StillRecording("level2", kCalibrated + 1, testkit::kOnlyCaptures);
    rec.documents = docs.Path();
    rec.window = true;
    rec.shots = {kShown, kAimed, kCalibrated};
    rec.more = [](ShellHeadless &shell) {
        shell.AddKey(kShown + 2, DesktopControls::kAimRightKey, true);
        shell.AddKey(kAimed - 2, DesktopControls::kAimRightKey, false);
    };
    bool heldThroughout = true, doneBefore = true, doneAfter = false;
    const std::vector<HeadlessFrame> frames = testkit::PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
        TolvaneGame *game = testkit::Game();
        if (!game || game->GetFrontEnd().GetLevelName() != "level2" || game->GetFrontEnd().GetLoadScreen().enabled || pass < kShown) return;
        heldThroughout = heldThroughout && game->GetFrontEnd().IsPaused() && Shown(*game, "TutorialCalibration");
        if (pass == kCalibrate) {
            doneBefore = Shown(*game, "calibration_done");
            testkit::TapWidget(shell, *game, "MainMenu_button_calibrate_01", pass);
        }
        if (pass == kCalibrated) doneAfter = Shown(*game, "calibration_done");
    });
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(heldThroughout);
    const Vector2 shown = CrosshairAt(frames[0]), aimed = CrosshairAt(frames[1]), calibrated = CrosshairAt(frames[2]);
    const float middle = frames[0].width * 0.5f;
    EXPECT_NEAR(shown.x, middle, 2.0f) << "no crosshair over the tutorial";
    EXPECT_GT(aimed.x, middle + 8.0f) << "the crosshair did not follow the aim";
    EXPECT_NEAR(calibrated.x, middle, 2.0f);
    EXPECT_FALSE(doneBefore);
    EXPECT_TRUE(doneAfter);
}

}  // namespace
