/*
 * Runs the desktop window's user-interface loop on SDL: it waits for events until the next tilt
 * sample is due, handles them, then sends the sample. Mouse, finger and key events pass through
 * the shared controls, which report to the delegate, while focus changes go to the delegate
 * directly. Pointer positions are first converted from window coordinates to the game's 480 x 320
 * landscape points. The loop ends on a close, a termination request, a lost display or a game
 * thread that has finished, and the application is then told to terminate.
 */
#include "Target/desktop/ShellWindowSdl.h"

#include <SDL2/SDL.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Target/desktop/ShellSignals.h"

namespace {

const float kScreenWidth = 480.0f;
const float kScreenHeight = 320.0f;

}  // namespace

ShellWindowSdl::~ShellWindowSdl() { Close(); }

bool ShellWindowSdl::Open(int width, int height) { return mWindow.Open("Tolvane", width, height); }

void ShellWindowSdl::Close() {
    mWindow.Close();
    // The last user of SDL lets it free what it keeps for the process.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void ShellWindowSdl::SetAccelerometerDelegate(ShellDelegate *delegate, double intervalSeconds) {
    // An interval of zero or less keeps the one already set, so a caller can detach with a null
    // delegate and any interval. Others round to whole milliseconds, at least 1: a sixtieth of a
    // second becomes 17.
    if (intervalSeconds > 0) mAccelIntervalMs = std::max(1, int(std::lround(intervalSeconds * 1000.0)));
    mAccelDelegate = delegate;
}

void ShellWindowSdl::WindowToScreen(float wx, float wy, int width, int height, float &sx, float &sy) {
    if (width <= 0 || height <= 0) {
        sx = sy = 0;
        return;
    }
    // The smaller ratio fits the whole picture, centred, with bars on the other axis. In a 960 x
    // 720 window the scale is min(2, 2.25) = 2 and the bars above and below are 40 high: wy = 40
    // gives (40 - 360) / 2 + 160 = 0, and wy = 0 gives -20. Points on the bars are not clamped.
    const float scale = std::min(float(width) / kScreenWidth, float(height) / kScreenHeight);
    sx = (wx - width / 2.0f) / scale + kScreenWidth / 2.0f;
    sy = (wy - height / 2.0f) / scale + kScreenHeight / 2.0f;
}

bool ShellWindowSdl::DesktopKeyForSdl(int sdlKey, DesktopKey &key) {
    // Letters and digits by their characters: SDL's codes for them are.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) {
        // Relies on the enum keeping letters, digits and function keys in unbroken runs: SDLK_c is
        // 2 past SDLK_a and so becomes kKeyC.
        key = DesktopKey(kKeyA + (sdlKey - SDLK_a));
        return true;
    }
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) {
        key = DesktopKey(kKey0 + (sdlKey - SDLK_0));
        return true;
    }
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) {
        key = DesktopKey(kKeyF1 + (sdlKey - SDLK_F1));
        return true;
    }
    switch (sdlKey) {
    case SDLK_ESCAPE: key = kKeyEscape; return true;
    case SDLK_TAB: key = kKeyTab; return true;
    case SDLK_RETURN: key = kKeyEnter; return true;
    case SDLK_BACKSPACE: key = kKeyBackspace; return true;
    case SDLK_SPACE: key = kKeySpace; return true;
    case SDLK_UP: key = kKeyUp; return true;
    case SDLK_DOWN: key = kKeyDown; return true;
    case SDLK_LEFT: key = kKeyLeft; return true;
    case SDLK_RIGHT: key = kKeyRight; return true;
    case SDLK_LSHIFT: key = kKeyLeftShift; return true;
    case SDLK_RSHIFT: key = kKeyRightShift; return true;
    case SDLK_LCTRL: key = kKeyLeftCtrl; return true;
    case SDLK_RCTRL: key = kKeyRightCtrl; return true;
    case SDLK_LALT: key = kKeyLeftAlt; return true;
    case SDLK_RALT: key = kKeyRightAlt; return true;
    default: return false;
    }
}

