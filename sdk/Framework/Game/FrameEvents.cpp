#include "Game/FrameEvents.h"

void FrameEvents::AddEvent(int frame, fastdelegate::FastDelegate0<> callback) {
    FrameEvent event;
    event.frame = frame;
    event.callback = callback;
    mEvents.push_back(event);
}

void FrameEvents::Tick(int frame) {
    if (frame == mLastFrame) return;
    mLastFrame = frame;
    // By index and by copy: a callback may add events, which can move the array.
    const size_t count = mEvents.size();
    for (size_t i = 0; i < count && i < mEvents.size(); ++i) {
        if (mEvents[i].frame != frame) continue;
        fastdelegate::FastDelegate0<> callback = mEvents[i].callback;
        if (!callback.empty()) callback();
    }
}
