// "level2"'s opening played headless and undrawn: with help texts on, the
// calibration tutorial holds the level (the game paused, the ride still)
// until its Continue, which Calibrate does not stand in for; then the
// speaker's pane slides in and, a few seconds later, out. With help texts
// off the pane comes at once.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Engine/UIElement.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/TolvaneGame.h"
#include "code/game/save/SaveGameHelpers.h"
#include "code/game/ui/CharacterPane.h"
#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"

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
    look.paused = game.IsPaused();
    look.tutorial = Shown(game, "TutorialCalibration");
    boost::shared_ptr<UIElement> widget;
    if (game.resources.GetResource("Level2Speaker", widget))
        if (UICharacterPane *pane = dynamic_cast<UICharacterPane *>(widget.get())) {
            look.pane = pane->visible;
            look.paneIn = pane->fraction;
        }
    look.rail = game.GetClient()->GetRailCamera().railPosition;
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
                if (!game || game->GetLevelName() != "level2" || game->GetLoadScreen().enabled) return;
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

}  // namespace
