#pragma once
#include <boost/shared_ptr.hpp>

#include "System/SystemModule.h"

// The sound service. The application loop ticks it once per pass that ticks;
// the audio operations come with the module that plays sound.
class SystemModuleSound : public SystemModule {
public:
    bool IsValid() const { return mValid; }
    // Starts the audio event once, at no position; null or empty plays nothing.
    virtual void PlaySound(const char *name) {}
};

// Empty until a sound module is made.
extern boost::shared_ptr<SystemModuleSound> gSound;
