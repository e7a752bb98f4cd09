#include "code/game/ui/HudKeys.h"

#include "Engine/SystemEvents.h"
#include "Engine/UIElement.h"
#include "Target/desktop/DesktopStringTable.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"

namespace {

// Fire's button sends this on its press; it is held as long as the key is.
const char *const kFireEvent = "OnClickPlayerMain_FireStart";
const char *const kPauseEvent = "OnClickPlayerMain_Pause";
// Under the pause window the pause key presses this instead.
const char *const kResumeEvent = "OnClickPause_Resume";
// Over a game the calibration tutorial holds, the pause, back and tap keys
// press this.
const char *const kTutorialContinueEvent = "OnClickPlayerTutorial_Continue";
// The menus' Back and No buttons, a panel's question before the panel: the
// pause key where nothing pauses, and the back key, press the one shown, as a
// click on it would.
const char *const kMenuBackEvents[] = {
    "OnClickMainMenu_ConfirmNewGameNo", "ExitOtherNo", "LegalWindowBack", "HelpWindowBack", "CreditsWindowBack",
    "OnChallengeDetailsBack", "Dback", "ABack", "FBack", "MBack", "OnChallengeListBack",
};

// Walks as a touch does (the top-most child first), through shown widgets only.
boost::shared_ptr<UIElement> FindShown(const boost::shared_ptr<UIElement> &element, const std::string &event) {
    if (!element || !element->visible || element->state == UIElement::kStateFading) return nullptr;
    for (size_t i = element->children.size(); i-- > 0;)
        if (boost::shared_ptr<UIElement> found = FindShown(element->children[i], event)) return found;
    if (element->pressEvent == event || element->event == event) return element;
    return nullptr;
}

std::string FillKeyNames(const std::string &text) { return KeyBindings::InUse().FillKeyNames(text); }

}  // namespace

HudKeys::HudKeys()
    : bindings(KeyBindings::InUse()),
      generation(KeyBindings::InUseGeneration()),
      presses(bindings.Actions().size()),
      fire(bindings.ActionIndex(kFireEvent)),
      pause(bindings.ActionIndex(kPauseEvent)),
      back(bindings.ActionIndex(kMenuBackAction)),
      tap(bindings.ActionIndex(kWorldTapAction)) {
    DesktopSetTextFiller(&FillKeyNames);
}

void HudKeys::Follow() {
    if (generation == KeyBindings::InUseGeneration()) return;
    LetGo();
    generation = KeyBindings::InUseGeneration();
    bindings = KeyBindings::InUse();
    presses.assign(bindings.Actions().size(), Press());
    fire = bindings.ActionIndex(kFireEvent);
    pause = bindings.ActionIndex(kPauseEvent);
    back = bindings.ActionIndex(kMenuBackAction);
    tap = bindings.ActionIndex(kWorldTapAction);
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

boost::shared_ptr<UIElement> MenuBackButton(const Player &player) {
    for (const char *event : kMenuBackEvents)
        if (boost::shared_ptr<UIElement> found = HudButton(player, event)) return found;
    return nullptr;
}

bool HudKeys::Pauses(DesktopKey key) {
    Follow();
    const KeyBinding *row = bindings.ForKey(key);
    return pause >= 0 && row && bindings.ActionIndex(row->action) == pause;
}

bool HudKeys::Key(DesktopKey key, bool down, const HudKeyScene &scene) {
    Follow();
    const KeyBinding *row = bindings.ForKey(key);
    const int action = row ? bindings.ActionIndex(row->action) : -1;
    if (action >= 0 && action == tap) {
        // Presses no button but a held panel's Continue (it confirms there):
        // elsewhere its release is the tap, once a press.
        Press &press = presses[action];
        if (press.held == down) return false;
        press.held = down;
        if (down) {
            if (scene.heldPanel) PressButton(action, scene, true);
            press.sendsItself = press.button.expired();
            return false;
        }
        const bool taps = press.sendsItself;
        press.sendsItself = false;
        Lift(action);
        return taps;
    }
    if (action >= 0) {
        Press &press = presses[action];
        // Two keys of one action (F and Ctrl both fire): one press between them.
        if (press.held == down) return false;
        press.held = down;
        if (down) {
            if (!press.spent) PressButton(action, scene, true);
            // No button to press: a key that needs none acts by itself.
            press.sendsItself = !press.spent && press.button.expired() && !row->needsShownButton &&
                                !scene.pauseWindow && scene.player && scene.player->ShouldTestInput();
            return false;
        }
        if (press.sendsItself && !press.spent && !scene.pauseWindow && scene.player &&
            scene.player->ShouldTestInput()) {
            SystemEventData payload;
            SendSystemEvent(row->action, payload);
        }
        press.sendsItself = false;
        press.spent = false;
    } else if (down) {
        return false;
    }
    if (action >= 0) Lift(action);
    // Nor does any other key's press stay behind it (one whose release went
    // astray would stay for good), but fire's while fire is held: the gun
    // fires on, a Nova charges on.
    const bool keepFire = fire >= 0 && presses[fire].held && !presses[fire].spent;
    for (int other = 0; other < int(presses.size()); ++other) {
        if (other == action || (other == fire && keepFire) || other == tap) continue;
        if (presses[other].held) presses[other].spent = true;
        Lift(other);
    }
    // A press on a button is that button's alone: no tap on the world too.
    return false;
}

void HudKeys::Tick(const HudKeyScene &scene) {
    Follow();
    if (fire < 0) return;
    const Press &press = presses[fire];
    if (!press.held || press.spent) return;
    boost::shared_ptr<UIElement> button = press.button.lock();
    if (!button || !button->KeyHolds()) PressButton(fire, scene, false);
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
        if (action == pause) button = ShownButton(scene.pauseWindow, kResumeEvent);
    } else if (scene.heldPanel) {
        if (action == pause || action == back || action == tap)
            button = ShownButton(scene.heldPanel, kTutorialContinueEvent);
    } else if (scene.player) {
        button = HudButton(*scene.player, bindings.Actions()[action]);
        if (!button && (action == pause || action == back)) button = MenuBackButton(*scene.player);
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
