#include "code/game/ui/LetterBox.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "Engine/Material.h"
#include "Engine/ResourceManager.h"
#include "Engine/UIElement.h"
#include "OverlayKit.h"
#include "kit/DebugCapture.h"
#include "sdk/Framework/Engine/WidgetKit.h"

using namespace widgetkit;
using testkit::NearColour;
using testkit::Rgba;

namespace {

typedef boost::shared_ptr<UIElement> Widget;

// A level whose layout holds the skip button (at 400, 10, 60 x 30, sending
// "SkipCinematic" when tapped) and the tap prompt, both hidden as layouts
// leave them, and a letterbox that has found them.
class LetterBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Listen("SkipCinematic");
        Properties button = Bag("button_skip_01", 400, 10, 60, 30);
        button.Set("event", "SkipCinematic");
        button.Set("visible", false);
        Properties prompt = Bag("TextTapP", 200, 280, 80, 20);
        prompt.Set("visible", false);
        // The player's line of play, showing.
        Properties line = Bag("PlayerMessages", 96, 236, 288, 20);
        for (Properties *p : {&button, &prompt, &line}) p->Set("classname", "UIElement");
        ASSERT_TRUE(world.Resources().CreateResource(skip, button));
        ASSERT_TRUE(world.Resources().CreateResource(tap, prompt));
        ASSERT_TRUE(world.Resources().CreateResource(messages, line));
        box.reset(new LetterBox);
        box->Initialize();
    }
    void TearDown() override { box.reset(); }

    void Tap(float x, float y) {
        EV_ClickStart down;
        down.clicks.push_back(At(x, y, kTouchPhaseBegan));
        gApplication->OSEvent(down);
        EV_ClickEnd up;
        up.clicks.push_back(At(x, y, kTouchPhaseEnded));
        gApplication->OSEvent(up);
    }
    int SkipsSent() const {
        int n = 0;
        for (const std::string &line : world.sound->played) n += line == "SkipCinematic=0";
        return n;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) box->Tick();
    }

    WidgetWorld world;
    Widget skip, tap, messages;
    std::unique_ptr<LetterBox> box;
};

TEST_F(LetterBoxTest, ANewLetterBoxIsOffAndHoldsItsBarsStillWhenMerelyEnabled) {
    EXPECT_FALSE(box->IsEnabled());
    EXPECT_EQ(box->GetTicksEnabled(), 0);
    EXPECT_FALSE(box->dimLayer.active);
    box->Tick();
    EXPECT_EQ(box->GetTicksEnabled(), 0);
    box->Enable(true);
    Ticks(5);
    EXPECT_EQ(box->GetTicksEnabled(), 5);
    EXPECT_EQ(box->fraction, 0.0f);
    EXPECT_TRUE(box->IsEnabled());
}

TEST_F(LetterBoxTest, MovingInShowsTheControlsAndBringsTheBarsInOverThirtyTicks) {
    box->StartMoveIn(1.0f / 30.0f, false, true);
    EXPECT_TRUE(box->IsEnabled());
    EXPECT_TRUE(skip->visible);
    EXPECT_TRUE(tap->visible);
    Ticks(29);
    EXPECT_LT(box->fraction, 1.0f);
    box->Tick();
    EXPECT_EQ(box->fraction, 1.0f);
    Ticks(10);
    EXPECT_EQ(box->fraction, 1.0f);
    EXPECT_TRUE(box->IsEnabled());
    EXPECT_FALSE(box->dimLayer.active);
    EXPECT_EQ(box->GetTicksEnabled(), 40);

    box->Enable(false);
    EXPECT_FALSE(skip->visible);
    EXPECT_FALSE(tap->visible);
}

TEST_F(LetterBoxTest, OnlySwitchingOnFromOffShowsTheControlsOrRestartsTheCount) {
    box->StartMoveIn(0.1f, false, false);
    EXPECT_FALSE(skip->visible);
    EXPECT_FALSE(tap->visible);
    Ticks(12);
    box->StartMoveIn(0.1f, false, true);
    EXPECT_FALSE(skip->visible);
    EXPECT_FALSE(tap->visible);
    EXPECT_EQ(box->fraction, 0.0f);
    EXPECT_EQ(box->GetTicksEnabled(), 12);
    box->Enable(true);
    EXPECT_EQ(box->GetTicksEnabled(), 12);
}

