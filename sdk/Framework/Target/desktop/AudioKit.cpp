/*
 * Plays named events from sound banks through a software mixer. Load turns a project file into
 * event definitions, each with a fixed run of instances; GetEvent picks an idle instance, binds
 * its sample data and returns a handle made of an index and a generation. Calls on a handle find
 * the instance again under the system's mutex, which Render also holds while it mixes, so the game
 * and audio threads share state through that lock. Rendering is driven by SDL's callback or, on
 * the silent clock, by Update. SetSoftwareFormat comes before Init, and Init before loading.
 */
#include "Target/desktop/AudioKit.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Target/desktop/DesktopClock.h"
#include "Util/Log.h"
#include "xo/xoFileSystem.h"

namespace audiokit {

namespace {

// Reads the steady clock, not the time of day; here it serves to seed the C random generator.
uint64_t WallClockMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

}  // namespace

// Through the resource folder's guard: a name that leaves the folder, a
// FIFO, a device, a link out of the folder and an oversized file are refused
// without waiting, each with its printed line. kRefused when the guard has
// said why in its own line; kFailed with error saying why (a file past
// maxBytes, one cut short while read).
EventSystem::FileRead EventSystem::ReadWholeFile(const std::string &folder, const std::string &name,
                                                 size_t maxBytes, std::vector<uint8_t> &out, std::string &error) {
    out.clear();
    int length = 0;
    bool refused = false;
    FILE *file = vesk::OpenContentFile(folder.c_str(), name.c_str(), "sound", &length, &refused);
    if (!file) return refused ? FileRead::kRefused : FileRead::kMissing;
    if (size_t(length) > maxBytes) {
        fclose(file);
        error = "it is " + std::to_string(length) + " bytes, more than the " + std::to_string(maxBytes) +
                " a file of its kind may hold";
        return FileRead::kFailed;
    }
    out.resize(size_t(length));
    // An empty file passes this test, since zero bytes are wanted and zero are read. It comes back
    // as kRead with an empty buffer, and InstallBank deals with that case itself.
    const bool whole = fread(out.data(), 1, out.size(), file) == out.size();
    fclose(file);
    if (whole) return FileRead::kRead;
    out.clear();
    error = "it was cut short while being read";
    return FileRead::kFailed;
}

// --- handles -----------------------------------------------------------------

EventSystem::Instance *EventSystem::Lookup(const Event &event) {
    // The caller holds the mutex. A handle goes stale when GetEvent hands its slot out again,
    // because the slot's generation changes; the old handle then gets null here instead of
    // steering a sound that belongs to someone else.
    if (event.mSystem != this || event.mIndex >= mInstances.size()) return nullptr;
    Instance &inst = mInstances[event.mIndex];
    return inst.generation == event.mGeneration ? &inst : nullptr;
}

// The Event methods below go through here: it locks the system, resolves the handle and passes the
// instance to fn. The mutex is held while fn runs and is not recursive, so fn may use the system's
// internal helpers but must not call a method that locks again. A handle without a system, or a
// stale one, gives kErrInvalidHandle and fn is not run.
template <typename Fn>
Result Event::WithInstance(Fn fn) const {
    if (!mSystem) return kErrInvalidHandle;
    std::lock_guard<std::mutex> lock(mSystem->mMutex);
    EventSystem::Instance *inst = mSystem->Lookup(*this);
    return inst ? fn(*inst) : kErrInvalidHandle;
}

// Plays from the beginning, also when the instance is already playing. Volume, looping and fade
// are reset, so set them after Start; the position and the instance's own pause are kept, so a
// position set beforehand counts from the first frame.
Result Event::Start() const {
    return WithInstance([this](EventSystem::Instance &inst) {
        // The data may have been freed since GetEvent handed out the instance. Binding it again
        // can read the bank while the mutex is held, and mixing waits for that long.
        Result r = mSystem->EnsureData(inst.def);
        if (r != kOk) return r;
        inst.playing = true;
        inst.cursor = 0;
        inst.fadeLeft = -1;
        inst.looping = (mSystem->mDefs[inst.def].flags & kEventFlagLoop) != 0;
        inst.volume = inst.volumeTarget = 1.0f;
        inst.volumeStep = 0.0f;
        // Started under a paused category, it waits silent for the resume.
        inst.pauseLevel = mSystem->CategoryPaused(mSystem->mDefs[inst.def].category) ? 0.0f : 1.0f;
        return kOk;
    });
}

// A soft stop leaves the instance playing until the mixer has run its fade down, so GetState
// reports it active until then. An immediate stop also ends a fade already under way.
Result Event::Stop(bool immediate) const {
    return WithInstance([this, immediate](EventSystem::Instance &inst) {
        if (immediate)
            inst.playing = false;
        else
            mSystem->StartFade(inst, int64_t(mSystem->mRate) * EventSystem::kFadeOutMs / 1000);
        return kOk;
    });
}

Result Event::FadeOut(float seconds) const {
    if (!std::isfinite(seconds)) return kErrInvalidParam;
    return WithInstance([this, seconds](EventSystem::Instance &inst) {
        // At most a minute: a track's pass.
        const float frames = std::max(0.0f, std::min(seconds, 60.0f)) * float(mSystem->mRate);
        mSystem->StartFade(inst, int64_t(frames));
        return kOk;
    });
}

// Starts a linear fade that the mixer counts down frame by frame; the caller holds the mutex. An
// instance already fading keeps its first fade, so a second stop cannot restart or lengthen it.
// The total is at least 1 because the mixer divides by it. For example, half a second at 22050 Hz
// is 11025 frames, and with 5512 left the level is about one half.
void EventSystem::StartFade(Instance &inst, int64_t frames) {
    if (!inst.playing || inst.fadeLeft >= 0) return;
    inst.fadeTotal = std::max<int64_t>(1, frames);
    inst.fadeLeft = inst.fadeTotal;
}

// Replaces any glide under way with a new one from the present volume. The mixer adds the step
// once per frame, so time spent paused does not count. Less than one frame, which includes zero
// and negative seconds, sets the volume at once. Going from 1 to 0 in one second at 22050 Hz makes
// a step of about -0.000045.
Result Event::SetVolume(float volume, float seconds) const {
    if (!std::isfinite(volume) || !std::isfinite(seconds)) return kErrInvalidParam;
    volume = std::max(0.0f, std::min(1.0f, volume));
    return WithInstance([this, volume, seconds](EventSystem::Instance &inst) {
        inst.volumeTarget = volume;
        const float frames = seconds * float(mSystem->mRate);
        if (frames < 1.0f) {
            inst.volume = volume;
            inst.volumeStep = 0.0f;
        } else {
            inst.volumeStep = (volume - inst.volume) / frames;
        }
        return kOk;
    });
}

Result Event::GetVolume(float &volume) const {
    return WithInstance([&volume](EventSystem::Instance &inst) {
        // This is the level the glide has reached, not its target, so a caller can wait for a
        // track to become silent by polling it.
        volume = inst.volume;
        return kOk;
    });
}

Result Event::SetLooping(bool looping) const {
    return WithInstance([this, looping](EventSystem::Instance &inst) {
        // Looping can be turned back on just for an event whose definition has the loop flag.
        // Turning it off lets the pass under way play to its end, where the mixer stops the
        // instance.
        inst.looping = looping && (mSystem->mDefs[inst.def].flags & kEventFlagLoop) != 0;
        return kOk;
    });
}

Result Event::SetPaused(bool paused) const {
    return WithInstance([paused](EventSystem::Instance &inst) {
        // The mixer skips a paused instance altogether: its cursor, fade and glide stand still,
        // and there is no soft edge as with a category's pause.
        inst.paused = paused;
        return kOk;
    });
}

Result Event::GetPaused(bool &paused) const {
    return WithInstance([&paused](EventSystem::Instance &inst) {
        paused = inst.paused;
        return kOk;
    });
}

Result Event::GetState(unsigned &state) const {
    return WithInstance([&state](EventSystem::Instance &inst) {
        state = kStateReady;
        // Pausing, muting or losing a place among the audible voices does not clear this state. It
        // ends when the instance is stopped, its data is freed or the mixer reaches its end.
        if (inst.playing) state |= kStatePlaying | kStateChannelsActive;
        return kOk;
    });
}

Result Event::Set3DAttributes(const Vector3 *position, const Vector3 *velocity, const Vector3 *orientation) const {
    // The position alone is used; velocity and orientation have no effect. A position that is not
    // finite is refused before it can spoil the distance and pan arithmetic, and the old one
    // stays.
    return WithInstance([position](EventSystem::Instance &inst) {
        if (position) {
            if (!std::isfinite(position->x) || !std::isfinite(position->y) || !std::isfinite(position->z))
                return kErrInvalidParam;
            inst.position = *position;
        }
        return kOk;
    });
}

Result Event::Get3DAttributes(Vector3 &position) const {
    return WithInstance([&position](EventSystem::Instance &inst) {
        position = inst.position;
        return kOk;
    });
}

Result Event::GetParentGroup(EventGroup *&group) const {
    group = nullptr;
    return WithInstance([this, &group](EventSystem::Instance &inst) {
        const EventSystem::EventDef &def = mSystem->mDefs[inst.def];
        // The path without its last part names the innermost group: "Player/Pain" gives "Player".
        // An event directly below the project has no slash and therefore no group.
        size_t slash = def.path.rfind('/');
        if (slash == std::string::npos) return kErrNotFound;
        auto it = def.project->mGroups.find(def.path.substr(0, slash));
        if (it == def.project->mGroups.end()) return kErrNotFound;
        group = it->second.get();
        return kOk;
    });
}

// --- categories, groups, projects ----------------------------------------------

Result EventCategory::SetPaused(bool paused) {
    std::lock_guard<std::mutex> lock(mSystem->mMutex);
    // Nothing but the flag changes here. The mixer looks up the chain of parents for each playing
    // instance and fades it out or back in, so pausing a parent reaches the categories below it
    // too.
    mPaused = paused;
    return kOk;
}

Result EventCategory::GetPaused(bool &paused) {
    std::lock_guard<std::mutex> lock(mSystem->mMutex);
    paused = mPaused;
    return kOk;
}

Result EventCategory::SetMute(bool mute) {
    std::lock_guard<std::mutex> lock(mSystem->mMutex);
    mMuted = mute;
    return kOk;
}

Result EventCategory::GetMute(bool &mute) {
    std::lock_guard<std::mutex> lock(mSystem->mMutex);
    mute = mMuted;
    return kOk;
}

// Ends the playing events of this category and of those below it. Each event stores its category
// as an index, so the object first finds its own place in the system's list.
Result EventCategory::StopAllEvents() {
    std::lock_guard<std::mutex> lock(mSystem->mMutex);
    int self = -1;
    for (size_t i = 0; i < mSystem->mCategories.size(); ++i)
        if (mSystem->mCategories[i].get() == this) self = int(i);
    const int64_t fade = int64_t(mSystem->mRate) * EventSystem::kFadeOutMs / 1000;
    for (EventSystem::Instance &inst : mSystem->mInstances) {
        if (!inst.playing || !mSystem->CategoryWithin(mSystem->mDefs[inst.def].category, self)) continue;
        // Something the listener hears gets a fade. An instance that is paused, silenced by a
        // category's pause or not yet mixed has nothing to fade, and while it is held the mixer
        // would not count the fade down, so it would stay in the playing state.
        const bool heard = !inst.paused && inst.pauseLevel > 0.0f && inst.cursor > 0;
        if (heard)
            mSystem->StartFade(inst, fade);
        else
            inst.playing = false;
    }
    return kOk;
}

// Goes on after a failure and returns the first error, so one event with bad data does not keep
// the rest of the group from loading.
Result EventGroup::LoadEventData() {
    std::lock_guard<std::mutex> lock(mSystem->mMutex);
    Result result = kOk;
    for (uint32_t def : mEvents) {
        Result r = mSystem->EnsureData(def);
        if (r != kOk && result == kOk) result = r;
    }
    return result;
}

// A null event frees the whole group with its subgroups, because Load enters an event in each
// group above it. Otherwise the handle must still be current and its event must belong to this
// group. Sounds that play from the freed data stop at once; waitUntilReady changes nothing.
Result EventGroup::FreeEventData(const Event *event, bool waitUntilReady) {
    std::lock_guard<std::mutex> lock(mSystem->mMutex);
    if (!event) {
        for (uint32_t def : mEvents) mSystem->FreeData(def);
        return kOk;
    }
    EventSystem::Instance *inst = mSystem->Lookup(*event);
    if (!inst) return kErrInvalidHandle;
    if (std::find(mEvents.begin(), mEvents.end(), inst->def) == mEvents.end()) return kErrInvalidParam;
    mSystem->FreeData(inst->def);
    return kOk;
}

// The path is relative to the project and has no closing slash. The group pointer is written
// before any check, so it must not be null; the group handed back stays owned by the project.
Result EventProject::GetGroup(const char *path, bool cacheEvents, EventGroup **group) {
    *group = nullptr;
    if (!path) return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(mSystem->mMutex);
    auto it = mGroups.find(path);
    if (it == mGroups.end()) return kErrNotFound;
    *group = it->second.get();
    return kOk;
}

// --- the system ----------------------------------------------------------------

EventSystem::EventSystem() : mListenerForward(0.0f, 0.0f, 1.0f), mListenerUp(0.0f, 1.0f, 0.0f) {}

// Closing the device ends its callback before the members that Render uses are destroyed. The
// mutex must not be held here: a callback waiting for it in Render could not finish, and the close
// would wait for the callback.
EventSystem::~EventSystem() {
    if (mDevice) {
        SDL_CloseAudioDevice(mDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

Result EventSystem::SetSoftwareFormat(int rate, int bits, int maxInputChannels, int resampler) {
    std::lock_guard<std::mutex> lock(mMutex);
    // The limiter's release factor is computed from the rate in Init, and the device is opened
    // with it, so the format is closed from then on.
    if (mInitialized) return kErrInvalidParam;
    if (rate < 8000 || rate > 48000 || bits != 16 || maxInputChannels < 1 || maxInputChannels > 2 ||
        resampler != 0)
        return kErrInvalidParam;
    mRate = rate;
    mMaxInputChannels = maxInputChannels;
    return kOk;
}

// Runs once, then settles what drives Render: nothing here unless device output is asked for, the
// platform clock if it has been replaced, otherwise SDL's callback. Without a usable device the
// platform clock takes over and the result is still kOk, so the game runs on in silence.
Result EventSystem::Init(int maxVoices, unsigned flags, Output output) {
    {
        // The lock covers this block alone, so the SDL calls below run without it; the callback
        // takes the same mutex from its own thread.
        std::lock_guard<std::mutex> lock(mMutex);
        if (mInitialized || maxVoices < 1 || maxVoices > 4096) return kErrInvalidParam;
        mMaxVoices = maxVoices;
        mFlags = flags;
        mOutput = output;
        mInitialized = true;
        mClockLast = DesktopClockTicks();
        mClockRemainder = 0;
        // A decay factor per frame: after kLimiterReleaseSeconds without a new peak the envelope
        // has fallen to 1/e, about 37 percent.
        mRelease = std::exp(-1.0f / (kLimiterReleaseSeconds * float(mRate)));
        // The game's random helpers rely on the kit to seed the C generator.
        srand(unsigned(WallClockMs()));
    }
    if (output != kOutputDevice) return kOk;
    // A platform clock driven by hand (the headless driver, a test) runs the
    // game faster or slower than a device would play: the sounds follow that
    // clock silently, so they end at the game time they would on a device.
    if (DesktopClockReplaced()) {
        std::lock_guard<std::mutex> lock(mMutex);
        mSilentClock = true;
        return kOk;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = mRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 512;
        want.callback = &EventSystem::DeviceCallback;
        want.userdata = this;
        // Allowing no changes makes SDL convert to whatever the hardware wants, so the callback
        // can rely on 16-bit stereo at mRate.
        SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device) {
            mDevice = device;
            // SDL opens a device paused; this call lets the callback start.
            SDL_PauseAudioDevice(device, 0);
            return kOk;
        }
        Log(kLogError, "Audio: no output device (%s); sound is silent\n", SDL_GetError());
        // Balances the successful SDL_InitSubSystem, since the destructor does so just for an open
        // device.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        Log(kLogError, "Audio: SDL audio unavailable (%s); sound is silent\n", SDL_GetError());
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mSilentClock = true;
    return kOk;
}

Result EventSystem::SetMediaPath(const char *path) {
    if (!path) return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mInitialized) return kErrNotInitialized;
    mMediaPath = path;
    mMediaPathSet = true;
    return kOk;
}

Result EventSystem::PreloadBank(const char *name, const void *data, size_t size) {
    if (!name || !*name || !data) return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mInitialized) return kErrNotInitialized;
    Bank &bank = mBanks[name];
    // A bank is handed over once; its samples may already be in use.
    if (bank.state != Bank::kUnloaded) return kErrInvalidParam;
    std::string error;
    if (!ParseSoundBank(static_cast<const uint8_t *>(data), size, bank.samples, error)) {
        Log(kLogPrint, "ERROR: sound bank '%s' is damaged (%s); its sounds are silent\n", name, error.c_str());
        bank.samples.clear();
        bank.state = Bank::kFailed;
        return kErrBadFormat;
    }
    bank.state = Bank::kResident;
    // Keeps ReleaseIfUnused away from this bank: there is no file read to bring it back with.
    bank.onDemand = false;
    return kOk;
}

// Reads a project file and adds its events, groups and categories. A project whose name is already
// loaded is handed back as it is and the new definitions are dropped. The mutex is held throughout
// because the mixer walks the lists that grow here.
Result EventSystem::Load(const char *fileName, EventProject **project) {
    if (project) *project = nullptr;
    if (!fileName || !*fileName) return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mInitialized) return kErrNotInitialized;
    std::vector<uint8_t> bytes;
    std::string error;
    const FileRead read = ReadWholeFile(mMediaPath, fileName, SIZE_MAX, bytes, error);
    // Of the failures to read, this one is printed here: a refusal already has its own line, and a
    // missing file shows in the returned code alone.
    if (read == FileRead::kFailed)
        Log(kLogPrint, "ERROR: event project '%s' cannot be read (%s)\n", fileName, error.c_str());
    if (read != FileRead::kRead) return kErrFileNotFound;
    ProjectDef def;
    if (!ParseEventProject(bytes.data(), bytes.size(), def, error)) {
        Log(kLogPrint, "ERROR: event project '%s' is damaged (%s)\n", fileName, error.c_str());
        return kErrBadFormat;
    }
    for (auto &p : mProjects) {
        if (p->mName == def.name) {
            if (project) *project = p.get();
            return kOk;
        }
    }
    // Categories merge by name across projects.
    std::vector<int> categoryOf;
    // Builds a table from the file's category indices to those of mCategories. A parent has to
    // come before its children in the file, because its entry is read while the table is being
    // filled. With three categories known, a file listing a known one at index 0 and a new one
    // gives {0, 3}. A known name keeps its first parent and its pause and mute state.
    for (const ProjectCategoryDef &c : def.categories) {
        int found = -1;
        for (size_t i = 0; i < mCategories.size(); ++i)
            if (mCategories[i]->mName == c.name) found = int(i);
        if (found < 0) {
            found = int(mCategories.size());
            int parent = c.parent < 0 ? -1 : categoryOf[size_t(c.parent)];
            mCategories.emplace_back(new EventCategory(this, c.name, parent));
        }
        categoryOf.push_back(found);
    }
    std::unique_ptr<EventProject> p(new EventProject(this));
    p->mName = def.name;
    for (const ProjectEventDef &e : def.events) {
        EventDef d;
        d.project = p.get();
        d.path = e.path;
        d.bank = def.banks[e.bank];
        d.sampleName = e.sample;
        d.volume = e.volume;
        d.flags = e.flags;
        d.category = categoryOf[e.category];
        // The event's instances form one run of kInstancesPerEvent from this index on, which
        // GetEvent and FreeData walk. Handles store indices rather than pointers, so they outlast
        // the vector's growth when another project is loaded.
        d.firstInstance = uint32_t(mInstances.size());
        uint32_t index = uint32_t(mDefs.size());
        mDefs.push_back(d);
        Instance inst;
        inst.def = index;
        mInstances.insert(mInstances.end(), kInstancesPerEvent, inst);
        p->mEvents[e.path] = index;
        // Each prefix that ends before a slash is a group: "a/b/c" is entered in "a" and in "a/b".
        // That is why loading or freeing a group covers its subgroups.
        for (size_t slash = e.path.find('/'); slash != std::string::npos; slash = e.path.find('/', slash + 1)) {
            std::unique_ptr<EventGroup> &g = p->mGroups[e.path.substr(0, slash)];
            if (!g) g.reset(new EventGroup(this, e.path.substr(0, slash)));
            g->mEvents.push_back(index);
        }
    }
    if (project) *project = p.get();
    mProjects.push_back(std::move(p));
    return kOk;
}

// Loads a bank that is to stay: with onDemand false, ReleaseIfUnused leaves it alone. A missing
// file keeps the bank unloaded, so a later call tries again; one that is refused, damaged or empty
// becomes kFailed and is not read a second time.
Result EventSystem::LoadBank(const char *name) {
    if (!name || !*name) return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mInitialized) return kErrNotInitialized;
    Bank &bank = mBanks[name];
    if (bank.state == Bank::kUnloaded) ReadBank(name, bank, false);
    bank.onDemand = false;
    if (bank.state == Bank::kResident) return kOk;
    return bank.state == Bank::kUnloaded ? kErrFileNotFound : kErrBankUnavailable;
}

