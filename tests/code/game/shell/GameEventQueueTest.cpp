#include "code/game/shell/GameEventQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "System/SystemModuleGfxDesktop.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/shell/AccelFilter.h"
#include "code/game/shell/ShellKit.h"
#include "code/game/shell/TolvaneAppDelegate.h"
#include "kit/TempDir.h"

using shelltest::HookedGame;
using shelltest::InputRecorder;
using shelltest::ManualPlatform;
using shelltest::SharedLog;

namespace {

// The test's thread plays the user-interface thread; each dispatch runs on
// a second thread, as the game thread would.
class GameEventQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        AccelResetFilter();
        UserDefaults::Standard().Open(docs.File("defaults.json"));
        gGfx.reset(new SystemModuleGfxDesktop);
        gGfx->SetDisplayRotation(-90);
        gApplication.reset(new Application);
        gApplication->valid = true;
        recorder.Subscribe(*gApplication);
        delegate.reset(new TolvaneAppDelegate(platform));
        delegate->currentOrientation = 4;
        GameEventQueue::SetMainThread(std::this_thread::get_id());
        GameEventQueue::Create(delegate.get());
    }
    void TearDown() override {
        GameEventQueue::Destroy();
        delegate.reset();
        gApplication.reset();
        gGfx.reset();
        UserDefaults::Standard().Open(std::string());
        AccelResetFilter();
    }

    // One pass of the game thread's dispatch.
    void Dispatch() {
        std::thread game([] { GameEventQueue::Current()->TickGameThread(); });
        game.join();
    }

    ShellTouchEvent Touches(std::initializer_list<ShellTouch> touches, int changed) {
        ShellTouchEvent e;
        e.touches = touches;
        e.changed = changed;
        return e;
    }

    testkit::TempDir docs;
    ManualPlatform platform;
    SharedLog log;
    InputRecorder recorder{log};
    std::unique_ptr<TolvaneAppDelegate> delegate;
};

TEST_F(GameEventQueueTest, TouchRecordsFollowWhichTouchesChanged) {
    gGfx->SetDisplayRotation(0);  // points pass unchanged
    const ShellTouch a{10, 10, 0}, b{20, 20, 0};
    delegate->Touches(kShellTouchesBegan, Touches({a, b}, 2));
    ShellTouch a2 = a, b2 = b, c{30, 30, 0};
    a2.phase = b2.phase = 2;
    delegate->Touches(kShellTouchesBegan, Touches({a2, b2, c}, 1));
    ShellTouch c2 = c;
    c2.phase = 3;
    delegate->Touches(kShellTouchesEnded, Touches({a2, b2, c2}, 1));
    ShellTouch b3 = b;
    b3.phase = 3;
    delegate->Touches(kShellTouchesEnded, Touches({b3}, 1));
    ShellTouch a4 = a;
    a4.phase = 4;
    delegate->Touches(kShellTouchesCancelled, Touches({a4}, 1));
    delegate->Touches(kShellTouchesMoved, Touches({}, 0));  // no touches: no record
    Dispatch();
    const std::vector<std::string> expected = {
        "start (10,10)0 (20,20)0",
        "update (10,10)2 (20,20)2 (30,30)0",
        "update (10,10)2 (20,20)2 (30,30)3",
        "end (20,20)3",
        "end (10,10)4",
    };
    EXPECT_EQ(log.Lines(), expected);
}

// The platform gives landscape screen points: a touch reaches the game
// where it was made, whichever way the display is turned.
TEST_F(GameEventQueueTest, TouchesReachTheGameWhereTheyWereMade) {
    for (int rotation : {90, -90, 0}) {
        gGfx->SetDisplayRotation(rotation);
        log.Clear();
        delegate->Touches(kShellTouchesBegan, Touches({ShellTouch{10, 20, 0}, ShellTouch{470, 300, 0}}, 2));
        delegate->Touches(kShellTouchesBegan, Touches({}, 0));  // no touches: no record
        Dispatch();
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"start (10,20)0 (470,300)0"})) << rotation;
    }
}

