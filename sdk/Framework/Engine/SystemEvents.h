#pragma once
#include <cstdint>

#include "Engine/Event.h"

// Payload of the user-interface event bus: a check box writes its new state
// into value; name-only sends carry 0.
struct SystemEventData {
    SystemEventData() : value(0) {}
    int32_t value;
};

// The user-interface event bus.
class SystemEvents : public EventHost<SystemEventData> {
public:
    explicit SystemEvents(const std::string &hostName) : EventHost<SystemEventData>(hostName) {}
    ~SystemEvents() override;
};

// Made by the application's constructor; null before.
extern SystemEvents *gSystemEvents;