// Reads from disk with the mutex held, so the mixer waits. GetEvent does its own read outside the
// lock to avoid that.
void EventSystem::ReadBank(const std::string &name, Bank &bank, bool missingIsFailure) {
    // Read whole into memory: the mixer never reads the file, so a bank
    // changed or cut short under the running game does it no harm.
    std::string error;
    std::vector<uint8_t> bytes;
    const FileRead read = ReadWholeFile(mMediaPath, name, kMaxSoundBankBytes, bytes, error);
    InstallBank(name, bank, read, bytes, error, missingIsFailure);
}

// Turns the result of a read into the bank's state: kResident if the bytes parse, kFailed with
// both buffers emptied if not. A missing file the caller tolerates changes nothing. The flag
// `said` holds the output to one line per failure, whether the guard printed it or this method
// did.
void EventSystem::InstallBank(const std::string &name, Bank &bank, FileRead read, std::vector<uint8_t> &bytes,
                              std::string &error, bool missingIsFailure) {
    if (read == FileRead::kMissing && !missingIsFailure) return;
    // The bank takes the buffer over before parsing, so the sample views are made on memory that
    // lives as long as they do.
    bank.owned.swap(bytes);
    bool said = read == FileRead::kRefused;
    if (read == FileRead::kRead) {
        if (bank.owned.empty()) {
            LogPrintf("ERROR: sound bank '%s' is empty; its sounds are silent\n", name.c_str());
        } else if (ParseSoundBank(bank.owned.data(), bank.owned.size(), bank.samples, error)) {
            bank.state = Bank::kResident;
            return;
        } else {
            Log(kLogPrint, "ERROR: sound bank '%s' is damaged (%s); its sounds are silent\n", name.c_str(),
                error.c_str());
        }
        said = true;
    } else if (read == FileRead::kMissing) {
        error = "file missing";
    }
    if (!said)
        Log(kLogPrint, "ERROR: sound bank '%s' cannot be read (%s); its sounds are silent\n", name.c_str(),
            error.c_str());
    bank.owned.clear();
    bank.samples.clear();
    bank.state = Bank::kFailed;
}