// Keys go to the game among the pending calls, in order, on its own thread.
TEST_F(GameEventQueueTest, PendingCallsRunBeforeTouchRecords) {
    HookedGame game(&log);
    delegate->Touches(kShellTouchesBegan, Touches({ShellTouch{1, 2, 0}}, 1));
    delegate->Key(kKeyF, true);
    delegate->ApplicationWillResignActive();
    delegate->ApplicationDidBecomeActive();
    delegate->Key(kKeyF, false);
    delegate->ApplicationDidReceiveMemoryWarning();
    EXPECT_TRUE(log.Lines().empty()) << "nothing reaches the game before its pass";
    Dispatch();
    const std::string f = std::to_string(int(kKeyF));
    ASSERT_EQ(log.Lines().size(), 5u);
    EXPECT_EQ(log.Lines()[0], "key " + f + " down");
    EXPECT_EQ(log.Lines()[1], "lock");
    EXPECT_EQ(log.Lines()[2], "unlock");
    EXPECT_EQ(log.Lines()[3], "key " + f + " up");
    EXPECT_EQ(log.Lines()[4].substr(0, 5), "start");
    // The lists are cleared after each pass.
    log.Clear();
    Dispatch();
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GameEventQueueTest, ShakeOrFilteredTilt) {
    delegate->Accelerometer(2, 0, 0.1);      // 4.01: a shake
    delegate->Accelerometer(1.9, 0.3, 0.3);  // 3.79: a tilt sample
    Dispatch();
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "shake");
    EXPECT_EQ(log.Lines()[1].substr(0, 5), "accel");

    // While turned by +90 degrees both angles are negated.
    const float s = std::sin(0.3f);
    for (int rotation : {-90, 90}) {
        AccelResetFilter();
        gGfx->SetDisplayRotation(rotation);
        log.Clear();
        delegate->Accelerometer(0.05, s, -1);
        Dispatch();
        char expected[96];
        const float sign = rotation > 0 ? -1.0f : 1.0f;
        snprintf(expected, sizeof expected, "accel %.9g %.9g", sign * float(std::asin(0.05f) / 16),
                 sign * (std::asin(s) * 0.0625f));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{expected}) << rotation;
    }

    // Samples that are not numbers never reach the game.
    log.Clear();
    delegate->Accelerometer(NAN, 0, -1);
    delegate->Accelerometer(0, INFINITY, -1);
    Dispatch();
    EXPECT_TRUE(log.Lines().empty());

    // An invalid application gets neither.
    gApplication->valid = false;
    delegate->Accelerometer(0.2, 0, -1);
    delegate->Accelerometer(3, 0, 0);
    Dispatch();
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GameEventQueueTest, OrientationTurnsAfterThirtySamplesWhereAllowed) {
    // From the +90 side, samples toward the -90 side.
    auto turnFromPlus = [&](int samples, double thenX, double lastX) {
        gGfx->SetDisplayRotation(90);
        delegate->currentOrientation = 3;
        delegate->mOrientationDelayTime = 0;
        for (int i = 0; i < samples; ++i) delegate->Accelerometer(-0.5, 0, -1);
        delegate->Accelerometer(thenX, 0, -1);
        delegate->Accelerometer(lastX, 0, -1);
        Dispatch();
        return delegate->currentOrientation;
    };
    // The dead zone neither counts nor resets.
    EXPECT_EQ(turnFromPlus(29, 0.0, -0.5), 4);
    EXPECT_EQ(gGfx->GetDisplayRotation(), -90);
    EXPECT_EQ(gGfx->GetDisplayWidth(), 480);
    EXPECT_EQ(UserDefaults::Standard().GetInteger("StartupOrientation", -1), 0);
    // The side already shown resets the count.
    EXPECT_EQ(turnFromPlus(29, 0.5, -0.5), 3);
    EXPECT_EQ(gGfx->GetDisplayRotation(), 90);

    // The turn is written to the file.
    UserDefaults reread;
    reread.Open(docs.File("defaults.json"));
    EXPECT_EQ(reread.GetInteger("StartupOrientation", -1), 0);

    // During play outside the main menu the display keeps its side.
    struct Case {
        bool paused;
        const char *level;
        int expected;
    };
    const Case cases[] = {{true, "level1", 4}, {false, "mainmenu", 4}, {false, "level1", 3}};
    for (const Case &c : cases) {
        HookedGame game;
        game.paused = c.paused;
        game.levelName = c.level;
        EXPECT_EQ(turnFromPlus(30, -0.5, -0.5), c.expected) << c.level << c.paused;
    }
}

