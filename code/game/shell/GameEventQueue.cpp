#include "code/game/shell/GameEventQueue.h"

#include <chrono>
#include <condition_variable>
#include <memory>

#include "Engine/Application.h"
#include "Engine/GameInterface.h"
#include "System/SystemModuleGfx.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/shell/AccelFilter.h"

namespace {

// The queue's one mutex. It lives as long as the program so that it can
// also guard the owner: a post tests for the queue and appends to it
// without the queue going away in between.
std::mutex &QueueMutex() {
    static std::mutex *mutex = new std::mutex;
    return *mutex;
}

// Wakes the game thread out of WaitForInput; lives as long as the mutex.
std::condition_variable &QueueWake() {
    static std::condition_variable *wake = new std::condition_variable;
    return *wake;
}

std::unique_ptr<GameEventQueue> sGameEventQueue;
std::thread::id sMainThread;

// Room for an ordinary burst of touches and tilt samples.
const size_t kReserved = 64;

}  // namespace

GameEventQueue::GameEventQueue(QueuePassHooks *hooks_) : hooks(hooks_) {
    pendingCalls.reserve(kReserved);
    clickData.reserve(kReserved);
    touchEvents.reserve(kReserved);
}

void GameEventQueue::Create(QueuePassHooks *hooks) {
    std::unique_ptr<GameEventQueue> queue(new GameEventQueue(hooks));
    std::unique_ptr<GameEventQueue> old;
    {
        std::lock_guard<std::mutex> lock(QueueMutex());
        old.swap(sGameEventQueue);
        sGameEventQueue.swap(queue);
    }
    // The old queue dies outside the lock: its bound calls may hold anything.
}

void GameEventQueue::Destroy() {
    std::unique_ptr<GameEventQueue> old;
    {
        std::lock_guard<std::mutex> lock(QueueMutex());
        old.swap(sGameEventQueue);
    }
}

bool GameEventQueue::Exists() {
    std::lock_guard<std::mutex> lock(QueueMutex());
    return sGameEventQueue != nullptr;
}

GameEventQueue *GameEventQueue::Current() {
    std::lock_guard<std::mutex> lock(QueueMutex());
    return sGameEventQueue.get();
}

void GameEventQueue::SetMainThread(std::thread::id id) {
    std::lock_guard<std::mutex> lock(QueueMutex());
    sMainThread = id;
}

bool GameEventQueue::IsMainThread() {
    std::lock_guard<std::mutex> lock(QueueMutex());
    return std::this_thread::get_id() == sMainThread;
}

void GameEventQueue::Post(const PendingCall &call) {
    std::lock_guard<std::mutex> lock(QueueMutex());
    if (!sGameEventQueue || std::this_thread::get_id() != sMainThread) return;
    sGameEventQueue->pendingCalls.push_back(call);
    QueueWake().notify_all();
}

// The bound calls name the queue through the owner at run time, so a call
// never outlives the queue it runs on (it runs inside TickGameThread).
void GameEventQueue::PostResignActive() {
    Post([] { sGameEventQueue->ResignActive(); });
}

void GameEventQueue::PostBecomeActive() {
    Post([] { sGameEventQueue->BecomeActive(); });
}

void GameEventQueue::PostMemoryWarning() {
    Post([] { sGameEventQueue->MemoryWarning(); });
}

void GameEventQueue::PostAccelerate(float x, float y, float z, bool smooth) {
    Post([x, y, z, smooth] { sGameEventQueue->Accelerate(x, y, z, smooth); });
}

void GameEventQueue::PostKey(DesktopKey key, bool down) {
    Post([key, down] { sGameEventQueue->Key(key, down); });
}

void GameEventQueue::AppendTouchRecord(int type, const std::function<bool(std::vector<ClickData> &)> &append) {
    std::lock_guard<std::mutex> lock(QueueMutex());
    if (!sGameEventQueue || std::this_thread::get_id() != sMainThread) return;
    GameEventQueue &queue = *sGameEventQueue;
    const int first = int(queue.clickData.size());
    if (!append(queue.clickData)) return;
    queue.touchEvents.push_back(TouchEvent{type, first, int(queue.clickData.size())});
    QueueWake().notify_all();
}

