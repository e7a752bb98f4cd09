/*
 * Tests the free functions that show, hide, dim, set the material or text of, or send a message to
 * a widget, given either its name or a weak pointer. Widgets are made through the world's resource
 * manager, which is where a name can be looked up; the tests change a widget by one route and read
 * it by the other or on the object itself. Captured error and log text shows whether a call stayed
 * silent.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "Engine/UIFunctions.h"
#include "Engine/UITextBox.h"
#include "Engine/UIWindow.h"
#include "WidgetKit.h"
#include "kit/DebugCapture.h"

using namespace widgetkit;

namespace {

class WidgetFunctionsTest : public ::testing::Test {
protected:
    // Returns the base type whatever classname asks for, so a test casts down to read
    // class-specific state.
    boost::shared_ptr<UIElement> Make(const std::string &name, const char *classname) {
        Properties p = Bag(name, 0, 0, 10, 10);
        p.Set("classname", classname);
        boost::shared_ptr<UIElement> e;
        world.Resources().CreateResource(e, p);
        return e;
    }
    WidgetWorld world;
    testkit::DebugCapture capture;
    LogLines lines;
};

TEST_F(WidgetFunctionsTest, ByReferenceAndByName) {
    boost::shared_ptr<UIElement> panel = Make("panel", "UIElement");
    boost::shared_ptr<UIElement> child = Make("child", "UIElement");
    panel->AddChild(child);
    boost::weak_ptr<UIElement> ref(panel);

    SetElementVisible("panel", false);
    EXPECT_FALSE(IsElementVisible(ref));
    SetElementVisible(ref, true);
    EXPECT_TRUE(panel->visible);
    ToggleElementVisible(ref);
    ToggleElementVisible(ref);
    EXPECT_TRUE(panel->visible);

    SetElementDim("panel", true);
    EXPECT_TRUE(child->dimmed);
    SetElementDim(ref, false);
    EXPECT_FALSE(child->dimmed);

    SetElementMaterial("panel", "default");
    EXPECT_TRUE(panel->material != nullptr);
    // A material name that resolves to nothing clears the one set before.
    SetElementMaterial(ref, "no such material");
    EXPECT_TRUE(panel->material == nullptr);

    // Unknown names and gone widgets do nothing, silently.
    SetElementVisible("nobody", false);
    SetElementDim("nobody", true);
    SetElementMaterial("nobody", "default");
    SetElementText("nobody", "HELLO");
    boost::weak_ptr<UIElement> gone;
    {
        boost::shared_ptr<UIElement> temp = Make("temp", "UIElement");
        // The weak pointer outlives the block, whose end drops the test's own reference.
        gone = temp;
        world.Resources().GarbageCollect(12345);
    }
    EXPECT_FALSE(IsElementVisible(gone));
    ToggleElementVisible(gone);
    SetElementText(gone, "HELLO");
    Properties payload;
    SetElementRecvMessage(gone, "Print", payload);
    EXPECT_EQ(capture.Errors(), "");
    EXPECT_EQ(lines.errors + lines.prints, "");
}

TEST_F(WidgetFunctionsTest, TextGoesToTextBoxesAndNotToWindows) {
    boost::shared_ptr<UIElement> box = Make("label", "UITextBox");
    boost::shared_ptr<UIElement> print = Make("notice", "UICenterPrint");
    boost::shared_ptr<UIElement> window = Make("frame", "UIWindow");
    SetElementText("label", "LOAD_SCREEN");
    EXPECT_EQ(static_cast<UITextBox &>(*box).GetText(), "LOAD_SCREEN");
    SetTextOnUIElement(boost::weak_ptr<UIElement>(box), "OTHER");
    EXPECT_EQ(static_cast<UITextBox &>(*box).GetText(), "OTHER");

    // Hidden first, so that being visible afterwards shows the Print message did it.
    print->visible = false;
    Properties p;
    p.Set("text", "CHECKPOINT_REACHED");
    SetElementRecvMessage(boost::weak_ptr<UIElement>(print), "Print", p);
    EXPECT_TRUE(print->visible);
    EXPECT_EQ(static_cast<UITextBox &>(*print).GetText(), "CHECKPOINT_REACHED");

    // The window is found by name, but its class does not know the message, so one error line
    // appears.
    SetElementText("frame", "HELLO");
    EXPECT_EQ(capture.Errors(), "ERROR: MessageClient::RecvMessage: Unknown message SetText\n");
}

}  // namespace
