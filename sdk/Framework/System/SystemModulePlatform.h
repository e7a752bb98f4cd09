#pragma once
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

#include "System/SystemModule.h"

// Debug output, the monotonic clock, sleeping and the process environment.
class SystemModulePlatform : public SystemModule {
public:
    // Makes the platform's module and stores it in gPlatform (replacing any
    // earlier one); answers whether gPlatform holds a module.
    static bool Create();

    // printf-style warnings and errors, and trace lines. They add nothing to
    // the text; both discard it in the shipped configuration.
    virtual void DebugError(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void DebugPrint(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;

    virtual void SetEnv(const std::string &name, const std::string &value, bool overwrite) = 0;
    // False, and out untouched, when the variable is not set.
    virtual bool GetEnv(const std::string &name, std::string &out) = 0;

    virtual uint64_t GetSystemClockTicks() const = 0;
    virtual double SystemClockTicksToMilliseconds(uint64_t ticks) const = 0;
    // Truncated toward zero.
    virtual uint64_t MillisecondsToSystemClockTicks(double ms) const = 0;
    virtual void SleepMs(unsigned long ms) const = 0;
};

extern boost::shared_ptr<SystemModulePlatform> gPlatform;

// The text the string table gives for key, or key itself when it has none.
std::string GetLocalizedStringForKey(const std::string &key);
