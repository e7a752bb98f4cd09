/*
 * Drives a whole application through start-up, paced ticks and draws, module changes and shutdown,
 * and judges it by the order and number of calls in the fixture's log. Most tests write a
 * Startup.lua, build an application, initialise it and then tick it, stepping the clock where
 * pacing matters. The script has to be in place before Initialize, and tests that count calls
 * clear the log first where start-up entries would get in the way. The timer test at the end needs
 * no application and feeds milliseconds in directly.
 */
#include "Engine/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "Engine/ApplicationModule.h"
#include "Engine/Material.h"
#include "Engine/SystemEvents.h"
#include "Engine/Timer.h"
#include "ApplicationKit.h"
#include "EngineKit.h"
#include "Util/Log.h"
#include "kit/DebugCapture.h"
#include "kit/MemoryFiles.h"
#include "kit/SteppedClock.h"

using doubles::LoggingModule;

namespace {

using applicationtest::ApplicationTest;

TEST_F(ApplicationTest, CatchUpIsBoundedAndMissedDrawsAreDropped) {
    struct Case {
        double lateMs;
        bool fast;
        // The steps expected in the one late pass. Normal mode stops at 2 and fast mode at 10, so
        // 90 ms with three intervals due gives 2 or 3, and 500 ms with sixteen due gives 2 or 10.
        int steps;
    };
    const Case cases[] = {
        {10, false, 1},   // less than one interval after start: one step
        {90, false, 2},   // three intervals due
        {90, true, 3},
        {500, false, 2},  // sixteen intervals due
        {500, true, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lateMs << " ms late, fast " << c.fast);
        Application &app = StartedApp();
        app.fastMode = c.fast;
        clock.StepMs(c.lateMs);
        app.Tick();
        // Input is read once for every step, while the draw and the service ticks happen once
        // however many steps the pass makes up.
        EXPECT_EQ(Count("input"), c.steps);
        EXPECT_EQ(Count("tick"), c.steps);
        EXPECT_EQ(Count("draw"), 1);
        EXPECT_EQ(Count("sound.tick"), 1);
        EXPECT_EQ(Count("gfx.tick"), 1);
        // Both due times must lie ahead of the pass's own reading. If the backlog stayed on the
        // books, the next pass would find more steps due at once.
        EXPECT_GT(app.nextTickTime, app.currentTime);
        EXPECT_GT(app.nextDrawTime, app.currentTime);
        EXPECT_LE(app.nextDrawTime - app.currentTime, app.drawInterval);
        if (!c.fast) {
            EXPECT_LE(app.nextTickTime - app.currentTime, app.tickInterval);
        }

        // The dropped intervals are not made up on the next pass.
        log.clear();
        clock.StepMs(1);
        app.Tick();
        EXPECT_EQ(Count("tick"), 0);
        EXPECT_EQ(Count("draw"), 0);
    }
}

TEST_F(ApplicationTest, OnePassTicksServicesThenModuleThenDrawsTheFrameInOrder) {
    Application &app = StartedApp();
    // No clock step is needed: the first tick and draw are due as soon as the application has
    // started.
    app.Tick();
    const doubles::Log expected = {"sound.tick", "gfx.tick",     "input",     "tick",
                          "gfx.begin",  "module.begin", "draw",      "module.end",
                          "gfx.present"};
    EXPECT_EQ(log, expected);
}

TEST_F(ApplicationTest, APassWithNothingDueCallsNothing) {
    Application &app = StartedApp();
    app.Tick();
    log.clear();
    // 20 ms lies inside the first interval. With the 14 ms below, 34 ms have gone by since the
    // first pass, just over one interval.
    clock.StepMs(20);
    app.Tick();
    EXPECT_TRUE(log.empty());
    // A tick falls due at 33.3 ms, the draw with it.
    clock.StepMs(14);
    app.Tick();
    EXPECT_EQ(Count("tick"), 1);
    EXPECT_EQ(Count("draw"), 1);
}

TEST_F(ApplicationTest, FastModeStepsAgainFiveMillisecondsAfterThePassReading) {
    Application &app = StartedApp();
    app.fastMode = true;
    app.Tick();
    ASSERT_EQ(Count("tick"), 1);
    const uint64_t reading = app.currentTime;
    // Times are kept in nanoseconds, so 5 ms is 5000000. The next step is reckoned from the pass's
    // reading, not from the time the last step was due.
    EXPECT_EQ(app.nextTickTime, reading + 5000000u);

    log.clear();
    clock.StepMs(4);
    app.Tick();
    EXPECT_TRUE(log.empty());

    // 4 + 1 = 5 ms lands exactly on the due time, and that already counts as due.
    clock.StepMs(1);
    app.Tick();
    EXPECT_EQ(Count("tick"), 1);
    EXPECT_EQ(Count("draw"), 0);  // draws keep their own 30-a-second pace
}

TEST_F(ApplicationTest, FailingStartupLeavesTheApplicationInvalid) {
    // In the second script StartModule is already set when the error comes, so a usable name does
    // not rescue a script that fails afterwards.
    const char *scripts[] = {
        "StartModule = ",                                  // syntax error
        "StartModule = \"TestModule\"\nerror('boom')\n",  // run-time error
        // The usual strict mode, with the module never declared: the read fails.
        "setmetatable(_G, {__index = function(_, k) error('undeclared global ' .. k, 2) end})\n",
        // A read that never ends runs out of its call's budget.
        "setmetatable(_G, {__index = function() while true do end end})\n",
    };
    for (const char *script : scripts) {
        SCOPED_TRACE(script);
        files.Add("Startup.lua", script);
        capture.Clear();
        Application &app = MakeApp();
        EXPECT_FALSE(app.Initialize());
        EXPECT_FALSE(app.IsValid());
        EXPECT_EQ(app.GetActiveModule(), nullptr);
        EXPECT_NE(capture.Errors().find("ERROR: failed to run Startup.lua\n"), std::string::npos);
        // The log is not cleared between scripts, so this holds for the scripts before as well: no
        // module was initialised.
        EXPECT_TRUE(std::find(log.begin(), log.end(), "init") == log.end());
        // A script's error is said once.
        const std::string out = capture.Out();
        // The first and last match are at the same place when the text occurs once. The check also
        // passes when it does not occur, as both searches then give npos.
        EXPECT_EQ(out.find("LUA ERROR"), out.rfind("LUA ERROR")) << out;
    }
}

TEST_F(ApplicationTest, StartupProblemsReachStandardErrorWhenNobodyCaptures) {
    // With no sink set, messages go to the process's own streams. Up to the line that puts the
    // sink back there are EXPECT checks and no ASSERT, so a failed check cannot leave the test
    // early with the sink still missing.
    LogSink *saved = SetLogSink(nullptr);
    files.Add("Startup.lua", "StartModule = ");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(MakeApp().Initialize());
    const std::string syntax = testing::internal::GetCapturedStderr();
    files.Add("Startup.lua", "StartModule = \"NoSuchModule\"\n");
    // Built before the capture starts, so that the exact comparison of standard output below
    // covers Initialize and Tick alone.
    Application &app = MakeApp();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(app.Initialize());
    app.Tick();
    const std::string idle = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    SetLogSink(saved);
    EXPECT_NE(syntax.find("ERROR: failed to run Startup.lua\n"), std::string::npos) << syntax;
    // The text "ERROR: failed" itself begins with "ERROR: ", so a first match at another place
    // must be an earlier message, the one from the script.
    EXPECT_NE(syntax.find("ERROR: "), syntax.find("ERROR: failed")) << "the script's own message comes first";
    EXPECT_NE(idle.find("WARNING: NO ACTIVE MODULE\n"), std::string::npos) << idle;
    EXPECT_EQ(out, "FACTORY ERROR:\tUnknown name during Instance\n");
}

TEST_F(ApplicationTest, WithoutAStartModuleTheApplicationIsValidAndIdles) {
    struct Case {
        const char *script;
        bool present;
    };
    const Case cases[] = {
        {"StartModule = \"NoSuchModule\"\n", true},
        {"StartModule = { }\n", true},
        {"-- nothing set\n", true},
        {nullptr, false},  // no Startup.lua at all runs as an empty script
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script ? c.script : "(missing)");
        if (c.present) {
            files.Add("Startup.lua", c.script);
        } else {
            // Takes away the script left by the case before; without this the missing-file case
            // would run that one again.
            files.Remove("Startup.lua");
        }
        Application &app = MakeApp();
        capture.Clear();
        EXPECT_TRUE(app.Initialize());
        std::string out = capture.Out();
        EXPECT_TRUE(app.IsValid());
        EXPECT_EQ(app.GetActiveModule(), nullptr);
        // The factory's complaint is looked for just where the script gives a name that is not
        // registered.
        if (c.script && std::string(c.script).find("NoSuch") != std::string::npos) {
            EXPECT_NE(out.find("FACTORY ERROR:\tUnknown name during Instance"), std::string::npos);
        }

        capture.Clear();
        log.clear();
        // SleptMs keeps a running total, so the difference is taken. Two idle passes sleep 200 ms
        // together, 100 ms each, which keeps an application without a module from spinning.
        const double sleptBefore = clock.SleptMs();
        app.Tick();
        app.Tick();
        EXPECT_EQ(capture.Errors(), "WARNING: NO ACTIVE MODULE\nWARNING: NO ACTIVE MODULE\n");
        EXPECT_EQ(clock.SleptMs() - sleptBefore, 200.0);
        EXPECT_TRUE(log.empty());  // no service is ticked while idle
    }
}

