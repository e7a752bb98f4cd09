#pragma once
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "System/SystemModuleSound.h"
#include "Target/desktop/AudioKit.h"

// The kit, which holds the banks it reads; handles share it, so a handle
// kept past the module still talks to a live kit.
struct SoundKit {
    std::unique_ptr<audiokit::EventSystem> system;
};

class SoundInstanceDesktop : public SoundInstance {
public:
    SoundInstanceDesktop(const std::shared_ptr<SoundKit> &kit, const audiokit::Event &event)
        : kit(kit), event(event) {}
    void Stop(bool immediate) override;
    bool IsFinished() const override;
    void Pause() override;
    void Unpause() override;

    std::shared_ptr<SoundKit> kit;
    // May be no event.
    audiokit::Event event;
};

// The sound module on our audio event kit, mixing through SDL's audio.
class SystemModuleSoundDesktop : public SystemModuleSound {
public:
    // One sound that follows a world object.
    struct MovingSound {
        boost::weak_ptr<GameObject> object;
        audiokit::Event event;
    };

    // Output: SDL's device (silent when there is none), or none at all: the
    // kit then advances only when rendered (tests).
    explicit SystemModuleSoundDesktop(audiokit::Output output = audiokit::kOutputDevice);
    ~SystemModuleSoundDesktop() override;

    // A module made afterwards never creates the kit.
    static void DisableSound() { sIsSoundDisabled = true; }
    static bool sIsSoundDisabled;

    void Tick() override;
    bool IsValid() override { return mValid; }
    void LoadPersistentData() override;
    void SetListenerPos(const Vector3 &position, const Vector3 &forward, const Vector3 &up) override;
    void PauseCategory(const char *name) override;
    void UnpauseCategory(const char *name) override;
    void StopEverything() override;
    void PlaySound(const char *name) override;
    void PlaySound(const char *name, const Vector3 &position) override;
    void PlaySound(const char *name, boost::weak_ptr<GameObject> object) override;
    boost::shared_ptr<SoundInstance> PlaySoundEx(const char *name) override;
    boost::shared_ptr<SoundInstance> PlaySoundEx(const char *name, const Vector3 &position) override;
    boost::shared_ptr<SoundInstance> PlaySoundEx(const char *name, boost::weak_ptr<GameObject> object) override;
    void StartBackgroundTrack(const std::string &name, float volume) override;
    void QueueBackgroundTrack(const std::string &name, float volume) override;
    void StopBackgroundTrack(bool immediate) override;
    void PauseBackgroundTrack(bool pause) override;
    void SetBackgroundTrackVolume(float volume) override;
    void LoadSound(const char *name) override;
    void UnloadSound(const char *name) override;
    // Mute only; nothing unmutes.
    void MuteCategory(const char *name);

    // Null (no event) for an empty name and for any failure, which is printed.
    audiokit::Event GetEvent(const char *name);
    audiokit::EventCategory *GetCategory(const char *name);
    audiokit::Event PlaySoundDesktop(const char *name, boost::weak_ptr<GameObject> object);
    void TickMovingSounds();
    void MemoryMapSoundBank(const char *bankName);

    // Null without the kit.
    audiokit::EventSystem *Kit() const { return kit ? kit->system.get() : nullptr; }
    audiokit::EventProject *Project() const { return project; }
    const std::list<MovingSound> &MovingSounds() const { return movingSounds; }
    const boost::shared_ptr<SoundInstance> &BackgroundTrack() const { return backgroundTrack; }
    const std::string &QueuedTrack() const { return queuedTrack; }
    // Seconds a volume change of the track takes.
    static constexpr float kTrackGlideSeconds = 1.0f;
    // Seconds a stopped track takes to fade out.
    static constexpr float kTrackFadeSeconds = 0.5f;
    // Tracks stopped and not yet silent; each track's bank is read when it
    // starts and let go once it is silent and no longer asked for.
    size_t LeavingTrackCount() const { return leavingTracks.size(); }

private:
    boost::shared_ptr<SoundInstance> Handle(const audiokit::Event &event);
    // The kit's handle on the background track; no event without a track.
    audiokit::Event TrackEvent() const;
    // A queued track starts once the playing one has ended.
    void TickBackgroundTrack();
    // Frees the data of tracks gone silent that nothing plays or waits for.
    void ReleaseSilentTracks();

    struct LeavingTrack {
        std::string name;
        boost::shared_ptr<SoundInstance> handle;
    };

    std::shared_ptr<SoundKit> kit;
    audiokit::EventProject *project;
    std::list<MovingSound> movingSounds;
    boost::shared_ptr<SoundInstance> backgroundTrack;
    std::string trackName;
    std::string queuedTrack;
    std::vector<LeavingTrack> leavingTracks;
    bool musicEnabled;
    // Reused for every event path.
    std::string eventPath;
};
