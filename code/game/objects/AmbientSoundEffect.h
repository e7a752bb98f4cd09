#pragma once
#include <boost/shared_ptr.hpp>
#include <string>

#include "Game/GameObject.h"

class SoundInstance;

// Plays one audio event ("soundbank") at a fixed point from its first tick.
// "DisableSound"/"EnableSound" and the tick switch pause and resume the same
// sound; it stops when the object goes.
class AmbientSoundEffect : public GameObject {
public:
    explicit AmbientSoundEffect(Properties &props);
    ~AmbientSoundEffect() override;

    void OnFrameTick() override;
    void OnTickDisabled() override { StopSound(); }

    // Starts the sound the first time, resumes it afterwards.
    void StartSound();
    // Pauses, never stops: a later start resumes it.
    void StopSound();

    void MSG_EnableSound(Properties &payload) { soundOn = true; }
    void MSG_DisableSound(Properties &payload) { soundOn = false; }

    // Made once, kept for the object's life.
    boost::shared_ptr<SoundInstance> sound;
    bool playing;
    // The script's wish; takes effect on the next tick.
    bool soundOn;
    std::string soundName;
};
