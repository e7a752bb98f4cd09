#include "code/game/shell/TolvaneAppDelegate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "System/SystemModuleGfx.h"
#include "System/SystemModulePlatform.h"
#include "System/SystemModuleSound.h"
#include "Target/desktop/ShellHeadless.h"
#include "Target/desktop/ShellSignals.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/shell/AccelFilter.h"
#include "code/game/shell/GameEventQueue.h"
#include "code/game/shell/ShellKit.h"
#include "kit/ScopedEnv.h"
#include "kit/SoundFiles.h"
#include "kit/TempDir.h"

using shelltest::ManualPlatform;
using shelltest::SharedLog;
using shelltest::ShellTestModule;

namespace {

// The whole shell on both threads, headless.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        AccelResetFilter();
        env.Set("TOLVANE_DATA", data.Path().c_str());
        data.Write("Startup.lua", "StartModule = \"ShellTestModule\"\n");
        UserDefaults::Standard().Open(docs.File("defaults.json"));
        ShellTestModule::sLog = &log;
        ShellTestModule::sLongTickMs = 0;
    }
    void TearDown() override {
        ShellTestModule::sLog = nullptr;
        UserDefaults::Standard().Open(std::string());
        AccelResetFilter();
    }

    // Runs the recording on a fresh shell and releases everything after.
    int RunShell(ShellHeadless &shell) {
        TolvaneAppDelegate delegate(shell);
        delegate.createApplication = shelltest::CreateTestApplication;
        const int status = shell.Run(delegate);
        delegate.ReleaseServices();
        EXPECT_FALSE(gApplication);
        EXPECT_FALSE(gGfx);
        EXPECT_FALSE(gSound);
        return status;
    }

    static ShellTouchEvent Touch(float x, float y, int phase) {
        ShellTouchEvent e;
        e.touches.push_back(ShellTouch{x, y, phase});
        e.changed = 1;
        return e;
    }

    // The recording both determinism runs play.
    static void Record(ShellHeadless &shell) {
        shell.SetPasses(40);
        shell.AddTouches(3, kShellTouchesBegan, Touch(100, 50, 0));
        shell.AddTouches(5, kShellTouchesEnded, Touch(100, 50, 3));
        for (int pass = 6; pass < 30; ++pass) shell.AddTilt(pass, 0.05 * (pass % 3), 0.1, -0.99);
        shell.AddTouches(31, kShellTouchesBegan, Touch(300, 200, 0));
        shell.AddResignActive(32);
        shell.CaptureFrame(10);
        shell.CaptureFrame(39);
    }

    testkit::ScopedEnv env;
    testkit::TempDir data;
    testkit::TempDir docs;
    SharedLog log;
};

TEST_F(ShellTest, AHeadlessRunIsDeterministic) {
    std::vector<std::string> lines[2];
    std::vector<HeadlessFrame> frames[2];
    for (int run = 0; run < 2; ++run) {
        AccelResetFilter();
        log.Clear();
        ShellHeadless shell;
        Record(shell);
        EXPECT_EQ(RunShell(shell), 0);
        EXPECT_EQ(shell.PassesRun(), 40);
        lines[run] = log.Lines();
        frames[run] = shell.Frames();
    }
    EXPECT_EQ(lines[0], lines[1]);
    ASSERT_EQ(frames[0].size(), 2u);
    ASSERT_EQ(frames[1].size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(frames[0][i].pass, frames[1][i].pass);
        EXPECT_EQ(frames[0][i].width, 480);
        EXPECT_EQ(frames[0][i].height, 320);
        EXPECT_TRUE(frames[0][i].rgba == frames[1][i].rgba) << "frame " << i;
    }
    // The click reached the game.
    EXPECT_NE(std::find_if(lines[0].begin(), lines[0].end(),
                           [](const std::string &l) { return l.rfind("click 100 50 at tick", 0) == 0; }),
              lines[0].end());
    EXPECT_EQ(lines[0].front(), "initialize");
    EXPECT_EQ(lines[0].back(), "shutdown");
}

