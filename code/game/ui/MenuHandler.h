#pragma once
#include <boost/weak_ptr.hpp>
#include <cstddef>
#include <string>

#include "Engine/Event.h"
#include "Engine/SystemEvents.h"
#include "code/game/hooks/GameHooks.h"

class GameMenus;
class UIElement;

// What every front-end menu handler shares. A handler is an
// EventClient<SystemEventData> owned by the game module; it answers the
// click events its widgets send on gSystemEvents and reaches its widgets by
// name through weak references, so a level without them, or widgets
// released with their level, make every operation on them do nothing.

// What the game module does with each menu and HUD handler around a level
// load: the old level's widgets are let go, then the new level's are found.
class MenuHandler {
public:
    virtual ~MenuHandler() {}
    virtual void Initialize() = 0;
    // Nothing by default: weak references expire with the old level's widgets.
    virtual void Shutdown() {}

    // The menus this one belongs to, for the others it opens or resets; null
    // for a handler made on its own.
    GameMenus *menus = nullptr;
};

// The game module's widget of that name, or an empty reference.
boost::weak_ptr<UIElement> FindMenuWidget(const std::string &name);

// Sends a user-interface event by name with an empty payload; a name that
// no handler added does nothing.
void SendMenuEvent(const char *name);

// One click event of a menu and the member that answers it.
template <class H>
struct MenuEvent {
    const char *name;
    void (H::*member)(SystemEventData &);
};

// Adds every name to the bus, then subscribes the handler to each in the
// same order. Adding a name replaces its event and drops its subscribers,
// so each name belongs to exactly one handler.
template <class H, size_t N>
void AddMenuEvents(H &handler, const MenuEvent<H> (&events)[N]) {
    if (!gSystemEvents) return;
    for (const MenuEvent<H> &e : events) gSystemEvents->AddEvent(e.name);
    for (const MenuEvent<H> &e : events)
        handler.Subscribe(gSystemEvents, e.name, fastdelegate::MakeDelegate(&handler, e.member));
}
