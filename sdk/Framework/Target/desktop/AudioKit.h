#pragma once
// Our audio event kit: events addressed by path in an event project, sample
// banks handed over from memory or read from the media folder, a category
// tree that pauses, mutes and stops, one 3-D listener and a software mixer.
// The mixer runs on SDL's audio thread; without a device the same state is
// kept and advanced by the wall clock, or only by Render (offline).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Math/Vector3.h"
#include "Target/desktop/AudioKitFormat.h"

namespace audiokit {

enum Result {
    kOk = 0,
    kErrBadFormat = 20,
    kErrFileNotFound = 23,
    kErrNotInitialized = 31,
    kErrInvalidHandle = 36,
    kErrInvalidParam = 37,
    kErrEventNoInstance = 83,
    kErrNotFound = 86,
    kErrBankUnavailable = 87,
    kErrProjectNotFound = 89,
};

// Init flags.
enum : unsigned {
    kInit3DRightHanded = 0x02,
    kInitVirtualVoices = 0x80,
};

// Event state bits.
enum : unsigned {
    kStateReady = 0x01,
    kStatePlaying = 0x08,
    kStateChannelsActive = 0x10,
};

enum Output {
    // SDL's audio device; when none opens, or the platform clock is driven
    // by hand, a silent clock on the platform clock advances playback.
    kOutputDevice,
    // Nothing plays unless Render is called.
    kOutputNone,
};

class EventSystem;
class EventGroup;

// A handle on one playing instance of an event. A handle outlives its
// sound: once the instance is handed out again, the old handle answers
// kErrInvalidHandle to everything.
class Event {
public:
    explicit operator bool() const { return mSystem != nullptr; }

    Result Start() const;
    // Immediate: silent at once; otherwise it fades out over kFadeOutMs.
    Result Stop(bool immediate) const;
    // Fades out from where it is over `seconds` of playback and stops; a
    // fade already under way keeps its own length. Non-finite is refused.
    Result FadeOut(float seconds) const;
    Result SetPaused(bool paused) const;
    Result GetPaused(bool &paused) const;
    Result GetState(unsigned &state) const;
    // The instance's own volume, 0 to 1 on top of the event's: it glides
    // there over `seconds` of playback (at once for 0 or less). A start sets
    // it back to 1. Non-finite values are refused.
    Result SetVolume(float volume, float seconds) const;
    Result GetVolume(float &volume) const;
    // Off: a loop plays its current pass to the end and stops there. On: the
    // event loops again if it is a loop.
    Result SetLooping(bool looping) const;
    // Null arguments leave that attribute alone; only the position is used.
    Result Set3DAttributes(const Vector3 *position, const Vector3 *velocity, const Vector3 *orientation) const;
    Result Get3DAttributes(Vector3 &position) const;
    Result GetParentGroup(EventGroup *&group) const;

private:
    friend class EventSystem;
    // Runs fn on the live instance under the kit's lock.
    template <typename Fn>
    Result WithInstance(Fn fn) const;