// Gives a bank that is ready for use, reading it first if need be, or null. One read here is
// marked onDemand and may be released again; a failed one gives null without another try.
EventSystem::Bank *EventSystem::FindBank(const std::string &name) {
    Bank &bank = mBanks[name];
    if (bank.state == Bank::kUnloaded) {
        ReadBank(name, bank, true);
        bank.onDemand = true;
    }
    return bank.state == Bank::kResident ? &bank : nullptr;
}

// Binds an event to its sample and does nothing if it is bound already. The pointer kept leads
// into bank.samples, so that vector must not change while an event points into it; ReleaseIfUnused
// checks for this. A sample missing from the bank, or one with more channels than
// SetSoftwareFormat allowed, gives kErrBadFormat.
Result EventSystem::EnsureData(uint32_t index) {
    EventDef &def = mDefs[index];
    if (def.sample) return kOk;
    Bank *bank = FindBank(def.bank);
    if (!bank) return kErrBankUnavailable;
    for (const BankSampleView &s : bank->samples) {
        if (s.name == def.sampleName) {
            if (s.channels > uint32_t(mMaxInputChannels)) return kErrBadFormat;
            def.sample = &s;
            return kOk;
        }
    }
    return kErrBadFormat;
}

// Stops the event's instances without a fade, because the mixer may not read the sample once it is
// let go. Handles stay current, and a later Start binds the data again.
void EventSystem::FreeData(uint32_t index) {
    EventDef &def = mDefs[index];
    for (uint32_t i = 0; i < kInstancesPerEvent; ++i) mInstances[def.firstInstance + i].playing = false;
    if (!def.sample) return;
    def.sample = nullptr;
    ReleaseIfUnused(def.bank);
}

