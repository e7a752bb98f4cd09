#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Engine/InputEvent.h"
#include "Target/desktop/ShellPlatform.h"
#include "code/game/shell/GameEventQueue.h"

// The application shell: answers the platform's callbacks on the
// user-interface thread ("Main"), runs the game on its own thread
// ("GameThread") and hands input over through the GameEventQueue.
class TolvaneAppDelegate : public ShellDelegate, public QueuePassHooks {
public:
    // User-defaults key of the saved landscape side (0: turned by -90
    // degrees, 1: by +90).
    static const char *const kDefaultOrientationKey;
    static const char *const kDidDisplayRebootMessageKey;
    // Tilt samples every this many seconds.
    static constexpr double kAccelerometerInterval = 0.02;
    // Loop passes without a tilt sample before the accelerometer is attached again.
    static const int kAccelWatchdogPasses = 100;
    // Tilt samples toward the other side before the display turns.
    static const int kOrientationDelaySamples = 30;

    explicit TolvaneAppDelegate(ShellPlatform &platform);
    ~TolvaneAppDelegate() override;
    TolvaneAppDelegate(const TolvaneAppDelegate &) = delete;
    TolvaneAppDelegate &operator=(const TolvaneAppDelegate &) = delete;

    // Makes the application into gApplication on the game thread; answers
    // whether it holds one. The default makes the game's application.
    std::function<bool()> createApplication;

    // Platform callbacks (user-interface thread).
    void ApplicationDidFinishLaunching() override;
    void ApplicationWillResignActive() override;
    void ApplicationDidBecomeActive() override;
    void ApplicationDidReceiveMemoryWarning() override;
    void ApplicationWillTerminate() override;
    void Accelerometer(double x, double y, double z) override;
    void ExactTilt(double x, double y, double z) override;
    void Touches(ShellTouchCall call, const ShellTouchEvent &event) override;
    void Key(DesktopKey key, bool down) override;
    bool GameThreadFinished() const override { return mGameThreadFinished.load(); }
    ShellAimWindow AimWindow() override;

    // False when the graphics module refused its context and the game never started.
    bool StartedGame() const { return mGameThreadStarted; }
    // Platform teardown once the game thread is over: releases the
    // application and the services with the first context current, so their
    // GL objects go while a context is current. Safe to call twice.
    void ReleaseServices();
    // Told to end by a signal, the program ends as soon as the game thread
    // has stopped and the settings are written (a save under way is written
    // by then: saves are the game thread's), or a third of a second after the
    // signal, wherever the game thread stands (every save is written whole
    // through a temporary file, so one cut short leaves the previous): what
    // scripts made is left to the system, however much they made. For the
    // program, not for tests that run the game inside themselves.
    void SetEndAtOnceOnSignal(bool atOnce) { mEndAtOnceOnSignal = atOnce; }

    void StartGame();
    bool TolvaneInit();
    void TolvaneMainThreadedWrapper();

    // Touch records: start (0), update (1) or end (2), one ClickData per
    // touch of the event, where it was made; none when it has no touches.
    void HandleTouches(int type, const ShellTouchEvent &event);

    // Game thread.
    void UpdateOrientationForAccel(float x);
    bool CanChangeOrientation();
    void TickAccelerometerWatchdog() override;
    // The sample resets the watchdog and may turn the display.
    void OnTiltSample(float x) override;
    // After the queue's dispatch, outside its lock: writes a changed saved orientation.
    void AfterQueueDispatch() override;

    ShellPlatform &platform;
    int currentOrientation = 0;
    int mOrientationDelayTime = 0;
    int lastAccelUpdateFrameAgo = 0;

private:
    void ApplyOrientation(int orientation);

    std::thread mGameThread;
    bool mGameThreadStarted = false;
    std::atomic<bool> mCancelled{false};
    std::atomic<bool> mGameThreadFinished{false};
    bool mSettingsChanged = false;
    bool mServicesReleased = false;
    bool mEndAtOnceOnSignal = false;
    [[noreturn]] void EndAtOnce();
    // Until the game thread has finished; told to end by a signal, at most
    // kEndAfterSignalMs after it, then the program ends.
    void WaitForTheGameThread();
    static constexpr long kEndAfterSignalMs = 300;
};
