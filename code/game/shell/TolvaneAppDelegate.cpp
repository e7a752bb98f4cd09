#include "code/game/shell/TolvaneAppDelegate.h"

#include "code/game/shell/TolvaneApplication.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "Engine/Application.h"
#include "Engine/GameInterface.h"
#include "System/SystemModuleFile.h"
#include "System/SystemModuleGfx.h"
#include "System/SystemModulePlatform.h"
#include "System/SystemModuleSound.h"
#include "Target/desktop/DesktopClock.h"
#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/GfxSurface.h"
#include "Target/desktop/ShellSignals.h"
#include "Target/desktop/UserDefaults.h"
#include "Util/Log.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/level/LevelList.h"
#include "code/game/save/Settings.h"
#include "code/game/shell/GameEventQueue.h"

const char *const TolvaneAppDelegate::kDefaultOrientationKey = "StartupOrientation";
const char *const TolvaneAppDelegate::kDidDisplayRebootMessageKey = "DidDisplayRebootMesage";

namespace {

// currentOrientation values: the landscape side the display is turned to.
const int kOrientationMinus90 = 4;
const int kOrientationPlus90 = 3;

void NameThisThread(const char *name) { pthread_setname_np(pthread_self(), name); }

// The longest one wait lasts, whatever the schedule says.
const double kLongestWaitMs = 100.0;

// How long the game thread may idle: until the application's next tick or
// draw falls due. Only on the real clock; a stepped clock moves between
// passes, never during one, so there is nothing to wait for.
double MsUntilDue(const Application &app) {
    if (!gPlatform || DesktopClockReplaced()) return 0.0;
    const uint64_t now = gPlatform->GetSystemClockTicks();
    const uint64_t due = app.NextDueTime();
    if (due <= now) return 0.0;
    return std::min(gPlatform->SystemClockTicksToMilliseconds(due - now), kLongestWaitMs);
}

}  // namespace

TolvaneAppDelegate::TolvaneAppDelegate(ShellPlatform &platform_) : createApplication(TolvaneApplication::Create), platform(platform_) {}

TolvaneAppDelegate::~TolvaneAppDelegate() {
    // A shell torn down without termination still must not leave its thread running.
    if (mGameThread.joinable()) {
        mCancelled = true;
        mGameThread.join();
    }
    platform.SetAccelerometerDelegate(nullptr, 0);
}

void TolvaneAppDelegate::ApplicationDidFinishLaunching() {
    if (!platform.SkipLaunchPause()) std::this_thread::sleep_for(std::chrono::seconds(2));
    platform.SetIdleTimerDisabled(true);
    NameThisThread("Main");
    GameEventQueue::SetMainThread(std::this_thread::get_id());
    StartGame();
}

void TolvaneAppDelegate::StartGame() {
    if (mGameThreadStarted) return;
    if (!TolvaneInit()) {
        // The game cannot draw: say so and never start the game thread.
        LogPrintf("ERROR: no OpenGL ES context for the game; it cannot start\n");
        mGameThreadFinished = true;
        return;
    }
    mCancelled = false;
    mGameThreadFinished = false;
    mGameThreadStarted = true;
    mGameThread = std::thread([this] { TolvaneMainThreadedWrapper(); });
}

bool TolvaneAppDelegate::TolvaneInit() {
    SystemModuleGfx::Create();
    if (!gGfx || !gGfx->Initialize(platform.Surface())) return false;
    InitSaveGameHelpers();
    lastAccelUpdateFrameAgo = 0;
    platform.SetAccelerometerDelegate(this, kAccelerometerInterval);
    // Only 1 means the +90 side; anything else, even a damaged value, is the
    // default side. A window keeps the default side whatever a device saved,
    // so the aim keeps its directions.
    const int saved = UserDefaults::Standard().GetInteger(kDefaultOrientationKey, 0);
    ApplyOrientation(saved == 1 && !platform.FixedLandscape() ? kOrientationPlus90 : kOrientationMinus90);
    return true;
}

void TolvaneAppDelegate::ApplyOrientation(int orientation) {
    if (orientation == kOrientationMinus90) {
        gGfx->SetDisplayRotation(-90);
        currentOrientation = kOrientationMinus90;
        platform.SetStatusBarOrientation(3);
    } else {
        gGfx->SetDisplayRotation(90);
        currentOrientation = kOrientationPlus90;
        platform.SetStatusBarOrientation(4);
    }
}

