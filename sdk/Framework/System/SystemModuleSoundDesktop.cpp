#include "System/SystemModuleSoundDesktop.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "System/SystemModuleFile.h"
#include "System/SystemModulePlatform.h"
#include "Util/Log.h"

using namespace audiokit;

bool SystemModuleSoundDesktop::sIsSoundDisabled = false;

namespace {

// The module's lines go to the platform's debug trace, formatted there: a
// name a script gave stays one piece of its line.
void SoundPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
void SoundPrint(const char *format, ...) {
    va_list args;
    va_start(args, format);
    LogV(kLogPrint, format, args);
    va_end(args);
}

// The effects' banks, read at start and kept. Each music track fills a bank
// of its own (the bank maker names them), read when the track starts and let
// go once it has faded out: only what plays is held.
const char *const kBanks[] = {"DoNotCompress.fsb", "Environment.fsb", "Monsters.fsb",
                              "Player.fsb",        "Sentry.fsb",      "Weapons.fsb"};

}  // namespace

bool SystemModuleSound::Create() {
    gSound.reset(new SystemModuleSoundDesktop);
    return bool(gSound);
}


void SoundInstanceDesktop::Stop(bool immediate) {
    if (event) event.Stop(immediate);
}

bool SoundInstanceDesktop::IsFinished() const {
    unsigned state = 0;
    if (!event || event.GetState(state) != kOk) return true;
    return !(state & kStateChannelsActive);
}

void SoundInstanceDesktop::Pause() {
    if (event) event.SetPaused(true);
}

void SoundInstanceDesktop::Unpause() {
    if (event) event.SetPaused(false);
}

SystemModuleSoundDesktop::SystemModuleSoundDesktop(Output output) : project(nullptr), musicEnabled(true) {
    mCreated = true;
    mValid = false;
    if (sIsSoundDisabled) return;
    kit = std::make_shared<SoundKit>();
    kit->system.reset(new EventSystem);
    EventSystem &system = *kit->system;
    // 22050 Hz, 16 bits, up to stereo sources, nearest-sample resampling.
    system.SetSoftwareFormat(22050, 16, 2, 0);
    system.Init(32, kInit3DRightHanded | kInitVirtualVoices, output);
    std::string base = gFile ? gFile->GetBasePath() : std::string();
    mValid = system.SetMediaPath(base.c_str()) == kOk;
}

SystemModuleSoundDesktop::~SystemModuleSoundDesktop() {}

void SystemModuleSoundDesktop::Tick() {
    TickMovingSounds();
    TickBackgroundTrack();
    if (Kit()) Kit()->Update();
}

Event SystemModuleSoundDesktop::GetEvent(const char *name) {
    if (!name || !*name || !Kit()) return Event();
    eventPath = "tolvane/";
    eventPath += name;
    Event event;
    Result result = Kit()->GetEvent(eventPath.c_str(), 0, event);
    if (result == kOk && event) return event;
    // Every instance of the event already sounding is normal play (a burst
    // of the same sound), not a fault: the trace alone says so.
    if (result == kErrEventNoInstance)
        SoundPrint("Event '%s' is at its instance limit (code %i); not started\n", name, int(result));
    else
        SoundPrint("ERROR: Failed to get event '%s' with code %i\n", name, int(result));
    // Whatever the code, the caller gets no event to start.
    return Event();
}

boost::shared_ptr<SoundInstance> SystemModuleSoundDesktop::Handle(const Event &event) {
    return boost::shared_ptr<SoundInstance>(new SoundInstanceDesktop(kit, event));
}

void SystemModuleSoundDesktop::PlaySound(const char *name) { PlaySoundEx(name); }

void SystemModuleSoundDesktop::PlaySound(const char *name, const Vector3 &position) { PlaySoundEx(name, position); }

void SystemModuleSoundDesktop::PlaySound(const char *name, boost::weak_ptr<GameObject> object) {
    if (Kit()) PlaySoundDesktop(name, object);
}

boost::shared_ptr<SoundInstance> SystemModuleSoundDesktop::PlaySoundEx(const char *name) {
    if (!Kit()) return boost::shared_ptr<SoundInstance>();
    Event event = GetEvent(name);
    if (event) event.Start();
    return Handle(event);
}