// Returns an on-demand bank to kUnloaded once the last event bound to it has let go, so its next
// use reads the file again. Banks from LoadBank and PreloadBank stay.
void EventSystem::ReleaseIfUnused(const std::string &name) {
    auto it = mBanks.find(name);
    if (it == mBanks.end() || !it->second.onDemand || it->second.state != Bank::kResident) return;
    for (const EventDef &def : mDefs)
        if (def.sample && def.bank == name) return;
    // No event points into it, so the mixer reads none of it.
    Bank &bank = it->second;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(bank.owned);
    std::vector<BankSampleView>().swap(bank.samples);
    bank.state = Bank::kUnloaded;
}

// Lists the banks whose bytes the system itself holds. A preloaded bank has an empty `owned` and
// is left out.
std::vector<std::string> EventSystem::ResidentBanks() {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> names;
    for (const auto &entry : mBanks)
        if (entry.second.state == Bank::kResident && !entry.second.owned.empty()) names.push_back(entry.first);
    return names;
}

// The first part of the path picks the project and the rest is the key in its event map:
// "tolvane/Player/Pain" looks for "Player/Pain" in "tolvane". On failure the handle is left as no
// event. Getting an instance does not reserve it: until Start it still counts as idle, and later
// calls may hand it out again, which makes this handle stale.
Result EventSystem::GetEvent(const char *path, unsigned mode, Event &event) {
    event = Event();
    if (!path) return kErrInvalidParam;
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mInitialized) return kErrNotInitialized;
    std::string full(path);
    size_t slash = full.find('/');
    EventProject *project = nullptr;
    for (auto &p : mProjects)
        if (p->mName == full.substr(0, slash)) project = p.get();
    if (!project) return kErrProjectNotFound;
    if (slash == std::string::npos) return kErrNotFound;
    auto it = project->mEvents.find(full.substr(slash + 1));
    if (it == project->mEvents.end()) return kErrNotFound;
    // A copy, because the lock is opened below and a Load on another thread could then move mDefs.
    const std::string bankName = mDefs[it->second].bank;
    if (!mDefs[it->second].sample && mBanks[bankName].state == Bank::kUnloaded) {
        // A bank read at its first use (a track's, as the track starts): the
        // mixer plays on while the file is read and waits only while the
        // bank is put in.
        const std::string folder = mMediaPath;
        lock.unlock();
        std::vector<uint8_t> bytes;
        std::string error;
        const FileRead read = ReadWholeFile(folder, bankName, kMaxSoundBankBytes, bytes, error);
        lock.lock();
        Bank &bank = mBanks[bankName];
        // Another thread may have put the bank in while the lock was open. Its result stands, and
        // the bytes read here are dropped.
        if (bank.state == Bank::kUnloaded) {
            InstallBank(bankName, bank, read, bytes, error, true);
            bank.onDemand = true;
        }
    }
    Result r = EnsureData(it->second);
    if (r != kOk) return r;
    // The idle instance handed out longest ago.
    const EventDef &def = mDefs[it->second];
    Instance *pick = nullptr;
    uint32_t pickIndex = 0;
    for (uint32_t i = def.firstInstance; i < def.firstInstance + kInstancesPerEvent; ++i) {
        Instance &inst = mInstances[i];
        if (!inst.playing && (!pick || inst.stamp < pick->stamp)) {
            pick = &inst;
            pickIndex = i;
        }
    }
    // An event sounds at most kInstancesPerEvent times at once. A further request is turned down
    // rather than cutting off one that plays.
    if (!pick) return kErrEventNoInstance;
    // The new generation makes older handles on this slot stale. It skips 0 when the counter
    // wraps, so 4294967295 is followed by 1.
    uint32_t generation = pick->generation + 1;
    if (generation == 0) generation = 1;
    *pick = Instance();
    // The reset above wiped these fields too. The definition index must be put back, and the fresh
    // stamp sends the slot to the end of the queue for reuse.
    pick->def = it->second;
    pick->generation = generation;
    pick->stamp = ++mStamp;
    event.mSystem = this;
    event.mIndex = pickIndex;
    event.mGeneration = generation;
    return kOk;
}

