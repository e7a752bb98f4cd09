#pragma once
#include <boost/shared_ptr.hpp>

#include "Math/Vector3.h"
#include "System/SystemModule.h"

// A handle on one started sound. Dropping the handle does not stop it.
class SoundInstance {
public:
    virtual ~SoundInstance() {}
    // Immediate: at once; otherwise the sound ends as designed (a short fade).
    virtual void Stop(bool immediate) = 0;
    // True when there is no sound or none of its channels plays any more.
    virtual bool IsFinished() const = 0;
    virtual void Pause() = 0;
    virtual void Unpause() = 0;
};

// The sound service. The application loop ticks it once per pass that ticks;
// the audio operations come with the module that plays sound.
class SystemModuleSound : public SystemModule {
public:
    bool IsValid() const { return mValid; }
    // Starts the event once at a fixed point, with a handle on it; empty
    // without a module that plays sound.
    virtual boost::shared_ptr<SoundInstance> PlaySoundEx(const char *name, const Vector3 &position) {
        return boost::shared_ptr<SoundInstance>();
    }
};

// Empty until a sound module is made.
extern boost::shared_ptr<SystemModuleSound> gSound;