boost::shared_ptr<SoundInstance> SystemModuleSoundDesktop::PlaySoundEx(const char *name, const Vector3 &position) {
    if (!Kit()) return boost::shared_ptr<SoundInstance>();
    Event event = GetEvent(name);
    if (event) {
        event.Set3DAttributes(&position, nullptr, nullptr);
        event.Start();
    }
    return Handle(event);
}

boost::shared_ptr<SoundInstance> SystemModuleSoundDesktop::PlaySoundEx(const char *name,
                                                                     boost::weak_ptr<GameObject> object) {
    if (!Kit()) return boost::shared_ptr<SoundInstance>();
    return Handle(PlaySoundDesktop(name, object));
}

static Vector3 ObjectPosition(const GameObject &object) {
    SystemModuleSound::ObjectPositionFn fn = SystemModuleSound::GetObjectPositionFn();
    return fn ? fn(object) : Vector3();
}

Event SystemModuleSoundDesktop::PlaySoundDesktop(const char *name, boost::weak_ptr<GameObject> object) {
    if (!name || !*name) return Event();
    boost::shared_ptr<GameObject> held = object.lock();
    if (!held) return Event();
    Event event = GetEvent(name);
    if (!event) return Event();
    Vector3 position = ObjectPosition(*held);
    event.Set3DAttributes(&position, nullptr, nullptr);
    event.Start();
    movingSounds.push_back(MovingSound{object, event});
    return event;
}

void SystemModuleSoundDesktop::TickMovingSounds() {
    for (auto it = movingSounds.begin(); it != movingSounds.end();) {
        unsigned state = 0;
        boost::shared_ptr<GameObject> held = it->object.lock();
        bool keep = it->event && held && it->event.GetState(state) == kOk && (state & kStateChannelsActive);
        if (keep) {
            Vector3 position = ObjectPosition(*held);
            keep = it->event.Set3DAttributes(&position, nullptr, nullptr) == kOk;
        }
        // Leaving the list does not stop the sound.
        it = keep ? std::next(it) : movingSounds.erase(it);
    }
}

void SystemModuleSoundDesktop::SetListenerPos(const Vector3 &position, const Vector3 &forward, const Vector3 &up) {
    if (Kit()) Kit()->Set3DListenerAttributes(0, &position, nullptr, &forward, &up);
}

EventCategory *SystemModuleSoundDesktop::GetCategory(const char *name) {
    if (!Kit() || !name || !*name) return nullptr;
    EventCategory *category = nullptr;
    Result result = Kit()->GetCategory(name, &category);
    if (result == kOk && category) return category;
    SoundPrint("ERROR: GetCategory failed for '%s' with code %i\n", name, int(result));
    return nullptr;
}

void SystemModuleSoundDesktop::PauseCategory(const char *name) {
    if (EventCategory *category = GetCategory(name)) category->SetPaused(true);
}

void SystemModuleSoundDesktop::UnpauseCategory(const char *name) {
    if (EventCategory *category = GetCategory(name)) category->SetPaused(false);
}

void SystemModuleSoundDesktop::MuteCategory(const char *name) {
    if (EventCategory *category = GetCategory(name)) category->SetMute(true);
}

void SystemModuleSoundDesktop::StopEverything() {
    if (EventCategory *category = GetCategory("master")) category->StopAllEvents();
    StopBackgroundTrack(true);
}

void SystemModuleSoundDesktop::StartBackgroundTrack(const std::string &name, float volume) {
    StopBackgroundTrack(true);
    backgroundTrack = PlaySoundEx(name.c_str());
    if (backgroundTrack) trackName = name;
}

void SystemModuleSoundDesktop::QueueBackgroundTrack(const std::string &name, float volume) {
    if (!Kit() || name.empty()) return;
    if (!backgroundTrack || backgroundTrack->IsFinished()) {
        StartBackgroundTrack(name, volume);
        return;
    }
    if (name == trackName) {
        queuedTrack.clear();
        TrackEvent().SetLooping(true);
        return;
    }
    // The playing track glides out, then the queued one starts: a track runs
    // half a minute, too long to wait for the end of its pass.
    queuedTrack = name;
    TrackEvent().SetLooping(false);
    TrackEvent().SetVolume(0.0f, kTrackGlideSeconds);
}