Result EventSystem::GetCategory(const char *name, EventCategory **category) {
    *category = nullptr;
    if (!name) return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mInitialized) return kErrNotInitialized;
    for (auto &c : mCategories) {
        if (c->mName == name) {
            *category = c.get();
            return kOk;
        }
    }
    return kErrNotFound;
}

// A null vector leaves that part of the listener as it was. The vectors are checked before the
// first one is stored, so a refused call changes nothing. There is one listener, number 0, and its
// velocity is not used.
Result EventSystem::Set3DListenerAttributes(int listener, const Vector3 *position, const Vector3 *velocity,
                                            const Vector3 *forward, const Vector3 *up) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mInitialized) return kErrNotInitialized;
    if (listener != 0) return kErrInvalidParam;
    for (const Vector3 *v : {position, forward, up})
        if (v && !(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z))) return kErrInvalidParam;
    if (position) mListenerPosition = *position;
    if (forward) mListenerForward = *forward;
    if (up) mListenerUp = *up;
    return kOk;
}

// Renders just when the silent clock is in charge. With an open device, or with no output asked
// for, it returns without mixing.
Result EventSystem::Update() {
    size_t frames = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mInitialized) return kErrNotInitialized;
        if (!mSilentClock) return kOk;
        // Frames due on the platform clock since the last update. A long stall
        // is skipped, not caught up; a clock that went back (another source
        // installed) restarts from where it now reads.
        const uint64_t now = DesktopClockTicks();
        const uint64_t kTicksPerSecond = 1000000000ull;
        const uint64_t elapsed = now > mClockLast ? std::min(now - mClockLast, kTicksPerSecond) : 0;
        mClockLast = now;
        // The remainder carries the part of a frame that did not fit, so rounding loses no time.
        // At 22050 Hz an update of 16 ms is 352.8 frames: 352 are rendered and 0.8 is kept, and
        // the next such update makes 353.6, so 353. With elapsed capped at one second the product
        // stays far below the 64-bit limit.
        const uint64_t scaled = elapsed * uint64_t(mRate) + mClockRemainder;
        frames = size_t(scaled / kTicksPerSecond);
        mClockRemainder = scaled % kTicksPerSecond;
        mSilentBuffer.resize(frames * 2);
    }
    // Render takes the mutex itself, so it is called after the block above has released it. The
    // silent buffer is then used without the lock, which means Update must not run on two threads
    // at once.
    if (frames) Render(mSilentBuffer.data(), frames);
    return kOk;
}