TEST_F(LetterBoxTest, TheDimLayerDarkensWithTheBars) {
    box->StartMoveIn(0.25f, true, false);
    EXPECT_TRUE(box->dimLayer.active);
    box->Tick();
    EXPECT_FLOAT_EQ(box->dimLayer.alpha, 0.7f * 0.25f);
    Ticks(10);
    EXPECT_FLOAT_EQ(box->dimLayer.alpha, 0.7f);
    // Moving out leaves the dim layer on and fading with the bars.
    box->StartMoveOut(0.5f);
    box->Tick();
    EXPECT_TRUE(box->dimLayer.active);
    EXPECT_FLOAT_EQ(box->dimLayer.alpha, 0.35f);
}

TEST_F(LetterBoxTest, MovingOutFromOffSwitchesOnThenOffWhenTheBarsAreGone) {
    box->StartMoveOut(0.25f);
    EXPECT_TRUE(box->IsEnabled());
    EXPECT_EQ(box->GetTicksEnabled(), 0);
    EXPECT_EQ(box->fraction, 1.0f);
    // Bars on their way out have nothing left to skip or tap for.
    EXPECT_FALSE(skip->visible);
    EXPECT_FALSE(tap->visible);
    Ticks(4);
    // Exactly at 0 the bars are out of sight but still on.
    EXPECT_EQ(box->fraction, 0.0f);
    EXPECT_TRUE(box->IsEnabled());
    box->Tick();
    EXPECT_FALSE(box->IsEnabled());
    EXPECT_FALSE(skip->visible);
    EXPECT_FALSE(tap->visible);
}

// The skip button and the tap prompt go as the bars start out: the caption
// they stood for is over, and neither stays under the bars as they go.
TEST_F(LetterBoxTest, MovingOutTakesTheSkipButtonAndTheTapPromptAway) {
    box->StartMoveIn(0.25f, false, true);
    Ticks(8);
    ASSERT_TRUE(skip->visible);
    ASSERT_TRUE(tap->visible);
    box->StartMoveOut(0.25f);
    EXPECT_FALSE(skip->visible);
    EXPECT_FALSE(tap->visible);
    Ticks(2);
    EXPECT_TRUE(box->IsEnabled());
    EXPECT_FALSE(tap->visible);
    // A cinematic begun again shows them again.
    Ticks(4);
    ASSERT_FALSE(box->IsEnabled());
    box->StartMoveIn(0.25f, false, true);
    EXPECT_TRUE(skip->visible);
    EXPECT_TRUE(tap->visible);
}

// A line of play printed just before a cinematic (a pickup's) does not
// fade on over it: the bars drop it as they come, however they come.
TEST_F(LetterBoxTest, BarsComingDropTheLineOfPlay) {
    const struct {
        const char *how;
        void (*on)(LetterBox &);
    } ways[] = {
        {"moving in", [](LetterBox &b) { b.StartMoveIn(0.1f, false, true); }},
        {"moving in without controls", [](LetterBox &b) { b.StartMoveIn(0.1f, true, false); }},
        {"switched on", [](LetterBox &b) { b.Enable(true); }},
        {"moving out from off", [](LetterBox &b) { b.StartMoveOut(0.1f); }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.how);
        box->Enable(false);
        messages->visible = true;
        w.on(*box);
        EXPECT_FALSE(messages->visible);
        // Once the bars are in, a line shown is left to its owner.
        messages->visible = true;
        box->Tick();
        EXPECT_TRUE(messages->visible);
    }
}

