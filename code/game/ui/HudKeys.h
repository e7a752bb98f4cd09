#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>
#include <vector>

#include "Target/desktop/ShellPlatform.h"
#include "code/game/ui/KeyBindings.h"

class Player;
class UIElement;

// Where the desktop's keys press now: the player's HUD (with the weapon's
// widget), or the pause window while it is up over a paused game.
struct HudKeyScene {
    boost::shared_ptr<const Player> player;
    boost::shared_ptr<UIElement> pauseWindow;
    // A game held by a panel of the HUD's tool tips (the calibration
    // tutorial) with no pause window up: the pause and back keys press its
    // Continue, as they press a menu panel's Back, and so does the tap key,
    // as a confirm.
    boost::shared_ptr<UIElement> heldPanel;
};

// The desktop's keys on the HUD, as the binding table in use gives them
// their actions (KeyBindings). An action is known by the event its button
// sends, and its key presses the shown widget that sends it as a finger on
// it would (the sounds, a dimmed button's refusal, the events), wherever
// the layout puts it; nothing while the player takes no touches. The pause
// action, under the pause window, presses its Resume, and over a game the
// calibration tutorial holds, its Continue (so do the back action and the
// world tap, which confirms there); where no pause button is shown (the main
// menu), it presses the open panel's Back or No, as the menus' back action
// (kMenuBackAction) does. Keys of one action
// share one press. A key's press never outstays its use: the game letting
// go of its HUD (a pause, a level load) ends every one, and any key let go
// ends every other but fire's while fire is held; a key whose press was
// ended so presses nothing more until it is let go. Once a HudKeys is made
// the texts name the keys of the table in use. Game thread.
class HudKeys {
public:
    HudKeys();

    // A key went down or up. True when letting it go is a tap on the world:
    // only the tap action's key is one, where it pressed no held panel's
    // Continue; a key's press on a button is the button's alone.
    bool Key(DesktopKey key, bool down, const HudKeyScene &scene);
    // Every tick: fire held while its button was away, or dimmed, presses
    // it once it is back, as a thumb held there would.
    void Tick(const HudKeyScene &scene);
    // The game let go of its HUD: every key's press ends.
    void LetGo();
    // Whether key pauses (it does so in a cinematic too).
    bool Pauses(DesktopKey key);

private:
    // One action's keys.
    struct Press {
        bool held = false;
        // Held, but its press was ended for it: it waits to be let go.
        bool spent = false;
        // Held with no button shown by a key that needs none: letting it go
        // sends the action's event (for the tap key: taps the world).
        bool sendsItself = false;
        // The widget its press went to, taken or refused.
        boost::weak_ptr<UIElement> button;
    };
    // Takes up the table in use when it changed; the old one's presses end.
    void Follow();
    void PressButton(int action, const HudKeyScene &scene, bool refusal);
    // Ends the action's press; false when it had none.
    bool Lift(int action);

    // A copy: a lent table may go before the game does.
    KeyBindings bindings;
    unsigned generation;
    std::vector<Press> presses;
    // Fire's, pause's, the menus' back's and the world tap's places among the actions (-1: not bound).
    int fire;
    int pause;
    int back;
    int tap;
};

// The shown widget under root (the top-most first, as a touch finds it)
// that sends `event` on its press or its release; null when none is shown.
boost::shared_ptr<UIElement> ShownButton(const boost::shared_ptr<UIElement> &root, const std::string &event);

// The shown Back or No button of the menu panel open on the player's screen
// (a question before the panel it stands over); null when none is shown.
boost::shared_ptr<UIElement> MenuBackButton(const Player &player);

// The player's shown HUD widget, or else the weapon's, that sends `event`;
// null while the player takes no touches (dead, input off, a cinematic,
// paused) or none is shown.
boost::shared_ptr<UIElement> HudButton(const Player &player, const std::string &event);
