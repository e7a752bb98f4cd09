/*
 * Finds widgets and sends events for the menu handlers; without menu hooks or an event bus, the
 * calls quietly do nothing.
 */
#include "code/game/ui/MenuHandler.h"

#include "Engine/GameInterface.h"
#include "Engine/ResourceManager.h"
#include "Engine/UIElement.h"
#include "code/game/hooks/MenuHooks.h"

boost::weak_ptr<UIElement> FindMenuWidget(const std::string &name) {
    MenuHooks *game = CurrentMenuHooks();
    return game ? game->FindWidget(name) : boost::weak_ptr<UIElement>();
}

void SendMenuEvent(const char *name) {
    if (gSystemEvents) gSystemEvents->SendEvent(name);
}