TEST_F(LetterBoxTest, SkippingIsAllowedFromTheTwentiethTickOn) {
    box->StartMoveIn(1.0f / 30.0f, false, true);
    Ticks(19);
    EXPECT_FALSE(box->SkipAllowed());
    box->Tick();
    EXPECT_TRUE(box->SkipAllowed());
    // Switched off and on again the count starts over.
    box->Enable(false);
    box->Enable(true);
    EXPECT_FALSE(box->SkipAllowed());
}

TEST_F(LetterBoxTest, TheSkipButtonSendsSkipCinematicOnlyWhileItCanBeSeen) {
    struct Case {
        const char *what;
        bool enabled, shown, alive;
        int skips;
    };
    const Case cases[] = {
        {"on and shown", true, true, true, 1},
        {"letterbox off", false, true, true, 0},
        {"button hidden", true, false, true, 0},
        {"button released", true, true, false, 0},
    };
    // The released button comes last: it leaves the level without one.
    for (const Case &c : cases) {
        box.reset(new LetterBox);
        box->Initialize();
        if (c.enabled) box->StartMoveIn(0.1f, false, true);
        skip->SetVisible(c.shown);
        if (!c.alive) {
            world.Resources().widgets.Release(skip);
            skip.reset();
        }
        world.sound->played.clear();
        Tap(430, 25);
        EXPECT_EQ(SkipsSent(), c.skips) << c.what;
        // Taps elsewhere never skip.
        Tap(100, 160);
        EXPECT_EQ(SkipsSent(), c.skips) << c.what;
    }
}

// The tap prompt asks for a click, and a click does what it says: while the
// prompt shows, a touch is a tap on the dialogue layer, where a caption ends
// early; not in the first ticks, where the click that began the scene could
// end its first line unread.
TEST_F(LetterBoxTest, WhileTheTapPromptShowsATouchReachesTheDialogueLayer) {
    world.Listen("CaptionTapped");
    Properties layer = Bag("DialogueRoot", 0, 0, 480, 320);
    layer.Set("classname", "UIElement");
    layer.Set("event", "CaptionTapped");
    Widget dialogue;
    ASSERT_TRUE(world.Resources().CreateResource(dialogue, layer));
    auto taps = [this] {
        int n = 0;
        for (const std::string &line : world.sound->played) n += line == "CaptionTapped=0";
        return n;
    };
    struct Case {
        const char *what;
        bool enabled, controls;
        int ticks, taps;
    };
    const Case cases[] = {
        {"prompt up, past the first ticks", true, true, LetterBox::kTicksBeforeSkip + 1, 1},
        {"prompt up, in the first ticks", true, true, LetterBox::kTicksBeforeSkip, 0},
        {"controls hidden", true, false, LetterBox::kTicksBeforeSkip + 1, 0},
        {"letterbox off", false, true, LetterBox::kTicksBeforeSkip + 1, 0},
    };
    for (const Case &c : cases) {
        box.reset(new LetterBox);
        box->Initialize();
        if (c.enabled) box->StartMoveIn(0.1f, false, c.controls);
        Ticks(c.ticks);
        world.sound->played.clear();
        Tap(240, 120);
        EXPECT_EQ(taps(), c.taps) << c.what;
    }
    // A touch the skip button takes skips, and is no tap on the caption as well.
    box.reset(new LetterBox);
    box->Initialize();
    box->StartMoveIn(0.1f, false, true);
    Ticks(LetterBox::kTicksBeforeSkip + 1);
    world.sound->played.clear();
    Tap(430, 25);
    EXPECT_EQ(SkipsSent(), 1);
    EXPECT_EQ(taps(), 0);
}

TEST_F(LetterBoxTest, AnUncachedLayoutLeavesTheLetterBoxWorkingSilently) {
    world.Resources().widgets.Release(skip);
    world.Resources().widgets.Release(tap);
    skip.reset();
    tap.reset();
    testkit::DebugCapture log;
    box->Initialize();
    box->StartMoveIn(0.5f, false, true);
    Tap(430, 25);
    box->DrawAfterDialog();
    box->StartMoveOut(0.5f);
    Ticks(3);
    EXPECT_FALSE(box->IsEnabled());
    EXPECT_TRUE(log.All().empty()) << log.All();
}

