#include "Engine/Application.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/ApplicationModule.h"
#include "ApplicationKit.h"
#include "EngineKit.h"

using doubles::LoggingModule;

namespace {

class ApplicationStillTest : public applicationtest::ApplicationTest {};

// A module that says whether its picture stands still.
class StillModule : public LoggingModule {
public:
    static bool sStill;
    bool IsStill() const override { return sStill; }
    static boost::shared_ptr<ApplicationModule> Create(Properties &) {
        return boost::shared_ptr<ApplicationModule>(new StillModule);
    }
};
bool StillModule::sStill = false;

TEST_F(ApplicationStillTest, AStillModuleIsDrawnOnlyAfterInputOnRequestOrOnceASecond) {
    gApplication.reset(new Application);
    Application &app = *gApplication;
    app.GetModuleFactory().Register("TestModule", &StillModule::Create);
    ASSERT_TRUE(app.Initialize());
    StillModule::sStill = true;
    // Draws in the passes of `ms` milliseconds, one pass every 33.4 ms.
    auto drawsOver = [&](double ms) {
        log.clear();
        for (double t = 0; t < ms; t += 33.4) {
            clock.StepMs(33.4);
            app.Tick();
        }
        return Count("draw");
    };
    app.skipStillFrames = false;
    EXPECT_GE(drawsOver(3000), 89) << "a platform that keeps no picture draws every frame";
    app.skipStillFrames = true;
    // Still for more than a second already: one frame a second.
    EXPECT_EQ(drawsOver(3000), 3);
    EXPECT_GE(Count("tick"), 89) << "the ticks go on";
    // A click draws every frame again for a second.
    app.OSEvent(EV_ClickStart());
    EXPECT_GE(drawsOver(1000), 29);
    EXPECT_LE(drawsOver(2000), 2);
    // The window's request draws the next due frame.
    app.RequestDraw();
    EXPECT_EQ(drawsOver(34), 1);
    // Moving again, every frame; still anew, every frame for a second first.
    StillModule::sStill = false;
    EXPECT_GE(drawsOver(1000), 29);
    StillModule::sStill = true;
    EXPECT_GE(drawsOver(1000), 29);
    EXPECT_LE(drawsOver(2000), 2);
    StillModule::sStill = false;
}

}  // namespace