    EventSystem *mSystem = nullptr;
    uint32_t mIndex = 0;
    uint32_t mGeneration = 0;
};

class EventCategory {
public:
    Result SetPaused(bool paused);
    Result GetPaused(bool &paused);
    Result SetMute(bool mute);
    Result GetMute(bool &mute);
    // Stops every event of this category and those below it: each one heard
    // fades out over kFadeOutMs, as a stop that is not immediate does; one
    // not heard (paused, or not yet begun) stops at once.
    Result StopAllEvents();
    const std::string &Name() const { return mName; }

private:
    friend class EventSystem;
    EventCategory(EventSystem *system, const std::string &name, int parent)
        : mSystem(system), mName(name), mParent(parent) {}
    EventSystem *mSystem;
    std::string mName;
    int mParent;
    bool mPaused = false;
    bool mMuted = false;
};

// Every event whose path starts with the group's path and a '/'.
class EventGroup {
public:
    // Makes the sample data of all the group's events resident.
    Result LoadEventData();
    // Stops and frees the data of one event of the group, or of all of them
    // when event is null. A bank read for its events' first use (not by
    // LoadBank or PreloadBank) is let go once none of its events holds data,
    // and read again when one is next used.
    Result FreeEventData(const Event *event, bool waitUntilReady);
    const std::string &Path() const { return mPath; }

private:
    friend class EventSystem;
    EventGroup(EventSystem *system, const std::string &path) : mSystem(system), mPath(path) {}
    EventSystem *mSystem;
    std::string mPath;
    std::vector<uint32_t> mEvents;
};

class EventProject {
public:
    Result GetGroup(const char *path, bool cacheEvents, EventGroup **group);
    const std::string &Name() const { return mName; }

private:
    friend class Event;
    friend class EventSystem;
    explicit EventProject(EventSystem *system) : mSystem(system) {}
    EventSystem *mSystem;
    std::string mName;
    // Path below the project -> event.
    std::map<std::string, uint32_t> mEvents;
    std::map<std::string, std::unique_ptr<EventGroup>> mGroups;
};

class EventSystem {
public:
    // How many instances of one event may play at once.
    static const uint32_t kInstancesPerEvent = 8;
    // Distances over which 3-D sounds fall off (1/distance between them).
    static constexpr float kMinDistance = 5.0f;
    static constexpr float kMaxDistance = 500.0f;
    // The fade of a stop that is not immediate.
    static const int kFadeOutMs = 100;
    // A category's pause fades its events out over this before it holds
    // them (one not heard yet holds at once), and its resume fades them in
    // again: no pause is a cut.
    static const int kPauseFadeMs = 50;
    // The mix's limiter: the sum of the voices passes unchanged while its
    // peaks stay at or under the knee; louder peaks are bent under the
    // ceiling (one gain for both channels, so the sounds keep their loudness
    // against each other), and the gain comes back over about the release.
    // Nothing the mixer writes reaches full scale.
    static constexpr float kLimiterKnee = 0.7f;      // -3 dBFS
    static constexpr float kLimiterCeiling = 0.89f;  // -1 dBFS
    static constexpr float kLimiterReleaseSeconds = 0.1f;

    EventSystem();
    // Closes the device first, so the mixer no longer runs.
    ~EventSystem();
    EventSystem(const EventSystem &) = delete;
    EventSystem &operator=(const EventSystem &) = delete;

    // Before Init: the mixing rate, 16 bits, mono or stereo sources, the
    // resampler (0, nearest sample, is the only one).
    Result SetSoftwareFormat(int rate, int bits, int maxInputChannels, int resampler);
    Result Init(int maxVoices, unsigned flags, Output output = kOutputDevice);
    // The folder (with its trailing '/') projects and banks not handed over
    // are read from.
    Result SetMediaPath(const char *path);
    // Hands over a bank's bytes; they are read in place and must outlive the
    // system. A damaged bank is refused with a printed line.
    Result PreloadBank(const char *name, const void *data, size_t size);
    // Reads the named bank from the media folder into memory now, rather
    // than at its first use, and keeps it for the system's life. A missing
    // bank is left for that use, which reports it; any other that cannot be
    // used is reported in one line naming it and saying why, and its sounds
    // stay silent.
    Result LoadBank(const char *name);
    // The banks the system has read and holds in memory, by name (banks
    // handed over are the caller's and not among them).
    std::vector<std::string> ResidentBanks();
    // Reads a project from the media folder.
    Result Load(const char *fileName, EventProject **project);
    // path = project name '/' event path. Makes the event's data resident
    // and hands out an idle instance of it.
    Result GetEvent(const char *path, unsigned mode, Event &event);
    Result GetCategory(const char *name, EventCategory **category);
    Result Set3DListenerAttributes(int listener, const Vector3 *position, const Vector3 *velocity,
                                   const Vector3 *forward, const Vector3 *up);
    // Advances the silent clock (the platform clock) when there is no device.
    Result Update();

    // Mixes frames of interleaved stereo into out and advances every
    // playing event by them: what the device hears.
    void Render(int16_t *out, size_t frames);
    // Every block rendered, as it is heard, also goes to the tap (a
    // recorder), on the thread that renders, under the kit's lock: it must
    // not call the kit. An empty function removes it.
    using Tap = std::function<void(const int16_t *frames, size_t count)>;
    void SetTap(Tap tap);

    bool HasDevice() const { return mDevice != 0; }
    int Rate() const { return mRate; }

private:
    friend class Event;
    friend class EventCategory;
    friend class EventGroup;
    friend class EventProject;