TEST_F(ApplicationTest, ANumericStartModuleNamesTheClassByItsText) {
    files.Add("Startup.lua", "StartModule = 42\n");
    Application &app = MakeApp();
    app.GetModuleFactory().Register("42", &LoggingModule::Create);
    EXPECT_TRUE(app.Initialize());
    EXPECT_NE(app.GetActiveModule(), nullptr);
}

TEST_F(ApplicationTest, ModuleInitialisationDecidesValidity) {
    // Static, so it must be set before Initialize runs; the fixture's SetUp turns it back to true
    // for the next test.
    LoggingModule::sInitializeResult = false;
    Application &app = MakeApp();
    EXPECT_FALSE(app.Initialize());
    EXPECT_FALSE(app.IsValid());
    EXPECT_NE(app.GetActiveModule(), nullptr);  // kept until Shutdown
    EXPECT_EQ(Count("init"), 1);
}

TEST_F(ApplicationTest, DisplaySizeGlobalsReachTheGraphicsModule) {
    struct Case {
        const char *script;
        int width, height;
    };
    // A fraction is cut off, not rounded, so 1024.9 gives 1024, and text that reads as a number
    // counts as one. 0/0 is not a number in Lua and fits no integer, so it falls back like the
    // value that is too large.
    const Case cases[] = {
        {"", 480, 320},                                          // defaults from the module
        {"DisplayWidth = 1024.9 DisplayHeight = '768'", 1024, 768},
        {"DisplayWidth = 1e30 DisplayHeight = 0/0", 480, 320},  // out of range: defaults kept
        {"DisplayWidth = 'wide' DisplayHeight = {}", 480, 320},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        files.Add("Startup.lua", std::string("StartModule = 'TestModule' ") + c.script);
        MakeApp().Initialize();
        // The same graphics double serves every case. That 480 x 320 comes back after the 1024 x
        // 768 case shows that a refused size does not leave the earlier one standing.
        EXPECT_EQ(gfx->dimensionsWidth, c.width);
        EXPECT_EQ(gfx->dimensionsHeight, c.height);
    }
}

