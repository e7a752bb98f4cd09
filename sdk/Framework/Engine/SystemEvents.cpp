/*
 * Defines the global pointer to the interface event bus, initially null.
 */
#include "Engine/SystemEvents.h"

SystemEvents *gSystemEvents = nullptr;

SystemEvents::~SystemEvents() {}