TEST_F(ShellTest, ASampledRunDrawsOnlyItsShotsAndSamplesAndPlaysTheSame) {
    std::vector<std::string> lines[2];
    std::vector<HeadlessFrame> frames[2];
    int draws[2];
    // Every frame drawn is handed to the frame hook, captured or not.
    std::vector<int> hooked;
    for (int run = 0; run < 2; ++run) {
        AccelResetFilter();
        log.Clear();
        ShellTestModule::sDraws = 0;
        ShellHeadless shell;
        Record(shell);
        if (run == 1) {
            shell.SetDrawSample(8);
            shell.SetFrameHook([&](const HeadlessFrame &frame) {
                EXPECT_EQ(frame.width, 480);
                hooked.push_back(frame.pass);
            });
        }
        EXPECT_EQ(RunShell(shell), 0);
        EXPECT_EQ(shell.PassesRun(), 40);
        lines[run] = log.Lines();
        frames[run] = shell.Frames();
        draws[run] = ShellTestModule::sDraws;
    }
    EXPECT_EQ(lines[0], lines[1]);
    // Passes 0, 8, 16, 24 and 32, and the shots at 10 and 39; none after the recording.
    EXPECT_EQ(draws[1], 7);
    EXPECT_EQ(hooked, (std::vector<int>{0, 8, 10, 16, 24, 32, 39}));
    EXPECT_GE(draws[0], 40);
    ASSERT_EQ(frames[1].size(), 2u);
    ASSERT_EQ(frames[0].size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(frames[1][i].pass, frames[0][i].pass);
        EXPECT_TRUE(frames[1][i].rgba == frames[0][i].rgba) << "frame " << i;
    }
}

TEST_F(ShellTest, TheGameThreadMakesTheSoundModuleOverTheResourceFolderAndShutdownReleasesIt) {
    testkit::WriteSoundFiles(data.Path() + "/");
    gSound.reset();
    ShellTestModule::sSoundInTick = false;
    ShellHeadless shell;
    shell.SetPasses(3);
    TolvaneAppDelegate delegate(shell);
    delegate.createApplication = shelltest::CreateTestApplication;
    ASSERT_EQ(shell.Run(delegate), 0);
    EXPECT_TRUE(ShellTestModule::sSoundInTick);
    // It outlives the game thread until the services go, and finds its banks.
    ASSERT_TRUE(gSound);
    gSound->LoadPersistentData();
    boost::shared_ptr<SoundInstance> theme = gSound->PlaySoundEx("Music/Theme");
    ASSERT_TRUE(theme);
    // A loop: it cannot have ended, however fast the device mixes.
    EXPECT_FALSE(theme->IsFinished());
    theme.reset();
    boost::weak_ptr<SystemModuleSound> made = gSound;
    delegate.ReleaseServices();
    EXPECT_FALSE(gSound);
    EXPECT_TRUE(made.expired());
}

TEST_F(ShellTest, AClickShowsWhereItWasMadeUnderBothRotations) {
    for (int side : {0, 1}) {
        UserDefaults::Standard().SetNumber("StartupOrientation", side);
        ShellHeadless shell;
        shell.SetPasses(4);
        shell.AddTouches(1, kShellTouchesBegan, Touch(100, 50, 0));
        shell.CaptureFrame(3);
        ASSERT_EQ(RunShell(shell), 0);
        ASSERT_EQ(shell.Frames().size(), 1u);
        const HeadlessFrame &frame = shell.Frames()[0];
        auto pixel = [&frame](int x, int y) { return &frame.rgba[(size_t(y) * frame.width + x) * 4]; };
        EXPECT_EQ(pixel(100, 50)[0], 255) << side;
        EXPECT_EQ(pixel(100, 50)[1], 0) << side;
        EXPECT_NE(pixel(120, 50)[1], 0) << side;
        EXPECT_NE(pixel(100, 70)[1], 0) << side;
    }
}

