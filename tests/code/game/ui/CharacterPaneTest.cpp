/*
 * Checks a pane that slides in from a screen edge on "MoveIn" and back out on "MoveOut". Its
 * fraction runs from 0 (out) to 1 (in), and each tick moves it by rate in the sign of direction.
 * The first fixture builds panes through the resource store and reads their fields; the second
 * draws one and reads pixels. Two events also reach the panes: "EnterLevel", sent by the game
 * double, hides them at once, and "SkipCinematic" slides them out if the game's letterbox allows
 * it.
 */
#include "code/game/ui/CharacterPane.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <functional>

#include "Engine/Material.h"
#include "Engine/ResourceManager.h"
#include "OverlayKit.h"
#include "code/game/ui/LetterBox.h"
#include "kit/DebugCapture.h"
#include "kit/GameDouble.h"
#include "sdk/Framework/Engine/WidgetKit.h"

using namespace widgetkit;
using testkit::NearColour;
using testkit::Rgba;

namespace {

typedef boost::shared_ptr<UICharacterPane> Pane;

// The game module as far as panes see it: "EnterLevel" and the skip rule,
// which asks a real letterbox.
class PaneGame : public testkit::GameDouble {
public:
    // The event is added in the constructor so that it exists before a test builds a pane or sends
    // it.
    PaneGame() { AddEvent("EnterLevel"); }
    bool CanSkipCinematic() const override { return letterBox && letterBox->SkipAllowed(); }
    // Not owned: a test that sets it must keep the letterbox alive while it sends skips. While it
    // is null, CanSkipCinematic refuses.
    const LetterBox *letterBox = nullptr;
};

// Builds a pane through the module's store, as a level's layout does.
Pane MakePane(ResourceManager &resources, const std::string &name, std::function<void(Properties &)> extra = {}) {
    Properties props = Bag(name, 30, 40, 100, 80);
    props.Set("classname", "UICharacterPane");
    // Runs after the common keys are set, so a test can add a key or replace one of them.
    if (extra) extra(props);
    boost::shared_ptr<UIElement> made;
    // The result is empty both when the store cannot build the element and when what it built is
    // no character pane, which is why tests assert the pointer before using it.
    if (!resources.CreateResource(made, props)) return Pane();
    return boost::dynamic_pointer_cast<UICharacterPane>(made);
}

class CharacterPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The event and the widget classes have to be known before a test makes its first pane by
        // class name.
        gSystemEvents->AddEvent("SkipCinematic");
        RegisterGameWidgets(world.Resources());
    }
    Pane Make(const std::string &name, std::function<void(Properties &)> extra = {}) {
        return MakePane(world.Resources(), name, extra);
    }
    void Send(UIElement &e, const char *message) {
        Properties none;
        e.RecvMessage(message, none);
    }
    void Skip() {
        SystemEventData none;
        SendSystemEvent("SkipCinematic", none);
    }

    // Declared before the game, so it is constructed first and destroyed last.
    WidgetWorld world;
    PaneGame game;
};

TEST_F(CharacterPaneTest, ANewPaneStartsHiddenWithItsDefaultsWhateverItsLayoutSays) {
    // The layout asks for a visible pane on purpose, to show that the pane overrides it.
    Pane pane = Make("portrait", [](Properties &p) { p.Set("visible", true); });
    ASSERT_TRUE(pane);
    EXPECT_FALSE(pane->visible);
    EXPECT_EQ(pane->fraction, 0.0f);
    EXPECT_EQ(pane->direction, 1.0f);
    EXPECT_EQ(pane->rate, 1.0f / 15.0f);
    EXPECT_EQ(pane->screenWidth, 480u);
    EXPECT_EQ(pane->screenHeight, 320u);
    // Built, it has its quad.
    EXPECT_EQ(pane->indexCount, 6);
}