void SystemModuleSoundDesktop::StopBackgroundTrack(bool immediate) {
    queuedTrack.clear();
    // The track always ends as designed, whatever the flag: it fades out
    // over half a second rather than breaking off mid-note.
    if (backgroundTrack) {
        TrackEvent().FadeOut(kTrackFadeSeconds);
        leavingTracks.push_back(LeavingTrack{trackName, backgroundTrack});
        backgroundTrack.reset();
    }
    trackName.clear();
}

void SystemModuleSoundDesktop::SetBackgroundTrackVolume(float volume) {
    // A track gliding out for the queued one stays on its way out.
    if (!std::isfinite(volume) || !queuedTrack.empty()) return;
    TrackEvent().SetVolume(std::max(0.0f, std::min(1.0f, volume)), kTrackGlideSeconds);
}

Event SystemModuleSoundDesktop::TrackEvent() const {
    // Every handle the module hands out is its own kind.
    return backgroundTrack ? static_cast<const SoundInstanceDesktop &>(*backgroundTrack).event : Event();
}

void SystemModuleSoundDesktop::ReleaseSilentTracks() {
    for (auto it = leavingTracks.begin(); it != leavingTracks.end();) {
        if (!it->handle->IsFinished()) {
            ++it;
            continue;
        }
        const std::string name = it->name;
        it = leavingTracks.erase(it);
        if (name.empty() || name == trackName || name == queuedTrack) continue;
        bool leaving = false;
        for (const LeavingTrack &other : leavingTracks) leaving |= other.name == name;
        if (leaving) continue;
        Event event = GetEvent(name.c_str());
        EventGroup *parent = nullptr;
        if (event && event.GetParentGroup(parent) == kOk && parent) parent->FreeEventData(&event, true);
    }
}

void SystemModuleSoundDesktop::TickBackgroundTrack() {
    ReleaseSilentTracks();
    if (queuedTrack.empty()) return;
    float volume = 1.0f;
    if (backgroundTrack && !backgroundTrack->IsFinished() && TrackEvent().GetVolume(volume) == audiokit::kOk &&
        volume > 0.0f)
        return;
    std::string next;
    next.swap(queuedTrack);
    StartBackgroundTrack(next, 0.025f);
}

void SystemModuleSoundDesktop::PauseBackgroundTrack(bool pause) {
    if (pause)
        PauseCategory("music");
    else
        UnpauseCategory("music");
}

void SystemModuleSoundDesktop::LoadPersistentData() {
    if (!Kit()) return;
    for (const char *bank : kBanks) MemoryMapSoundBank(bank);
    Kit()->Load("tolvane.fev", &project);
    if (!musicEnabled) MuteCategory("music");
}

// The bank is read into memory whole (banks are small): a mapping of the
// file would end the game if the file were cut short while it plays.
void SystemModuleSoundDesktop::MemoryMapSoundBank(const char *bankName) {
    if (Kit()) Kit()->LoadBank(bankName);
}

void SystemModuleSoundDesktop::LoadSound(const char *name) {
    if (!Kit() || !project || !name || !*name) return;
    EventGroup *group = nullptr;
    if (project->GetGroup(name, true, &group) == kOk && group) {
        SoundPrint("LoadSound (GROUP) %s\n", name);
        group->LoadEventData();
    } else {
        SoundPrint("LoadSound (EVENT) %s\n", name);
        GetEvent(name);
    }
}

void SystemModuleSoundDesktop::UnloadSound(const char *name) {
    if (!Kit() || !project || !name || !*name) return;
    EventGroup *group = nullptr;
    if (project->GetGroup(name, true, &group) == kOk && group) {
        SoundPrint("UnloadSound (GROUP) %s\n", name);
        group->FreeEventData(nullptr, true);
    } else {
        SoundPrint("UnloadSound (EVENT) %s\n", name);
        Event event = GetEvent(name);
        EventGroup *parent = nullptr;
        if (event && event.GetParentGroup(parent) == kOk && parent) parent->FreeEventData(&event, true);
    }
}