TEST_F(ShellTest, ASavedOrientationOtherThanOneIsTheDefaultSide) {
    struct Case {
        double saved;
        int rotation;
    };
    const Case cases[] = {{0, -90}, {1, 90}, {2, -90}, {-1, -90}, {1e30, -90}};
    for (const Case &c : cases) {
        UserDefaults::Standard().SetNumber("StartupOrientation", c.saved);
        ManualPlatform platform;
        TolvaneAppDelegate delegate(platform);
        ASSERT_TRUE(delegate.TolvaneInit());
        EXPECT_EQ(gGfx->GetDisplayRotation(), c.rotation) << c.saved;
        EXPECT_EQ(delegate.currentOrientation, c.rotation > 0 ? 3 : 4);
        delegate.ReleaseServices();
    }
}

TEST_F(ShellTest, AFailedStartupEndsTheGameLoopAndLaterPostsAreHarmless) {
    data.Write("Startup.lua", "this is not lua (\n");
    ShellHeadless shell;
    shell.SetPasses(5);
    shell.AddTouches(0, kShellTouchesBegan, Touch(1, 1, 0));
    shell.AddResignActive(1);
    EXPECT_EQ(RunShell(shell), 1);
    EXPECT_EQ(shell.PassesRun(), 0);
    EXPECT_FALSE(GameEventQueue::Exists());
}

TEST_F(ShellTest, ATerminationRequestEndsARunAsTheEndOfItsRecordingDoes) {
    RequestShellTermination();
    ShellHeadless shell;
    shell.SetPasses(1000000);
    EXPECT_EQ(RunShell(shell), 0);
    RequestShellTermination(false);
    EXPECT_LT(shell.PassesRun(), 1000000);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "shutdown");
}

// Told to end by a signal, the program writes its settings and ends there:
// it does not tear down the game first, so however much scripts made, the end
// does not wait for it all to be freed. (A run inside a test tears down.)
TEST_F(ShellTest, ASignalEndsTheProgramOnceTheSettingsAreWritten) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string settings = docs.File("defaults.json");
    EXPECT_EXIT(
        {
            UserDefaults::Standard().SetNumber("StartupOrientation", 3);
            RequestShellTermination();
            ShellHeadless shell;
            shell.SetPasses(1000000);
            TolvaneAppDelegate delegate(shell);
            delegate.createApplication = shelltest::CreateTestApplication;
            delegate.SetEndAtOnceOnSignal(true);
            shell.Run(delegate);
            delegate.ReleaseServices();
            std::fprintf(stderr, "the program went on past the signal\n");
            std::fflush(nullptr);
            _exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream written(settings);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("StartupOrientation"), std::string::npos) << text;
}

// The user-interface thread waits for a tick in progress, then shuts down.
TEST_F(ShellTest, QuittingDuringALongTickWaitsForTheTick) {
    ShellTestModule::sLongTickMs = 300;
    ManualPlatform platform;
    TolvaneAppDelegate delegate(platform);
    delegate.createApplication = shelltest::CreateTestApplication;
    delegate.ApplicationDidFinishLaunching();
    ASSERT_TRUE(delegate.StartedGame());
    while (!ShellTestModule::sInTick) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    delegate.ApplicationWillTerminate();
    EXPECT_TRUE(delegate.GameThreadFinished());
    EXPECT_FALSE(gApplication);
    delegate.ReleaseServices();
    const std::vector<std::string> lines = log.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "initialize");
    EXPECT_EQ(lines[1], "long tick done");
    EXPECT_EQ(lines.back(), "shutdown");
    // A second termination finds the thread gone and does nothing.
    delegate.ApplicationWillTerminate();
}

// On the real clock the game thread sleeps until a tick or a draw falls due
// rather than running pass after pass: about a pass per draw.
TEST_F(ShellTest, TheGameThreadIdlesBetweenTicksAndDraws) {
    ShellTestModule::sDraws = 0;
    ManualPlatform platform;
    TolvaneAppDelegate delegate(platform);
    delegate.createApplication = shelltest::CreateTestApplication;
    delegate.ApplicationDidFinishLaunching();
    ASSERT_TRUE(delegate.StartedGame());
    while (ShellTestModule::sDraws < 10) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    delegate.ApplicationWillTerminate();
    delegate.ReleaseServices();
    const int draws = ShellTestModule::sDraws, passes = platform.passes;
    // A loop that never sleeps makes thousands of passes in that time.
    EXPECT_LE(passes, 2 * draws + 10) << draws << " draws";
}

