// A level's opening caption in the cinematic bars, played headless and
// undrawn: the caption fades out inside the bars, which go only once it has
// gone (the HUD and the gun come back with them), and the tap prompt goes as
// the bars start out, not after them; a checkpoint load over a caption ends
// it.
#include <gtest/gtest.h>

#include <string>

#include "Engine/UIElement.h"
#include "code/game/TolvaneGame.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/ui/LoadScreen.h"
#include "code/game/ui/LetterBox.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"

namespace {

boost::shared_ptr<UIElement> Widget(TolvaneGame &game, const std::string &name) {
    boost::shared_ptr<UIElement> widget;
    game.resources.GetResource(name, widget);
    return widget;
}

TEST(CaptionBarsEndToEnd, AnOpeningCaptionFadesInsideItsBarsAndItsPromptGoesWithIt) {
    const struct {
        const char *level, *caption;
    } cases[] = {{"level1", "IntroCaption"}, {"level8", "Level8Caption"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        testkit::TempDir docs;
        testkit::Recording rec = testkit::StillRecording(c.level, 360, testkit::kOnlyCaptures);
        rec.documents = docs.Path();
        int shown = 0, barsIn = 0, bareCaption = 0, promptOut = 0, barsGone = -1;
        std::string first;
        testkit::PlayLooking(rec, [&](ShellHeadless &, int pass) {
            TolvaneGame *game = testkit::Game();
            if (!game || game->GetFrontEnd().GetLevelName() != c.level || game->GetFrontEnd().GetLoadScreen().enabled)
                return;
            boost::shared_ptr<UIElement> caption = Widget(*game, c.caption);
            boost::shared_ptr<UIElement> prompt = Widget(*game, "TextTapP");
            LetterBox &bars = game->GetFrontEnd().GetLetterBox();
            const bool showing = caption && caption->visible && caption->fadeLevel > 0.0f;
            if (showing) ++shown;
            if (bars.IsEnabled() && bars.fraction == 1.0f) ++barsIn;
            if (showing && !bars.IsEnabled()) {
                if (bareCaption++ == 0) first = "pass " + std::to_string(pass);
            }
            // Once the caption fades, or the bars go, its prompt is gone.
            const bool ending = (caption && caption->state == UIElement::kStateFading) || bars.direction < 0.0f;
            if (prompt && prompt->visible && bars.IsEnabled() && ending) ++promptOut;
            if (barsIn > 0 && !bars.IsEnabled() && barsGone < 0) barsGone = pass;
        });
        ASSERT_GT(shown, 30) << "the caption never showed";
        ASSERT_GT(barsIn, 0) << "the bars never came in";
        EXPECT_GE(barsGone, 0) << "the bars never went";
        // Nothing of the caption over the HUD: its fade is over before the bars go.
        EXPECT_EQ(bareCaption, 0) << "the caption showed without its bars from " << first;
        // The prompt said what a tap does to the caption: it goes as the caption ends.
        EXPECT_EQ(promptOut, 0) << "the tap prompt stayed after its caption";
    }
}

// The level loaded again from a checkpoint while its opening caption shows
// (a death over a caption shown over play does the same): the load cuts the
// caption short, and nothing of it shows over the new start, where no bars
// come.
TEST(CaptionBarsEndToEnd, ACheckpointLoadOverACaptionEndsIt) {
    for (const char *level : {"level1", "level5"}) {
        SCOPED_TRACE(level);
        testkit::TempDir docs;
        testkit::Recording rec = testkit::StillRecording(level, 300, testkit::kOnlyCaptures);
        rec.documents = docs.Path();
        int shownBefore = 0, shownAfter = 0, firstAfter = -1, playedAfter = 0, nextTap = 0;
        bool loadAsked = false, reloaded = false;
        testkit::PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
            TolvaneGame *game = testkit::Game();
            if (!game || game->GetFrontEnd().GetLevelName() != level) return;
            const LoadScreen &loading = game->GetFrontEnd().GetLoadScreen();
            if (loading.enabled) {
                reloaded = loadAsked;
                // Tapped on once loaded, as a player does.
                if (reloaded && loading.levelLoaded && pass >= nextTap) {
                    testkit::Tap(shell, pass, 240.0f, 160.0f);
                    nextTap = pass + 20;
                }
                return;
            }
            if (reloaded) ++playedAfter;
            boost::shared_ptr<UIElement> caption = Widget(*game, "IntroCaption");
            const bool showing = caption && caption->visible && caption->fadeLevel > 0.0f;
            if (!loadAsked) {
                shownBefore += showing;
                if (shownBefore == 5) {
                    game->GetWorld().SetLevelCheckpoint(2.0f);
                    EXPECT_TRUE(::SaveCheckpoint());
                    game->GetLoader().DeferLoadCheckpoint(true);
                    loadAsked = true;
                }
            } else if (reloaded && showing) {
                if (shownAfter++ == 0) firstAfter = pass;
            }
        });
        ASSERT_TRUE(loadAsked) << "the caption never showed";
        ASSERT_TRUE(reloaded) << "the checkpoint never loaded";
        ASSERT_GT(playedAfter, 30) << "the level never played after the load";
        EXPECT_EQ(shownAfter, 0) << "the old caption showed over the new start from pass " << firstAfter;
    }
}

// level8's closing caption, shown once its last fight is over, shows over
// the summit alone: the gun, drawn where the caption's line lies, is gone
// with the HUD and does not come back before the results.
TEST(CaptionBarsEndToEnd, TheClosingCaptionShowsOverNoGun) {
    testkit::TempDir docs;
    testkit::Recording rec = testkit::StillRecording("level8", 900, testkit::kOnlyCaptures);
    rec.documents = docs.Path();
    int playing = 0, shown = 0, gunUnder = 0;
    bool asked = false;
    testkit::PlayLooking(rec, [&](ShellHeadless &, int pass) {
        TolvaneGame *game = testkit::Game();
        if (!game || game->GetFrontEnd().GetLevelName() != "level8" || game->GetFrontEnd().GetLoadScreen().enabled)
            return;
        Player *player = dynamic_cast<Player *>(game->GetPlayer().lock().get());
        Weapon *gun = player ? player->GetCurrentWeapon() : nullptr;
        if (!asked) {
            // Play under way, the opening caption over.
            if (game->GetWorld().IsCinematicRunning() || !gun || !gun->visible || ++playing < 30) return;
            asked = game->CallScriptFunction("Level8_Outro") == ScriptCallResult::kDone;
            return;
        }
        boost::shared_ptr<UIElement> caption = Widget(*game, "Level8Caption");
        if (!caption || !caption->visible || caption->fadeLevel <= 0.0f) return;
        ++shown;
        gunUnder += gun && gun->visible;
    });
    ASSERT_TRUE(asked) << "play never got under way";
    ASSERT_GT(shown, 30) << "the closing caption never showed";
    EXPECT_EQ(gunUnder, 0) << "the gun was drawn under the closing caption";
}

}  // namespace
