/*
 * Drives the cinematic caption through its life: a Start message shows the text and begins a
 * countdown, the end of the countdown or a tap begins a fade, and the fade ends with the caption
 * hidden. Each fixture builds one caption through the resource manager, with a child that records
 * the texts passed on to it. Time moves only in Ticks, at 30 ticks per second, and calls into the
 * script are read from the game double.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "Engine/UIActionCinematic.h"
#include "Engine/UIElement.h"
#include "System/SystemModulePlatform.h"
#include "WidgetKit.h"
#include "kit/GameDouble.h"

using namespace widgetkit;
typedef std::vector<std::string> Lines;

namespace {

// A child that keeps the texts it is sent.
class TextChild : public UIElement {
public:
    explicit TextChild(Properties &props) : UIElement(props) {
        // Registers for the message by which the caption passes its text on to its children.
        HandleMessage("SetText", fastdelegate::MakeDelegate(this, &TextChild::OnSetText));
    }
    void OnSetText(Properties &payload) {
        std::string text;
        payload.Get<std::string>("text", text);
        texts.push_back(text);
    }
    Lines texts;
};

class CaptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Made once and left in place, so later tests find it already there.
        if (!gPlatform) SystemModulePlatform::Create();
        // Set before the caption exists, so that the caption finds the game double as its host
        // from the start.
        gApplication->GetActiveModule()->SetWidgetHost(&game);
        Properties p = Bag("Caption", 0, 0, 100, 40);
        p.Set("classname", "UIActionCinematic");
        p.Set("event", "ignored");
        boost::shared_ptr<UIElement> made;
        world.Resources().CreateResource(made, p);
        // Gives an empty pointer if the factory built some other class, and the assertion then
        // ends the test before its body runs.
        caption = boost::dynamic_pointer_cast<UIActionCinematic>(made);
        ASSERT_TRUE(caption);
        Properties c = Bag("Line", 0, 0, 100, 20);
        child.reset(new TextChild(c));
        caption->AddChild(child);
    }
    void Start(const std::string &text, float minDelay, float reference, float fadeTime, bool wait) {
        Properties p;
        p.Set("text", text);
        p.Set("minDelay", minDelay);
        p.Set("characterReferenceCount", reference);
        p.Set("fadeTime", fadeTime);
        p.Set("doWait", wait);
        // Starts the caption by message, as a script would, and so covers the reading of the keys
        // too.
        caption->RecvMessage("Start", p);
    }
    // Game ticks with the caption ticked after each, as the game module does.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            game.Tick();
            caption->Tick();
        }
    }
    // One phase only; a whole tap is a call with Began followed by one with Ended.
    void Tap(int phase) {
        UIClickData data = Touches({At(10, 10, phase)});
        caption->HitTest(data);
    }

    // Declared first and so destroyed last, after the caption and the child.
    WidgetWorld world;
    testkit::GameDouble game;
    boost::shared_ptr<UIActionCinematic> caption;
    boost::shared_ptr<TextChild> child;
};

}  // namespace

TEST_F(CaptionTest, DisplayTimeGrowsWithTheLengthBeyondTheReferenceCount) {
    // The time is max(length, reference cut to a whole number) / reference * minDelay. 60
    // characters at 30 and 3 s give 6 s; 3 characters count as 30 and give the plain minDelay.
    // With 30.5 the count is cut to 30, giving about 2.95 s. A huge reference is capped at the
    // largest int before the division.
    struct Case {
        size_t length;
        float reference, minDelay, seconds;
    } cases[] = {
        {3, 30.0f, 2.0f, 2.0f},
        {60, 30.0f, 3.0f, 6.0f},
        {30, 30.0f, 3.0f, 3.0f},
        {5, 30.5f, 3.0f, 30.0f / 30.5f * 3.0f},
        // No reference count to divide by: the default 30 stands in.
        {60, 0.0f, 3.0f, 6.0f},
        {60, -4.0f, 3.0f, 6.0f},
        {3, 1e30f, 2.0f, float(2147483647) / 1e30f * 2.0f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(UIActionCinematic::DisplaySeconds(c.length, c.reference, c.minDelay), c.seconds)
            << c.length << " " << c.reference;
}

TEST_F(CaptionTest, ShowsForItsTimeThenFadesAndResumesTheScriptAsTheFadeBegins) {
    const std::string sixty(60, 'x');
    struct Case {
        std::string text;
        float minDelay;
        int ticks;  // 30 per second of game time
    } cases[] = {{"abc", 2.0f, 60}, {sixty, 3.0f, 180}};
    for (const Case &c : cases) {
        game.scriptCalls.clear();
        child->texts.clear();
        // Hidden before each pass, so that being visible afterwards is the work of Start.
        caption->SetVisible(false);
        Start(c.text, c.minDelay, 30.0f, 0.5f, true);
        EXPECT_EQ(child->texts, Lines{c.text});
        EXPECT_TRUE(caption->visible);
        EXPECT_EQ(caption->color[3], 1.0f);
        EXPECT_EQ(child->color[3], 1.0f);

        // One tick short of the end: 2 s are 60 ticks and 6 s are 180, so nothing may have
        // happened yet.
        Ticks(c.ticks - 1);
        EXPECT_TRUE(game.scriptCalls.empty()) << c.text;
        EXPECT_EQ(caption->state, UIElement::kStateNormal);
        Ticks(1);
        EXPECT_EQ(game.scriptCalls, Lines{"ResumeMainThread"}) << c.text;
        EXPECT_EQ(caption->state, UIElement::kStateFading);
        // 0.5 s of fade: about 15 steps to 0, then hidden.
        Ticks(14);
        EXPECT_TRUE(caption->visible);
        // After 14 of about 15 steps roughly 1/15 of the opacity is left, near 0.07.
        EXPECT_LT(caption->color[3], 0.1f);
        Ticks(3);
        EXPECT_FALSE(caption->visible);
        EXPECT_EQ(game.scriptCalls.size(), 1u);
    }
}

TEST_F(CaptionTest, ATapEndsTheDisplayOnceAndNotDuringTheFade) {
    Start("abc", 2.0f, 30.0f, 0.75f, true);
    // The display would last 60 ticks, so at 10 it can only be the tap that ends it.
    Ticks(10);
    Tap(kTouchPhaseBegan);
    Tap(kTouchPhaseEnded);
    EXPECT_EQ(game.scriptCalls, Lines{"ResumeMainThread"});
    EXPECT_EQ(caption->state, UIElement::kStateFading);
    Ticks(1);
    Tap(kTouchPhaseBegan);
    Tap(kTouchPhaseEnded);
    // More than the 50 ticks left of the display and the 23 or so of the fade together, so a
    // second resume would have shown.
    Ticks(100);
    EXPECT_EQ(game.scriptCalls, Lines{"ResumeMainThread"});
    EXPECT_FALSE(caption->visible);
}

TEST_F(CaptionTest, WithoutWaitingNoScriptIsCalled) {
    Start("abc", 1.0f, 30.0f, 0.0f, false);
    Ticks(30);
    EXPECT_EQ(caption->state, UIElement::kStateFading);
    // A fade of no time hides at its first step.
    Ticks(1);
    EXPECT_FALSE(caption->visible);
    EXPECT_TRUE(game.scriptCalls.empty());
}

TEST_F(CaptionTest, ARestartReplacesTheTextAndTheCountdown) {
    Start("first", 1.0f, 30.0f, 0.5f, true);
    Ticks(20);
    Start("second", 1.0f, 30.0f, 0.5f, true);
    // Had the first countdown run on, it would have ended 10 ticks after the restart.
    Ticks(29);
    EXPECT_TRUE(game.scriptCalls.empty());
    EXPECT_EQ(child->texts, (Lines{"first", "second"}));
    Ticks(1);
    EXPECT_EQ(game.scriptCalls, Lines{"ResumeMainThread"});
}

TEST_F(CaptionTest, TheCountdownStandsStillWhileTheGameIsPaused) {
    Start("abc", 1.0f, 30.0f, 0.5f, false);
    game.paused = true;
    Ticks(100);
    EXPECT_EQ(caption->state, UIElement::kStateNormal);
    game.paused = false;
    // The full 30 ticks are still needed, so none of the 100 paused ones counted.
    Ticks(30);
    EXPECT_EQ(caption->state, UIElement::kStateFading);
}

TEST_F(CaptionTest, MissingOrMistypedKeysAreReportedAndTheDefaultsStart) {
    LogLines log;
    Properties p;
    p.Set("text", 5.0f);
    p.Set("doWait", false);
    caption->RecvMessage("Start", p);
    // The whole log is compared, so the order in which the keys are read matters. A mistyped key
    // gives two lines: the failed cast, then the report that it is missing.
    EXPECT_EQ(log.errors,
              "ERROR: Missing required property 'characterReferenceCount'\n"
              "ERROR: Missing required property 'fadeTime'\n"
              "WARNING: PROPERTY 'text' failed to cast\n"
              "ERROR: Missing required property 'text'\n"
              "ERROR: Missing required property 'minDelay'\n");
    EXPECT_EQ(child->texts, Lines{""});
    // The defaults: 3 seconds.
    Ticks(89);
    EXPECT_EQ(caption->state, UIElement::kStateNormal);
    Ticks(1);
    EXPECT_EQ(caption->state, UIElement::kStateFading);
    EXPECT_TRUE(game.scriptCalls.empty());
}

TEST_F(CaptionTest, ANegativeFadeTimeStillHides) {
    Start("abc", 0.1f, 30.0f, -2.0f, false);
    // 0.1 s is 3 ticks of display, which leaves 2 for the fade.
    Ticks(5);
    EXPECT_FALSE(caption->visible);
}
