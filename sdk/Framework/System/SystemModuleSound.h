#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>

#include "Math/Vector3.h"
#include "System/SystemModule.h"

class GameObject;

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

// The sound service. Sounds are events named by a path below the event
// project ("Player/Pain"); the module puts the project's name in front.
// Names that are null or empty play nothing.
class SystemModuleSound : public SystemModule {
public:
    // Makes the platform's sound module and stores it in gSound; answers
    // whether gSound holds a module.
    static bool Create();

    // Where a world object is, for sounds that follow it; the object layer
    // installs it.
    typedef Vector3 (*ObjectPositionFn)(const GameObject &object);
    static void SetObjectPositionFn(ObjectPositionFn fn) { sObjectPosition = fn; }
    static ObjectPositionFn GetObjectPositionFn() { return sObjectPosition; }

    virtual bool IsValid() = 0;
    // Hands the sound banks over and loads the event project.
    virtual void LoadPersistentData() = 0;
    virtual void SetListenerPos(const Vector3 &position, const Vector3 &forward, const Vector3 &up) = 0;
    virtual void PauseCategory(const char *name) = 0;
    virtual void UnpauseCategory(const char *name) = 0;
    // Stops every event of "master", then the background track.
    virtual void StopEverything() = 0;
    virtual void PlaySound(const char *name) = 0;
    virtual void PlaySound(const char *name, const Vector3 &position) = 0;
    // Follows the object while it lives; plays on where it was last seen.
    virtual void PlaySound(const char *name, boost::weak_ptr<GameObject> object) = 0;
    // As PlaySound, with a handle on the sound. With the kit present the
    // handle always exists (on no sound when none could be had).
    virtual boost::shared_ptr<SoundInstance> PlaySoundEx(const char *name) = 0;
    virtual boost::shared_ptr<SoundInstance> PlaySoundEx(const char *name, const Vector3 &position) = 0;
    virtual boost::shared_ptr<SoundInstance> PlaySoundEx(const char *name, boost::weak_ptr<GameObject> object) = 0;
    // One track at a time, each starting at full volume; the volume
    // arguments of Start and Queue are not used. Start replaces the track at
    // once (and forgets a queued one).
    virtual void StartBackgroundTrack(const std::string &name, float volume) = 0;
    // The track that follows: the playing one plays its pass to the end and
    // this one starts then (at once when none plays). A later queue replaces
    // an earlier; queueing the playing track keeps it going.
    virtual void QueueBackgroundTrack(const std::string &name, float volume) = 0;
    // Stops the track and forgets a queued one.
    virtual void StopBackgroundTrack(bool immediate) = 0;
    // Pauses or resumes the whole category "music".
    virtual void PauseBackgroundTrack(bool pause) = 0;
    // The playing track glides to `volume` (0 to 1) over about a second.
    virtual void SetBackgroundTrackVolume(float volume) = 0;
    // Loads or frees the sample data of an event group, or of one event.
    virtual void LoadSound(const char *name) = 0;
    virtual void UnloadSound(const char *name) = 0;

private:
    static ObjectPositionFn sObjectPosition;
};

// Empty until a sound module is made.
extern boost::shared_ptr<SystemModuleSound> gSound;