TEST_F(GameEventQueueTest, AWindowNeverTurnsWhateverTheTiltOrTheState) {
    platform.fixed = true;
    struct Case {
        bool paused;
        const char *level;
    };
    const Case cases[] = {{true, "level1"}, {false, "mainmenu"}, {false, "level1"}};
    for (const Case &c : cases) {
        HookedGame game;
        game.paused = c.paused;
        game.levelName = c.level;
        for (double x : {0.5, -0.5}) {
            for (int i = 0; i < 100; ++i) delegate->Accelerometer(x, 0, -0.8);
            Dispatch();
            EXPECT_EQ(delegate->currentOrientation, 4) << c.level;
            EXPECT_EQ(gGfx->GetDisplayRotation(), -90) << c.level;
        }
    }
    EXPECT_EQ(UserDefaults::Standard().GetInteger("StartupOrientation", -1), -1);
}

TEST_F(GameEventQueueTest, EachPassShowsTheShellTheLookReach) {
    // Before the game thread's first pass: the default reach.
    EXPECT_NEAR(delegate->AimWindow().reach, 0.349, 0.001);

    HookedGame game;
    game.reach = 0.2f;
    // A calibration away from level: the window is centred on it.
    float sx = 0.3f, sy = -0.2f, sz = -0.9f, ax, ay;
    AccelTransformAndFilter(sx, sy, sz, ax, ay);
    AccelCalibrate();
    Dispatch();
    const ShellAimWindow window = delegate->AimWindow();
    EXPECT_NEAR(window.centreX, std::asin(0.3), 1e-6);
    EXPECT_NEAR(window.centreY, std::asin(-0.2), 1e-6);
    EXPECT_NEAR(window.reach, 0.2, 1e-6);

    // Without a queue the shell sees the default.
    GameEventQueue::Destroy();
    EXPECT_NEAR(delegate->AimWindow().reach, 0.349, 0.001);
}

// The view is looked at again only after what can change it: a tick of the
// game, a touch, a key, a focus change, a shake; a pass that brought nothing
// new, or only tilt, leaves it as it was.
TEST_F(GameEventQueueTest, TheViewIsLookedAtAgainOnlyAfterTheGameMayHaveChanged) {
    HookedGame game;
    Dispatch();
    const int perLook = game.reachLooks;
    ASSERT_GT(perLook, 0) << "the first pass looks";
    struct Step {
        const char *what;
        std::function<void()> before;
        bool looks;
    };
    const Step steps[] = {
        {"a quiet pass", [] {}, false},
        {"a tilt sample", [this] { delegate->Accelerometer(0.1, 0.2, -0.9); }, false},
        {"a memory warning", [this] { delegate->ApplicationDidReceiveMemoryWarning(); }, false},
        {"a tick", [] { gApplication->nextTickTime += 1000; }, true},
        {"a touch", [this] { delegate->Touches(kShellTouchesBegan, Touches({ShellTouch{1, 1, 0}}, 1)); }, true},
        {"a key", [this] { delegate->Key(kKeyEscape, true); }, true},
        {"focus lost", [this] { delegate->ApplicationWillResignActive(); }, true},
        {"focus back", [this] { delegate->ApplicationDidBecomeActive(); }, true},
        {"a shake", [this] { delegate->Accelerometer(2, 0, 0.1); }, true},
        {"another quiet pass", [] {}, false},
    };
    for (const Step &step : steps) {
        game.reachLooks = 0;
        step.before();
        Dispatch();
        EXPECT_EQ(game.reachLooks, step.looks ? perLook : 0) << step.what;
    }
    // Changed meanwhile and shown after the next tick.
    game.reach = 0.1f;
    Dispatch();
    EXPECT_NEAR(delegate->AimWindow().reach, 0.25, 1e-6);
    gApplication->nextTickTime += 1000;
    Dispatch();
    EXPECT_NEAR(delegate->AimWindow().reach, 0.1, 1e-6);
}