void TolvaneAppDelegate::TolvaneMainThreadedWrapper() {
    NameThisThread("GameThread");
    // A fault said again and again (a script's command failing in a loop)
    // is counted by where it comes from, a few lines a second and a count,
    // so the log stays small.
    SetLogRepeatsCounted(true);
    const std::string path = DesktopResourceFolder() + "/";
    const bool platformMade = SystemModulePlatform::Create();
    const bool fileMade = SystemModuleFile::Create();
    if (platformMade && fileMade) gFile->SetBasePath(path);
    // After the file module: the sound module finds its banks in the resource folder.
    SystemModuleSound::Create();
    if (createApplication) createApplication();

    GameEventQueue::Create(this);

    // The second context, in the first one's share group, current here.
    const bool drawContext = gGfx && gGfx->Initialize(platform.Surface());
    if (!drawContext) {
        LogPrintf("ERROR: no OpenGL ES context for the game thread; the game cannot start\n");
    } else if (gApplication) {
        if (!gApplication->Initialize())
            LogPrintf("ERROR: the game did not start: no usable start-up script or start module in '%s'\n",
                      path.c_str());
        GameEventQueue *queue = GameEventQueue::Current();
        if (gApplication) gApplication->skipStillFrames = platform.SkipsStillFrames();
        for (;;) {
            if (mCancelled || !gApplication || !gApplication->IsValid()) break;
            platform.BeforeGamePass();
            if (mCancelled) break;
            if (platform.TakeRedrawRequest()) gApplication->RequestDraw();
            if (platform.DrawsGamePass() || !gApplication->GetActiveModule()) {
                gApplication->Tick();
            } else {
                // The simulation alone: a draw that falls due is dropped as
                // if made, so the schedule stays the same.
                Application &app = *gApplication;
                app.TickTime();
                app.TickModule();
                if (app.nextDrawTime <= app.currentTime)
                    app.nextDrawTime = app.drawInterval == 0
                                           ? app.currentTime + 1
                                           : app.nextDrawTime +
                                                 ((app.currentTime - app.nextDrawTime) / app.drawInterval + 1) *
                                                     app.drawInterval;
            }
            queue->TickGameThread();
            // Idle until something is due; input wakes the thread at once,
            // so it is handed over as soon as it arrives, as before.
            if (!mCancelled && gApplication && gApplication->IsValid()) queue->WaitForInput(MsUntilDue(*gApplication));
        }
    }

    GameEventQueue::Destroy();
    // Lets the user-interface thread take a context for the shutdown.
    if (platform.Surface()) platform.Surface()->ReleaseCurrent();
    mGameThreadFinished = true;
}

void TolvaneAppDelegate::ApplicationWillResignActive() { GameEventQueue::PostResignActive(); }

void TolvaneAppDelegate::ApplicationDidBecomeActive() { GameEventQueue::PostBecomeActive(); }

void TolvaneAppDelegate::ApplicationDidReceiveMemoryWarning() { GameEventQueue::PostMemoryWarning(); }

void TolvaneAppDelegate::Accelerometer(double x, double y, double z) {
    // A broken sensor reading would poison the filter for good.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    GameEventQueue::PostAccelerate(float(x), float(y), float(z));
}

void TolvaneAppDelegate::ExactTilt(double x, double y, double z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    GameEventQueue::PostAccelerate(float(x), float(y), float(z), false);
}

void TolvaneAppDelegate::ApplicationWillTerminate() {
    if (!mGameThreadStarted || mGameThreadFinished) return;
    mCancelled = true;
    WaitForTheGameThread();
    if (mGameThread.joinable()) mGameThread.join();
    if (mEndAtOnceOnSignal && ShellTerminationRequested()) EndAtOnce();
    GfxSurface *surface = platform.Surface();
    const bool current = surface && surface->MakeMainContextCurrent();
    if (gApplication) gApplication->Shutdown();
    gApplication.reset();
    if (current) surface->ReleaseCurrent();
    UserDefaults::Standard().Synchronize();
}

void TolvaneAppDelegate::WaitForTheGameThread() {
    while (!mGameThreadFinished) {
        // Told to end by a signal: a step that holds the game thread (the
        // scripts stop at their next look, a load or a draw ends soon) does
        // not hold the end past a third of a second; the settings are written and
        // the program ends where the game stands.
        if (mEndAtOnceOnSignal && ShellTerminationRequested() &&
            ShellMsSinceTerminationRequest() >= kEndAfterSignalMs)
            EndAtOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(mEndAtOnceOnSignal ? 5 : 100));
    }
}

