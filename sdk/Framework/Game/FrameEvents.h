#pragma once
#include <vector>

#include "Engine/FastDelegate.h"

// Callbacks at animation frames: fed the current frame every tick, each new
// frame fires the callbacks registered for exactly that frame.
class FrameEvents {
public:
    struct FrameEvent {
        int frame;
        fastdelegate::FastDelegate0<> callback;
    };

    FrameEvents() : mLastFrame(-1) {}

    // Nothing is refused: a callback added twice fires twice.
    void AddEvent(int frame, fastdelegate::FastDelegate0<> callback);
    // Fires the frame's callbacks unless frame is the one last given.
    void Tick(int frame);
    // Forgets the last frame, so the next Tick fires whatever it is given.
    void Restart() { mLastFrame = -1; }

    int GetLastFrame() const { return mLastFrame; }
    size_t Count() const { return mEvents.size(); }

private:
    std::vector<FrameEvent> mEvents;
    int mLastFrame;
};
