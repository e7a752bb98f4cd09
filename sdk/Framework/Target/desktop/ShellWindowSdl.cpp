#include "Target/desktop/ShellWindowSdl.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "Target/desktop/ShellSignals.h"

namespace {

const float kScreenWidth = 480.0f;
const float kScreenHeight = 320.0f;
const int64_t kMouseTouchId = -1;
// How far a held arrow key tilts the device, in units of gravity.
const double kKeyTilt = 0.5;
// A shake is anything above 2 g.
const double kShakeG = 2.5;

}  // namespace

ShellWindowSdl::~ShellWindowSdl() { Close(); }

bool ShellWindowSdl::Open(int width, int height) { return mWindow.Open("Tolvane", width, height); }

void ShellWindowSdl::Close() {
    mWindow.Close();
    // The last user of SDL lets it free what it keeps for the process.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void ShellWindowSdl::SetAccelerometerDelegate(ShellDelegate *delegate, double intervalSeconds) {
    if (intervalSeconds > 0) mAccelIntervalMs = std::max(1, int(std::lround(intervalSeconds * 1000.0)));
    mAccelDelegate = delegate;
}

void ShellWindowSdl::WindowToScreen(float wx, float wy, int width, int height, float &sx, float &sy) {
    if (width <= 0 || height <= 0) {
        sx = sy = 0;
        return;
    }
    const float scale = std::min(float(width) / kScreenWidth, float(height) / kScreenHeight);
    sx = (wx - width / 2.0f) / scale + kScreenWidth / 2.0f;
    sy = (wy - height / 2.0f) / scale + kScreenHeight / 2.0f;
}

void ShellWindowSdl::TouchChanged(ShellDelegate &delegate, int64_t id, float sx, float sy, int phase) {
    auto it = std::find_if(mTouches.begin(), mTouches.end(),
                           [id](const std::pair<int64_t, ShellTouch> &t) { return t.first == id; });
    if (phase == 0) {
        if (it != mTouches.end()) return;  // already down
        ShellTouch touch;
        mTouches.push_back(std::make_pair(id, touch));
        it = mTouches.end() - 1;
    } else if (it == mTouches.end()) {
        return;  // never began in this window
    }
    it->second.x = sx;
    it->second.y = sy;
    ShellTouchEvent event;
    event.changed = 1;
    for (const auto &t : mTouches) {
        ShellTouch touch = t.second;
        touch.phase = (t.first == id) ? phase : 2;  // the others stand still
        event.touches.push_back(touch);
    }
    const ShellTouchCall call = phase == 0   ? kShellTouchesBegan
                                : phase == 1 ? kShellTouchesMoved
                                : phase == 4 ? kShellTouchesCancelled
                                             : kShellTouchesEnded;
    if (phase >= 3) mTouches.erase(it);
    delegate.Touches(call, event);
}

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
            // Touches in progress are lost with the focus.
            while (!mTouches.empty()) {
                const ShellTouch last = mTouches.back().second;
                TouchChanged(delegate, mTouches.back().first, last.x, last.y, 4);
            }
            mMouseDown = false;
            delegate.ApplicationWillResignActive();
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) delegate.ApplicationDidBecomeActive();
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers come as finger events
        if (e.button.button == SDL_BUTTON_LEFT) {
            WindowToScreen(float(e.button.x), float(e.button.y), w, h, sx, sy);
            mMouseDown = true;
            TouchChanged(delegate, kMouseTouchId, sx, sy, 0);
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            mRightDrag = true;
            mDragStartX = float(e.button.x);
            mDragStartY = float(e.button.y);
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        if (mMouseDown) {
            WindowToScreen(float(e.motion.x), float(e.motion.y), w, h, sx, sy);
            TouchChanged(delegate, kMouseTouchId, sx, sy, 1);
        }
        if (mRightDrag && w > 0 && h > 0) {
            // Half the window's height tilts the device fully.
            const float reach = std::max(1.0f, std::min(float(w), float(h)) / 2.0f);
            mDragTiltX = std::max(-1.0f, std::min(1.0f, (float(e.motion.y) - mDragStartY) / reach));
            mDragTiltY = std::max(-1.0f, std::min(1.0f, (float(e.motion.x) - mDragStartX) / reach));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (e.button.button == SDL_BUTTON_LEFT && mMouseDown) {
            WindowToScreen(float(e.button.x), float(e.button.y), w, h, sx, sy);
            mMouseDown = false;
            TouchChanged(delegate, kMouseTouchId, sx, sy, 3);
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            mRightDrag = false;
            mDragTiltX = mDragTiltY = 0;
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        WindowToScreen(e.tfinger.x * float(w), e.tfinger.y * float(h), w, h, sx, sy);
        const int phase = e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERMOTION ? 1 : 3;
        // Finger ids are small counters; keep them apart from the mouse's.
        TouchChanged(delegate, int64_t(e.tfinger.fingerId) & 0x7fffffffffffffffll, sx, sy, phase);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        switch (e.key.keysym.sym) {
        case SDLK_UP: mKeyUp = down; break;
        case SDLK_DOWN: mKeyDown = down; break;
        case SDLK_LEFT: mKeyLeft = down; break;
        case SDLK_RIGHT: mKeyRight = down; break;
        case SDLK_SPACE:
            if (down && !e.key.repeat) mShakePending = true;
            break;
        default: break;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

void ShellWindowSdl::SendTiltSample(uint64_t nowMs) {
    if (nowMs < mNextSampleMs) return;
    const uint64_t interval = uint64_t(mAccelIntervalMs.load());
    mNextSampleMs += interval;
    // After a stall the samples resume from now rather than in a burst.
    if (mNextSampleMs <= nowMs) mNextSampleMs = nowMs + interval;
    ShellDelegate *target = mAccelDelegate.load();
    if (!target) return;
    if (mShakePending) {
        mShakePending = false;
        target->Accelerometer(0.0, 0.0, -kShakeG);
        return;
    }
    double x = mDragTiltX + (mKeyDown ? kKeyTilt : 0.0) - (mKeyUp ? kKeyTilt : 0.0);
    double y = mDragTiltY + (mKeyRight ? kKeyTilt : 0.0) - (mKeyLeft ? kKeyTilt : 0.0);
    x = std::max(-1.0, std::min(1.0, x));
    y = std::max(-1.0, std::min(1.0, y));
    // The device lies face up; what gravity leaves over goes along z.
    const double z = -std::sqrt(std::max(0.0, 1.0 - x * x - y * y));
    target->Accelerometer(x, y, z);
}

int ShellWindowSdl::Run(ShellDelegate &delegate) {
    delegate.ApplicationDidFinishLaunching();
    mNextSampleMs = SDL_GetTicks64();
    bool running = !delegate.GameThreadFinished();
    while (running) {
        const uint64_t now = SDL_GetTicks64();
        const int wait = mNextSampleMs > now ? int(mNextSampleMs - now) : 0;
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, std::max(1, wait))) {
            running = Handle(delegate, e);
            while (running && SDL_PollEvent(&e)) running = Handle(delegate, e);
        }
        if (ShellTerminationRequested()) running = false;
        SendTiltSample(SDL_GetTicks64());
        // A game that has ended by itself (its start-up failed) leaves nothing to show.
        if (delegate.GameThreadFinished()) running = false;
    }
    const bool endedByItself = delegate.GameThreadFinished();
    delegate.ApplicationWillTerminate();
    return endedByItself ? 1 : 0;
}
