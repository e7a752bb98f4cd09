#pragma once
#include <cstdint>

#include "Target/desktop/DesktopClock.h"

namespace testkit {

// Replaces the platform's clock while it lives: time moves only by Step and
// by sleeping, which advances it instead of waiting.
class SteppedClock : public DesktopClockSource {
public:
    explicit SteppedClock(uint64_t startTicks = 1000000000ull);
    ~SteppedClock() override;
    SteppedClock(const SteppedClock &) = delete;
    SteppedClock &operator=(const SteppedClock &) = delete;

    uint64_t Ticks() override { return mTicks; }
    void SleepMs(unsigned long ms) override;

    void StepMs(double ms);
    void StepTicks(uint64_t ticks) { mTicks += ticks; }
    // Total milliseconds slept through the platform.
    double SleptMs() const { return mSleptMs; }

private:
    DesktopClockSource *mPrevious;
    uint64_t mTicks;
    double mSleptMs = 0;
};

}  // namespace testkit
