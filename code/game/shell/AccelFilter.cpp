#include "code/game/shell/AccelFilter.h"

#include <algorithm>
#include <cmath>

namespace {

const float kHalfPi = 1.5707964f;
// The neutral pose stays within this of level (about 57 degrees), so the
// look's whole reach (a fifth of a right angle at the lowest cursor speed)
// lies within the device's range on either side. Calibrated again and
// again with the aim at the edge of the look (every level start and every
// checkpoint after a death, aiming low at what struck), the neutral would
// otherwise creep to the end of the range and the aim could no longer pass
// the middle of the screen on that side.
const float kMaxNeutral = 1.0f;

struct LowPass {
    float value = 0.0f;
    float threshold = 0.0001f;
    float limit = kHalfPi;

    // Changes smaller than the threshold are jitter: the output holds still.
    void Step(float v) {
        if (std::fabs(v - value) < threshold) return;
        Set(v * 0.0625f + value * 0.9375f);
    }

    void Set(float v) {
        value = v;
        if (value > limit) value = limit;
        if (value < -limit) value = -limit;
    }
};

struct FilterState {
    float neutralX = 0.0f;
    float neutralY = 0.0f;
    float lastX = 0.0f, lastY = 0.0f, lastZ = 0.0f;
    LowPass filterX;
    LowPass filterY;
    bool invertLook = false;
};

FilterState sFilter;

float ClampedAsin(float v) {
    // NaN compares false both ways and would pass through; treat it as level.
    if (!(v == v)) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    if (v < -1.0f) v = -1.0f;
    return std::asin(v);
}

}  // namespace

bool AccelTransformAndFilter(float &x, float &y, float &z, float &outX, float &outY, bool smooth) {
    sFilter.lastX = x;
    sFilter.lastY = y;
    sFilter.lastZ = z;
    float a = ClampedAsin(x) - sFilter.neutralX;
    if (sFilter.invertLook) a = -a;
    if (z >= 0.0f) a = -a;
    const float b = ClampedAsin(y) - sFilter.neutralY;
    if (smooth) {
        sFilter.filterX.Step(a);
        sFilter.filterY.Step(b);
    } else {
        sFilter.filterX.Set(a);
        sFilter.filterY.Set(b);
    }
    outX = sFilter.filterX.value;
    outY = sFilter.filterY.value;
    return true;
}

bool AccelCalibrate() {
    const auto neutral = [](float last) { return std::max(-kMaxNeutral, std::min(kMaxNeutral, ClampedAsin(last))); };
    sFilter.neutralX = neutral(sFilter.lastX);
    sFilter.neutralY = neutral(sFilter.lastY);
    sFilter.filterX.value = 0.0f;
    sFilter.filterY.value = 0.0f;
    return true;
}

bool AccelCanCalibrate() { return true; }

void AccelNeutral(float &x, float &y) {
    x = sFilter.neutralX;
    y = sFilter.neutralY;
}

void AccelSetInvertLook(bool invert) { sFilter.invertLook = invert; }

void AccelResetFilter() { sFilter = FilterState(); }