TEST_F(ShellTest, ARefusedContextIsReportedAndTheGameNeverStarts) {
    // A surface that has no context to give.
    class NoContext : public GfxSurface {
    public:
        bool CreateMainContext() override { return false; }
        bool CreateDrawContext() override { return false; }
        bool MakeDrawContextCurrent() override { return false; }
        bool MakeMainContextCurrent() override { return false; }
        void ReleaseCurrent() override {}
        void Present(unsigned int, int) override {}
    };
    class Platform : public ManualPlatform {
    public:
        GfxSurface *Surface() override { return &none; }
        NoContext none;
    } platform;
    TolvaneAppDelegate delegate(platform);
    delegate.ApplicationDidFinishLaunching();
    EXPECT_FALSE(delegate.StartedGame());
    EXPECT_TRUE(delegate.GameThreadFinished());
    delegate.ApplicationWillResignActive();
    delegate.ApplicationWillTerminate();
    delegate.ReleaseServices();
    EXPECT_FALSE(gApplication);
}

TEST_F(ShellTest, APngOfAFrameIsWritten) {
    ShellHeadless shell;
    shell.SetPasses(3);
    shell.CaptureFrame(2);
    ASSERT_EQ(RunShell(shell), 0);
    ASSERT_EQ(shell.Frames().size(), 1u);
    const std::string path = docs.File("frame.png");
    ASSERT_TRUE(WriteFramePng(path, shell.Frames()[0]));
    const std::string bytes = testkit::ReadWholeFile(path);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_FALSE(WriteFramePng(docs.File("missing/folder/frame.png"), shell.Frames()[0]));
    EXPECT_FALSE(WriteFramePng(path, HeadlessFrame()));
}

// The last frame is kept however the run ends: its passes all run, or its
// time limit reached long before them (a random play for some seconds).
TEST_F(ShellTest, TheLastFrameIsKeptWhetherThePassesOrTheTimeLimitEndTheRun) {
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "time limit" : "passes");
        ShellHeadless shell;
        shell.SetPasses(limited ? INT_MAX - 1 : 4);
        if (limited) {
            shell.SetRandomInput(5);
            shell.SetTimeLimit(0.2);
        }
        shell.CaptureLastFrame();
        ASSERT_EQ(RunShell(shell), 0);
        ASSERT_EQ(shell.Frames().size(), 1u);
        EXPECT_EQ(shell.Frames()[0].pass, shell.PassesRun() - 1);
        EXPECT_GT(shell.Frames()[0].rgba.size(), 0u);
    }
}

}  // namespace

// Told to end by a signal while a step holds the game thread (a tick that
// would last a minute), the program writes its settings and ends a third of
// a second later, without waiting for the step.
TEST_F(ShellTest, ASignalEndsTheProgramWhileAStepHoldsTheGameThread) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string settings = docs.File("defaults.json");
    EXPECT_EXIT(
        {
            UserDefaults::Standard().SetNumber("StartupOrientation", 3);
            ShellTestModule::sLongTickMs = 60000;
            ManualPlatform platform;
            TolvaneAppDelegate delegate(platform);
            delegate.createApplication = shelltest::CreateTestApplication;
            delegate.SetEndAtOnceOnSignal(true);
            delegate.ApplicationDidFinishLaunching();
            while (!ShellTestModule::sInTick) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            RequestShellTermination();
            // The program's own end, should it wait for the tick; counted
            // from the signal, as a loaded machine may be slow to reach the tick.
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(20));
                std::fprintf(stderr, "the program waited for the step\n");
                std::fflush(nullptr);
                _exit(3);
            }).detach();
            delegate.ApplicationWillTerminate();
            std::fprintf(stderr, "the program went on past the signal\n");
            std::fflush(nullptr);
            _exit(4);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream written(settings);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("StartupOrientation"), std::string::npos) << text;
}
