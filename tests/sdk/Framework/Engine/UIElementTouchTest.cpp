/*
 * Drives buttons and check boxes with touches and key presses and compares the resulting sounds
 * and events, in order, with expected log lines. A gesture is a series of Run calls on one widget:
 * each call is one HitTest pass, and the press is remembered in the widget between calls. The log
 * keeps growing within a test, so it is cleared just before the step being measured, or left
 * uncleared to show that a step added nothing. A listened event appears as its name and value,
 * such as "tap=0", and a sound as its path.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>
#include <vector>

#include "Engine/UICheckBox.h"
#include "Engine/UIElement.h"
#include "WidgetKit.h"

using namespace widgetkit;
typedef std::vector<std::string> Lines;

namespace {

class TouchTest : public ::testing::Test {
protected:
    // Events with these two names leave a line in the log. An event with another name fires
    // without a trace there, which the last test relies on.
    void SetUp() override {
        world.Listen("tap");
        world.Listen("press");
    }
    // The button is 40 by 40, so one at (10, 10) covers 10 to 50 on both axes: (20, 20) hits it
    // and (200, 200) misses. A null event leaves its property unset, and which of the two are set
    // decides how the button answers a gesture.
    boost::shared_ptr<UIElement> Button(const std::string &name, float x, float y, const char *event,
                                        const char *pressEvent) {
        Properties p = Bag(name, x, y, 40, 40);
        if (event) p.Set("event", event);
        if (pressEvent) p.Set("pressevent", pressEvent);
        return boost::shared_ptr<UIElement>(new UIElement(p));
    }
    // The handled flags are dropped with the local data, so tests that check them build their own
    // UIClickData and call HitTest directly.
    void Run(UIElement &root, std::initializer_list<ClickData> points) {
        UIClickData data = Touches(points);
        root.HitTest(data);
    }
    WidgetWorld world;
};

// Runs each button layout through three gestures and checks the log and the state after each one.
TEST_F(TouchTest, LayoutsAnswerPressLiftAndSlideOff) {
    const char *B = "UI/PressBegin", *A = "UI/PressAction", *N = "UI/PressNevermind";
    struct Case {
        const char *layout;
        const char *event;
        const char *pressEvent;
        Lines press, lift, slideOff;  // what each gesture adds after the press
    };
    // The order within a list matters. A hold button sends its event after the action sound on a
    // lift but before it on a slide off, while a tap button sends no event on a slide off. A
    // press-only button has no event to send at the lift, so lifting sounds the same as sliding
    // off.
    const Case cases[] = {
        {"tap button", "tap", nullptr, {B}, {A, "tap=0"}, {N}},
        {"press-only button", nullptr, "press", {B, "press=0"}, {N}, {N}},
        {"hold button", "tap", "press", {B, "press=0"}, {A, "tap=0"}, {"tap=0", A}},
        {"plain container", nullptr, nullptr, {}, {}, {}},
    };
    for (const Case &c : cases) {
        // Gesture 0 holds, 1 lifts and 2 slides off. Each gets a new button, so no press carries
        // over from the one before.
        for (int gesture = 0; gesture < 3; ++gesture) {
            boost::shared_ptr<UIElement> b = Button("b", 10, 10, c.event, c.pressEvent);
            world.Log().clear();
            Run(*b, {At(20, 20, kTouchPhaseBegan)});
            EXPECT_EQ(world.Log(), c.press) << c.layout;
            // The log is not cleared here, so finding it still equal to the press list proves the
            // hold added nothing. The second touch, moving at (300, 300), must not cancel a press
            // that the first still rests on.
            if (gesture == 0) {
                // Held still: no new sound or event.
                Run(*b, {At(20, 20, kTouchPhaseStationary), At(300, 300, kTouchPhaseMoved)});
                EXPECT_EQ(world.Log(), c.press) << c.layout;
                // A layout with an empty press list was never pressed, so its state is expected to
                // stay 0.
                EXPECT_EQ(b->state, c.press.empty() ? 0 : int(UIElement::kStatePressed)) << c.layout;
                continue;
            }
            world.Log().clear();
            if (gesture == 1)
                Run(*b, {At(20, 20, kTouchPhaseEnded)});
            else
                Run(*b, {At(200, 200, kTouchPhaseMoved)});
            EXPECT_EQ(world.Log(), gesture == 1 ? c.lift : c.slideOff) << c.layout << " gesture " << gesture;
            EXPECT_EQ(b->state, int(UIElement::kStateNormal)) << c.layout;
            // The press is over: nothing more comes of it.
            world.Log().clear();
            // A pass without touches would give a press left over from the gesture a chance to end
            // and log a line.
            Run(*b, {});
            EXPECT_TRUE(world.Log().empty()) << c.layout;
        }
    }
}

// A key presses a button as a finger that stays on it: the same sounds and
// events, and touches elsewhere meanwhile leave the press alone.
TEST_F(TouchTest, AKeysPressOutlastsTouchesElsewhereAndEndsAsALift) {
    const char *B = "UI/PressBegin", *A = "UI/PressAction", *N = "UI/PressNevermind";
    struct Case {
        const char *layout;
        const char *event;
        const char *pressEvent;
        Lines press, release;
    };
    // The release lists equal the lift lists of the touch test above. A change to how a lift
    // answers has to be made in both tables.
    const Case cases[] = {
        {"tap button", "tap", nullptr, {B}, {A, "tap=0"}},
        {"press-only button", nullptr, "press", {B, "press=0"}, {N}},
        {"hold button", "tap", "press", {B, "press=0"}, {A, "tap=0"}},
    };
    for (const Case &c : cases) {
        boost::shared_ptr<UIElement> b = Button("b", 10, 10, c.event, c.pressEvent);
        world.Log().clear();
        // The return value says whether the button took the key. KeyHolds then stays true until
        // the press ends, by whatever route.
        EXPECT_TRUE(b->KeyPress()) << c.layout;
        EXPECT_EQ(world.Log(), c.press) << c.layout;
        EXPECT_TRUE(b->KeyHolds()) << c.layout;
        // A click elsewhere, down and up.
        Run(*b, {At(300, 300, kTouchPhaseBegan)});
        // For a finger's press, a pass with no touch on the button ends it. A key's press has to
        // survive such passes, here both a touch down and a lift outside the button.
        Run(*b, {At(300, 300, kTouchPhaseEnded)});
        EXPECT_EQ(world.Log(), c.press) << c.layout;
        EXPECT_TRUE(b->KeyHolds()) << c.layout;
        world.Log().clear();
        b->KeyRelease();
        EXPECT_EQ(world.Log(), c.release) << c.layout;
        EXPECT_EQ(b->state, int(UIElement::kStateNormal)) << c.layout;
        // Over: neither a second release nor a touch elsewhere adds anything.
        world.Log().clear();
        b->KeyRelease();
        Run(*b, {At(300, 300, kTouchPhaseBegan)});
        EXPECT_TRUE(world.Log().empty()) << c.layout;
    }
}

// Each row ends a key's press by something other than the key, after which the key's own release
// must find nothing left to do.
TEST_F(TouchTest, AKeysPressEndsWhereAFingersWould) {
    const struct {
        const char *what;
        std::function<void(UIElement &)> end;
        Lines after;  // what the end adds; the key's release adds nothing more
    } cases[] = {
        {"a finger lifted on it",
         [this](UIElement &b) {
             // The log is cleared after KeyPress, so the expected list also shows that a finger
             // landing on a button already held by a key starts no second press: there is no new
             // "UI/PressBegin" or "press=0".
             Run(b, {At(20, 20, kTouchPhaseBegan)});
             Run(b, {At(20, 20, kTouchPhaseEnded)});
         },
         {"UI/PressAction", "tap=0"}},
        {"cancelled", [](UIElement &b) { b.CancelPress(); }, {"tap=0", "UI/PressAction"}},
        {"hidden", [](UIElement &b) { b.SetVisible(false); }, {}},
        {"dimmed", [](UIElement &b) { b.Dim(true); }, {}},
    };
    // Cancelling logs the same lines, in the same order, as sliding off a hold button. Hiding and
    // dimming end the press silently, without the tap event.
    for (const auto &c : cases) {
        boost::shared_ptr<UIElement> b = Button("b", 10, 10, "tap", "press");
        b->KeyPress();
        world.Log().clear();
        c.end(*b);
        EXPECT_EQ(world.Log(), c.after) << c.what;
        EXPECT_FALSE(b->KeyHolds()) << c.what;
        world.Log().clear();
        b->KeyRelease();
        EXPECT_TRUE(world.Log().empty()) << c.what;
    }
    // A dimmed button refuses a key as it refuses a finger.
    boost::shared_ptr<UIElement> dim = Button("d", 10, 10, "tap", "press");
    dim->Dim(true);
    world.Log().clear();
    EXPECT_FALSE(dim->KeyPress());
    dim->KeyRelease();
    // The log is read after both calls: the refusal plays one disabled sound and the release that
    // follows adds nothing.
    EXPECT_EQ(world.Log(), (Lines{"UI/PressDisabled"}));
    EXPECT_FALSE(dim->KeyHolds());
}

// The touch begins at (100, 100), outside the button's 10 to 50, so the press starts from a move
// and not from a touch down. The lift then counts as a full tap.
TEST_F(TouchTest, FingerSlidingOntoATapButtonPressesIt) {
    boost::shared_ptr<UIElement> b = Button("b", 10, 10, "tap", nullptr);
    Run(*b, {At(100, 100, kTouchPhaseBegan)});
    EXPECT_TRUE(world.Log().empty());
    Run(*b, {At(30, 30, kTouchPhaseMoved)});
    Run(*b, {At(30, 30, kTouchPhaseEnded)});
    EXPECT_EQ(world.Log(), (Lines{"UI/PressBegin", "UI/PressAction", "tap=0"}));
}

// The under button covers 10 to 50 and the over button 20 to 60 on both axes, so (12, 12) lies on
// the first alone and (30, 30) on both.
TEST_F(TouchTest, LaterSiblingTakesTheTouchAndTheEarlierCancels) {
    boost::shared_ptr<UIElement> root = Button("root", 0, 0, nullptr, nullptr);
    root->w = root->h = 400;
    boost::shared_ptr<UIElement> under = Button("under", 10, 10, "tap", nullptr);
    boost::shared_ptr<UIElement> over = Button("over", 20, 20, "press", "press");
    root->AddChild(under);
    root->AddChild(over);
    // The under button is pressed first where only it lies.
    Run(*root, {At(12, 12, kTouchPhaseBegan)});
    EXPECT_EQ(under->state, int(UIElement::kStatePressed));
    world.Log().clear();
    // The data is kept in a local so that the touch's handled flag can be read after the pass.
    UIClickData data = Touches({At(30, 30, kTouchPhaseMoved)});
    root->HitTest(data);
    EXPECT_TRUE(data.elements[0].handled);
    EXPECT_EQ(over->state, int(UIElement::kStatePressed));
    EXPECT_EQ(under->state, int(UIElement::kStateNormal));
    // The over button's press is logged before the under button's cancel: the later sibling gets
    // the touch first, and the earlier one then finds it taken.
    EXPECT_EQ(world.Log(), (Lines{"UI/PressBegin", "press=0", "UI/PressNevermind"}));
}

// The point (20, 20) lies on both the child and its parent, so the log shows who is asked first
// and who ends up with the press.
TEST_F(TouchTest, DimmedButtonPlaysItsDisabledSoundOnceAndPassesTheTouchOn) {
    boost::shared_ptr<UIElement> parent = Button("parent", 0, 0, "tap", nullptr);
    parent->w = parent->h = 100;
    parent->AdjustBounds(0, 0);
    boost::shared_ptr<UIElement> child = Button("child", 10, 10, "press", nullptr);
    parent->AddChild(child);
    child->Dim(true);
    UIClickData data = Touches({At(20, 20, kTouchPhaseBegan)});
    parent->HitTest(data);
    // The child refuses it; the parent below takes it.
    EXPECT_EQ(world.Log(), (Lines{"UI/PressDisabled", "UI/PressBegin"}));
    EXPECT_EQ(child->state, int(UIElement::kStateNormal));
    EXPECT_EQ(parent->state, int(UIElement::kStatePressed));
    world.Log().clear();
    // The finger still rests on the dimmed child. The disabled sound belongs to the touch down, so
    // a stationary touch must not repeat it.
    Run(*parent, {At(20, 20, kTouchPhaseStationary)});
    EXPECT_TRUE(world.Log().empty());
}

TEST_F(TouchTest, SilentHiddenAndFadingElements) {
    boost::shared_ptr<UIElement> quiet = Button("q", 10, 10, "tap", nullptr);
    quiet->playSound = false;
    Run(*quiet, {At(20, 20, kTouchPhaseBegan)});
    Run(*quiet, {At(20, 20, kTouchPhaseEnded)});
    // Turning playSound off drops the sounds alone; the tap event is still sent.
    EXPECT_EQ(world.Log(), (Lines{"tap=0"}));

    world.Log().clear();
    boost::shared_ptr<UIElement> parent = Button("p", 0, 0, nullptr, nullptr);
    boost::shared_ptr<UIElement> child = Button("c", 10, 10, "tap", nullptr);
    parent->AddChild(child);
    // The state is set directly, so no fade has to be run. The parent has no events of its own, so
    // a log line or a handled touch could only come from the child, which must not be reached
    // through a fading or hidden parent.
    parent->state = UIElement::kStateFading;
    UIClickData data = Touches({At(20, 20, kTouchPhaseBegan)});
    parent->HitTest(data);
    parent->state = UIElement::kStateNormal;
    parent->visible = false;
    parent->HitTest(data);
    // Both passes used the same data, so this one check covers the fading parent and the hidden
    // one.
    EXPECT_FALSE(data.elements[0].handled);
    EXPECT_TRUE(world.Log().empty());
}

// A completed tap flips the box and sends the new value: the first shows the mark and sends 1, the
// second hides it and sends 0.
TEST_F(TouchTest, CheckBoxReportsOneAndZero) {
    Properties p = Bag("box", 10, 10, 40, 40);
    p.Set("event", "tap");
    boost::shared_ptr<UICheckBox> box(new UICheckBox(p));
    Properties markBag = Bag("mark", 0, 0, 40, 40);
    markBag.Set("visible", false);
    boost::shared_ptr<UIElement> mark(new UIElement(markBag));
    box->AddChild(mark);
    EXPECT_FALSE(box->ticked);

    Run(*box, {At(20, 20, kTouchPhaseBegan)});
    Run(*box, {At(20, 20, kTouchPhaseEnded)});
    EXPECT_TRUE(mark->visible);
    Run(*box, {At(20, 20, kTouchPhaseBegan)});
    Run(*box, {At(20, 20, kTouchPhaseEnded)});
    EXPECT_FALSE(mark->visible);
    // Sliding off changes nothing.
    Run(*box, {At(20, 20, kTouchPhaseBegan)});
    Run(*box, {At(200, 20, kTouchPhaseMoved)});
    EXPECT_FALSE(mark->visible);
    // The log was never cleared, so it holds all three gestures. The slide off adds its two sounds
    // but no tap line.
    EXPECT_EQ(world.Log(), (Lines{"UI/PressBegin", "UI/PressAction", "tap=1", "UI/PressBegin", "UI/PressAction",
                                  "tap=0", "UI/PressBegin", "UI/PressNevermind"}));

    // Without a mark the box still flips.
    world.Log().clear();
    // With no child to show or hide, the alternating 1 and 0 can only come from the box's own
    // record.
    boost::shared_ptr<UICheckBox> bare(new UICheckBox(p));
    for (int i = 0; i < 2; ++i) {
        Run(*bare, {At(20, 20, kTouchPhaseBegan)});
        Run(*bare, {At(20, 20, kTouchPhaseEnded)});
    }
    EXPECT_EQ(world.Log(), (Lines{"UI/PressBegin", "UI/PressAction", "tap=1", "UI/PressBegin", "UI/PressAction",
                                  "tap=0"}));
}

// A listener that empties its button's parent while the parent walks its children.
struct Clearer {
    boost::shared_ptr<UIElement> parent;
    // Clearing drops the list's references in the middle of the walk. The test's own pointers to
    // the children keep them alive until the walk is over.
    void On(SystemEventData &) { parent->children.clear(); }
};

// Button a covers 0 to 40 and b 10 to 50. The touch at (20, 20) goes to b, the later sibling,
// whose press event empties the list; the touch at (5, 5) must still press a.
TEST_F(TouchTest, ListenerChangingTheTreeDuringTheWalkBreaksNothing) {
    boost::shared_ptr<UIElement> root = Button("root", 0, 0, nullptr, nullptr);
    boost::shared_ptr<UIElement> a = Button("a", 0, 0, "tap", nullptr);
    boost::shared_ptr<UIElement> b = Button("b", 10, 10, nullptr, "wipe");
    root->AddChild(a);
    root->AddChild(b);
    gSystemEvents->AddEvent("wipe");
    SystemEvents::EventPtr wipe;
    gSystemEvents->GetEvent("wipe", wipe);
    Clearer clearer{root};
    // The delegate holds a bare pointer to clearer, so clearer must outlive every firing of the
    // event.
    wipe->Subscribe(fastdelegate::MakeDelegate(&clearer, &Clearer::On));
    Run(*root, {At(5, 5, kTouchPhaseBegan), At(20, 20, kTouchPhaseBegan)});
    a.reset();
    b.reset();
    EXPECT_TRUE(root->children.empty());
    // One sound for each button: a was pressed although the list was emptied by then. The wipe
    // event is not listened to by the fixture and leaves no line.
    EXPECT_EQ(world.Log(), (Lines{"UI/PressBegin", "UI/PressBegin"}));
    clearer.parent.reset();
}

}  // namespace