// Answers false when the window is to close, which ends the loop in Run. Without a window the size
// stays 0 x 0 and every position converts to (0, 0).
bool ShellWindowSdl::Handle(ShellDelegate &delegate, const SDL_Event &e) {
    int w = 0, h = 0;
    if (mWindow.Window()) SDL_GetWindowSize(mWindow.Window(), &w, &h);
    float sx = 0, sy = 0;
    switch (e.type) {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Touches and held keys are lost with the focus, after the game
            // has heard of it: a key's press it let go then does not act.
            delegate.ApplicationWillResignActive();
            mControls.LoseFocus(delegate);
            // With the flag cleared, a button released after the focus went sends no second end
            // for a touch already dropped.
            mMouseDown = false;
            mRightDrag = false;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) delegate.ApplicationDidBecomeActive();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            mRedrawRequested = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers come as finger events
        if (e.button.button == SDL_BUTTON_LEFT) {
            WindowToScreen(float(e.button.x), float(e.button.y), w, h, sx, sy);
            mMouseDown = true;
            mControls.Touch(delegate, DesktopControls::kMouseTouchId, sx, sy, 0);
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            mRightDrag = true;
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        if (mMouseDown) {
            WindowToScreen(float(e.motion.x), float(e.motion.y), w, h, sx, sy);
            mControls.Touch(delegate, DesktopControls::kMouseTouchId, sx, sy, 1);
        }
        if (mRightDrag && w > 0 && h > 0) {
            // In screen points, as the picture is scaled into the window.
            const float scale = std::min(float(w) / kScreenWidth, float(h) / kScreenHeight);
            // The motion is a distance, so it is only scaled, not shifted to the picture's origin:
            // at scale 2, 10 window units are 5 points. The size check above keeps the scale from
            // being zero.
            mControls.MouseAim(delegate, float(e.motion.xrel) / scale, float(e.motion.yrel) / scale);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (e.button.button == SDL_BUTTON_LEFT && mMouseDown) {
            WindowToScreen(float(e.button.x), float(e.button.y), w, h, sx, sy);
            mMouseDown = false;
            mControls.Touch(delegate, DesktopControls::kMouseTouchId, sx, sy, 3);
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            // The aim stays where the mouse left it.
            mRightDrag = false;
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // SDL gives finger positions as fractions of the window, so they are multiplied up to
        // window units first.
        WindowToScreen(e.tfinger.x * float(w), e.tfinger.y * float(h), w, h, sx, sy);
        const int phase = e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERMOTION ? 1 : 3;
        // Finger ids are small counters; keep them apart from the mouse's.
        mControls.Touch(delegate, int64_t(e.tfinger.fingerId) & 0x7fffffffffffffffll, sx, sy, phase);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        DesktopKey key;
        if (DesktopKeyForSdl(e.key.keysym.sym, key)) mControls.Key(delegate, key, e.type == SDL_KEYDOWN);
        break;
    }
    default:
        break;
    }
    return true;
}

void ShellWindowSdl::SendTiltSample(ShellDelegate &delegate, uint64_t nowMs) {
    if (nowMs < mNextSampleMs) return;
    const uint64_t interval = uint64_t(mAccelIntervalMs.load());
    // Counting from the due time rather than from now keeps small delays from adding up. With an
    // interval of 33, a sample due at 1000 and sent at 1005 puts the next at 1033; sent at 1100,
    // it puts it at 1133.
    mNextSampleMs += interval;
    // After a stall the samples resume from now rather than in a burst.
    if (mNextSampleMs <= nowMs) mNextSampleMs = nowMs + interval;
    // The time really elapsed, which after a stall is longer than the interval.
    const double seconds = double(nowMs - mLastSampleMs) / 1000.0;
    mLastSampleMs = nowMs;
    mControls.Sample(delegate, mAccelDelegate.load(), seconds);
}

int ShellWindowSdl::Run(ShellDelegate &delegate) {
    delegate.ApplicationDidFinishLaunching();
    // Taken after the launch, so that the first sample's elapsed time does not include it.
    mNextSampleMs = mLastSampleMs = SDL_GetTicks64();
    bool running = !delegate.GameThreadFinished();
    std::vector<SDL_Event> events;
    while (running) {
        const uint64_t now = SDL_GetTicks64();
        // Never below 1 ms, so an overdue sample cannot turn the loop into a busy spin.
        const int wait = std::max(1, mNextSampleMs > now ? int(mNextSampleMs - now) : 0);
        events.clear();
        SDL_Event e;
        const int fd = mWindow.DisplayFd();
        if (fd >= 0) {
            // Waits on the connection without reading it, then reads what
            // came under the display's lock (see GfxWindowSdl::Present).
            pollfd ready{fd, POLLIN, 0};
            // The result is not needed: after a timeout the queue is still drained, as SDL may
            // hold events it read earlier.
            poll(&ready, 1, wait);
            std::lock_guard<std::mutex> lock(mWindow.DisplayMutex());
            while (SDL_PollEvent(&e)) events.push_back(e);
        } else if (SDL_WaitEventTimeout(&e, wait)) {
            events.push_back(e);
            while (SDL_PollEvent(&e)) events.push_back(e);
        }
        // Handled once the display's lock is released, so the delegate's callbacks do not run
        // under it. Events left after a close are dropped.
        for (const SDL_Event &event : events)
            if (running) running = Handle(delegate, event);
        if (ShellTerminationRequested() || GfxWindowSdl::DisplayLost()) running = false;
        SendTiltSample(delegate, SDL_GetTicks64());
        // A game that has ended by itself (its start-up failed) leaves nothing to show.
        if (delegate.GameThreadFinished()) running = false;
    }
    // Read before the application is told to terminate, since afterwards a finished thread would
    // no longer tell a game that ended by itself (status 1) from an ordinary close (0).
    const bool endedByItself = delegate.GameThreadFinished();
    delegate.ApplicationWillTerminate();
    return endedByItself ? 1 : 0;
}
