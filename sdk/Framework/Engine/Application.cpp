#include "Engine/Application.h"

#include <algorithm>
#include <boost/weak_ptr.hpp>
#include <cmath>
#include <limits>

#include "Engine/ApplicationModule.h"
#include "Engine/SystemEvents.h"
#include "System/SystemModuleGfx.h"
#include "System/SystemModulePlatform.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "lua.hpp"

boost::shared_ptr<Application> gApplication;

namespace {

// 1000/30 ms, the length of one tick and of one draw.
const double kFrameIntervalMsec = 1000.0 / 30.0;
// In fast mode the next tick falls due this long after the pass's clock reading.
const double kFastModeDelayMsec = 5.0;
const unsigned long kIdleSleepMsec = 100;

uint64_t ReadClock() { return gPlatform ? gPlatform->GetSystemClockTicks() : 0; }

uint64_t MsecToTicks(double msec) { return gPlatform ? gPlatform->MillisecondsToSystemClockTicks(msec) : 0; }

// Steps due forward by whole intervals until it lies after now. Done by
// division, so a long stall costs no more than a short one.
void SkipPast(uint64_t &due, uint64_t interval, uint64_t now) {
    if (due > now) return;
    if (interval == 0) {
        due = now + 1;
        return;
    }
    due += ((now - due) / interval + 1) * interval;
}

// A script global as an int, when it is a number or a string that reads as
// one; values outside int's range are refused rather than truncated. The read
// is protected: a script's metamethods on its globals make it missing.
bool ReadIntGlobal(lua_State *L, const char *name, int &out) {
    LuaVM::GetField(L, LUA_GLOBALSINDEX, name);
    bool found = false;
    if (lua_isnumber(L, -1)) {
        double value = lua_tonumber(L, -1);
        if (std::isfinite(value) && value > double(std::numeric_limits<int>::min()) - 1.0 &&
            value < double(std::numeric_limits<int>::max()) + 1.0) {
            out = int(value);
            found = true;
        }
    }
    lua_pop(L, 1);
    return found;
}

template <class D>
void SubscribeTo(std::vector<D> &list, const D &d) {
    if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
}

template <class D>
void UnsubscribeFrom(std::vector<D> &list, const D &d) {
    typename std::vector<D>::iterator where = std::find(list.begin(), list.end(), d);
    if (where != list.end()) list.erase(where);
}

// Newest first. The list is copied on entry, so a handler that breaks the
// rule and (un)subscribes during dispatch cannot invalidate the walk.
template <class D, class E>
void Broadcast(const std::vector<D> &list, const E &event) {
    const std::vector<D> handlers(list);
    for (typename std::vector<D>::const_reverse_iterator it = handlers.rbegin(); it != handlers.rend(); ++it) {
        if (!it->empty()) (*it)(event);
    }
}

}  // namespace

Application::Application()
    : valid(false),
      fastMode(false),
      currentTime(0),
      nextDrawTime(0),
      nextTickTime(0),
      drawInterval(0),
      tickInterval(0) {
    delete gSystemEvents;
    gSystemEvents = new SystemEvents("gSystemEvents");
}

// The module goes first: an input-handler module unsubscribes from the
// delegate lists as it is destroyed.
Application::~Application() { activeModule.reset(); }

bool Application::Initialize() {
    if (!script.RunFile("Startup")) {
        if (gPlatform) gPlatform->DebugError("ERROR: failed to run Startup.lua\n");
        return false;
    }

    lua_State *L = script.GetState();
    // A module name that cannot be read is a start-up script that failed.
    if (!LuaVM::GetField(L, LUA_GLOBALSINDEX, "StartModule")) {
        lua_pop(L, 1);
        if (gPlatform) gPlatform->DebugError("ERROR: failed to run Startup.lua\n");
        return false;
    }
    if (lua_isstring(L, -1)) {
        size_t length = 0;
        const char *text = lua_tolstring(L, -1, &length);
        std::string className(text, length);
        Properties props;
        props.Set("classname", className);
        activeModule = moduleFactory.Instance(className, props);
    }
    lua_pop(L, 1);

    if (gGfx) {
        int width = gGfx->GetDisplayWidth();
        int height = gGfx->GetDisplayHeight();
        ReadIntGlobal(L, "DisplayWidth", width);
        ReadIntGlobal(L, "DisplayHeight", height);
        gGfx->SetDisplayDimensions(width, height);
    }

    valid = true;
    if (activeModule) {
        ModulePtr module(activeModule);
        valid = module->Initialize();
    }

    currentTime = ReadClock();
    nextTickTime = nextDrawTime = currentTime;
    drawInterval = tickInterval = MsecToTicks(kFrameIntervalMsec);
    return valid;
}

void Application::Shutdown() {
    if (activeModule) {
        ModulePtr module(activeModule);
        module->Shutdown();
        if (activeModule == module) activeModule.reset();
    }
    valid = false;
}

void Application::Run() {
    while (IsValid()) Tick();
}

void Application::Tick() {
    if (!activeModule) {
        if (gPlatform) {
            gPlatform->DebugError("WARNING: NO ACTIVE MODULE\n");
            gPlatform->SleepMs(kIdleSleepMsec);
        }
        return;
    }
    TickTime();
    TickModule();
    DrawModule();
}