// SDL calls this on its audio thread. One frame is two 16-bit samples, 4 bytes, so 2048 bytes are
// 512 frames.
void EventSystem::DeviceCallback(void *user, uint8_t *stream, int length) {
    static_cast<EventSystem *>(user)->Render(reinterpret_cast<int16_t *>(stream), size_t(length) / 4);
}

// --- mixing --------------------------------------------------------------------

bool EventSystem::CategoryWithin(int category, int ancestor) const {
    // Climbs from the category to a root, whose parent is -1, and counts a category as lying
    // within itself. Load gives a new category a parent that is already in the list, so the climb
    // comes to an end.
    for (int c = category; c >= 0; c = mCategories[size_t(c)]->mParent)
        if (c == ancestor) return true;
    return false;
}

bool EventSystem::CategoryPaused(int category) const {
    for (int c = category; c >= 0; c = mCategories[size_t(c)]->mParent)
        if (mCategories[size_t(c)]->mPaused) return true;
    return false;
}

bool EventSystem::CategoryMuted(int category) const {
    for (int c = category; c >= 0; c = mCategories[size_t(c)]->mParent)
        if (mCategories[size_t(c)]->mMuted) return true;
    return false;
}

// The tap is called from Render with the mutex held, often on the audio thread, so it must be
// quick and must not call anything that locks this system.
void EventSystem::SetTap(Tap tap) {
    std::lock_guard<std::mutex> lock(mMutex);
    mTap = std::move(tap);
}

