/*
 * Checks the handle through which Lua scripts send messages to UI widgets, both called from a
 * script and called directly. A message with a table or with no argument reaches a live widget's
 * handler; a non-table argument, an expired widget or an empty handle leads to a warning instead.
 * The handle holds no strong reference, so the tests end a widget's life by resetting their own
 * pointer. The last test has a widget drop that pointer from inside its own handler.
 */
#include <gtest/gtest.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <string>

#include "../Engine/WidgetKit.h"
#include "Engine/UIElement.h"
#include "Game/ScriptUIElement.h"
#include "kit/DebugCapture.h"

using namespace widgetkit;

namespace {

// A widget that remembers the last "FadeIn" payload.
class Probe : public UIElement {
public:
    explicit Probe(Properties &p) : UIElement(p) { HandleMessage("FadeIn", Handler(this, &Probe::MSG_FadeIn)); }
    void MSG_FadeIn(Properties &payload) {
        ++fades;
        payload.Get<float>("time", time);
    }
    int fades = 0;
    // Starts at a value that no payload here sends, so a 2 can only have come from the message.
    float time = -1.0f;
};

class ScriptUIElementTest : public ::testing::Test {
protected:
    // luabind has to be opened on the state before the class is bound, and the class bound before
    // a script uses a handle. The casts choose between the two `Message` overloads.
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        luabind::open(L);
        luabind::module(L)[luabind::class_<ScriptUIElement>("__ScriptUIElement")
                               .def("Exists", &ScriptUIElement::Exists)
                               .def("Message", (void (ScriptUIElement::*)(const std::string &)) & ScriptUIElement::Message)
                               .def("Message", (void (ScriptUIElement::*)(const std::string &, const luabind::object &)) &
                                                   ScriptUIElement::Message)];
        Properties p = Bag("panel", 0, 0, 10, 10);
        probe.reset(new Probe(p));
    }
    // The probe is destroyed after this, with the fixture's members. That works because it copies
    // a plain float out of the payload and keeps no Lua value.
    void TearDown() override { lua_close(L); }
    // ASSERT inside this helper ends the helper alone; the calling test goes on after a failed
    // script.
    void Run(const std::string &code) { ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1); }

    lua_State *L = nullptr;
    boost::shared_ptr<Probe> probe;
    LogLines lines;
    testkit::DebugCapture capture;
};

TEST_F(ScriptUIElementTest, ScriptsMessageALiveWidget) {
    ScriptUIElement handle(probe);
    luabind::globals(L)["ui"] = &handle;
    Run("assert(ui:Exists()); ui:Message('FadeIn', { time = 2 })");
    EXPECT_EQ(probe->fades, 1);
    EXPECT_EQ(probe->time, 2.0f);
    // Both calls carry a non-table argument, the explicit nil included, so `fades` stays at 1 and
    // two warnings are logged.
    Run("ui:Message('FadeIn', 2); ui:Message('FadeIn', nil)");
    EXPECT_EQ(probe->fades, 1);
    const std::string base = "WARNING: ScriptUIElement::Message: script sent message 'FadeIn' to object 'panel' with non-table argument ";
    EXPECT_EQ(lines.errors, base + "<number>\n" + base + "<nil>\n");
    capture.Clear();
    Run("ui:Message('Jump')");
    EXPECT_EQ(capture.Errors(), "ERROR: MessageClient::RecvMessage: Unknown message Jump\n");
    lines.Clear();
    // No argument at all is accepted, so the handler runs a second time.
    Run("ui:Message('FadeIn')");
    EXPECT_EQ(probe->fades, 2);
}

TEST_F(ScriptUIElementTest, ExpiredAndEmptyHandlesOnlyWarn) {
    ScriptUIElement handle(probe);
    // The fixture held the last strong reference. The warning can still name 'panel' because the
    // handle keeps the name apart from the widget.
    probe.reset();
    EXPECT_FALSE(handle.Exists());
    lines.Clear();
    handle.Message("Show");
    EXPECT_EQ(lines.errors,
              "WARNING: ScriptUIElement::Message: script tried to send message 'Show' to expired object 'panel'\n");

    lines.Clear();
    // The extra parentheses keep this from being read as a function declaration.
    ScriptUIElement empty((boost::shared_ptr<UIElement>()));
    EXPECT_EQ(lines.errors, "WARNING: Empty ScriptUIElement constructed\n");
    EXPECT_FALSE(empty.Exists());
    lines.Clear();
    empty.Message("Show");
    EXPECT_EQ(lines.errors, "WARNING: ScriptUIElement::Message: script tried to send message 'Show' to expired object ''\n");
}

// A widget whose handler drops the last other reference to itself.
class SelfRelease : public UIElement {
public:
    explicit SelfRelease(Properties &p) : UIElement(p) { HandleMessage("Hide", Handler(this, &SelfRelease::MSG_Hide)); }
    void MSG_Hide(Properties &) {
        // After this reset the widget lives on just through a reference held by the code that
        // called the handler. Without one, the write to `visible` would touch freed memory, so
        // `Message` must hold a strong pointer for the whole call.
        owner->reset();
        visible = false;  // still alive here
    }
    boost::shared_ptr<UIElement> *owner = nullptr;
};

TEST_F(ScriptUIElementTest, AWidgetOutlivesItsOwnHandler) {
    Properties p = Bag("gone", 0, 0, 1, 1);
    boost::shared_ptr<UIElement> holder(new SelfRelease(p));
    // Can only be set once `holder` exists, since the widget has to point at the very pointer that
    // owns it.
    static_cast<SelfRelease &>(*holder).owner = &holder;
    ScriptUIElement handle(holder);
    handle.Message("Hide");
    EXPECT_FALSE(handle.Exists());
}

}  // namespace
