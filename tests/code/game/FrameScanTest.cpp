// The scan every headless ride's frames go through: a thin bright column
// down the screen is found, the picture's own edges are not.
#include "kit/FrameScan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Against kDark, kPaleGrey is over 90 brighter in each channel and must be found, while kDimGrey
// is at most 34 brighter and must not.
const Rgb kDark{66, 69, 74}, kWhite{255, 255, 255}, kPaleGrey{165, 162, 165}, kRed{255, 0, 0}, kGrey{115, 117, 123},
    kDimGrey{100, 100, 100};

HeadlessFrame Filled(Rgb colour, int w = 480, int h = 320) {
    HeadlessFrame frame;
    frame.width = w;
    frame.height = h;
    frame.rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < frame.rgba.size(); i += 4) {
        frame.rgba[i] = colour.r;
        frame.rgba[i + 1] = colour.g;
        frame.rgba[i + 2] = colour.b;
        frame.rgba[i + 3] = 255;
    }
    return frame;
}

// Columns x .. x + width - 1, rows top .. bottom - 1.
void Paint(HeadlessFrame &frame, int x, int width, int top, int bottom, Rgb colour) {
    // An empty range (width 0, or top equal to bottom) paints nothing, which the table's "nothing"
    // row and its unhidden lines rely on. Nothing is clipped, so a range that isn't empty must lie
    // inside the frame.
    for (int y = top; y < bottom; ++y)
        for (int c = x; c < x + width; ++c) {
            // Rows lie one after another at four bytes a pixel: x 272 in row 1 of a 480-wide frame
            // starts at byte (480 + 272) * 4 = 3008. Alpha keeps the 255 set by Filled.
            uint8_t *p = &frame.rgba[(size_t(y) * frame.width + c) * 4];
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
}

TEST(FrameScan, AThinBrightColumnAcrossTheScreenIsFoundAndThePicturesOwnEdgesAreNot) {
    struct Case {
        const char *what;
        Rgb background;
        int x, width, top, bottom;
        Rgb line;
        bool found;
        // Rows where something bright lies over the line, hiding it (0, 0: none).
        int hiddenTop = 0, hiddenBottom = 0;
    };
    // The hidden rows set the share covered: 120 to 184 is 64 of 320, a fifth, and 80 to 240 is
    // 160, half.
    const Case cases[] = {
        {"a white line one pixel wide, top to bottom", kDark, 272, 1, 0, 320, kWhite, true},
        {"a pale translucent line three pixels wide", kDark, 271, 3, 0, 320, kPaleGrey, true},
        {"a red line on grey", kGrey, 300, 2, 0, 320, kRed, true},
        {"a white line hidden for a fifth of its length", kDark, 100, 1, 0, 320, kWhite, true, 120, 184},
        {"a white line hidden for half its length", kDark, 100, 1, 0, 320, kWhite, false, 80, 240},
        {"a band four pixels wide", kDark, 272, 4, 0, 320, kWhite, false},
        {"a line down the top half only", kDark, 272, 1, 0, 160, kWhite, false},
        {"a window's border, stopping short of the top and bottom", kDark, 398, 3, 22, 298, kRed, false},
        {"a dim line", kDark, 272, 1, 0, 320, kDimGrey, false},
        {"a white line along the frame's edge", kDark, 0, 2, 0, 320, kWhite, false},
        {"nothing", kDark, 10, 0, 0, 0, kWhite, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessFrame frame = Filled(c.background);
        Paint(frame, c.x, c.width, c.top, c.bottom, c.line);
        // Painted after the line so that it covers it: for x 100, columns 90 to 109 turn white and
        // the line no longer stands out there. A row that hides something needs x of at least 10.
        Paint(frame, c.x - 10, 20, c.hiddenTop, c.hiddenBottom, kWhite);
        const std::string found = testkit::ThinBrightColumn(frame);
        EXPECT_EQ(!found.empty(), c.found) << found;
        if (c.found) {
            // The report must name the line's leftmost column, so the three-pixel line is expected
            // at x 271.
            EXPECT_NE(found.find("at x " + std::to_string(c.x)), std::string::npos) << found;
        }
    }
}

}  // namespace
