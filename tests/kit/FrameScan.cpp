#include "kit/FrameScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace testkit {

namespace {

// A line's pixels are at least this bright (0..255), and the pixels that
// close it on either side at least this much darker than it.
const int kBright = 128;
const int kEdgeDrop = 40;
const int kWidest = 3;
// Share of the rows a column must be a thin bright line in; and it must
// reach this near the frame's top and bottom edges (a menu window's border
// stops short of them).
const double kMostOfTheHeight = 0.7;
const double kEdgeReach = 0.04;

// Bright in any colour: a red line on grey is as much a line as a white one.
int Brightness(const uint8_t *p) { return std::max(p[0], std::max(p[1], p[2])); }

}  // namespace

std::string ThinBrightColumn(const HeadlessFrame &frame) {
    const int w = frame.width, h = frame.height;
    if (w < 3 || h < 1 || frame.rgba.size() != size_t(w) * size_t(h) * 4) return std::string();
    const size_t columns = static_cast<size_t>(w);
    // Per column: the rows it is a thin bright line in, the first and the last.
    std::vector<int> rowsThin(columns, 0), top(columns, h), bottom(columns, -1);
    std::vector<int> level(columns);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) level[size_t(x)] = Brightness(&frame.rgba[(size_t(y) * w + x) * 4]);
        for (int x = 1; x < w - 1; ++x) {
            const int v = level[size_t(x)];
            if (v < kBright) continue;
            // The nearest clearly darker pixel on each side; the line is what
            // lies between them. A line that reaches the frame's edge has no
            // second side.
            int left = x - 1, right = x + 1;
            while (left >= 0 && x - left <= kWidest && level[size_t(left)] > v - kEdgeDrop) --left;
            while (right < w && right - x <= kWidest && level[size_t(right)] > v - kEdgeDrop) ++right;
            if (left < 0 || right >= w || right - left - 1 > kWidest) continue;
            ++rowsThin[size_t(x)];
            top[size_t(x)] = std::min(top[size_t(x)], y);
            bottom[size_t(x)] = y;
        }
    }
    for (int x = 0; x < w; ++x)
        if (rowsThin[size_t(x)] >= kMostOfTheHeight * h && top[size_t(x)] < kEdgeReach * h &&
            bottom[size_t(x)] >= (1.0 - kEdgeReach) * h) {
            std::ostringstream out;
            out << "a thin bright column at x " << x << " of " << w << ", down " << rowsThin[size_t(x)] << " of "
                << h << " rows";
            return out.str();
        }
    return std::string();
}

void FrameScan::Watch(ShellHeadless &shell) {
    std::shared_ptr<Seen> seen = mSeen;
    shell.SetFrameHook([seen](const HeadlessFrame &frame) {
        const std::string fault = ThinBrightColumn(frame);
        std::lock_guard<std::mutex> lock(seen->mutex);
        if (fault.empty() || !seen->fault.empty()) return;
        seen->fault = fault;
        seen->first = frame;
    });
}

void FrameScan::ExpectClean() const {
    std::lock_guard<std::mutex> lock(mSeen->mutex);
    if (mSeen->fault.empty()) return;
    const std::string file = "frame-scan-" + std::to_string(mSeen->first.pass) + ".png";
    WriteFramePng(file, mSeen->first);
    ADD_FAILURE() << "the frame of pass " << mSeen->first.pass << " shows " << mSeen->fault << " (written as "
                  << file << ")";
}

}  // namespace testkit
