/*
 * Puts the platform module on the desktop layer mostly by forwarding: log calls pass their
 * argument lists to LogV, time and sleep go to the desktop clock, the environment to the C
 * library, and localized text to the string table. Create puts the module in gPlatform, which owns
 * it from then on. Ticks and milliseconds convert both ways through one factor, taken at
 * construction, so the two conversions agree with each other.
 */
#include "System/SystemModulePlatformDesktop.h"

#include <cstdarg>
#include <cstdlib>

#include "Target/desktop/DesktopClock.h"
#include "Target/desktop/DesktopStringTable.h"
#include "Util/Log.h"

boost::shared_ptr<SystemModulePlatform> gPlatform;

bool SystemModulePlatform::Create() {
    gPlatform.reset(new SystemModulePlatformDesktop());
    return gPlatform.get() != nullptr;
}

SystemModulePlatformDesktop::SystemModulePlatformDesktop() : mMsPerTick(kDesktopMsPerTick) {
    mCreated = true;
    mValid = true;
}

SystemModulePlatformDesktop::~SystemModulePlatformDesktop() {}

void SystemModulePlatformDesktop::DebugError(const char *format, ...) {
    va_list args;
    va_start(args, format);
    LogV(kLogError, format, args);
    va_end(args);
}

void SystemModulePlatformDesktop::DebugPrint(const char *format, ...) {
    va_list args;
    va_start(args, format);
    LogV(kLogPrint, format, args);
    va_end(args);
}

void SystemModulePlatformDesktop::SetEnv(const std::string &name, const std::string &value, bool overwrite) {
    setenv(name.c_str(), value.c_str(), overwrite ? 1 : 0);
}

bool SystemModulePlatformDesktop::GetEnv(const std::string &name, std::string &out) {
    const char *value = getenv(name.c_str());
    if (!value) return false;
    out = value;
    return true;
}

uint64_t SystemModulePlatformDesktop::GetSystemClockTicks() const { return DesktopClockTicks(); }

double SystemModulePlatformDesktop::SystemClockTicksToMilliseconds(uint64_t ticks) const {
    return double(ticks) * mMsPerTick;
}

uint64_t SystemModulePlatformDesktop::MillisecondsToSystemClockTicks(double ms) const {
    double ticks = ms / mMsPerTick;
    // Negative or not-a-number durations are no time at all.
    if (!(ticks > 0.0)) return 0;
    // The literal rounds to 2^64 as a double. Converting a double that large to uint64_t is
    // undefined, so such a duration, infinity included, becomes the largest tick count.
    if (ticks >= 18446744073709551615.0) return UINT64_MAX;
    return uint64_t(ticks);
}

void SystemModulePlatformDesktop::SleepMs(unsigned long ms) const { DesktopSleepMs(ms); }

std::string GetLocalizedStringForKey(const std::string &key) { return DesktopLocalizedString(key); }
