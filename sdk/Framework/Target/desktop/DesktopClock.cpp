/*
 * Answers time and sleep requests from the installed source, or from the system while the shared
 * pointer is null.
 */
#include "Target/desktop/DesktopClock.h"

#include <cerrno>
#include <ctime>

namespace {

DesktopClockSource *sClockSource = nullptr;

uint64_t SystemTicks() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

void SystemSleepMs(unsigned long ms) {
    timespec want;
    // 1500 ms becomes 1 s and 500000000 ns, because nanosleep rejects a nanosecond part of a whole
    // second or more.
    want.tv_sec = time_t(ms / 1000);
    want.tv_nsec = long(ms % 1000) * 1000000L;
    timespec left;
    // A signal may cut the sleep short; finish the rest.
    while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

}  // namespace

uint64_t DesktopClockTicks() { return sClockSource ? sClockSource->Ticks() : SystemTicks(); }

void DesktopSleepMs(unsigned long ms) {
    if (sClockSource)
        sClockSource->SleepMs(ms);
    else
        SystemSleepMs(ms);
}

// Passing the returned pointer back in later restores the earlier source.
DesktopClockSource *SetDesktopClockSource(DesktopClockSource *source) {
    DesktopClockSource *previous = sClockSource;
    sClockSource = source;
    return previous;
}

bool DesktopClockReplaced() { return sClockSource != nullptr; }
