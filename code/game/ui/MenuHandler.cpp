#include "code/game/ui/MenuHandler.h"

#include "Engine/GameInterface.h"
#include "Engine/ResourceManager.h"
#include "Engine/UIElement.h"
#include "code/game/ui/MenuHost.h"

MenuHost *MenuGame() { return dynamic_cast<MenuHost *>(gGame); }

boost::weak_ptr<UIElement> FindMenuWidget(const std::string &name) {
    boost::weak_ptr<UIElement> found;
    if (MenuHost *game = MenuGame()) game->GetGameResources().GetResource(name, found);
    return found;
}

void SendMenuEvent(const char *name) {
    if (gSystemEvents) gSystemEvents->SendEvent(name);
}
