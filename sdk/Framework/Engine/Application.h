#pragma once
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Factory.h"
#include "Engine/FastDelegate.h"
#include "Engine/InputEvent.h"
#include "Engine/LuaVM.h"
#include "Engine/Properties.h"

class ApplicationModule;

// The engine's top object: runs the "Startup" script, makes the start module
// through the module factory and drives it at a fixed 30 ticks and at most
// 30 draws a second on the platform clock; also broadcasts input records to
// the subscribed handlers.
class Application {
public:
    typedef fastdelegate::FastDelegate1<const EV_ClickStart &> ClickStartDelegate;
    typedef fastdelegate::FastDelegate1<const EV_ClickUpdate &> ClickUpdateDelegate;
    typedef fastdelegate::FastDelegate1<const EV_ClickEnd &> ClickEndDelegate;
    typedef fastdelegate::FastDelegate1<const EV_Accelerate &> AccelerateDelegate;
    typedef fastdelegate::FastDelegate1<const EV_Shake &> ShakeDelegate;

    typedef boost::shared_ptr<ApplicationModule> ModulePtr;
    typedef ModulePtr (*ModuleCreator)(Properties &);
    typedef Factory<std::string, ModulePtr, Properties, DefaultFactoryError, ModuleCreator> ModuleFactory;

    // Module steps a pass may run after a stall, normally and in fast mode.
    static const unsigned int kMaxStepsPerPass = 2;
    static const unsigned int kMaxStepsPerPassFast = 10;

    Application();
    virtual ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    virtual bool IsValid() { return valid; }
    // Runs "Startup", makes the start module and starts the clocks, both due
    // at once. Answers the new validity.
    virtual bool Initialize();
    // Shuts the active module down, releases it and marks the application invalid.
    virtual void Shutdown();
    // Ticks for as long as the application stays valid.
    virtual void Run();
    // One pass of the loop.
    virtual void Tick();
    // Takes ownership of module as the new active module.
    virtual void SetActiveModule(ApplicationModule *module);

    ApplicationModule *GetActiveModule() const { return activeModule.get(); }
    void RestartTickCounters() {}
    void TickTime();
    void TickSystem() {}
    void TickModule();
    void DrawModule();
    // Whether this due draw of a still module would repeat the last picture.
    bool SkipsStillFrame(const ApplicationModule *module);
    // The platform clock reading at which the next tick or draw falls due;
    // a loop may wait until then, as nothing is due before.
    uint64_t NextDueTime() const { return nextTickTime < nextDrawTime ? nextTickTime : nextDrawTime; }
    // With skipStillFrames, a module that has been still for a while and
    // heard no click since is drawn only once a second, or on request (the
    // window lost its picture): its frames would come out the same.
    static const unsigned int kStillSettleMsec = 1000;
    static const unsigned int kStillRedrawMsec = 1000;
    void RequestDraw() { drawRequested = true; }

    // out = the active module's resource of that name (or empty); true when
    // found. Without an active module: false, out untouched. Ptr is a
    // boost::shared_ptr or boost::weak_ptr of a resource class.
    template <class Ptr>
    bool GetResource(const std::string &name, Ptr &out);

    ModuleFactory &GetModuleFactory() { return moduleFactory; }
    LuaVM &GetScript() { return script; }

    // Input: subscribing an equal delegate twice keeps one; dispatch calls
    // the last subscribed first. Do not subscribe or unsubscribe from inside
    // a dispatch.
    void SubscribeClickStartDelegate(ClickStartDelegate d);
    void SubscribeClickUpdateDelegate(ClickUpdateDelegate d);
    void SubscribeClickEndDelegate(ClickEndDelegate d);
    void SubscribeAccelerateDelegate(AccelerateDelegate d);
    void SubscribeShakeDelegate(ShakeDelegate d);
    void UnsubscribeClickStartDelegate(ClickStartDelegate d);
    void UnsubscribeClickUpdateDelegate(ClickUpdateDelegate d);
    void UnsubscribeClickEndDelegate(ClickEndDelegate d);
    void UnsubscribeAccelerateDelegate(AccelerateDelegate d);
    void UnsubscribeShakeDelegate(ShakeDelegate d);
    void OSEvent(const EV_ClickStart &event);
    void OSEvent(const EV_ClickUpdate &event);
    void OSEvent(const EV_ClickEnd &event);
    void OSEvent(const EV_Accelerate &event);
    void OSEvent(const EV_Shake &event);

    bool valid;
    // Set and cleared by the game's "StartFastMode" / "StopFastMode" handlers.
    bool fastMode;
    // The application's own script state, for "Startup".
    LuaVM script;
    ModulePtr activeModule;
    // Platform clock ticks.
    uint64_t currentTime;
    uint64_t nextDrawTime;
    uint64_t nextTickTime;
    uint64_t drawInterval;
    uint64_t tickInterval;
    bool skipStillFrames = false;
    bool drawRequested = true;
    // Whether the module was still at its last due draw and since when; when
    // it last drew and last heard a click or a shake.
    bool still = false;
    uint64_t stillSince = 0;
    uint64_t lastDrawTime = 0;
    uint64_t lastInputTime = 0;
    std::vector<ClickStartDelegate> clickStartDelegates;
    std::vector<ClickUpdateDelegate> clickUpdateDelegates;
    std::vector<ClickEndDelegate> clickEndDelegates;
    std::vector<AccelerateDelegate> accelerateDelegates;
    std::vector<ShakeDelegate> shakeDelegates;
    ModuleFactory moduleFactory;
};

// The one application; made by the game shell.
extern boost::shared_ptr<Application> gApplication;
