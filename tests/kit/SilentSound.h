/*
 * Answers the sound module's calls with empty bodies, so code that needs a sound service runs
 * without audio. IsValid says true, so a caller that checks it first still goes on to its play
 * calls, where a derived class can see them. The calls that hand back an instance return a null
 * pointer, so a caller must test it before use.
 */
#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>

#include "Math/Vector3.h"
#include "System/SystemModuleSound.h"

namespace testkit {

// A sound service that does nothing and plays nothing; test doubles derive
// from it and override just what they record.
class SilentSound : public SystemModuleSound {
public:
    void Tick() override {}
    bool IsValid() override { return true; }
    void LoadPersistentData() override {}
    void SetListenerPos(const Vector3 &, const Vector3 &, const Vector3 &) override {}
    void PauseCategory(const char *) override {}
    void UnpauseCategory(const char *) override {}
    void StopEverything() override {}
    // Overriding one of these overloads in a derived class hides the others from calls made
    // through the derived type; calls through SystemModuleSound still reach them.
    void PlaySound(const char *) override {}
    void PlaySound(const char *, const Vector3 &) override {}
    void PlaySound(const char *, boost::weak_ptr<GameObject>) override {}
    boost::shared_ptr<SoundInstance> PlaySoundEx(const char *) override { return {}; }
    boost::shared_ptr<SoundInstance> PlaySoundEx(const char *, const Vector3 &) override { return {}; }
    boost::shared_ptr<SoundInstance> PlaySoundEx(const char *, boost::weak_ptr<GameObject>) override { return {}; }
    void StartBackgroundTrack(const std::string &, float) override {}
    void QueueBackgroundTrack(const std::string &, float) override {}
    void StopBackgroundTrack(bool) override {}
    void PauseBackgroundTrack(bool) override {}
    void SetBackgroundTrackVolume(float) override {}
    void LoadSound(const char *) override {}
    void UnloadSound(const char *) override {}
};

}  // namespace testkit
