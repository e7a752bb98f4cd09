#include "code/game/ui/HudKeys.h"

#include <boost/shared_ptr.hpp>
#include <string>

#include "Engine/UIElement.h"
#include "Target/desktop/ShellPlatform.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"

namespace {

// The touch event each button's layout names: the fire button starts on
// the press, the others act on the release.
struct ButtonEvent {
    const char *pressEvent;
    const char *event;
};
const ButtonEvent kButtonEvents[kHudButtonCount] = {
    {"OnClickPlayerMain_FireStart", nullptr},
    {nullptr, "OnClickPlayerMain_Reload"},
    {nullptr, "OnClickPlayerMain_ChangeWeapon"},
    {nullptr, "Evade"},
    {nullptr, "OnClickPlayerMain_Pause"},
};

// Walks as a touch does (the top-most child first), through shown widgets only.
const UIElement *FindShown(const UIElement &element, const ButtonEvent &wanted) {
    if (!element.visible || element.state == UIElement::kStateFading) return nullptr;
    for (size_t i = element.children.size(); i-- > 0;)
        if (element.children[i])
            if (const UIElement *found = FindShown(*element.children[i], wanted)) return found;
    if (wanted.pressEvent && element.pressEvent == wanted.pressEvent) return &element;
    if (wanted.event && element.event == wanted.event) return &element;
    return nullptr;
}

Vector2 Centre(const UIElement &element) {
    return Vector2((element.boundsMin.x + element.boundsMax.x) * 0.5f, (element.boundsMin.y + element.boundsMax.y) * 0.5f);
}

}  // namespace

bool ShownButtonPoint(const UIElement &root, const std::string &event, Vector2 &point) {
    const UIElement *found = FindShown(root, ButtonEvent{nullptr, event.c_str()});
    if (!found) return false;
    point = Centre(*found);
    return true;
}

bool HudButtonScreenPoint(const Player &player, int button, Vector2 &point) {
    if (button < 0 || button >= kHudButtonCount || !player.ShouldTestInput()) return false;
    const ButtonEvent &wanted = kButtonEvents[button];
    const UIElement *found = nullptr;
    if (boost::shared_ptr<UIElement> root = player.widgets[Player::kWidgetRoot].lock()) found = FindShown(*root, wanted);
    if (!found && player.GetCurrentWeapon() && player.GetCurrentWeapon()->interfaceWidget)
        found = FindShown(*player.GetCurrentWeapon()->interfaceWidget, wanted);
    if (!found) return false;
    point = Centre(*found);
    return true;
}