TEST_F(ApplicationTest, ShutdownShutsTheModuleDownOnce) {
    Application &app = StartedApp();
    app.Shutdown();
    EXPECT_FALSE(app.IsValid());
    EXPECT_EQ(app.GetActiveModule(), nullptr);
    // A second call finds no module left, so the count below stays at one over both calls.
    app.Shutdown();
    EXPECT_EQ(Count("shutdown"), 1);
}

TEST_F(ApplicationTest, AModuleMayShutTheApplicationDownFromItsTick) {
    class Quitter : public ApplicationModule {
    public:
        // The application lets go of this module while its OnTick is still running, so the pass
        // has to come to its end without relying on the active module still being set.
        void OnTick() override { gApplication->Shutdown(); }
        static boost::shared_ptr<ApplicationModule> Create(Properties &) {
            return boost::shared_ptr<ApplicationModule>(new Quitter);
        }
    };
    Application &app = MakeApp();
    app.GetModuleFactory().Register("Quitter", &Quitter::Create);
    files.Add("Startup.lua", "StartModule = 'Quitter'");
    ASSERT_TRUE(app.Initialize());
    app.Run();  // returns once the application is no longer valid
    EXPECT_FALSE(app.IsValid());
    EXPECT_EQ(app.GetActiveModule(), nullptr);
}

