#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "Target/desktop/DesktopClock.h"
#include "Target/desktop/DesktopControls.h"
#include "Target/desktop/GfxSurfaceHeadless.h"
#include "Target/desktop/ShellPlatform.h"

// One captured frame, upright as a player would see it, top row first, RGBA.
struct HeadlessFrame {
    int pass = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Writes a frame as a PNG file; false, with the reason printed, on failure.
bool WriteFramePng(const std::string &path, const HeadlessFrame &frame);

// The shell without a screen: an EGL pbuffer surface, recorded touches, tilt
// samples and focus changes, and a platform clock that moves only between
// loop passes. The game thread runs in lock-step with the recording: before
// each pass the inputs recorded for it are delivered and the clock steps by
// one pass length, so the same recording gives the same run. Keys and mouse
// aim go through the window's controls: once the recording holds any, the
// controls send their tilt every 0.02 seconds of the clock, as the window does.
class ShellHeadless : public ShellPlatform {
public:
    ShellHeadless();
    ~ShellHeadless() override;

    // Recording, by the pass before which the input arrives (0 = the first).
    void AddTouches(int pass, ShellTouchCall call, const ShellTouchEvent &event);
    void AddTilt(int pass, double x, double y, double z);
    void AddResignActive(int pass);
    void AddBecomeActive(int pass);
    void AddMemoryWarning(int pass);
    // Restarts the C random numbers with seed, so that a run whose start
    // seeded them from the wall clock replays the same from there on.
    void AddRandomSeed(int pass, unsigned int seed);
    // A desktop key pressed or released, and the pointer moved by (dx, dy)
    // screen points with the aim button held.
    void AddKey(int pass, DesktopKey key, bool down);
    void AddMouseAim(int pass, float dx, float dy);
    // The left mouse button at a landscape screen point, pressed (phase 0),
    // moved while down (1) or let go (3): a touch through the window's
    // controls.
    void AddMouse(int pass, float x, float y, int phase);
    // Runs call while the game thread waits at the gate (to look at the game).
    void AddCall(int pass, const std::function<void()> &call);
    // Keeps the frame presented during that pass.
    void CaptureFrame(int pass);
    // Keeps the frame of the run's last pass, however the run ends: its
    // passes all run, or its time limit reached.
    void CaptureLastFrame() { mCaptureLast = true; }
    // As the window: one landscape side whatever is saved or tilted.
    void SetFixedLandscape(bool fixed) { mFixedLandscape = fixed; }
    // Passes to run (default 30) and the clock's step per pass (default a thirtieth of a second).
    void SetPasses(int passes) { mPasses = passes; }
    void SetPassMs(double ms) { mPassMs = ms; }
    // Draws only the captured passes and every `every`th pass (from the
    // first); the others run their simulation undrawn. 1 (the default) draws
    // every pass.
    void SetDrawSample(int every) { mDrawEvery = every; }
    // Plays by itself from seed besides the recording: taps and drags
    // anywhere, tilt, shakes, focus loss and return, memory warnings. Web
    // addresses the game asks to open are printed, never opened.
    void SetRandomInput(unsigned int seed);
    // Ends the run after this many seconds of real time (0: none).
    void SetTimeLimit(double seconds) { mTimeLimitSeconds = seconds; }
    // Called with the pass's number before each pass's inputs, on the
    // thread that runs the shell, while the game thread waits at the gate.
    void SetPassHook(std::function<void(int pass)> hook) { mPassHook = std::move(hook); }
    // Called with every frame drawn for a pass of the recording, captured or
    // not, on the thread that draws it (to look the picture over as it goes).
    void SetFrameHook(std::function<void(const HeadlessFrame &)> hook) { mFrameHook = std::move(hook); }

    GfxSurface *Surface() override { return &mSurface; }
    void SetAccelerometerDelegate(ShellDelegate *delegate, double intervalSeconds) override;
    bool SkipLaunchPause() const override { return true; }
    bool FixedLandscape() const override { return mFixedLandscape; }
    void BeforeGamePass() override;
    bool DrawsGamePass() const override;
    // Launches, runs the recording, then terminates the application.
    // Answers 0, or 1 when the game never started or ended early.
    int Run(ShellDelegate &delegate) override;

    // After Run: the captured frames in pass order, and what happened.
    const std::vector<HeadlessFrame> &Frames() const { return mFrames; }
    int PassesRun() const { return mPassesRun; }
    int Presents() const { return mPresents; }
    bool AccelerometerAttached() const;
    int AccelerometerAttachCount() const;
    const DesktopControls &Controls() const { return mControls; }

    // One recorded input.
    struct Input {
        enum Kind { kTouches, kTilt, kResign, kBecomeActive, kMemoryWarning, kSeed, kKey, kMouseAim, kMouse, kCall };
        Kind kind = kTouches;
        ShellTouchCall call = kShellTouchesBegan;
        ShellTouchEvent touches;
        double x = 0, y = 0, z = 0;
        std::function<void()> function;
    };

private:

    class CapturingSurface : public GfxSurfaceHeadless {
    public:
        explicit CapturingSurface(ShellHeadless &owner) : GfxSurfaceHeadless(320, 480), mOwner(owner) {}
        void Present(unsigned int frameBuffer, int rotationDegrees) override;

    private:
        ShellHeadless &mOwner;
    };

    class Clock : public DesktopClockSource {
    public:
        uint64_t Ticks() override { return ticks; }
        void SleepMs(unsigned long ms) override { ticks += uint64_t(ms) * 1000000ull; }
        uint64_t ticks = 1000000000ull;
    };

    void Deliver(ShellDelegate &delegate, const Input &input);
    // The random player's inputs before one pass.
    void DeliverRandom(ShellDelegate &delegate);
    // The controls' tilt samples for one pass of the clock.
    void SampleControls(ShellDelegate &delegate);
    // Waits until the game thread stands at the gate for pass `arrivals`
    // (counting from 1), has ended or is told to end; false for the two last.
    bool WaitForGate(ShellDelegate &delegate, int arrivals);

    CapturingSurface mSurface;
    Clock mClock;
    std::multimap<int, Input> mInputs;
    std::vector<int> mCaptures;
    bool mCaptureLast = false;
    std::vector<HeadlessFrame> mFrames;
    int mPasses = 30;
    double mPassMs = 1000.0 / 30.0;
    int mDrawEvery = 1;
    double mTimeLimitSeconds = 0.0;
    std::function<void(int)> mPassHook;
    std::function<void(const HeadlessFrame &)> mFrameHook;

    // The random player: off unless seeded.
    struct RandomPlayer {
        bool on = false;
        std::mt19937 engine;
        int fingerPasses = 0;  // passes until the finger down lifts (0: none down)
        ShellTouch finger;
        float dragX = 0.0f, dragY = 0.0f;  // the finger's step per pass
        int awayPasses = 0;    // passes until focus returns (0: in focus)
        double tiltX = 0.0, tiltY = 0.0;
    } mRandom;
    bool mFixedLandscape = false;
    DesktopControls mControls;
    bool mControlsUsed = false;
    double mControlMs = 0.0;  // clock time not yet sampled

    mutable std::mutex mMutex;
    std::condition_variable mCv;
    int mArrivals = 0;      // times the game thread reached the gate
    int mGranted = 0;       // passes it may run
    bool mFreeRun = false;  // the recording is over: let the thread go
    int mCurrentPass = -1;  // the pass being run (game thread)
    int mPassesRun = 0;
    int mPresents = 0;
    ShellDelegate *mAccelDelegate = nullptr;
    int mAccelAttachCount = 0;
};
