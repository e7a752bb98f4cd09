/*
 * Lets the application tests run without a real display, sound device or wall clock: the global
 * service modules become logging doubles, Startup.lua comes from memory, and time moves when a
 * test steps it. A test gets its application from MakeApp or StartedApp, steps the clock, ticks,
 * and compares the shared log with the calls it expects. SetUp must have run first, since both
 * helpers rely on the script and log pointer it sets.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Engine/Application.h"
#include "EngineKit.h"
#include "kit/DebugCapture.h"
#include "kit/MemoryFiles.h"
#include "kit/SteppedClock.h"

namespace applicationtest {

using doubles::LoggingModule;

// An application on a stepped clock, its start module "TestModule", with the
// graphics and sound modules logging into log.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedGfx = gGfx;
        mSavedSound = gSound;
        // gGfx owns this double; gfx is a plain pointer for reading its fields, good until
        // TearDown.
        gfx = new doubles::LoggingGfx(log);
        gGfx.reset(gfx);
        gSound.reset(new doubles::LoggingSound(log));
        LoggingModule::sLog = &log;
        LoggingModule::sInitializeResult = true;
        files.Add("Startup.lua", "StartModule = \"TestModule\"\n");
    }

    void TearDown() override {
        gApplication.reset();
        LoggingModule::sLog = nullptr;
        gGfx = mSavedGfx;
        gSound = mSavedSound;
    }

    Application &MakeApp() {
        gApplication.reset(new Application);
        gApplication->GetModuleFactory().Register("TestModule", &LoggingModule::Create);
        return *gApplication;
    }

    // An application that has started TestModule, with the log cleared.
    Application &StartedApp() {
        // EXPECT, since gtest's ASSERT macros cannot return from a function with a result.
        Application &app = MakeApp();
        EXPECT_TRUE(app.Initialize());
        EXPECT_NE(app.GetActiveModule(), nullptr);
        log.clear();
        return app;
    }

    int Count(const char *what) const { return int(std::count(log.begin(), log.end(), std::string(what))); }

    testkit::DebugCapture capture;
    testkit::SteppedClock clock;
    doubles::Log log;
    doubles::LoggingGfx *gfx = nullptr;
    testkit::MemoryFiles files;

private:
    boost::shared_ptr<SystemModuleGfx> mSavedGfx;
    boost::shared_ptr<SystemModuleSound> mSavedSound;
};

}  // namespace applicationtest
