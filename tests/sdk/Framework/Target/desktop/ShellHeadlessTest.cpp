/*
 * Plays whole runs of the headless shell against small delegates that stand in for a game, then
 * checks what the shell delivered and how it ended. Each delegate starts a game thread at launch
 * that calls the shell's gate, and joins it when told to terminate. One delegate logs every
 * callback under the current pass number, so two runs can be compared line by line. The other
 * blocks inside a step to test ending early. Checks on a log come after Run has returned.
 */
#include "Target/desktop/ShellHeadless.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Target/desktop/DesktopUrl.h"
#include "Target/desktop/ShellSignals.h"
#include "kit/LogCapture.h"

namespace {

// A game thread that only passes the gate, and a log of every callback with
// the pass it came before.
class LoggingDelegate : public ShellDelegate {
public:
    // The hook keeps the pass number that Add puts before each line. It holds a pointer to this
    // object, so the delegate must stay alive while the shell runs. The number and the logs have
    // no lock, so the hook and the callbacks must not run at the same time.
    explicit LoggingDelegate(ShellHeadless &shell) : mShell(shell) {
        shell.SetPassHook([this](int pass) { mPass = pass; });
    }
    void ApplicationDidFinishLaunching() override {
        mShell.SetAccelerometerDelegate(this, 0.02);
        mThread = std::thread([this] {
            while (!mStop) mShell.BeforeGamePass();
            // Set last, once the thread will not touch the gate again.
            mFinished = true;
        });
    }
    // The stop flag goes up before the join, or the loop would never end. The thread may be inside
    // the gate at this moment, so the join returns only if the gate lets it through. Without the
    // join, destroying a running std::thread would end the process.
    void ApplicationWillTerminate() override {
        mStop = true;
        if (mThread.joinable()) mThread.join();
    }
    void ApplicationWillResignActive() override { Add("resign"); }
    void ApplicationDidBecomeActive() override { Add("active"); }
    void ApplicationDidReceiveMemoryWarning() override { Add("memory"); }
    void Accelerometer(double x, double y, double z) override {
        std::ostringstream line;
        line << "tilt " << x << ' ' << y << ' ' << z;
        Add(line.str());
        // A device at rest measures about 1 g whichever way it is held, so the length tells a
        // shake from a tilt without regard to direction.
        tilts.push_back(std::sqrt(x * x + y * y + z * z));
    }
    void Touches(ShellTouchCall call, const ShellTouchEvent &event) override {
        std::ostringstream line;
        line << "touch " << int(call) << ' ' << event.changed;
        for (const ShellTouch &t : event.touches) line << ' ' << t.x << ',' << t.y << ',' << t.phase;
        Add(line.str());
        // Keeps the whole event as well, since the text line leaves out fields the tests check by
        // value.
        touches.push_back(Touch{mPass, call, event});
    }
    bool GameThreadFinished() const override { return mFinished; }

    struct Touch {
        int pass;
        ShellTouchCall call;
        ShellTouchEvent event;
    };
    std::vector<std::string> lines;  // "<pass> <what>"
    std::vector<Touch> touches;
    std::vector<double> tilts;  // magnitudes in g

private:
    // Readers split a line at its first space, so the pass number must come first and hold none.
    void Add(const std::string &what) { lines.push_back(std::to_string(mPass) + ' ' + what); }

