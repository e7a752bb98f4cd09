#pragma once
#include "Engine/InputEvent.h"

// Base of every object that wants touches and tilt: subscribed to the
// application's input delegates for as long as it lives. Create and destroy
// handlers only outside input dispatch.
class InputEventHandler {
public:
    InputEventHandler();
    virtual void OnClickStart(const EV_ClickStart &event) = 0;
    virtual void OnClickUpdate(const EV_ClickUpdate &event) = 0;
    virtual void OnClickEnd(const EV_ClickEnd &event) = 0;
    virtual void OnAccelerate(const EV_Accelerate &event) {}
    virtual void OnShake(const EV_Shake &event) {}
    virtual ~InputEventHandler();

    InputEventHandler(const InputEventHandler &) = delete;
    InputEventHandler &operator=(const InputEventHandler &) = delete;
};
