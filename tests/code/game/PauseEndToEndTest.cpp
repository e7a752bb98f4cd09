// The pause window at a level's opening and at its close, played headless in
// the window's landscape on "level8" with the desktop's Escape: wherever the
// game offers a pause (the opening caption coming in with the level's fade,
// plain play) Escape opens the window at the next frame, over the whole
// picture, and the captions it stands over add nothing to the frame while it
// is up; while the screen fades out to the results it does nothing at all,
// and the results come when they would have.
#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>
#include <map>
#include <string>
#include <vector>

#include "Engine/UIActionCinematic.h"
#include "Engine/UIElement.h"
#include "code/game/TolvaneGame.h"
#include "code/game/ui/GameMenus.h"
#include "code/game/ui/PauseMenuHandler.h"
#include "kit/ActionKeys.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"

namespace {

// What the play saw at one pass.
struct Look {
    bool paused = false, window = false, fading = false, fadingOut = false, letterbox = false, cinematic = false,
         over = false, captionShown = false, captionVisible = false, printShown = false;
    float fade = 0.0f;
};

boost::shared_ptr<UIElement> Widget(TolvaneGame &game, const char *name) {
    boost::shared_ptr<UIElement> widget;
    game.resources.GetResource(name, widget);
    return widget;
}

Look LookAt(TolvaneGame &game) {
    Look look;
    look.paused = game.GetFrontEnd().IsPaused();
    look.window = game.GetFrontEnd().GetMenus().GetPauseMenu().IsPauseMenuVisible();
    look.fading = game.GetFrontEnd().GetFader().active;
    look.fadingOut = look.fading && game.GetFrontEnd().GetFader().direction > 0.0f;
    look.fade = game.GetFrontEnd().GetFader().fraction;
    look.letterbox = game.GetFrontEnd().GetLetterBox().IsEnabled();
    look.cinematic = game.GetWorld().IsCinematicRunning();
    look.over = game.IsLevelOver();
    if (boost::shared_ptr<UIActionCinematic> caption =
            boost::dynamic_pointer_cast<UIActionCinematic>(Widget(game, "Level8Caption"))) {
        look.captionShown = caption->visible && caption->started;
        look.captionVisible = caption->visible;
    }
    if (boost::shared_ptr<UIElement> centre = Widget(game, "CenterPrint")) look.printShown = centre->visible;
    return look;
}

// One press of Escape, down and up within the pass, as a quick tap of the key.
void Escape(ShellHeadless &shell, int pass) {
    shell.AddKey(pass, testkit::KeyFor(testkit::kPauseAction), true);
    shell.AddKey(pass, testkit::KeyFor(testkit::kPauseAction), false);
}

// The part of a quarter-size frame within a rectangle of screen points.
HeadlessFrame Crop(const HeadlessFrame &frame, int x0, int y0, int x1, int y1) {
    HeadlessFrame out;
    out.width = (x1 - x0) / 4;
    out.height = (y1 - y0) / 4;
    for (int y = y0 / 4; y < y0 / 4 + out.height; ++y)
        for (int x = x0 / 4; x < x0 / 4 + out.width; ++x) {
            const size_t at = (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
            out.rgba.insert(out.rgba.end(), frame.rgba.begin() + long(at), frame.rgba.begin() + long(at) + 4);
        }
    return out;
}

const HeadlessFrame *FrameAt(const std::vector<HeadlessFrame> &frames, int pass) {
    for (const HeadlessFrame &frame : frames)
        if (frame.pass == pass) return &frame;
    return nullptr;
}

TEST(PauseEndToEnd, EscapeOpensTheWindowAtOnceOverTheWholePictureAndDoesNothingOnTheWayToTheResults) {
    testkit::Recording rec = testkit::StillRecording("level8", 520, testkit::kOnlyCaptures);
    rec.window = true;
    // What the look asks of the game thread: a widget hidden or shown again
    // before a pass, the centre print's line, the level's closing caption.
    std::map<int, std::function<void(TolvaneGame &)>> onGame;
    rec.onGameThread = [&onGame](int pass) {
        TolvaneGame *game = testkit::Game();
        auto it = onGame.find(pass);
        if (game && it != onGame.end()) it->second(*game);
    };
    auto setShown = [](const char *name, bool shown) {
        return [name, shown](TolvaneGame &game) {
            if (boost::shared_ptr<UIElement> widget = Widget(game, name)) widget->visible = shown;
        };
    };
    // Escape at the pass; the window with the widget under it, then without
    // it; Escape again to resume.
    auto pauseAndLook = [&](ShellHeadless &shell, int escape, const char *widget, int &shot, int &bare, int &resume) {
        Escape(shell, escape);
        shot = escape + 1;
        bare = escape + 2;
        shell.CaptureFrame(shot);
        shell.CaptureFrame(bare);
        onGame[bare] = setShown(widget, false);
        onGame[bare + 1] = setShown(widget, true);
        resume = escape + 4;
        Escape(shell, resume);
    };

    std::map<int, Look> looks;
    // The passes of the presses and of the frames compared.
    int opening = -1, openingShot = -1, openingBare = -1, openingResume = -1;
    int print = -1, playEsc = -1, playShot = -1, playBare = -1, playResume = -1;
    int closing = -1, fadeStart = -1, results = -1;
    std::vector<int> fadeEscapes;
    bool barsGoing = false, barsGone = false, covered = false;
    const std::vector<HeadlessFrame> frames = testkit::PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
        TolvaneGame *game = testkit::Game();
        if (!game || game->GetFrontEnd().GetLevelName() != "level8" || game->GetFrontEnd().GetLoadScreen().enabled || !game->GetWorld().IsLevelLoaded())
            return;
        const Look look = LookAt(*game);
        looks[pass] = look;
        // The opening: the level's fade coming in half way, its caption in the bars.
        if (opening < 0 && look.fading && !look.fadingOut && look.fade < 0.75f && look.letterbox && !look.paused) {
            opening = pass;
            pauseAndLook(shell, opening, "Level8Caption", openingShot, openingBare, openingResume);
        }
        // Plain play, the opening caption gone, with a line in the centre
        // print long enough to reach past the window's sides.
        if (opening >= 0 && print < 0 && pass > openingResume && !look.letterbox && !look.cinematic && !look.fading &&
            !look.paused && !look.captionVisible) {
            // The game thread's look for this pass is over: the next one prints.
            print = pass + 1;
            onGame[print] = [](TolvaneGame &g) {
                Properties line;
                line.Set("text", std::string("LEVEL9_DOOR"));
                if (boost::shared_ptr<UIElement> centre = Widget(g, "CenterPrint")) centre->RecvMessage("Print", line);
            };
            playEsc = print + 5;
            pauseAndLook(shell, playEsc, "CenterPrint", playShot, playBare, playResume);
            closing = playResume + 10;
            onGame[closing] = [](TolvaneGame &g) { g.CallScriptFunction("Level8_Outro"); };
        }
        if (closing < 0 || pass <= closing) return;
        // The close: the caption over, the bars going, the fade to the results.
        if (fadeStart < 0 && look.fadingOut) fadeStart = pass;
        if (look.fadingOut && !look.over) {
            bool press = false;
            if (!barsGoing && look.letterbox && look.fade < 1.0f) press = barsGoing = true;
            if (!barsGone && !look.letterbox && look.fade < 1.0f) press = barsGone = true;
            if (!covered && look.fade >= 1.0f) press = covered = true;
            if (press) {
                Escape(shell, pass);
                fadeEscapes.push_back(pass);
            }
        }
        if (results < 0 && look.over) results = pass;
    });