    ShellHeadless &mShell;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mFinished{false};
    // Stays -1 until the hook first runs, which marks callbacks that came before any pass.
    int mPass = -1;
};

struct RandomRun {
    std::vector<std::string> lines;
    std::vector<LoggingDelegate::Touch> touches;
    std::vector<double> tilts;
    int status = -1;
};

// Copies the logs out because the delegate ends with this function. Passes and seed are set before
// Run, which plays the whole session before it returns.
RandomRun PlayRandom(unsigned seed, int passes) {
    ShellHeadless shell;
    shell.SetPasses(passes);
    shell.SetRandomInput(seed);
    LoggingDelegate delegate(shell);
    RandomRun run;
    run.status = shell.Run(delegate);
    run.lines = delegate.lines;
    run.touches = delegate.touches;
    run.tilts = delegate.tilts;
    return run;
}

// Counts lines, not occurrences. Callers put a space before the word, so that it matches the start
// of the text after the pass number.
size_t Count(const std::vector<std::string> &lines, const std::string &what) {
    size_t n = 0;
    for (const std::string &line : lines) n += line.find(what) != std::string::npos;
    return n;
}

TEST(ShellHeadlessRandomTest, TheSameSeedPlaysTheSameAndAnotherSeedDiffers) {
    const RandomRun a = PlayRandom(7, 3000), b = PlayRandom(7, 3000), c = PlayRandom(8, 3000);
    EXPECT_EQ(a.status, 0);
    // Lines carry pass numbers, so the same input at another moment also counts as a difference.
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_NE(a.lines, c.lines);
}

// Over ten game minutes the player does everything the mode promises, and
// only what a device could do: one finger that goes down before it moves or
// lifts, nothing while the game is out of focus, and focus always given back.
TEST(ShellHeadlessRandomTest, PlaysEveryKindOfInputAsADeviceWould) {
    // Ten minutes at 30 passes a second make 18000 passes.
    const RandomRun run = PlayRandom(12345, 18000);
    ASSERT_EQ(run.status, 0);

    bool down = false, away = false;
    int taps = 0, drags = 0, moves = 0;
    for (const std::string &line : run.lines) {
        // Drops the pass number: "12 resign" becomes "resign".
        const std::string what = line.substr(line.find(' ') + 1);
        if (what == "resign") {
            EXPECT_FALSE(away) << line;
            EXPECT_FALSE(down) << "a finger stayed down as focus went: " << line;
            away = true;
        } else if (what == "active") {
            EXPECT_TRUE(away) << line;
            away = false;
        } else if (what.rfind("touch", 0) == 0 || what.rfind("tilt", 0) == 0) {
            EXPECT_FALSE(away) << "input out of focus: " << line;
        }
    }

    // Follows the finger through its life: began, any number of moves, then ended or cancelled.
    // Any other order fails on the down flag.
    for (const LoggingDelegate::Touch &t : run.touches) {
        // Fatal, because the first touch is read without a further check.
        ASSERT_EQ(t.event.touches.size(), 1u);
        EXPECT_EQ(t.event.changed, 1);
        const ShellTouch &f = t.event.touches[0];
        // The display is 480 x 320, with 10 points allowed beyond each edge.
        EXPECT_TRUE(f.x >= -10.0f && f.x <= 490.0f && f.y >= -10.0f && f.y <= 330.0f) << f.x << ',' << f.y;
        switch (t.call) {
        case kShellTouchesBegan:
            EXPECT_FALSE(down);
            EXPECT_EQ(f.phase, 0);
            down = true;
            // Counted afresh for each touch: a finger lifted with no move was a tap, and one with
            // at least one move was a drag.
            moves = 0;
            break;
        case kShellTouchesMoved:
            EXPECT_TRUE(down);
            EXPECT_EQ(f.phase, 1);
            ++moves;
            break;
        case kShellTouchesEnded:
        case kShellTouchesCancelled:
            EXPECT_TRUE(down);
            EXPECT_EQ(f.phase, t.call == kShellTouchesEnded ? 3 : 4);
            (moves ? drags : taps) += 1;
            down = false;
            break;
        }
    }
    // The seed is fixed, so these counts do not vary from run to run. A change to how input is
    // generated can shift them.
    EXPECT_GT(taps, 500);
    EXPECT_GT(drags, 200);
    EXPECT_GE(Count(run.lines, " resign"), 3u);
    EXPECT_GE(Count(run.lines, " memory"), 3u);
    int shakes = 0, tilts = 0;
    for (double g : run.tilts) {
        // A NaN would fail every comparison below and drop out of both counts unnoticed.
        EXPECT_TRUE(std::isfinite(g));
        // More than 2 g is a shake, and within 0.3 of 1 g is ordinary holding. Values in between
        // count as neither.
        if (g > 2.0)
            ++shakes;
        else if (g > 0.7 && g < 1.3)
            ++tilts;
    }
    EXPECT_GE(shakes, 10);
    EXPECT_GT(tilts, 10000);
}

TEST(ShellHeadlessRandomTest, WebAddressesArePrintedNeverOpened) {
    class KeptUrls : public DesktopUrlOpener {
    public:
        void Open(const std::string &address) override { opened.push_back(address); }
        std::vector<std::string> opened;
    } kept;
    // The opener is shared by the whole process, so the one found here is kept and put back at the
    // end. Otherwise it would point to a local object that is gone.
    DesktopUrlOpener *previous = SetDesktopUrlOpener(&kept);
    testkit::LogCapture log;
    {
        // The inner scope destroys the shell before the checks, so its hold on the opener is over
        // by then.
        ShellHeadless shell;
        shell.SetPasses(10);
        shell.SetRandomInput(1);
        LoggingDelegate delegate(shell);
        shell.SetPassHook([](int pass) {
            if (pass == 5) LaunchUrl("https://example.org/more");
        });
        EXPECT_EQ(shell.Run(delegate), 0);
    }
    EXPECT_TRUE(kept.opened.empty());
    EXPECT_NE(log.Text().find("https://example.org/more"), std::string::npos) << log.Text();
    // The opener the run found is back afterwards.
    LaunchUrl("https://example.org/after");
    // Just the second address arrived, which shows both that the run kept the first one back and
    // that this opener was restored.
    EXPECT_EQ(kept.opened, std::vector<std::string>{"https://example.org/after"});
    SetDesktopUrlOpener(previous);
}

TEST(ShellHeadlessRandomTest, ATimeLimitEndsARunOfUnboundedPasses) {
    ShellHeadless shell;
    shell.SetPasses(INT_MAX - 1);
    shell.SetRandomInput(3);
    shell.SetTimeLimit(0.3);
    LoggingDelegate delegate(shell);
    EXPECT_EQ(shell.Run(delegate), 0);
    EXPECT_GT(shell.PassesRun(), 0);
    // Falling short of the pass count shows that the time limit ended the run.
    EXPECT_LT(shell.PassesRun(), INT_MAX - 1);
}

// A game thread held in a step: it passes the gate once, then stays in its
// step until the run lets it go, or gives up on its own after ten seconds
// (and ends, which a run that waited for it takes as the game ending early).
class HeldDelegate : public ShellDelegate {
public:
    explicit HeldDelegate(ShellHeadless &shell) : mShell(shell) {}
    void ApplicationDidFinishLaunching() override {
        mThread = std::thread([this] {
            mShell.BeforeGamePass();
            // 1000 waits of 10 ms make the ten seconds. The flag is looked at between waits, so a
            // release is noticed after about 10 ms.
            for (int i = 0; i < 1000 && !mRelease; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            mFinished = true;
        });
    }
    void ApplicationWillTerminate() override {
        // Released before the join, which would otherwise wait out the rest of the ten seconds.
        mRelease = true;
        if (mThread.joinable()) mThread.join();
    }
    bool GameThreadFinished() const override { return mFinished; }
    void ApplicationWillResignActive() override {}
    void ApplicationDidBecomeActive() override {}
    void ApplicationDidReceiveMemoryWarning() override {}
    void Accelerometer(double, double, double) override {}
    void Touches(ShellTouchCall, const ShellTouchEvent &) override {}

private:
    ShellHeadless &mShell;
    std::thread mThread;
    std::atomic<bool> mRelease{false}, mFinished{false};
};

// Told to end while the game thread is held in a step, the run ends as its
// recording's end would, without waiting for the step.
TEST(ShellHeadlessTest, ToldToEndTheRunDoesNotWaitForAGameThreadHeldInAStep) {
    ShellHeadless shell;
    shell.SetPasses(1000);
    HeldDelegate delegate(shell);
    // The wait gives the run time to start and the game thread time to pass the gate and settle in
    // its step. The request names no shell, so it can be made from any thread without a reference
    // to this one.
    std::thread teller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        RequestShellTermination();
    });
    const int status = shell.Run(delegate);
    teller.join();
    // Cleared after the join, so the request cannot be made again behind it. Left set, it could
    // end the run of a later test.
    RequestShellTermination(false);
    EXPECT_EQ(status, 0);
    // The thread passed the gate once and never came back, so one pass is all the run can count.
    EXPECT_EQ(shell.PassesRun(), 1);
}

}  // namespace