TEST_F(CharacterPaneTest, TheAlignmentPicksTheEdgeAndForcesItsCoordinate) {
    struct Case {
        const char *side;  // null: no key
        unsigned int alignment;
        float x, y;
    };
    // Top and bottom force y to 0, left and right force x to 0, and the other coordinate keeps the
    // layout's 30 or 40. An unknown word or a missing key also gives alignment 0, the number of
    // "top", but forces nothing: "middle" stays at 30, 40.
    const Case cases[] = {
        {"top", 0, 30, 0},  {"bottom", 1, 30, 0}, {"left", 2, 0, 40},
        {"right", 3, 0, 40}, {"middle", 0, 30, 40}, {nullptr, 0, 30, 40},
    };
    int n = 0;
    for (const Case &c : cases) {
        Pane pane = Make("pane" + std::to_string(n++), [&](Properties &p) {
            if (c.side) p.Set("alignment", c.side);
        });
        ASSERT_TRUE(pane);
        EXPECT_EQ(pane->alignment, c.alignment) << (c.side ? c.side : "none");
        EXPECT_EQ(pane->x, c.x) << (c.side ? c.side : "none");
        EXPECT_EQ(pane->y, c.y) << (c.side ? c.side : "none");
    }
}

TEST_F(CharacterPaneTest, KeysOfTheWrongTypeWarnAndKeepTheDefaults) {
    testkit::DebugCapture log;
    // The types are swapped: speed wants a number and alignment a string. A 3 that was accepted as
    // a number would have meant "right", so the 0 below shows it was refused.
    Pane pane = Make("pane", [](Properties &p) {
        p.Set("speed", std::string("fast"));
        p.Set("alignment", 3.0f);
    });
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->rate, 1.0f / 15.0f);
    EXPECT_EQ(pane->alignment, 0u);
    EXPECT_NE(log.Errors().find("WARNING: PROPERTY 'speed' failed to cast"), std::string::npos) << log.Errors();
    EXPECT_NE(log.Errors().find("WARNING: PROPERTY 'alignment' failed to cast"), std::string::npos);

    Pane quick = Make("quick", [](Properties &p) { p.Set("speed", 0.5f); });
    // The speed is taken over unchanged as the rate per tick.
    EXPECT_EQ(quick->rate, 0.5f);
}

TEST_F(CharacterPaneTest, APaneIsInOnItsFifteenthTickAndHiddenOnTheTickAfterItHasMovedOut) {
    Pane pane = Make("pane");
    Send(*pane, "MoveIn");
    EXPECT_TRUE(pane->visible);
    // Fourteen ticks of 1/15 come to about 0.933. The fifteenth must land on exactly 1, and later
    // ticks must not carry the fraction past it.
    for (int i = 0; i < 14; ++i) pane->Tick();
    EXPECT_LT(pane->fraction, 1.0f);
    pane->Tick();
    EXPECT_EQ(pane->fraction, 1.0f);
    for (int i = 0; i < 5; ++i) pane->Tick();
    EXPECT_EQ(pane->fraction, 1.0f);

    Send(*pane, "MoveOut");
    for (int i = 0; i < 15; ++i) pane->Tick();
    EXPECT_TRUE(pane->visible);
    // Taking 1/15 away fifteen times from 1 leaves a tiny rounding remainder above zero, so the
    // pane still counts as on its way out. The sixteenth tick uses that up, sets the fraction to
    // exactly 0 and hides the pane.
    EXPECT_GT(pane->fraction, 0.0f);
    EXPECT_LT(pane->fraction, 1e-5f);
    pane->Tick();
    EXPECT_FALSE(pane->visible);
    EXPECT_EQ(pane->fraction, 0.0f);
    // Hidden, it stands still.
    pane->Tick();
    EXPECT_EQ(pane->fraction, 0.0f);
}

