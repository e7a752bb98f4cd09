#pragma once
#include <boost/function.hpp>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Engine/InputEvent.h"
#include "Target/desktop/ShellPlatform.h"

// What the shell does on the game thread around the queue's passes; given
// to the queue when it is made (the application delegate answers it).
class QueuePassHooks {
public:
    // Before each pass: one more pass without a tilt sample, perhaps one too many.
    virtual void TickAccelerometerWatchdog() = 0;
    // A tilt sample has come, before the game takes it; x is its sideways part.
    virtual void OnTiltSample(float x) = 0;
    // After each pass, outside the queue's lock.
    virtual void AfterQueueDispatch() = 0;

protected:
    ~QueuePassHooks() {}
};

// Carries what the user-interface thread receives (focus changes, memory
// warnings, tilt samples, keys, touches) over to the game thread. One queue at a
// time; one mutex guards the queue's lists and also the global that owns
// the queue, so a post can never reach a queue that is being destroyed.
class GameEventQueue {
public:
    enum TouchType { kTouchStart = 0, kTouchUpdate = 1, kTouchEnd = 2 };
    struct TouchEvent {
        int type;
        int first;
        int end;
    };
    typedef boost::function<void()> PendingCall;

    // Makes the queue and stores it in the owner, destroying one held
    // before; hooks (not owned; may be null) hear of its passes.
    static void Create(QueuePassHooks *hooks);
    // Takes the queue out of the owner under the mutex, then destroys it:
    // pending calls are dropped unrun, touch records dropped.
    static void Destroy();
    static bool Exists();
    // The queue in the owner; only the game thread (its one user) may hold it.
    static GameEventQueue *Current();

    // The thread whose posts and touches count: the user-interface thread.
    static void SetMainThread(std::thread::id id);
    static bool IsMainThread();

    // User-interface thread: each appends one bound call, or does nothing
    // when there is no queue or the caller is not the main thread.
    static void PostResignActive();
    static void PostBecomeActive();
    static void PostMemoryWarning();
    // smooth: a sensor's sample; false: a tilt the desktop's keys or mouse
    // set exactly, which the tilt filter takes as it comes.
    static void PostAccelerate(float x, float y, float z, bool smooth = true);
    static void PostKey(DesktopKey key, bool down);
    // Appends one touch record of type: append adds the record's points to
    // the list it is given (with the mutex held); when it answers false no
    // record is made. Does nothing without a queue or off the main thread.
    static void AppendTouchRecord(int type, const std::function<bool(std::vector<ClickData> &)> &append);

    // User-interface thread: what a desktop shell needs to stand in for the
    // tilted device, the look's reach, as the game thread saw it at the end
    // of its last pass (the default reach before that).
    static ShellAimWindow AimWindow();

    // Game thread, once per loop pass: the tilt watchdog, then every pending
    // call in order, then every touch record, then, when the game may have
    // changed it (it ticked, or took touches, keys, a focus change or a
    // shake), a fresh view of the look's reach, all under the mutex.
    void TickGameThread();
    // Game thread, between passes: returns once input arrives (a post or a
    // touch record) or after ms milliseconds, whichever is first; at once
    // when input already waits.
    void WaitForInput(double ms);

    // The bound calls.
    void ResignActive();
    void BecomeActive();
    void MemoryWarning();
    void Accelerate(float x, float y, float z, bool smooth = true);
    void Key(DesktopKey key, bool down);

    size_t PendingCallCount() const { return pendingCalls.size(); }
    size_t TouchRecordCount() const { return touchEvents.size(); }

private:
    explicit GameEventQueue(QueuePassHooks *hooks);
    static void Post(const PendingCall &call);

    std::vector<PendingCall> pendingCalls;
    QueuePassHooks *hooks;
    std::vector<ClickData> clickData;
    std::vector<TouchEvent> touchEvents;

    void RefreshDesktopView();
    ShellAimWindow aimWindow;
    // When the view was last refreshed (the application's next tick then),
    // and whether input has changed the game since.
    uint64_t viewTickTime = 0;
    bool viewStale = true;
};