    ASSERT_GE(opening, 0) << "the level's opening fade was never seen";
    ASSERT_GE(print, 0) << "plain play was never reached";
    // Escape during the opening: the window at the next frame, the fade
    // finished under it, the caption held; Resume goes on with it.
    EXPECT_TRUE(looks[opening + 1].paused);
    EXPECT_TRUE(looks[opening + 1].window);
    EXPECT_FALSE(looks[opening + 1].fading) << "the window stands under the fade";
    EXPECT_TRUE(looks[openingResume - 1].captionShown);
    EXPECT_FALSE(looks[openingResume + 1].paused);
    EXPECT_FALSE(looks[openingResume + 1].window);
    EXPECT_TRUE(looks[openingResume + 1].captionShown);
    // In plain play too.
    EXPECT_TRUE(looks[playEsc + 1].paused);
    EXPECT_TRUE(looks[playEsc + 1].window);
    EXPECT_TRUE(looks[playEsc + 1].printShown);
    EXPECT_FALSE(looks[playResume + 1].paused);

    // Drawn: the window's Resume button looks the same over the opening as
    // over plain play (nothing dims it), and what the window stands over
    // adds nothing to the frame: with the caption or the centre print hidden
    // the frame is the same.
    const HeadlessFrame *overOpening = FrameAt(frames, openingShot), *openingAlone = FrameAt(frames, openingBare),
                        *overPlay = FrameAt(frames, playShot), *playAlone = FrameAt(frames, playBare);
    ASSERT_TRUE(overOpening && openingAlone && overPlay && playAlone);
    const int resume[] = {100, 60, 312, 80};
    EXPECT_EQ(testkit::DifferentShare(Crop(*overOpening, resume[0], resume[1], resume[2], resume[3]),
                                      Crop(*overPlay, resume[0], resume[1], resume[2], resume[3]), 12),
              0.0);
    EXPECT_EQ(testkit::DifferentShare(*overOpening, *openingAlone, 4), 0.0) << "the caption shows over the window";
    EXPECT_EQ(testkit::DifferentShare(*overPlay, *playAlone, 4), 0.0) << "the centre print shows over the window";

    // On the way to the results: with the bars going and with the screen
    // covered, Escape neither pauses nor holds the fade. (The closing
    // caption's bars stay into the fade: play never shows again on the way.)
    ASSERT_GE(fadeStart, 0) << "the fade to the results never began";
    EXPECT_FALSE(barsGone) << "the closing bars went before the screen was covered";
    ASSERT_EQ(fadeEscapes.size(), 2u);
    for (int pass : fadeEscapes) {
        SCOPED_TRACE(pass);
        EXPECT_FALSE(looks[pass + 1].paused);
        EXPECT_FALSE(looks[pass + 1].window);
        EXPECT_GE(looks[pass + 1].fade, std::min(1.0f, looks[pass].fade + 0.03f));
    }
    // The results come a second and a half after the fade began, as always.
    ASSERT_GE(results, 0) << "the results never came";
    EXPECT_LE(results - fadeStart, 48);
    EXPECT_FALSE(looks[results].paused);
}

}  // namespace
