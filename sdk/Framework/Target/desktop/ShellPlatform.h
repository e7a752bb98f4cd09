#pragma once
#include <string>
#include <vector>

class GfxSurface;

// One finger (or the mouse) as the platform reports it: where it is on the
// screen in landscape points as the player sees the picture (480 x 320,
// origin top left), and its phase: began 0, moved 1, stationary 2, ended 3,
// cancelled 4.
struct ShellTouch {
    float x = 0.0f;
    float y = 0.0f;
    int phase = 0;
};

// Which touch callback the platform makes.
enum ShellTouchCall { kShellTouchesBegan, kShellTouchesMoved, kShellTouchesEnded, kShellTouchesCancelled };

// One touch callback: every touch of the view, and how many of them changed
// in this call.
struct ShellTouchEvent {
    std::vector<ShellTouch> touches;
    int changed = 0;
};

// The keys a desktop reports, by the platform's own names: what a key
// means is for its user (the window's controls tilt and shake with some;
// the game binds the others to its actions).
enum DesktopKey {
    kKeyA, kKeyB, kKeyC, kKeyD, kKeyE, kKeyF, kKeyG, kKeyH, kKeyI, kKeyJ, kKeyK, kKeyL, kKeyM,
    kKeyN, kKeyO, kKeyP, kKeyQ, kKeyR, kKeyS, kKeyT, kKeyU, kKeyV, kKeyW, kKeyX, kKeyY, kKeyZ,
    kKey0, kKey1, kKey2, kKey3, kKey4, kKey5, kKey6, kKey7, kKey8, kKey9,
    kKeyEscape, kKeyTab, kKeyEnter, kKeyBackspace, kKeySpace,
    kKeyUp, kKeyDown, kKeyLeft, kKeyRight,
    kKeyLeftShift, kKeyRightShift, kKeyLeftCtrl, kKeyRightCtrl, kKeyLeftAlt, kKeyRightAlt,
    kKeyF1, kKeyF2, kKeyF3, kKeyF4, kKeyF5, kKeyF6, kKeyF7, kKeyF8, kKeyF9, kKeyF10, kKeyF11, kKeyF12,
    kDesktopKeyCount
};

// A key's name ("E", "7", "Escape", "LeftShift", "F1"); null for a value
// that is no key.
const char *DesktopKeyName(DesktopKey key);
// The key of that name (as DesktopKeyName gives it, letters in either
// case); false, key untouched, for a name that is no key.
bool DesktopKeyFromName(const std::string &name, DesktopKey &key);
// What the player reads on the key's cap: the name, but one word for both
// keys of a pair ("Shift", "Ctrl", "Alt"); "" for a value that is no key.
std::string DesktopKeyLabel(DesktopKey key);

// How far the look reaches, as the tilt angles (radians, the arcsine of a
// sample's x and y) that take the aim to the screen's edges: centre +- reach.
struct ShellAimWindow {
    double centreX = 0.0;
    double centreY = 0.0;
    double reach = 0.3490659;
};

// What the platform calls on its user-interface thread.
class ShellDelegate {
public:
    virtual ~ShellDelegate() {}
    virtual void ApplicationDidFinishLaunching() = 0;
    virtual void ApplicationWillResignActive() = 0;
    virtual void ApplicationDidBecomeActive() = 0;
    virtual void ApplicationDidReceiveMemoryWarning() = 0;
    virtual void ApplicationWillTerminate() = 0;
    // One tilt sample in units of gravity along the device's axes.
    virtual void Accelerometer(double x, double y, double z) = 0;
    // A tilt the desktop's keys or mouse set, in the same units: exact, not
    // a sensor's reading, so it is taken without the sensor's smoothing.
    virtual void ExactTilt(double x, double y, double z) { Accelerometer(x, y, z); }
    virtual void Touches(ShellTouchCall call, const ShellTouchEvent &event) = 0;
    // A key went down or up; a key held down is not repeated.
    virtual void Key(DesktopKey, bool down) {}
    // True once the game thread has ended.
    virtual bool GameThreadFinished() const = 0;
    // The look's reach as the game last saw it. User-interface thread.
    virtual ShellAimWindow AimWindow() { return ShellAimWindow(); }
};

// What the shell asks of the platform: the drawing surface, the tilt source,
// the idle timer and the status bar, and the user-interface thread's loop.
class ShellPlatform {
public:
    virtual ~ShellPlatform() {}
    virtual GfxSurface *Surface() = 0;
    // Tilt samples go to delegate every interval seconds from now on; a null
    // delegate stops them. User-interface thread or game thread.
    virtual void SetAccelerometerDelegate(ShellDelegate *delegate, double intervalSeconds) = 0;
    virtual void SetIdleTimerDisabled(bool) {}
    virtual void SetStatusBarOrientation(int) {}
    // Whether the launch may skip the framework's pause (no one watches).
    virtual bool SkipLaunchPause() const { return false; }
    // A window keeps one landscape side: neither the saved side nor the tilt
    // turns it, so the aim never flips.
    virtual bool FixedLandscape() const { return false; }
    // Called on the game thread at the start of every loop pass; a driver
    // that runs the loop in lock-step holds the thread here.
    virtual void BeforeGamePass() {}
    // Asked on the game thread after BeforeGamePass: whether the pass draws
    // its frame. A driver that looks at only some frames lets the others'
    // simulation run undrawn.
    virtual bool DrawsGamePass() const { return true; }
    // A window keeps its last picture: a still game need not draw it again
    // until the window asks (TakeRedrawRequest: shown, uncovered, resized;
    // game thread, clears the request).
    virtual bool SkipsStillFrames() const { return false; }
    virtual bool TakeRedrawRequest() { return false; }
    // Runs the user-interface thread until the application terminates;
    // answers the process's exit status.
    virtual int Run(ShellDelegate &delegate) = 0;
};