TEST_F(CharacterPaneTest, MessagesRestartJumpOrAreIgnoredByState) {
    Pane pane = Make("pane");
    // A hidden pane ignores "MoveOut": the direction keeps its starting value of 1.
    Send(*pane, "MoveOut");
    EXPECT_FALSE(pane->visible);
    EXPECT_EQ(pane->direction, 1.0f);

    Send(*pane, "MoveIn");
    // Six ticks give 6/15 = 0.4, far from both ends, so the jump to 1 on "MoveOut" cannot be
    // missed.
    for (int i = 0; i < 6; ++i) pane->Tick();
    // Caught half way in: out from fully in.
    Send(*pane, "MoveOut");
    EXPECT_EQ(pane->fraction, 1.0f);
    EXPECT_EQ(pane->direction, -1.0f);
    pane->Tick();
    // Moving in again starts from fully out.
    Send(*pane, "MoveIn");
    EXPECT_EQ(pane->fraction, 0.0f);
    EXPECT_EQ(pane->direction, 1.0f);

    // "Hide" and "Show" leave the slide where it is.
    pane->Tick();
    // One tick in, at about 0.067. The tick between "Hide" and "Show" must not add to it, since a
    // hidden pane does not move.
    const float at = pane->fraction;
    Send(*pane, "Hide");
    pane->Tick();
    Send(*pane, "Show");
    EXPECT_EQ(pane->fraction, at);
}

TEST_F(CharacterPaneTest, OnlyTheSlideTicksNotTheElementOrItsChildren) {
    Pane pane = Make("pane");
    Properties childProps = Bag("child", 0, 0, 10, 10);
    boost::shared_ptr<UIElement> child(new UIElement(childProps));
    pane->AddChild(child);
    Properties fade;
    fade.Set("time", 1.0f);
    // A running fade serves as the probe: if the pane ticked its children, five ticks would raise
    // the child's fadeLevel above 0.
    child->RecvMessage("FadeIn", fade);
    Send(*pane, "MoveIn");
    for (int i = 0; i < 5; ++i) pane->Tick();
    EXPECT_EQ(child->fadeLevel, 0.0f);
}

TEST_F(CharacterPaneTest, EnteringALevelHidesEveryPaneAtOnce) {
    Pane a = Make("a"), b = Make("b");
    Send(*a, "MoveIn");
    Send(*b, "MoveIn");
    // One pane is left at the very start of its slide and the other is fully in, so both ends are
    // covered. No tick follows the event: the hiding must happen while it is handled.
    for (int i = 0; i < 20; ++i) b->Tick();
    game.SendEvent("EnterLevel");
    EXPECT_FALSE(a->visible);
    EXPECT_FALSE(b->visible);
}

TEST_F(CharacterPaneTest, ASkipSlidesVisiblePanesOutOnlyAfterTheLetterBoxHasRunLongEnough) {
    LetterBox box;
    game.letterBox = &box;
    Pane shown = Make("shown"), hidden = Make("hidden");
    box.StartMoveIn(1.0f / 30.0f, false, true);
    Send(*shown, "MoveIn");
    // Pane and letterbox tick together. After 19 ticks the letterbox still refuses the skip; the
    // twentieth allows it. The pane has been fully in since its fifteenth tick, so its fraction is
    // 1 when the skip arrives.
    for (int i = 0; i < 19; ++i) {
        box.Tick();
        shown->Tick();
    }
    Skip();
    EXPECT_EQ(shown->direction, 1.0f);
    box.Tick();
    Skip();
    EXPECT_EQ(shown->direction, -1.0f);
    EXPECT_FALSE(hidden->visible);
    // A skip must leave a hidden pane's direction alone.
    EXPECT_EQ(hidden->direction, 1.0f);
    // It slides out from where it is, without a jump.
    EXPECT_EQ(shown->fraction, 1.0f);
    shown->Tick();
    EXPECT_LT(shown->fraction, 1.0f);
    // With the tick above this makes seventeen, one more than the sixteen a full slide out takes.
    for (int i = 0; i < 16; ++i) shown->Tick();
    EXPECT_FALSE(shown->visible);
}

