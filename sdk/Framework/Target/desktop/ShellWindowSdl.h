#pragma once
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "Target/desktop/DesktopControls.h"
#include "Target/desktop/GfxWindowSdl.h"
#include "Target/desktop/ShellPlatform.h"

union SDL_Event;

// The shell on a desktop window: the landscape picture scaled to the window,
// which keeps one landscape side; the mouse's left button and touch-screen
// fingers as touches; the arrow keys (or moving the mouse with the right
// button held) as a tilt sent every 0.02 seconds, the space bar as a shake,
// and every key it knows told to the delegate (DesktopKeyForSdl); focus
// loss and gain as resign and become active; closing the window as
// termination.
class ShellWindowSdl : public ShellPlatform {
public:
    ShellWindowSdl() = default;
    ~ShellWindowSdl() override;

    // Opens the window; prints the reason and answers false when it cannot.
    bool Open(int width = 960, int height = 640);
    void Close();
    GfxWindowSdl &Window() { return mWindow; }

    GfxSurface *Surface() override { return &mWindow; }
    void SetAccelerometerDelegate(ShellDelegate *delegate, double intervalSeconds) override;
    bool FixedLandscape() const override { return true; }
    // The launch pause holds a phone's launch picture; a desktop window has
    // none to hold, and the pause only kept the player from the game.
    bool SkipLaunchPause() const override { return true; }
    bool SkipsStillFrames() const override { return true; }
    bool TakeRedrawRequest() override { return mRedrawRequested.exchange(false); }
    int Run(ShellDelegate &delegate) override;

    // The desktop key an SDL key is; false for a key the desktop leaves alone.
    static bool DesktopKeyForSdl(int sdlKey, DesktopKey &key);

    // Where a point of the window (in window coordinates) falls on the
    // 480 x 320 landscape screen, for a window of width x height.
    static void WindowToScreen(float wx, float wy, int width, int height, float &sx, float &sy);

private:
    // One event: returns false when it asks the application to end.
    bool Handle(ShellDelegate &delegate, const SDL_Event &event);
    void SendTiltSample(ShellDelegate &delegate, uint64_t nowMs);

    GfxWindowSdl mWindow;
    std::atomic<ShellDelegate *> mAccelDelegate{nullptr};
    std::atomic<int> mAccelIntervalMs{20};
    std::atomic<bool> mRedrawRequested{false};
    DesktopControls mControls;
    bool mMouseDown = false;
    bool mRightDrag = false;
    uint64_t mNextSampleMs = 0;
    uint64_t mLastSampleMs = 0;
};
