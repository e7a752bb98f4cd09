#include "code/game/ui/HudKeys.h"

#include "Engine/UIElement.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"

namespace {

enum HudAction { kFire, kReload, kChangeWeapon, kEvade, kPause };

// Each action by the event its button sends: fire's on the press, the
// others' on the release.
const char *const kActionEvents[HudKeys::kActionCount] = {
    "OnClickPlayerMain_FireStart", "OnClickPlayerMain_Reload", "OnClickPlayerMain_ChangeWeapon", "Evade",
    "OnClickPlayerMain_Pause"};

// Under the pause window the pause key presses this instead.
const char *const kResumeEvent = "OnClickPause_Resume";

// The action of a key; kActionCount for a key that has none on the HUD.
int ActionForKey(DesktopKey key) {
    switch (key) {
    case kKeyF:
    case kKeyLeftCtrl: return kFire;
    case kKeyR: return kReload;
    case kKeyQ: return kChangeWeapon;
    case kKeyShift: return kEvade;
    case kKeyEscape: return kPause;
    default: return HudKeys::kActionCount;
    }
}

// Walks as a touch does (the top-most child first), through shown widgets only.
boost::shared_ptr<UIElement> FindShown(const boost::shared_ptr<UIElement> &element, const std::string &event) {
    if (!element || !element->visible || element->state == UIElement::kStateFading) return nullptr;
    for (size_t i = element->children.size(); i-- > 0;)
        if (boost::shared_ptr<UIElement> found = FindShown(element->children[i], event)) return found;
    if (element->pressEvent == event || element->event == event) return element;
    return nullptr;
}

}  // namespace

const char *HudKeyAction(DesktopKey key) {
    const int action = ActionForKey(key);
    return action < HudKeys::kActionCount ? kActionEvents[action] : nullptr;
}

boost::shared_ptr<UIElement> ShownButton(const boost::shared_ptr<UIElement> &root, const std::string &event) {
    return event.empty() ? nullptr : FindShown(root, event);
}

boost::shared_ptr<UIElement> HudButton(const Player &player, const std::string &event) {
    if (!player.ShouldTestInput()) return nullptr;
    if (boost::shared_ptr<UIElement> found = ShownButton(player.widgets[Player::kWidgetRoot].lock(), event))
        return found;
    const Weapon *weapon = player.GetCurrentWeapon();
    return weapon ? ShownButton(weapon->interfaceWidget, event) : nullptr;
}

bool HudKeys::Key(DesktopKey key, bool down, const HudKeyScene &scene) {
    const int action = ActionForKey(key);
    if (action < kActionCount) {
        Press &press = presses[action];
        // F and Ctrl both fire: one press between them.
        if (press.held == down) return false;
        press.held = down;
        if (down) {
            if (!press.spent) PressButton(action, scene, true);
            return false;
        }
        press.spent = false;
    } else if (down) {
        return false;
    }
    bool lifted = action < kActionCount && Lift(action);
    // Nor does any other key's press stay behind it (one whose release went
    // astray would stay for good), but fire's while fire is held: the gun
    // fires on, a Nova charges on.
    const bool keepFire = presses[kFire].held && !presses[kFire].spent;
    for (int other = 0; other < kActionCount; ++other) {
        if (other == action || (other == kFire && keepFire)) continue;
        if (presses[other].held) presses[other].spent = true;
        lifted = Lift(other) || lifted;
    }
    if (!lifted) return false;
    for (const Press &press : presses)
        if (!press.button.expired()) return false;
    return true;
}

void HudKeys::Tick(const HudKeyScene &scene) {
    const Press &fire = presses[kFire];
    if (!fire.held || fire.spent) return;
    boost::shared_ptr<UIElement> button = fire.button.lock();
    if (!button || !button->KeyHolds()) PressButton(kFire, scene, false);
}

void HudKeys::LetGo() {
    for (Press &press : presses) {
        if (press.held) press.spent = true;
        boost::shared_ptr<UIElement> button = press.button.lock();
        press.button.reset();
        if (button && button->KeyHolds()) button->CancelPress();
    }
}

void HudKeys::PressButton(int action, const HudKeyScene &scene, bool refusal) {
    boost::shared_ptr<UIElement> button;
    if (scene.pauseWindow) {
        if (action == kPause) button = ShownButton(scene.pauseWindow, kResumeEvent);
    } else if (scene.player) {
        button = HudButton(*scene.player, kActionEvents[action]);
    }
    // A button not shown, or a game that takes no presses now: the key does nothing.
    if (!button || (!refusal && button->dimmed)) return;
    presses[action].button = button;
    button->KeyPress();
}

bool HudKeys::Lift(int action) {
    boost::shared_ptr<UIElement> button = presses[action].button.lock();
    presses[action].button.reset();
    if (!button) return false;
    button->KeyRelease();
    return true;
}
