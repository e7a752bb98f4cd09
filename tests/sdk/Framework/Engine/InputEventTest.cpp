#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Application.h"
#include "Engine/InputEventHandler.h"
#include "kit/DebugCapture.h"

namespace {

typedef std::vector<std::string> Log;

// Records every event it gets; marks every point it sees in its own copy.
class Recorder : public InputEventHandler {
public:
    Recorder(const char *name, Log &log) : name(name), log(log) {}
    void OnClickStart(const EV_ClickStart &event) override { Touch("start", event.clicks); }
    void OnClickUpdate(const EV_ClickUpdate &event) override { Touch("update", event.clicks); }
    void OnClickEnd(const EV_ClickEnd &event) override { Touch("end", event.clicks); }

    std::string name;
    Log &log;
    std::vector<int> unhandledSeen;

private:
    void Touch(const char *kind, const std::vector<ClickData> &clicks) {
        log.push_back(name + "." + kind);
        UIClickData copy(clicks);
        int unhandled = 0;
        for (UIClickDataElement &element : copy.elements) {
            if (!element.handled) ++unhandled;
            element.handled = true;
        }
        EXPECT_TRUE(copy.AreAllElementsHandled());
        unhandledSeen.push_back(unhandled);
    }
};

// Also listens to tilt.
class TiltRecorder : public Recorder {
public:
    using Recorder::Recorder;
    void OnAccelerate(const EV_Accelerate &event) override { log.push_back(name + ".tilt"); }
    void OnShake(const EV_Shake &) override { log.push_back(name + ".shake"); }
};

class InputEventTest : public ::testing::Test {
protected:
    void SetUp() override { gApplication.reset(new Application); }
    void TearDown() override { gApplication.reset(); }

    void SendAll() {
        EV_ClickStart start;
        start.clicks = {ClickData(Vector2(10, 20), kTouchPhaseBegan), ClickData(Vector2(30, 40), kTouchPhaseBegan)};
        gApplication->OSEvent(start);
        EV_ClickUpdate update;
        update.clicks = {ClickData(Vector2(11, 21), kTouchPhaseMoved)};
        gApplication->OSEvent(update);
        EV_ClickEnd end;
        end.clicks = {ClickData(Vector2(11, 21), kTouchPhaseEnded)};
        gApplication->OSEvent(end);
        gApplication->OSEvent(EV_Accelerate());
        gApplication->OSEvent(EV_Shake());
    }

    testkit::DebugCapture capture;
    Log log;
};

TEST_F(InputEventTest, TheNewestHandlerIsCalledFirstForEveryKind) {
    TiltRecorder a("a", log);
    TiltRecorder b("b", log);
    SendAll();
    const Log expected = {"b.start", "a.start", "b.update", "a.update", "b.end",
                          "a.end",   "b.tilt",  "a.tilt",   "b.shake",  "a.shake"};
    EXPECT_EQ(log, expected);
}

TEST_F(InputEventTest, EachHandlerGetsItsOwnUnhandledCopyOfThePoints) {
    Recorder a("a", log);
    Recorder b("b", log);
    EV_ClickStart start;
    start.clicks = {ClickData(Vector2(1, 2), kTouchPhaseBegan), ClickData(Vector2(3, 4), kTouchPhaseStationary)};
    gApplication->OSEvent(start);
    // b ran first and marked both points; a still saw both unhandled.
    EXPECT_EQ(b.unhandledSeen, std::vector<int>{2});
    EXPECT_EQ(a.unhandledSeen, std::vector<int>{2});
}

TEST_F(InputEventTest, TouchOnlyHandlersIgnoreTiltAndDestroyedHandlersHearNothing) {
    Recorder keeper("keeper", log);
    {
        TiltRecorder gone("gone", log);
        (void)gone;
    }
    SendAll();
    const Log expected = {"keeper.start", "keeper.update", "keeper.end"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(gApplication->clickStartDelegates.size() == 1u);
    EXPECT_TRUE(gApplication->shakeDelegates.size() == 1u);
}

TEST_F(InputEventTest, AnEqualDelegateIsSubscribedOnce) {
    Recorder a("a", log);
    Application::ClickStartDelegate d(static_cast<InputEventHandler *>(&a), &InputEventHandler::OnClickStart);
    gApplication->SubscribeClickStartDelegate(d);  // the handler's own delegate, again
    gApplication->OSEvent(EV_ClickStart());
    EXPECT_EQ(log, Log{"a.start"});

    gApplication->UnsubscribeClickStartDelegate(d);
    gApplication->UnsubscribeClickStartDelegate(d);  // not there any more: nothing happens
    log.clear();
    gApplication->OSEvent(EV_ClickStart());
    EXPECT_TRUE(log.empty());
}

TEST(UIClickDataTest, CopiesPointsInOrderAndReportsWhenAllAreHandled) {
    EXPECT_TRUE(UIClickData().AreAllElementsHandled());
    EXPECT_TRUE(UIClickData(std::vector<ClickData>()).AreAllElementsHandled());

    UIClickData copy({ClickData(Vector2(5, 6), kTouchPhaseMoved), ClickData(Vector2(7, 8), kTouchPhaseCancelled)});
    ASSERT_EQ(copy.elements.size(), 2u);
    EXPECT_EQ(copy.elements[1].pos.x, 7.0f);
    EXPECT_EQ(copy.elements[1].phase, kTouchPhaseCancelled);
    EXPECT_FALSE(copy.AreAllElementsHandled());
    copy.elements[0].handled = true;
    EXPECT_FALSE(copy.AreAllElementsHandled());
    copy.elements[1].handled = true;
    EXPECT_TRUE(copy.AreAllElementsHandled());
}

}  // namespace