void GameEventQueue::TickGameThread() {
    if (hooks) hooks->TickAccelerometerWatchdog();
    if (IsMainThread()) return;

    std::unique_lock<std::mutex> lock(QueueMutex());
    // A call may post nothing (posts come from the main thread only), so the
    // list cannot grow while it is walked; it is swapped out all the same.
    std::vector<PendingCall> calls;
    calls.swap(pendingCalls);
    for (size_t i = 0; i < calls.size(); ++i) calls[i]();
    calls.clear();
    if (pendingCalls.empty()) pendingCalls.swap(calls);  // keep the reserved room

    const bool touched = !touchEvents.empty();
    for (const TouchEvent &record : touchEvents) {
        if (record.end <= record.first || record.end > int(clickData.size()) || record.first < 0) continue;
        if (!gApplication) continue;
        std::vector<ClickData> clicks(clickData.begin() + record.first, clickData.begin() + record.end);
        switch (record.type) {
        case kTouchStart: {
            EV_ClickStart event;
            event.clicks.swap(clicks);
            gApplication->OSEvent(event);
            break;
        }
        case kTouchUpdate: {
            EV_ClickUpdate event;
            event.clicks.swap(clicks);
            gApplication->OSEvent(event);
            break;
        }
        case kTouchEnd: {
            EV_ClickEnd event;
            event.clicks.swap(clicks);
            gApplication->OSEvent(event);
            break;
        }
        default:
            break;
        }
    }
    touchEvents.clear();
    clickData.clear();
    // The HUD and the look change only in the game's ticks and through what
    // input does to the game: no need to look again after a quiet pass.
    const uint64_t tickTime = gApplication ? gApplication->nextTickTime : 0;
    if (viewStale || touched || tickTime != viewTickTime) {
        viewStale = false;
        viewTickTime = tickTime;
        RefreshDesktopView();
    }
    lock.unlock();

    if (hooks) hooks->AfterQueueDispatch();
}

void GameEventQueue::WaitForInput(double ms) {
    if (!(ms > 0.0)) return;
    std::unique_lock<std::mutex> lock(QueueMutex());
    QueueWake().wait_for(lock, std::chrono::duration<double, std::milli>(ms),
                         [this] { return !pendingCalls.empty() || !touchEvents.empty(); });
}

void GameEventQueue::RefreshDesktopView() {
    GameStateHooks *game = gApplication ? CurrentGameStateHooks() : nullptr;
    float neutralX = 0.0f, neutralY = 0.0f;
    AccelNeutral(neutralX, neutralY);
    aimWindow.centreX = neutralX;
    aimWindow.centreY = neutralY;
    if (game) aimWindow.reach = game->LookReach();
}

ShellAimWindow GameEventQueue::AimWindow() {
    std::lock_guard<std::mutex> lock(QueueMutex());
    return sGameEventQueue ? sGameEventQueue->aimWindow : ShellAimWindow();
}

void GameEventQueue::ResignActive() {
    viewStale = true;
    if (GameStateHooks *game = CurrentGameStateHooks()) game->OnLock();
}

void GameEventQueue::BecomeActive() {
    viewStale = true;
    if (GameStateHooks *game = CurrentGameStateHooks()) game->OnUnlock();
}

void GameEventQueue::MemoryWarning() {}

void GameEventQueue::Key(DesktopKey key, bool down) {
    viewStale = true;
    if (GameStateHooks *game = CurrentGameStateHooks()) game->OnKey(key, down);
}

void GameEventQueue::Accelerate(float x, float y, float z, bool smooth) {
    if (hooks) hooks->OnTiltSample(x);
    if (!gApplication || !gApplication->IsValid()) return;
    if (x * x + y * y + z * z > 4.0f) {
        // Over 2 g: a shake, which does not feed the tilt filter.
        viewStale = true;
        gApplication->OSEvent(EV_Shake());
        return;
    }
    EV_Accelerate event;
    event.x = x;
    event.y = y;
    event.z = z;
    AccelTransformAndFilter(x, y, z, event.tiltAngleX, event.tiltAngleY, smooth);
    if (gGfx && gGfx->GetDisplayRotation() > 0) {
        event.tiltAngleX = -event.tiltAngleX;
        event.tiltAngleY = -event.tiltAngleY;
    }
    gApplication->OSEvent(event);
}
