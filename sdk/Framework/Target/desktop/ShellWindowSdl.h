#pragma once
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "Target/desktop/GfxWindowSdl.h"
#include "Target/desktop/ShellPlatform.h"

union SDL_Event;

// The shell on a desktop window: the landscape picture scaled to the window
// and upright for either rotation; the mouse's left button and touch-screen
// fingers as touches; the arrow keys (or dragging with the right button) as
// tilt samples every 0.02 seconds and the space bar as a shake; focus loss
// and gain as resign and become active; closing the window as termination.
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
    int Run(ShellDelegate &delegate) override;

    // Where a point of the window (in window coordinates) falls on the
    // 480 x 320 landscape screen, for a window of width x height.
    static void WindowToScreen(float wx, float wy, int width, int height, float &sx, float &sy);

private:
    // One event: returns false when it asks the application to end.
    bool Handle(ShellDelegate &delegate, const SDL_Event &event);
    void TouchChanged(ShellDelegate &delegate, int64_t id, float sx, float sy, int phase);
    void SendTiltSample(uint64_t nowMs);

    GfxWindowSdl mWindow;
    std::atomic<ShellDelegate *> mAccelDelegate{nullptr};
    std::atomic<int> mAccelIntervalMs{20};
    // The touches of the view in the order they began: id and last screen point.
    std::vector<std::pair<int64_t, ShellTouch>> mTouches;
    bool mMouseDown = false;
    bool mRightDrag = false;
    float mDragStartX = 0, mDragStartY = 0;
    float mDragTiltX = 0, mDragTiltY = 0;
    bool mKeyUp = false, mKeyDown = false, mKeyLeft = false, mKeyRight = false;
    bool mShakePending = false;
    uint64_t mNextSampleMs = 0;
};