TEST_F(LetterBoxTest, ShutdownLetsGoOfTheSkipButtonUntilTheNextInitialize) {
    box->Shutdown();
    EXPECT_TRUE(box->skipButton.expired());
    EXPECT_FALSE(box->tapPrompt.expired());
    box->StartMoveIn(0.1f, false, true);
    EXPECT_FALSE(skip->visible);
    Tap(430, 25);
    EXPECT_EQ(SkipsSent(), 0);
    box->Initialize();
    EXPECT_EQ(box->skipButton.lock(), skip);
}

// The bars and the controls on real pixels.
class LetterBoxDrawTest : public overlaykit::OverlayTest {
protected:
    void SetUp() override {
        overlaykit::OverlayTest::SetUp();
        Properties none;
        red = boost::make_shared<Material>(none);
        red->color[0] = 1.0f;
        red->color[1] = red->color[2] = 0.0f;
        Properties button = Bag("button_skip_01", 400, 10, 60, 30);
        button.Set("classname", "UIElement");
        button.Set("g", 0.0f);
        button.Set("b", 0.0f);
        ASSERT_TRUE(module->GetResourceManager().CreateResource(skip, button));
        skip->material = red;
        box.reset(new LetterBox);
        box->Initialize();
    }
    void TearDown() override {
        box.reset();
        skip.reset();
        red.reset();
        overlaykit::OverlayTest::TearDown();
    }
    Widget skip;
    boost::shared_ptr<Material> red;
    std::unique_ptr<LetterBox> box;
};

TEST_F(LetterBoxDrawTest, BarsFullyInCoverTheTopAndBottomFortyEightPoints) {
    box->StartMoveIn(1.0f / 30.0f, false, true);
    for (int i = 0; i < 30; ++i) box->Tick();
    Begin(1, 1, 1);
    box->Draw();
    const uint32_t black = Rgba(0, 0, 0), white = Rgba(255, 255, 255);
    const struct {
        int y;
        uint32_t colour;
    } rows[] = {{0, black}, {47, black}, {48, white}, {160, white}, {271, white}, {272, black}, {319, black}};
    for (const auto &row : rows)
        for (int x : {0, 240, 479})
            EXPECT_TRUE(NearColour(At(x, row.y), row.colour)) << x << "," << row.y << " " << std::hex << At(x, row.y);

    // The skip button draws above the bars, after the dialogue.
    box->DrawAfterDialog();
    EXPECT_TRUE(NearColour(At(430, 25), Rgba(255, 0, 0))) << std::hex << At(430, 25);
    EXPECT_TRUE(NearColour(At(390, 25), black));
}

TEST_F(LetterBoxDrawTest, HalfWayTheBarsAreHalfInAndTheDimLayerDarkens) {
    box->StartMoveIn(0.5f, true, true);
    box->Tick();
    Begin(1, 1, 1);
    box->Draw();
    // 1 - 0.7 x 0.5 of white shows between the bars.
    const uint32_t dimmed = Rgba(166, 166, 166);
    EXPECT_TRUE(NearColour(At(240, 160), dimmed)) << std::hex << At(240, 160);
    EXPECT_TRUE(NearColour(At(240, 23), Rgba(0, 0, 0)));
    EXPECT_TRUE(NearColour(At(240, 25), dimmed)) << std::hex << At(240, 25);
    EXPECT_TRUE(NearColour(At(240, 296), Rgba(0, 0, 0)));
    EXPECT_TRUE(NearColour(At(240, 294), dimmed));
}

TEST_F(LetterBoxDrawTest, ALetterBoxThatIsOffDrawsNothing) {
    box->StartMoveIn(0.5f, true, true);
    box->Tick();
    box->Tick();
    box->Enable(false);
    Begin(1, 1, 1);
    box->Draw();
    skip->visible = true;
    box->DrawAfterDialog();
    for (int y : {10, 25, 160, 310}) EXPECT_TRUE(NearColour(At(430, y), Rgba(255, 255, 255))) << y;
}

}  // namespace
