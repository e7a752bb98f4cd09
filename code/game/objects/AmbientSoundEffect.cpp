/*
 * Keeps one sound in step with what the script wants. Messages change only soundOn; the next tick
 * acts on it through StartSound or StopSound, which return early when nothing has to change.
 */
#include "code/game/objects/AmbientSoundEffect.h"

#include "System/SystemModuleSound.h"

AmbientSoundEffect::AmbientSoundEffect(Properties &props)
    : GameObject(props), playing(false), soundOn(true) {
    HandleMessage("EnableSound", fastdelegate::MakeDelegate(this, &AmbientSoundEffect::MSG_EnableSound));
    HandleMessage("DisableSound", fastdelegate::MakeDelegate(this, &AmbientSoundEffect::MSG_DisableSound));
    properties.GetRequired<std::string>("soundbank", soundName);
}

AmbientSoundEffect::~AmbientSoundEffect() {
    // No instance exists if the object goes before its first successful start.
    if (sound) sound->Stop(false);
}

void AmbientSoundEffect::StartSound() {
    if (playing) return;
    // Where the object is now; the sound does not follow it later.
    if (!sound && gSound) sound = gSound->PlaySoundEx(soundName.c_str(), transform.position);
    // No instance: try again next tick.
    if (!sound) return;
    // Reached with a new instance as well as a paused one.
    sound->Unpause();
    playing = true;
}

void AmbientSoundEffect::StopSound() {
    if (!playing || !sound) return;
    sound->Pause();
    playing = false;
}

void AmbientSoundEffect::OnFrameTick() {
    if (soundOn)
        StartSound();
    else
        StopSound();
}
