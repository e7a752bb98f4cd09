#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/Application.h"
#include "Engine/ApplicationModule.h"
#include "Target/desktop/GfxSurfaceHeadless.h"
#include "Target/desktop/ShellPlatform.h"
#include "code/game/hooks/GameStateHooks.h"
#include "kit/GameDouble.h"

namespace shelltest {

// A log both threads write to.
class SharedLog {
public:
    void Add(const std::string &line) {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(line);
    }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.clear();
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};

// Records what the application hands to input handlers.
class InputRecorder {
public:
    explicit InputRecorder(SharedLog &log) : mLog(log) {}
    void Subscribe(Application &app);
    void OnStart(const EV_ClickStart &e) { Record("start", e.clicks); }
    void OnUpdate(const EV_ClickUpdate &e) { Record("update", e.clicks); }
    void OnEnd(const EV_ClickEnd &e) { Record("end", e.clicks); }
    void OnAccelerate(const EV_Accelerate &e);
    void OnShake(const EV_Shake &) { mLog.Add("shake"); }

    std::vector<ClickData> lastClicks;

private:
    void Record(const char *what, const std::vector<ClickData> &clicks);
    SharedLog &mLog;
};

// A game double that also answers the shell's questions.
class HookedGame : public testkit::GameDouble, public GameStateHooks {
public:
    explicit HookedGame(SharedLog *log = nullptr) : mLog(log) {}
    void OnLock() override {
        if (mLog) mLog->Add("lock");
    }
    void OnUnlock() override {
        if (mLog) mLog->Add("unlock");
    }
    bool IsPaused() const override { return paused; }
    std::string GetLevelName() const override { return levelName; }
    void OnKey(DesktopKey key, bool down) override {
        if (mLog) mLog->Add("key " + std::to_string(int(key)) + (down ? " down" : " up"));
    }
    float LookReach() const override {
        ++reachLooks;
        return reach;
    }
    std::string levelName;
    mutable int reachLooks = 0;  // LookReach calls
    float reach = 0.25f;

private:
    SharedLog *mLog;
};

// A platform without a user-interface loop, for driving the delegate by hand.
class ManualPlatform : public ShellPlatform {
public:
    GfxSurface *Surface() override { return &surface; }
    void SetAccelerometerDelegate(ShellDelegate *delegate, double) override {
        if (delegate) ++attachCount;
    }
    bool SkipLaunchPause() const override { return true; }
    bool FixedLandscape() const override { return fixed; }
    void BeforeGamePass() override { ++passes; }
    int Run(ShellDelegate &) override { return 0; }

    bool fixed = false;
    std::atomic<int> passes{0};
    GfxSurfaceHeadless surface;
    std::atomic<int> attachCount{0};
};

// The module the shell tests start: counts ticks, logs input and draws a
// marker where the last touch began.
class ShellTestModule : public ApplicationModule {
public:
    static SharedLog *sLog;
    static std::atomic<int> sLongTickMs;  // the first tick takes this long
    static std::atomic<bool> sInTick;
    static std::atomic<int> sDraws;
    // Whether a tick found a valid sound module.
    static std::atomic<bool> sSoundInTick;
    static Application::ModulePtr Create(Properties &);

    ShellTestModule();
    ~ShellTestModule() override;
    bool OnInitialize() override;
    void OnShutdown() override;
    void OnTick() override;
    void OnDraw() override;

    void OnStart(const EV_ClickStart &e);
    void OnAccelerate(const EV_Accelerate &e);

    int ticks = 0;
    bool hasMarker = false;
    Vector2 marker;
    float tilt = 0;
};

// Makes an application that knows ShellTestModule.
bool CreateTestApplication();

}  // namespace shelltest
