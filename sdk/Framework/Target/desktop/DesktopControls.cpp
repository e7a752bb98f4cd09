#include "Target/desktop/DesktopControls.h"

#include <algorithm>
#include <cmath>

namespace {

// A tilt of more than this would leave the sensor's range.
const double kMaxAim = 1.4;
// The longest step one sample moves the aim by, after a stall.
const double kMaxStepSeconds = 0.1;

}  // namespace

void DesktopControls::Touch(ShellDelegate &delegate, int64_t id, float sx, float sy, int phase) {
    auto it = std::find_if(mTouches.begin(), mTouches.end(),
                           [id](const std::pair<int64_t, ShellTouch> &t) { return t.first == id; });
    if (phase == 0) {
        if (it != mTouches.end()) return;  // already down
        mTouches.push_back(std::make_pair(id, ShellTouch()));
        it = mTouches.end() - 1;
    } else if (it == mTouches.end()) {
        return;  // never began in this view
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

void DesktopControls::Key(ShellDelegate &delegate, DesktopKey key, bool down) {
    if (key < 0 || key >= kDesktopKeyCount) return;
    const bool was = mHeld[key];
    mHeld[key] = down;
    if (down == was) return;  // a repeat
    if (down) mTapped[key] = true;
    if (key == kShakeKey && down) mShakePending = true;
    delegate.Key(key, down);
}

void DesktopControls::MouseAim(ShellDelegate &delegate, float dx, float dy) {
    // The crosshair follows the pointer: half the screen's width (or
    // height) is the look's whole reach.
    const ShellAimWindow window = delegate.AimWindow();
    mAimY -= double(dx) * window.reach / 240.0;
    mAimX -= double(dy) * window.reach / 160.0;
    KeepInReach(delegate);
}

void DesktopControls::KeepInReach(ShellDelegate &delegate) {
    const ShellAimWindow window = delegate.AimWindow();
    const double reach = std::max(0.0, window.reach);
    mAimX = std::max(window.centreX - reach, std::min(window.centreX + reach, mAimX));
    mAimY = std::max(window.centreY - reach, std::min(window.centreY + reach, mAimY));
    mAimX = std::max(-kMaxAim, std::min(kMaxAim, mAimX));
    mAimY = std::max(-kMaxAim, std::min(kMaxAim, mAimY));
}

void DesktopControls::LoseFocus(ShellDelegate &delegate) {
    while (!mTouches.empty()) {
        const ShellTouch last = mTouches.back().second;
        Touch(delegate, mTouches.back().first, last.x, last.y, 4);
    }
    for (int k = 0; k < kDesktopKeyCount; ++k) {
        const bool held = mHeld[k];
        mHeld[k] = mTapped[k] = false;
        if (held) delegate.Key(DesktopKey(k), false);
    }
}

void DesktopControls::Sample(ShellDelegate &delegate, ShellDelegate *target, double seconds) {
    auto moving = [this](DesktopKey k) {
        const bool on = mHeld[k] || mTapped[k];
        mTapped[k] = false;
        return on ? 1.0 : 0.0;
    };
    const double step = kKeyAimRate * std::max(0.0, std::min(kMaxStepSeconds, seconds));
    // Up raises the aim and Left moves it left.
    mAimX += step * (moving(kAimUpKey) - moving(kAimDownKey));
    mAimY += step * (moving(kAimLeftKey) - moving(kAimRightKey));
    KeepInReach(delegate);
    if (!target) return;
    if (mShakePending) {
        mShakePending = false;
        target->Accelerometer(0.0, 0.0, -kShakeG);
        return;
    }
    const double x = std::sin(mAimX), y = std::sin(mAimY);
    // The device lies face up; what gravity leaves over goes along z, never
    // quite none, so the face stays up.
    const double z = -std::sqrt(std::max(0.0025, 1.0 - x * x - y * y));
    target->ExactTilt(x, y, z);
}
