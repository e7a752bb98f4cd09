#pragma once
#include "System/SystemModulePlatform.h"

// The platform module over the desktop layer: its clock (nanosecond ticks,
// replaceable by tests), its sleep and its two debug outputs.
class SystemModulePlatformDesktop : public SystemModulePlatform {
public:
    SystemModulePlatformDesktop();
    ~SystemModulePlatformDesktop() override;

    void Tick() override {}
    void DebugError(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    void DebugPrint(const char *format, ...) override __attribute__((format(printf, 2, 3)));
    void SetEnv(const std::string &name, const std::string &value, bool overwrite) override;
    bool GetEnv(const std::string &name, std::string &out) override;
    uint64_t GetSystemClockTicks() const override;
    double SystemClockTicksToMilliseconds(uint64_t ticks) const override;
    uint64_t MillisecondsToSystemClockTicks(double ms) const override;
    void SleepMs(unsigned long ms) const override;

protected:
    // Milliseconds per clock tick, fixed at construction.
    double mMsPerTick;
};
