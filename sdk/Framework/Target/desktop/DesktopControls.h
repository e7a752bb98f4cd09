#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Target/desktop/ShellPlatform.h"

// A keyboard and mouse standing in for a phone in the hand. The aim keys
// tilt the device at a steady rate while held and the tilt stays where they
// leave it; moving the mouse with the aim button held tilts it as far as
// the crosshair should follow the pointer; neither goes past the look's
// reach, so a key toward the centre moves the aim at once. The tilt is sent
// as exact (ExactTilt): it needs none of a sensor's smoothing. The shake
// key shakes. Every key going down or up is told to the delegate (Key),
// once: what a key means beyond the tilt is the game's. The left button
// and touch-screen fingers are touches. User-interface thread only.
class DesktopControls {
public:
    // Tilt per second of a held aim key (radians): at the lowest cursor
    // speed, about a second from the centre to the edge.
    static constexpr double kKeyAimRate = 0.35;
    // A shake is anything above 2 g.
    static constexpr double kShakeG = 2.5;
    // The keys that stand for the phone in the hand: the arrows tilt it, the
    // space bar shakes it.
    static constexpr DesktopKey kAimUpKey = kKeyUp;
    static constexpr DesktopKey kAimDownKey = kKeyDown;
    static constexpr DesktopKey kAimLeftKey = kKeyLeft;
    static constexpr DesktopKey kAimRightKey = kKeyRight;
    static constexpr DesktopKey kShakeKey = kKeySpace;
    // The touch id of the mouse's left button (the touch screen's fingers
    // have others).
    static constexpr int64_t kMouseTouchId = -1;

    void Key(ShellDelegate &delegate, DesktopKey key, bool down);
    // The pointer moved by (dx, dy) screen points with the aim button held.
    void MouseAim(ShellDelegate &delegate, float dx, float dy);
    // A touch of the view, by id, at a landscape screen point; phases as ShellTouch.
    void Touch(ShellDelegate &delegate, int64_t id, float sx, float sy, int phase);
    // Focus went: touches are cancelled and held keys let go, as told to
    // the delegate (their releases go to whoever has the focus). The aim stays.
    void LoseFocus(ShellDelegate &delegate);
    // Moves the aim by the keys held over the last seconds and sends one
    // tilt sample to target (none: the sample is lost).
    void Sample(ShellDelegate &delegate, ShellDelegate *target, double seconds);

    // The tilt angles the next sample carries (radians).
    double AimX() const { return mAimX; }
    double AimY() const { return mAimY; }

private:
    void KeepInReach(ShellDelegate &delegate);

    // The touches of the view in the order they began: id and last screen point.
    std::vector<std::pair<int64_t, ShellTouch>> mTouches;
    bool mHeld[kDesktopKeyCount] = {};
    // Pressed since the last sample: a tap moves the aim by one sample's step.
    bool mTapped[kDesktopKeyCount] = {};
    double mAimX = 0.0, mAimY = 0.0;
    bool mShakePending = false;
};
