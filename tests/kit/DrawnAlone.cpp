/*
 * Finds which screen points a draw function changes. A Grid first records the 2-D pass's
 * projection and viewport, the frame is cleared to the key colour, the draw runs, and ReadChanged
 * marks the points that no longer show the key. DrawnInOverlay differs only in running the draw
 * inside the 2-D pass. ScreenMask's methods then count, compare or bound the marked points.
 */
#include "kit/DrawnAlone.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdlib>

#include "code/game/level/OrthoPass.h"

namespace testkit {

namespace {

// Magenta: no picture of the game is drawn in it.
const GLfloat kKey[4] = {1.0f, 0.0f, 1.0f, 1.0f};
const int kTolerance = 8;

// Where each screen point lies on the frame buffer, from the 2-D pass's own
// projection (turned as the display is).
struct Grid {
    GLfloat projection[16];
    GLint viewport[4];

    Grid() {
        OrthoBegin();
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        OrthoEnd();
        glMatrixMode(GL_MODELVIEW);
    }
    // The frame buffer's pixel under the middle of screen point (x, y); false off it.
    bool Pixel(int x, int y, int &fx, int &fy) const {
        const float px = float(x) + 0.5f, py = float(y) + 0.5f;
        float clip[4];
        // The matrix is stored by columns; the third is left out because z is 0.
        for (int r = 0; r < 4; ++r) clip[r] = projection[r] * px + projection[4 + r] * py + projection[12 + r];
        if (clip[3] == 0.0f) return false;
        // Maps -1..1 onto the viewport: with a width of 960 starting at 0, a clip x of 0 lands on
        // pixel 480.
        fx = viewport[0] + int((clip[0] / clip[3] + 1.0f) * 0.5f * float(viewport[2]));
        fy = viewport[1] + int((clip[1] / clip[3] + 1.0f) * 0.5f * float(viewport[3]));
        return fx >= viewport[0] && fy >= viewport[1] && fx < viewport[0] + viewport[2] &&
               fy < viewport[1] + viewport[3];
    }
};

ScreenMask ReadChanged(const Grid &grid) {
    const int w = grid.viewport[2], h = grid.viewport[3];
    FrameBytes rgba(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(grid.viewport[0], grid.viewport[1], w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Where each point lies, worked out again only when the projection or
    // the viewport changes: every mask of a pass shares it.
    thread_local std::vector<float> lastGrid;
    thread_local std::vector<int> offsetOf;
    std::vector<float> key(grid.projection, grid.projection + 16);
    for (int i = 0; i < 4; ++i) key.push_back(float(grid.viewport[i]));
    if (key != lastGrid) {
        lastGrid = key;
        // Points that fall off the viewport keep -1 and stay unmarked in the mask.
        offsetOf.assign(size_t(ScreenMask::kWidth) * ScreenMask::kHeight, -1);
        for (int y = 0; y < ScreenMask::kHeight; ++y)
            for (int x = 0; x < ScreenMask::kWidth; ++x) {
                int fx = 0, fy = 0;
                if (!grid.Pixel(x, y, fx, fy)) continue;
                // Byte offset of the pixel, counted from the viewport's corner: with w at 480, the
                // pixel 2 across and 1 up starts at (480 + 2) * 4 = 1928.
                offsetOf[size_t(y) * ScreenMask::kWidth + x] =
                    int((size_t(fy - grid.viewport[1]) * size_t(w) + size_t(fx - grid.viewport[0])) * 4);
            }
    }
    ScreenMask mask;
    for (size_t i = 0; i < offsetOf.size(); ++i) {
        if (offsetOf[i] < 0) continue;
        const uint8_t *p = &rgba[size_t(offsetOf[i])];
        // One channel beyond the tolerance marks the point: (250, 5, 255) still passes for the
        // key, (240, 0, 255) is 15 off and counts as drawn.
        mask.on[i] = std::abs(p[0] - 255) > kTolerance || p[1] > kTolerance || std::abs(p[2] - 255) > kTolerance;
    }
    return mask;
}

void ClearToKey() {
    glClearColor(kKey[0], kKey[1], kKey[2], kKey[3]);
    // glClear obeys the depth mask, so with depth writes left off the old depths would stay and
    // could hide the draw.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

int ScreenMask::Count() const { return int(std::count(on.begin(), on.end(), 1)); }

int ScreenMask::Overlap(const ScreenMask &other) const {
    int both = 0;
    for (size_t i = 0; i < on.size(); ++i) both += on[i] && other.on[i];
    return both;
}

ScreenMask::Box ScreenMask::Bounds() const {
    Box box;
    bool any = false;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!on[size_t(y) * kWidth + x]) continue;
            // Starting from the first point keeps the default zeros out of the minimum; a lone
            // point at (3, 5) gives 3, 5, 4, 6.
            if (!any) box = Box{x, y, x + 1, y + 1};
            any = true;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x + 1);
            box.y1 = std::max(box.y1, y + 1);
        }
    return box;
}

ScreenMask DrawnAlone(const std::function<void()> &draw) {
    const Grid grid;
    ClearToKey();
    draw();
    return ReadChanged(grid);
}

ScreenMask DrawnInOverlay(const std::function<void()> &draw) {
    const Grid grid;
    ClearToKey();
    OrthoBegin();
    draw();
    OrthoEnd();
    glMatrixMode(GL_MODELVIEW);
    return ReadChanged(grid);
}

}  // namespace testkit
