#include "code/game/ui/MenuHandler.h"

#include "Engine/UIElement.h"
#include "code/game/TolvaneGame.h"

TolvaneGame *MenuGame() { return dynamic_cast<TolvaneGame *>(gGame); }

boost::weak_ptr<UIElement> FindMenuWidget(const std::string &name) {
    boost::weak_ptr<UIElement> found;
    if (TolvaneGame *game = MenuGame()) game->resources.GetResource(name, found);
    return found;
}

void SendMenuEvent(const char *name) {
    if (gSystemEvents) gSystemEvents->SendEvent(name);
}
