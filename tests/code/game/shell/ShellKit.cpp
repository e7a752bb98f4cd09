/*
 * Turns input and module life-cycle events into lines of text in a shared log, so a test can check
 * what reached the game, and in what order, by comparing strings. A recorder subscribes to an
 * application directly, while the test module is built by the application's factory. The module
 * therefore reports through static members, which a test can set and read without holding the
 * instance.
 */
#include "code/game/shell/ShellKit.h"

#include <GLES/gl.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "System/SystemModuleGfx.h"
#include "System/SystemModuleSound.h"

namespace shelltest {

void InputRecorder::Subscribe(Application &app) {
    app.SubscribeClickStartDelegate(fastdelegate::MakeDelegate(this, &InputRecorder::OnStart));
    app.SubscribeClickUpdateDelegate(fastdelegate::MakeDelegate(this, &InputRecorder::OnUpdate));
    app.SubscribeClickEndDelegate(fastdelegate::MakeDelegate(this, &InputRecorder::OnEnd));
    app.SubscribeAccelerateDelegate(fastdelegate::MakeDelegate(this, &InputRecorder::OnAccelerate));
    app.SubscribeShakeDelegate(fastdelegate::MakeDelegate(this, &InputRecorder::OnShake));
}

// A click becomes its position followed by its phase: an update with one click at (10,10) in phase
// 2 gives "update (10,10)2".
void InputRecorder::Record(const char *what, const std::vector<ClickData> &clicks) {
    std::string line = what;
    for (const ClickData &c : clicks) {
        char buf[64];
        snprintf(buf, sizeof buf, " (%g,%g)%d", c.pos.x, c.pos.y, c.phase);
        line += buf;
    }
    lastClicks = clicks;
    mLog.Add(line);
}

void InputRecorder::OnAccelerate(const EV_Accelerate &e) {
    char buf[96];
    // Nine significant digits identify a float exactly, so a test can format its expected value
    // the same way and compare strings.
    snprintf(buf, sizeof buf, "accel %.9g %.9g", e.tiltAngleX, e.tiltAngleY);
    mLog.Add(buf);
}

SharedLog *ShellTestModule::sLog = nullptr;
std::atomic<int> ShellTestModule::sLongTickMs{0};
std::atomic<bool> ShellTestModule::sInTick{false};
std::atomic<int> ShellTestModule::sDraws{0};
std::atomic<bool> ShellTestModule::sSoundInTick{false};

Application::ModulePtr ShellTestModule::Create(Properties &) { return Application::ModulePtr(new ShellTestModule); }

// Subscribes through gApplication unchecked, so that must be set before the module is built.
ShellTestModule::ShellTestModule() {
    gApplication->SubscribeClickStartDelegate(fastdelegate::MakeDelegate(this, &ShellTestModule::OnStart));
    gApplication->SubscribeAccelerateDelegate(fastdelegate::MakeDelegate(this, &ShellTestModule::OnAccelerate));
}

ShellTestModule::~ShellTestModule() {
    if (gApplication) {
        gApplication->UnsubscribeClickStartDelegate(fastdelegate::MakeDelegate(this, &ShellTestModule::OnStart));
        gApplication->UnsubscribeAccelerateDelegate(
            fastdelegate::MakeDelegate(this, &ShellTestModule::OnAccelerate));
    }
}

bool ShellTestModule::OnInitialize() {
    if (sLog) sLog->Add("initialize");
    return true;
}

void ShellTestModule::OnShutdown() {
    if (sLog) sLog->Add("shutdown");
}

void ShellTestModule::OnTick() {
    sInTick = true;
    // Overwritten on every tick, so it holds the latest tick's answer.
    sSoundInTick = gSound && gSound->IsValid();
    // The count rises only after the sleep, so input logged before the first tick ends says "tick
    // 0".
    if (ticks == 0 && sLongTickMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(sLongTickMs.load()));
        if (sLog) sLog->Add("long tick done");
    }
    ++ticks;
    sInTick = false;
}

void ShellTestModule::OnStart(const EV_ClickStart &e) {
    if (e.clicks.empty()) return;
    hasMarker = true;
    marker = e.clicks[0].pos;
    if (sLog) {
        char buf[64];
        snprintf(buf, sizeof buf, "click %g %g at tick %d", marker.x, marker.y, ticks);
        sLog->Add(buf);
    }
}

void ShellTestModule::OnAccelerate(const EV_Accelerate &e) {
    tilt = e.tiltAngleX;
    if (sLog) {
        char buf[64];
        snprintf(buf, sizeof buf, "tilt %.9g at tick %d", tilt, ticks);
        sLog->Add(buf);
    }
}

// Clears to a colour that follows the tick count and the tilt, and marks
// the last touch with an 8 x 8 red block drawn in the portrait frame.
void ShellTestModule::OnDraw() {
    ++sDraws;
    glClearColor(float(ticks % 8) / 8.0f, 0.25f + tilt, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!hasMarker || !gGfx) return;
    const int r = gGfx->GetDisplayRotation();
    const float w = float(gGfx->GetDisplayWidth()), h = float(gGfx->GetDisplayHeight());
    float vx = marker.x, vy = marker.y;  // the view's portrait point under the marker
    // Undoes the display's turn. On a 480 x 320 display a marker at (10,20) becomes (20,470) when
    // r is positive and (300,10) when it is negative.
    if (r > 0) {
        vx = marker.y;
        vy = w - marker.x;
    } else if (r < 0) {
        vx = h - marker.y;
        vy = marker.x;
    }
    glEnable(GL_SCISSOR_TEST);
    // GL measures the scissor box from the bottom edge, hence the flip: (20,470) puts the block's
    // corner at (16,6).
    glScissor(int(vx) - 4, 480 - int(vy) - 4, 8, 8);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Left on, the scissor would confine the next frame's full clear to the block.
    glDisable(GL_SCISSOR_TEST);
}

bool CreateTestApplication() {
    gApplication.reset(new Application);
    // The name must match the StartModule value in a test's Startup.lua.
    gApplication->GetModuleFactory().Register("ShellTestModule", &ShellTestModule::Create);
    return true;
}

}  // namespace shelltest
