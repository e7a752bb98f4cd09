#include "code/game/ui/MenuHandler.h"

#include "Engine/GameInterface.h"
#include "Engine/ResourceManager.h"
#include "Engine/UIElement.h"
#include "code/game/hooks/MenuHooks.h"

boost::weak_ptr<UIElement> FindMenuWidget(const std::string &name) {
    boost::weak_ptr<UIElement> found;
    if (MenuHooks *game = CurrentMenuHooks()) game->GetGameResources().GetResource(name, found);
    return found;
}

void SendMenuEvent(const char *name) {
    if (gSystemEvents) gSystemEvents->SendEvent(name);
}
