#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Target/desktop/ShellPlatform.h"

// What a desktop player presses in place of tilting the phone and touching it.
enum DesktopKey {
    kKeyAimUp,
    kKeyAimDown,
    kKeyAimLeft,
    kKeyAimRight,
    kKeyShake,
    kKeyFire,
    kKeyReload,
    kKeyChangeWeapon,
    kKeyDodge,
    kKeyPause,
    kDesktopKeyCount
};

// A keyboard and mouse standing in for a phone in the hand. The aim keys
// tilt the device at a steady rate while held and the tilt stays where they
// leave it; moving the mouse with the aim button held tilts it as far as
// the crosshair should follow the pointer; neither goes past the look's
// reach, so a key toward the centre moves the aim at once. The tilt is sent
// as exact (ExactTilt): it needs none of a sensor's smoothing. The shake
// key shakes. Each HUD key presses its button with a finger of its own, put
// where the game shows the button, so the press takes the touch's path.
// A key's finger never outstays its use: the game letting go of its HUD (a
// pause, a level load), focus loss and any other key let go lift it (only
// fire, still held, keeps its finger through another key's release), and a
// key whose finger was lifted so presses nothing more until it is let go.
// Otherwise a finger left down would turn every later click into a move of
// a touch that never ends, and no tap would be heard. The left button and
// touch-screen fingers are touches. User-interface thread only.
class DesktopControls {
public:
    // Tilt per second of a held aim key (radians): at the lowest cursor
    // speed, about a second from the centre to the edge.
    static constexpr double kKeyAimRate = 0.35;
    // A shake is anything above 2 g.
    static constexpr double kShakeG = 2.5;
    // The touch id of the mouse's left button (the keys' fingers and the
    // touch screen's have others).
    static constexpr int64_t kMouseTouchId = -1;

    void Key(ShellDelegate &delegate, DesktopKey key, bool down);
    // The pointer moved by (dx, dy) screen points with the aim button held.
    void MouseAim(ShellDelegate &delegate, float dx, float dy);
    // A touch of the view, by id, at a landscape screen point; phases as ShellTouch.
    void Touch(ShellDelegate &delegate, int64_t id, float sx, float sy, int phase);
    // Focus went: touches are cancelled and held keys let go (their
    // releases go to whoever has the focus). The aim stays.
    void LoseFocus(ShellDelegate &delegate);
    // Moves the aim by the keys held over the last seconds and sends one
    // tilt sample to target (none: the sample is lost).
    void Sample(ShellDelegate &delegate, ShellDelegate *target, double seconds);

    // The tilt angles the next sample carries (radians).
    double AimX() const { return mAimX; }
    double AimY() const { return mAimY; }

private:
    static int64_t HudTouchId(ShellHudButton button) { return -2 - int64_t(button); }
    bool HasTouch(int64_t id) const;
    void SendTouch(ShellDelegate &delegate, int64_t id, float sx, float sy, int phase);
    void PressHud(ShellDelegate &delegate, ShellHudButton button);
    void LiftFinger(ShellDelegate &delegate, int64_t id);
    // Lifts the finger of every HUD key but keep (kDesktopKeyCount: none);
    // a key still held whose finger lifts presses nothing until let go.
    void LiftKeyFingers(ShellDelegate &delegate, DesktopKey keep);
    // Lifts every key's finger once the game has let go of its HUD since last asked.
    void FollowHudLetGo(ShellDelegate &delegate);
    void KeepInReach(ShellDelegate &delegate);

    // The touches of the view in the order they began: id and last screen point.
    std::vector<std::pair<int64_t, ShellTouch>> mTouches;
    bool mHeld[kDesktopKeyCount] = {};
    // Held, but its finger was lifted for it: it waits to be let go.
    bool mSpent[kDesktopKeyCount] = {};
    unsigned int mHudLetGoSeen = 0;
    // Pressed since the last sample: a tap moves the aim by one sample's step.
    bool mTapped[kDesktopKeyCount] = {};
    double mAimX = 0.0, mAimY = 0.0;
    bool mShakePending = false;
};