// Gives the factor that brings a level down to its limited value. An envelope one `room` above the
// knee comes out at knee + room * tanh(1), about 76 percent of the way from the knee to the
// ceiling.
float EventSystem::LimiterGain(float envelope) {
    if (envelope <= kLimiterKnee) return 1.0f;
    // Past the knee the level bends smoothly (its slope is 1 at the knee)
    // toward the ceiling, which it never reaches.
    const float room = kLimiterCeiling - kLimiterKnee;
    return (kLimiterKnee + room * std::tanh((envelope - kLimiterKnee) / room)) / envelope;
}

// Mixes into floats, so that many loud voices can add up past full scale, then limits and converts
// to 16 bits.
void EventSystem::Render(int16_t *out, size_t frames) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAccumulator.assign(frames * 2, 0.0f);
    MixLocked(mAccumulator.data(), frames);
    for (size_t f = 0; f < frames; ++f) {
        const float left = mAccumulator[2 * f], right = mAccumulator[2 * f + 1];
        // The envelope rises with the first sample of a peak, so no sample
        // outgrows it, and falls back slowly.
        const float peak = std::max(std::fabs(left), std::fabs(right));
        mEnvelope = std::max(peak, mEnvelope * mRelease);
        // One gain serves both channels, which keeps the stereo balance. As neither sample exceeds
        // the envelope, the result fits 16 bits without clamping as long as kLimiterCeiling is at
        // most 1.
        const float gain = LimiterGain(mEnvelope) * 32767.0f;
        out[2 * f] = int16_t(std::nearbyint(left * gain));
        out[2 * f + 1] = int16_t(std::nearbyint(right * gain));
    }
    if (mTap) mTap(out, frames);
}

