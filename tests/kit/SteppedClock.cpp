/*
 * Installs itself as the desktop clock source and puts the former source back when destroyed, so
 * nested clocks must end in reverse order.
 */
#include "kit/SteppedClock.h"

namespace testkit {

SteppedClock::SteppedClock(uint64_t startTicks) : mTicks(startTicks) { mPrevious = SetDesktopClockSource(this); }

SteppedClock::~SteppedClock() { SetDesktopClockSource(mPrevious); }

void SteppedClock::SleepMs(unsigned long ms) {
    mSleptMs += double(ms);
    StepMs(double(ms));
}

// The cast drops any fraction of a tick.
void SteppedClock::StepMs(double ms) { mTicks += uint64_t(ms / kDesktopMsPerTick); }

}  // namespace testkit