    struct Bank {
        enum State { kUnloaded, kResident, kFailed } state = kUnloaded;
        // Read for an event's first use: let go once no event holds data.
        bool onDemand = false;
        std::vector<uint8_t> owned;
        std::vector<BankSampleView> samples;
    };
    struct EventDef {
        EventProject *project;
        std::string path;
        std::string bank;
        std::string sampleName;
        float volume;
        uint32_t flags;
        int category;
        // Null until the data is resident.
        const BankSampleView *sample = nullptr;
        uint32_t firstInstance;
    };
    struct Instance {
        uint32_t def = 0;
        uint32_t generation = 0;
        uint64_t stamp = 0;
        bool playing = false;
        bool paused = false;
        bool looping = false;
        // Position in source frames, 16.16 fixed point.
        uint64_t cursor = 0;
        // Frames left of a fading stop, -1 when not fading, and its length.
        int64_t fadeLeft = -1;
        int64_t fadeTotal = 1;
        // The instance's volume and its glide: a step per frame toward the
        // target, 0 when it is there.
        float volume = 1.0f;
        float volumeTarget = 1.0f;
        float volumeStep = 0.0f;
        // Its category's pause fading in or out (1: not held); at 0 it holds.
        float pauseLevel = 1.0f;
        Vector3 position;
    };

    // One playing instance in a mixing pass, with its gains.
    struct Voice {
        Instance *inst;
        float left, right;
        bool audible;
        // Its category is paused: it fades to a hold.
        bool held;
    };

    Instance *Lookup(const Event &event);
    Result EnsureData(uint32_t def);
    Bank *FindBank(const std::string &name);
    enum class FileRead { kRead, kMissing, kRefused, kFailed };
    static FileRead ReadWholeFile(const std::string &folder, const std::string &name, size_t maxBytes,
                                  std::vector<uint8_t> &out, std::string &error);
    // Reads an unloaded bank; a missing file is a failure only when asked.
    void ReadBank(const std::string &name, Bank &bank, bool missingIsFailure);
    // Puts in what was read of a bank (taking the bytes), or says why not.
    void InstallBank(const std::string &name, Bank &bank, FileRead read, std::vector<uint8_t> &bytes,
                     std::string &error, bool missingIsFailure);
    void FreeData(uint32_t def);
    // Lets an on-demand bank go when none of its events holds data.
    void ReleaseIfUnused(const std::string &name);
    void StartFade(Instance &inst, int64_t frames);
    bool CategoryPaused(int category) const;
    bool CategoryMuted(int category) const;
    bool CategoryWithin(int category, int ancestor) const;
    void MixLocked(float *acc, size_t frames);
    // The limiter's gain for a peak envelope.
    static float LimiterGain(float envelope);
    static void DeviceCallback(void *user, uint8_t *stream, int length);

    std::mutex mMutex;
    bool mInitialized = false;
    int mRate = 22050;
    int mMaxInputChannels = 2;
    int mMaxVoices = 32;
    unsigned mFlags = 0;
    Output mOutput = kOutputDevice;
    uint32_t mDevice = 0;
    bool mSilentClock = false;
    // The platform clock's reading at the last update, and the part of a
    // frame (in ticks times the rate) not played yet.
    uint64_t mClockLast = 0;
    uint64_t mClockRemainder = 0;
    std::string mMediaPath;
    bool mMediaPathSet = false;

    std::map<std::string, Bank> mBanks;
    std::vector<std::unique_ptr<EventProject>> mProjects;
    std::vector<std::unique_ptr<EventCategory>> mCategories;
    std::vector<EventDef> mDefs;
    std::vector<Instance> mInstances;
    uint64_t mStamp = 0;

    Vector3 mListenerPosition;
    Vector3 mListenerForward;
    Vector3 mListenerUp;

    // The limiter's envelope: the mix's peak, falling by mRelease a frame.
    float mEnvelope = 0.0f;
    float mRelease = 0.0f;
    Tap mTap;

    // Kept between passes so the mixer's thread does not allocate.
    std::vector<float> mAccumulator;
    std::vector<Voice> mVoices;
    std::vector<int16_t> mSilentBuffer;
};

}  // namespace audiokit