TEST_F(CharacterPaneTest, APaneLetsGoOfItsEventsWhenItGoes) {
    Pane pane = Make("pane");
    // The store holds the pane as well, so both this hold and the local pointer must go before the
    // pane is destroyed. The events sent afterwards have no expectation: a pane still listening
    // would be called after its end.
    world.Resources().widgets.Release(pane);
    pane.reset();
    game.SendEvent("EnterLevel");
    Skip();
}

// A right-hand pane 100 wide on real pixels.
class CharacterPaneDrawTest : public overlaykit::OverlayTest {
protected:
    void SetUp() override {
        overlaykit::OverlayTest::SetUp();
        RegisterGameWidgets(module->GetResourceManager());
        Properties none;
        material = boost::make_shared<Material>(none);
        // Pure red, to stand out from the blue that Begin leaves as the background.
        material->color[0] = 1.0f;
        material->color[1] = material->color[2] = 0.0f;
        pane = MakePane(module->GetResourceManager(), "pane", [](Properties &p) {
            p.Set("alignment", "right");
            // The pane draws in its material's own colour, never its layout's.
            p.Set("g", 1.0f);
        });
        ASSERT_TRUE(pane);
        pane->material = material;
    }
    void TearDown() override {
        // Members live on until the fixture itself is destroyed, so they are let go here, before
        // the base takes down what they were made with.
        pane.reset();
        material.reset();
        overlaykit::OverlayTest::TearDown();
    }
    boost::shared_ptr<Material> material;
    Pane pane;
};

TEST_F(CharacterPaneDrawTest, FullyInItsLeftEdgeIsAtThreeHundredEighty) {
    Properties none;
    pane->RecvMessage("MoveIn", none);
    Begin(0, 0, 1);
    pane->Draw();
    // Fully out: just right of the screen.
    EXPECT_TRUE(NearColour(At(478, 60), Rgba(0, 0, 255)));
    for (int i = 0; i < 15; ++i) pane->Tick();
    Begin(0, 0, 1);
    pane->Draw();
    const uint32_t red = Rgba(255, 0, 0), blue = Rgba(0, 0, 255);
    // The pane is 100 wide on a 480 wide screen, so fully in it starts at 480 - 100 = 380: column
    // 379 is still background and 380 is the first red one.
    EXPECT_TRUE(NearColour(At(379, 60), blue)) << std::hex << At(379, 60);
    EXPECT_TRUE(NearColour(At(380, 60), red)) << std::hex << At(380, 60);
    EXPECT_TRUE(NearColour(At(479, 60), red));
    // Its own y holds: 40 to 120.
    EXPECT_TRUE(NearColour(At(430, 39), blue));
    EXPECT_TRUE(NearColour(At(430, 41), red));
    EXPECT_TRUE(NearColour(At(430, 119), red));
    EXPECT_TRUE(NearColour(At(430, 121), blue));

    // The fraction is still 1 here, so only the flag can keep the pane from being drawn.
    pane->visible = false;
    Begin(0, 0, 1);
    pane->Draw();
    EXPECT_TRUE(NearColour(At(430, 60), blue));
}

TEST_F(CharacterPaneDrawTest, HalfWayTheSineEasesTheSlide) {
    // The fields are set directly, without messages or ticks, to hold the slide at exactly one
    // half. A linear slide would put the edge at 50 and leave column 69 blue.
    pane->alignment = UICharacterPane::kAlignLeft;
    pane->visible = true;
    pane->fraction = 0.5f;
    Begin(0, 0, 1);
    pane->Draw();
    // sin 45 degrees of the width is in: the right edge at about 70.7.
    EXPECT_TRUE(NearColour(At(69, 60), Rgba(255, 0, 0)));
    EXPECT_TRUE(NearColour(At(72, 60), Rgba(0, 0, 255)));
}

}  // namespace
