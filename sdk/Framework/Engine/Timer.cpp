/*
 * Times a scope by reading the platform clock at construction and logging the difference at
 * destruction.
 */
#include "Engine/Timer.h"

#include <cstdio>

#include "System/SystemModulePlatform.h"
#include "Util/Log.h"

namespace {
double NowMsec() { return gPlatform ? gPlatform->SystemClockTicksToMilliseconds(gPlatform->GetSystemClockTicks()) : 0.0; }
}  // namespace

// Only the pointer is kept, so the text must outlive the timer; a null name logs nothing.
ScopedTimer::ScopedTimer(const char *name_) : name(name_), startMsec(NowMsec()) {}

ScopedTimer::~ScopedTimer() {
    if (name) LogTrace("%s took %.1f ms\n", name, NowMsec() - startMsec);
}