void Application::SetActiveModule(ApplicationModule *module) {
    if (module == activeModule.get()) return;
    activeModule.reset(module);
}

void Application::TickTime() { currentTime = ReadClock(); }

void Application::TickModule() {
    if (nextTickTime > currentTime) return;
    // A flood of lines from one source has its count said once its second is over.
    LogSayRepeats(false);

    if (gSound) gSound->Tick();
    if (gPlatform) gPlatform->Tick();
    if (gGfx) gGfx->Tick();

    // Held for the pass: a step may shut the application down or swap modules.
    ModulePtr module(activeModule);
    const unsigned int limit = fastMode ? kMaxStepsPerPassFast : kMaxStepsPerPass;
    for (unsigned int steps = 0; steps < limit && nextTickTime <= currentTime; ++steps) {
        nextTickTime += tickInterval;
        if (tickInterval == 0) nextTickTime = currentTime + 1;
        if (module) {
            // One budget of the clock for every script call of the step.
            LuaVM::BeginTick();
            module->Input();
            module->Tick();
            LuaVM::EndTick();
        }
    }
    // Intervals beyond the limit are dropped.
    SkipPast(nextTickTime, tickInterval, currentTime);

    if (fastMode) nextTickTime = currentTime + MsecToTicks(kFastModeDelayMsec);
}

void Application::DrawModule() {
    if (nextDrawTime > currentTime) return;
    ModulePtr module(activeModule);
    if (SkipsStillFrame(module.get())) {
        SkipPast(nextDrawTime, drawInterval, currentTime);
        return;
    }
    drawRequested = false;
    lastDrawTime = currentTime;
    if (module) {
        module->FrameBegin();
        module->Draw();
        module->FrameEnd();
    }
    // Missed draws are dropped, never made up.
    SkipPast(nextDrawTime, drawInterval, currentTime);
}

bool Application::SkipsStillFrame(const ApplicationModule *module) {
    if (!module || !module->IsStill()) {
        still = false;
        return false;
    }
    if (!still) {
        still = true;
        stillSince = currentTime;
    }
    if (!skipStillFrames || drawRequested) return false;
    const uint64_t settle = MsecToTicks(kStillSettleMsec);
    const uint64_t settledAt = std::max(stillSince, lastInputTime) + settle;
    return currentTime < settledAt ? false : currentTime - lastDrawTime < MsecToTicks(kStillRedrawMsec);
}

template <class Ptr>
bool Application::GetResource(const std::string &name, Ptr &out) {
    if (!activeModule) return false;
    return activeModule->GetResource(name, out);
}

// The resource look-ups other layers make through the application.
template bool Application::GetResource(const std::string &, boost::shared_ptr<Material> &);
template bool Application::GetResource(const std::string &, boost::shared_ptr<Model> &);
template bool Application::GetResource(const std::string &, boost::shared_ptr<Texture> &);
template bool Application::GetResource(const std::string &, boost::shared_ptr<UIElement> &);
template bool Application::GetResource(const std::string &, boost::shared_ptr<UIFontElement> &);
template bool Application::GetResource(const std::string &, boost::weak_ptr<UIElement> &);
template bool Application::GetResource(const std::string &, boost::weak_ptr<UIFontElement> &);

void Application::SubscribeClickStartDelegate(ClickStartDelegate d) { SubscribeTo(clickStartDelegates, d); }
void Application::SubscribeClickUpdateDelegate(ClickUpdateDelegate d) { SubscribeTo(clickUpdateDelegates, d); }
void Application::SubscribeClickEndDelegate(ClickEndDelegate d) { SubscribeTo(clickEndDelegates, d); }
void Application::SubscribeAccelerateDelegate(AccelerateDelegate d) { SubscribeTo(accelerateDelegates, d); }
void Application::SubscribeShakeDelegate(ShakeDelegate d) { SubscribeTo(shakeDelegates, d); }
void Application::UnsubscribeClickStartDelegate(ClickStartDelegate d) { UnsubscribeFrom(clickStartDelegates, d); }
void Application::UnsubscribeClickUpdateDelegate(ClickUpdateDelegate d) { UnsubscribeFrom(clickUpdateDelegates, d); }
void Application::UnsubscribeClickEndDelegate(ClickEndDelegate d) { UnsubscribeFrom(clickEndDelegates, d); }
void Application::UnsubscribeAccelerateDelegate(AccelerateDelegate d) { UnsubscribeFrom(accelerateDelegates, d); }
void Application::UnsubscribeShakeDelegate(ShakeDelegate d) { UnsubscribeFrom(shakeDelegates, d); }

void Application::OSEvent(const EV_ClickStart &event) {
    lastInputTime = currentTime;
    Broadcast(clickStartDelegates, event);
}
void Application::OSEvent(const EV_ClickUpdate &event) {
    lastInputTime = currentTime;
    Broadcast(clickUpdateDelegates, event);
}
void Application::OSEvent(const EV_ClickEnd &event) {
    lastInputTime = currentTime;
    Broadcast(clickEndDelegates, event);
}
void Application::OSEvent(const EV_Accelerate &event) { Broadcast(accelerateDelegates, event); }
void Application::OSEvent(const EV_Shake &event) {
    lastInputTime = currentTime;
    Broadcast(shakeDelegates, event);
}