// Between passes the game thread waits for input; input wakes it, and input
// that already waits does not wait at all.
TEST_F(GameEventQueueTest, InputWakesTheWaitingGameThread) {
    typedef std::chrono::steady_clock Clock;
    GameEventQueue *queue = GameEventQueue::Current();
    delegate->Accelerometer(0, 0, -1);
    const Clock::time_point before = Clock::now();
    queue->WaitForInput(600000.0);
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(60)) << "input waiting: no wait";
    Dispatch();

    for (int kind = 0; kind < 3; ++kind) {
        std::atomic<bool> woken{false};
        std::thread game([&] {
            queue->WaitForInput(600000.0);
            woken = true;
        });
        // Posted once the game thread is likely asleep; either way it wakes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const Clock::time_point posted = Clock::now();
        if (kind == 0) delegate->Touches(kShellTouchesBegan, Touches({ShellTouch{1, 1, 0}}, 1));
        else if (kind == 1) delegate->ApplicationWillResignActive();
        else delegate->Key(kKeyR, true);
        game.join();
        EXPECT_TRUE(woken);
        EXPECT_LT(Clock::now() - posted, std::chrono::seconds(60)) << kind;
        Dispatch();
    }
    // Nothing to wait for: no wait.
    queue->WaitForInput(0.0);
}

TEST_F(GameEventQueueTest, AccelerometerWatchdogReattachesAfterAHundredQuietPasses) {
    const int before = platform.attachCount;
    delegate->lastAccelUpdateFrameAgo = 0;
    for (int pass = 0; pass < 101; ++pass) {
        EXPECT_EQ(delegate->lastAccelUpdateFrameAgo, pass);
        Dispatch();
    }
    EXPECT_EQ(delegate->lastAccelUpdateFrameAgo, 101);
    EXPECT_EQ(platform.attachCount, before);
    Dispatch();  // the 102nd pass without a sample
    EXPECT_EQ(delegate->lastAccelUpdateFrameAgo, 0);
    EXPECT_EQ(platform.attachCount, before + 1);
    // A sample resets the count.
    Dispatch();
    delegate->Accelerometer(0, 0, -1);
    Dispatch();
    EXPECT_EQ(delegate->lastAccelUpdateFrameAgo, 0);
}

TEST_F(GameEventQueueTest, PostsOffTheMainThreadOrWithoutAQueueAreDropped) {
    std::thread other([this] {
        delegate->ApplicationWillResignActive();
        delegate->Key(kKeyF, true);
        delegate->Touches(kShellTouchesBegan, Touches({ShellTouch{1, 1, 0}}, 1));
    });
    other.join();
    EXPECT_EQ(GameEventQueue::Current()->PendingCallCount(), 0u);
    EXPECT_EQ(GameEventQueue::Current()->TouchRecordCount(), 0u);

    // The main thread's own dispatch does nothing but the watchdog.
    delegate->ApplicationWillResignActive();
    GameEventQueue::Current()->TickGameThread();
    EXPECT_EQ(GameEventQueue::Current()->PendingCallCount(), 1u);

    GameEventQueue::Destroy();
    EXPECT_FALSE(GameEventQueue::Exists());
    delegate->ApplicationWillResignActive();
    delegate->Accelerometer(0, 0, -1);
    delegate->Key(kKeyF, true);
    delegate->Touches(kShellTouchesBegan, Touches({ShellTouch{1, 1, 0}}, 1));
    EXPECT_EQ(GameEventQueue::Current(), nullptr);
}

// Posts race the queue's end: a post either lands in the live queue or is
// dropped, never touches a destroyed one.
TEST_F(GameEventQueueTest, PostsRacingTheQueuesEndAreSafe) {
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::thread ui([&] {
        GameEventQueue::SetMainThread(std::this_thread::get_id());
        ready = true;
        while (!stop) {
            delegate->Accelerometer(0.01, 0, -1);
            delegate->Key(kKeyQ, true);
            delegate->Touches(kShellTouchesBegan, Touches({ShellTouch{5, 5, 0}}, 1));
        }
    });
    while (!ready) std::this_thread::yield();
    for (int round = 0; round < 200; ++round) {
        GameEventQueue::Create(delegate.get());
        GameEventQueue::Current()->TickGameThread();
        GameEventQueue::Destroy();
    }
    stop = true;
    ui.join();
}

}  // namespace