TEST_F(ApplicationTest, SetActiveModuleTakesOverAndDropsTheOldModuleWithoutShutdown) {
    Application &app = StartedApp();
    // A weak pointer watches the old module without keeping it alive; a shared one here would make
    // the expired check below fail.
    boost::weak_ptr<ApplicationModule> old = app.activeModule;
    // SetActiveModule takes ownership of the bare pointer, so the test does not delete it.
    LoggingModule *next = new LoggingModule;
    app.SetActiveModule(next);
    EXPECT_EQ(app.GetActiveModule(), next);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(Count("shutdown"), 0);
    app.SetActiveModule(next);  // the active one again: kept, not owned twice
    EXPECT_EQ(app.GetActiveModule(), next);
}

TEST_F(ApplicationTest, APlainModuleStillBeginsAndPresentsEveryFrame) {
    // Overrides no hook, so the log shows what the application does by itself: the service ticks,
    // then a frame begun and presented with nothing from the module between.
    class Plain : public ApplicationModule {
    public:
        static boost::shared_ptr<ApplicationModule> Create(Properties &) {
            return boost::shared_ptr<ApplicationModule>(new Plain);
        }
    };
    Application &app = MakeApp();
    app.GetModuleFactory().Register("Plain", &Plain::Create);
    files.Add("Startup.lua", "StartModule = 'Plain'");
    ASSERT_TRUE(app.Initialize());
    EXPECT_TRUE(app.GetActiveModule()->initialized);
    log.clear();
    app.Tick();
    const doubles::Log expected = {"sound.tick", "gfx.tick", "gfx.begin", "gfx.present"};
    EXPECT_EQ(log, expected);
    app.Shutdown();
}

TEST_F(ApplicationTest, ResourcesAreLookedUpInTheActiveModule) {
    Application &app = MakeApp();
    boost::shared_ptr<Material> material;
    EXPECT_FALSE(app.GetResource("default", material));  // no module yet

    ASSERT_TRUE(app.Initialize());
    EXPECT_TRUE(app.GetResource("default", material));
    ASSERT_TRUE(material);
    EXPECT_EQ(material->name, "default");
    // material still holds "default" from the lookup before, so the empty pointer afterwards shows
    // that a failed lookup clears its output.
    EXPECT_FALSE(app.GetResource("nothing", material));
    EXPECT_FALSE(material);
}

TEST_F(ApplicationTest, ConstructionMakesANewSystemEventBus) {
    MakeApp();
    ASSERT_NE(gSystemEvents, nullptr);
    EXPECT_EQ(gSystemEvents->GetHostName(), "gSystemEvents");
}

TEST(TimerTest, TicksScaledMilliseconds) {
    const double step = 33.333335876464844;
    Timer timer;
    for (int i = 0; i < 3; ++i) timer.TickMsec(step);
    EXPECT_EQ(timer.deltaMsec, step);
    // Compared with a small tolerance because the total is a sum of three rounded additions; the
    // single delta above must match exactly.
    EXPECT_DOUBLE_EQ(timer.totalMsec, 3 * step);

    Timer half;
    half.scale = 0.5;
    half.TickMsec(step);
    EXPECT_DOUBLE_EQ(half.totalMsec, step / 2);

    half.paused = true;
    // While paused, even a full second adds nothing, so the total stays at the half step.
    half.TickMsec(1000);
    EXPECT_DOUBLE_EQ(half.totalMsec, step / 2);
}

}  // namespace
