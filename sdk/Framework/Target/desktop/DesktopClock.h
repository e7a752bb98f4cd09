#pragma once
#include <cstdint>

// The monotonic clock and the sleep behind the platform module. Ticks are
// nanoseconds, so one tick is kDesktopMsPerTick milliseconds.
constexpr double kDesktopMsPerTick = 0.000001;

// Where the clock reads and sleeps go. The real source is the system's
// monotonic clock; a test installs its own to step time by hand.
class DesktopClockSource {
public:
    virtual ~DesktopClockSource() {}
    virtual uint64_t Ticks() = 0;
    virtual void SleepMs(unsigned long ms) = 0;
};

uint64_t DesktopClockTicks();
void DesktopSleepMs(unsigned long ms);

// Installs a replacement source (null restores the system's clock) and
// returns the one installed before. The caller keeps ownership.
DesktopClockSource *SetDesktopClockSource(DesktopClockSource *source);
// Whether a replacement source is installed, so time is not the system's.
bool DesktopClockReplaced();