// Adds the playing instances to acc; the caller holds the mutex and has zeroed the buffer. A first
// pass collects the voices and fixes their gain, pan and pause state for the whole block, then the
// loudest are chosen, and a last pass plays them frame by frame, moving fades and glides.
void EventSystem::MixLocked(float *acc, size_t frames) {
    std::vector<Voice> &voices = mVoices;
    voices.clear();
    Vector3 right = (mFlags & kInit3DRightHanded) ? mListenerForward.Cross(mListenerUp)
                                                  : mListenerUp.Cross(mListenerForward);
    // Forward and up that are parallel or zero have no right-hand side. The vector then stays near
    // zero, which puts 3D sounds in the middle instead of dividing by zero.
    if (right.Length() > 1e-6f) right.Normalize();
    const float kQuarterPi = 0.78539816f;
    for (Instance &inst : mInstances) {
        if (!inst.playing || inst.paused) continue;
        const EventDef &def = mDefs[inst.def];
        if (!def.sample) {
            inst.playing = false;
            continue;
        }
        const bool held = CategoryPaused(def.category);
        // Nothing of it heard yet (started with the pause): held silent at once.
        if (held && (inst.pauseLevel <= 0.0f || inst.cursor == 0)) {
            inst.pauseLevel = 0.0f;
            continue;
        }
        // A muted event gets no gain but stays among the voices, so it runs on silently and ends
        // on time.
        float gain = CategoryMuted(def.category) ? 0.0f : def.volume;
        Voice v{&inst, gain, gain, gain > 0.0f, held};
        if (def.flags & kEventFlag3D) {
            Vector3 rel = inst.position - mListenerPosition;
            float distance = rel.Length();
            // Full gain up to kMinDistance, then falling with the distance: half at twice that
            // distance, if kMaxDistance allows. Beyond kMaxDistance it drops no further.
            float attenuation = kMinDistance / std::max(kMinDistance, std::min(distance, kMaxDistance));
            float pan = distance > 1e-4f ? std::max(-1.0f, std::min(1.0f, rel.Dot(right) / distance)) : 0.0f;
            // Constant-power panning: a pan of -1 is angle 0 and wholly left, 0 gives about 0.707
            // on each side, and 1 is wholly right.
            v.left = gain * attenuation * std::cos((pan + 1.0f) * kQuarterPi);
            v.right = gain * attenuation * std::sin((pan + 1.0f) * kQuarterPi);
        }
        voices.push_back(v);
    }
    // Only the loudest voices are heard; the others go on silently or, without
    // virtual voices, stop.
    if (voices.size() > size_t(mMaxVoices)) {
        // Moves the mMaxVoices loudest to the front without a full sort. The ranking counts gain
        // and volume, not a running fade or pause.
        std::nth_element(voices.begin(), voices.begin() + mMaxVoices, voices.end(), [](const Voice &a, const Voice &b) {
            return std::max(a.left, a.right) * a.inst->volume > std::max(b.left, b.right) * b.inst->volume;
        });
        for (size_t i = size_t(mMaxVoices); i < voices.size(); ++i) {
            voices[i].audible = false;
            if (!(mFlags & kInitVirtualVoices)) voices[i].inst->playing = false;
        }
    }
    for (Voice &v : voices) {
        Instance &inst = *v.inst;
        if (!inst.playing) continue;
        const EventDef &def = mDefs[inst.def];
        const BankSampleView &s = *def.sample;
        // Positions are fixed point with 16 fraction bits. A 44100 Hz sample mixed at 22050 Hz has
        // a step of 131072, two source frames per output frame; one at 11025 Hz has 32768, so each
        // source frame is used twice.
        const uint64_t step = (uint64_t(s.rate) << 16) / uint64_t(mRate);
        const uint64_t end = uint64_t(s.frames) << 16;
        // A 3D event is panned as a point, so a stereo sample is first averaged to one channel.
        const bool mono = (def.flags & kEventFlag3D) || s.channels == 1;
        const float pauseStep = 1000.0f / (float(mRate) * float(kPauseFadeMs));
        for (size_t f = 0; f < frames; ++f) {
            if (v.held && inst.pauseLevel <= 0.0f) {
                inst.pauseLevel = 0.0f;
                break;  // faded out: held where it is until the resume
            }
            // A fade that used its last frame at the end of a block ends here in the next one; -1,
            // meaning no fade, passes by.
            if (inst.fadeLeft == 0) {
                inst.playing = false;
                break;
            }
            if (inst.cursor >= end) {
                // An empty sample must stop even when looping, as the modulo below would divide by
                // zero.
                if (!inst.looping || end == 0) {
                    inst.playing = false;
                    break;
                }
                // Keeps what overshot the end, so the loop holds its timing: in a sample of 100
                // frames, position 102 goes on at 2.
                inst.cursor %= end;
            }
            if (v.audible) {
                size_t index = size_t(inst.cursor >> 16);
                float l, r;
                if (s.channels == 1) {
                    l = r = ReadPcm(s.pcm, index) / 32768.0f;
                } else {
                    l = ReadPcm(s.pcm, 2 * index) / 32768.0f;
                    r = ReadPcm(s.pcm, 2 * index + 1) / 32768.0f;
                    if (mono) l = r = 0.5f * (l + r);
                }
                float level = inst.volume * inst.pauseLevel;
                if (inst.fadeLeft > 0) level *= float(inst.fadeLeft) / float(inst.fadeTotal);
                acc[2 * f] += l * v.left * level;
                acc[2 * f + 1] += r * v.right * level;
            }
            // From here on the instance moves whether it was heard or not. A muted or crowded-out
            // voice thus keeps its place in time, and its fade and glide still finish.
            if (inst.fadeLeft > 0) --inst.fadeLeft;
            if (v.held)
                inst.pauseLevel -= pauseStep;
            else if (inst.pauseLevel < 1.0f)
                inst.pauseLevel = std::min(1.0f, inst.pauseLevel + pauseStep);
            if (inst.volumeStep != 0.0f) {
                inst.volume += inst.volumeStep;
                // True when a rising glide is at or above its target or a falling one is below it.
                // The volume is then set to the exact target, which removes the rounding error the
                // steps built up; a falling glide that lands right on the target takes one more
                // step first.
                if ((inst.volumeStep > 0.0f) == (inst.volume >= inst.volumeTarget)) {
                    inst.volume = inst.volumeTarget;
                    inst.volumeStep = 0.0f;
                }
            }
            inst.cursor += step;
        }
    }
}

}  // namespace audiokit
