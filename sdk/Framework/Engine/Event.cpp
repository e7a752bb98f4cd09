#include "Engine/Event.h"

Properties gEmptyPropertiesForEventHost;

template <>
void EventHost<Properties>::SendEvent(const char *name) const {
    EventPtr event;  // keeps the event alive even if a handler replaces it
    if (GetEvent(name, event)) event->Send(gEmptyPropertiesForEventHost);
    gEmptyPropertiesForEventHost.Clear();
}
