// What one thing draws on its own, counted in the frame's pixels: drawn over
// a cleared frame of a colour none of the game's pictures is made of, and
// read back as the pixels it changed, in landscape screen points (480 x 320,
// y down). Things drawn in the world's view (a held gun) and in the 2-D pass
// (a widget, a rectangle of the screen) so meet on one grid.
//
// Call on the game's thread between two passes (kit/EndToEnd.h's
// Recording::onGameThread), where its GL context is current, with the view
// the caller wants set up (for the world, TolvaneGameLevel::Draw): it draws
// into the game's frame buffer, which the next drawn pass clears.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kit/KeptBlocks.h"

namespace testkit {

struct ScreenMask {
    static const int kWidth = 480, kHeight = 320;
    FrameBytes on = FrameBytes(size_t(kWidth) * kHeight, 0);

    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < kWidth && y < kHeight && on[size_t(y) * kWidth + x]; }
    int Count() const;
    // Points both masks hold.
    int Overlap(const ScreenMask &other) const;
    // The box of the points held: x0, y0 inclusive, x1, y1 past the last;
    // all four 0 when none is.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    Box Bounds() const;
};

// The points draw changes on the frame, which is cleared first (colour and
// depth); draw sets up its own state (a world object's OnDraw in the view
// the frame left).
ScreenMask DrawnAlone(const std::function<void()> &draw);
// The same in the game's 2-D pass (OrthoBegin to OrthoEnd), for widgets.
ScreenMask DrawnInOverlay(const std::function<void()> &draw);

}  // namespace testkit