void TolvaneAppDelegate::EndAtOnce() {
    // The game thread may still be in its step, or may have just finished:
    // either way it is let go, not waited for; the process ends around it.
    if (mGameThread.joinable()) mGameThread.detach();
    UserDefaults::Standard().Synchronize();
    LogSayRepeats(true);
    std::fflush(nullptr);
    _exit(0);
}

void TolvaneAppDelegate::ReleaseServices() {
    if (mGameThread.joinable()) {
        mCancelled = true;
        WaitForTheGameThread();
        mGameThread.join();
    }
    if (mEndAtOnceOnSignal && ShellTerminationRequested()) EndAtOnce();
    if (mServicesReleased) return;
    mServicesReleased = true;
    platform.SetAccelerometerDelegate(nullptr, 0);
    GfxSurface *surface = platform.Surface();
    const bool current = surface && surface->MakeMainContextCurrent();
    gApplication.reset();
    gSound.reset();
    gGfx.reset();
    gFile.reset();
    if (current) surface->ReleaseCurrent();
    UserDefaults::Standard().Synchronize();
}

void TolvaneAppDelegate::Touches(ShellTouchCall call, const ShellTouchEvent &event) {
    const bool all = event.changed == int(event.touches.size());
    switch (call) {
    case kShellTouchesBegan:
        HandleTouches(all ? GameEventQueue::kTouchStart : GameEventQueue::kTouchUpdate, event);
        break;
    case kShellTouchesMoved:
        HandleTouches(GameEventQueue::kTouchUpdate, event);
        break;
    case kShellTouchesEnded:
    case kShellTouchesCancelled:
        HandleTouches(all ? GameEventQueue::kTouchEnd : GameEventQueue::kTouchUpdate, event);
        break;
    }
}

void TolvaneAppDelegate::HandleTouches(int type, const ShellTouchEvent &event) {
    // The platform gives landscape screen points, as the game takes them.
    GameEventQueue::AppendTouchRecord(type, [&event](std::vector<ClickData> &clicks) {
        if (event.touches.empty()) return false;
        for (const ShellTouch &touch : event.touches) clicks.push_back(ClickData(Vector2(touch.x, touch.y), touch.phase));
        return true;
    });
}

void TolvaneAppDelegate::Key(DesktopKey key, bool down) { GameEventQueue::PostKey(key, down); }

ShellAimWindow TolvaneAppDelegate::AimWindow() { return GameEventQueue::AimWindow(); }

bool TolvaneAppDelegate::CanChangeOrientation() {
    // A window never turns: its tilt comes from keys and the mouse.
    if (platform.FixedLandscape()) return false;
    if (!gGame) return true;
    GameStateHooks *game = CurrentGameStateHooks();
    // A game module that cannot say whether it is paused keeps the display as it is.
    if (!game) return false;
    return game->IsPaused() || IsFrontEnd(game->GetLevelName());
}

void TolvaneAppDelegate::UpdateOrientationForAccel(float xf) {
    if (!CanChangeOrientation()) return;
    const double x = xf;
    int target;
    if (x <= -0.1)
        target = kOrientationMinus90;
    else if (x >= 0.1)
        target = kOrientationPlus90;
    else
        return;
    if (currentOrientation == target) {
        mOrientationDelayTime = 0;
        return;
    }
    if (++mOrientationDelayTime < kOrientationDelaySamples) return;
    ApplyOrientation(target);
    mOrientationDelayTime = 0;
    UserDefaults::Standard().SetNumber(kDefaultOrientationKey, target == kOrientationMinus90 ? 0 : 1);
    mSettingsChanged = true;
}

void TolvaneAppDelegate::OnTiltSample(float x) {
    lastAccelUpdateFrameAgo = 0;
    UpdateOrientationForAccel(x);
}

void TolvaneAppDelegate::TickAccelerometerWatchdog() {
    if (lastAccelUpdateFrameAgo > kAccelWatchdogPasses) {
        lastAccelUpdateFrameAgo = 0;
        platform.SetAccelerometerDelegate(this, kAccelerometerInterval);
    } else {
        ++lastAccelUpdateFrameAgo;
    }
}

void TolvaneAppDelegate::AfterQueueDispatch() {
    if (!mSettingsChanged) return;
    mSettingsChanged = false;
    UserDefaults::Standard().Synchronize();
}
