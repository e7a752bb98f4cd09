#pragma once
#include <string>
#include <vector>

#include "Target/desktop/ShellPlatform.h"

// The menus' back action: no button sends it; its key presses the open menu
// panel's Back or No (HudKeys), as Escape does where it does not pause.
extern const char *const kMenuBackAction;
// The tap on the world: no button sends it; letting its key go is a tap
// where no button is, as a click there is (a door that waits for one, the
// results' Next, the loading screen), for a player on the keys alone; over
// a panel that holds the game it confirms, pressing the panel's Continue.
extern const char *const kWorldTapAction;

// One key bound to one of the game's actions, the action named by the event
// its HUD button sends. needsShownButton: the key presses the shown button
// as a finger would, and does nothing while none is shown; false: with no
// button shown, letting the key go sends the action's event itself (as the
// button's release would), while the player takes input.
struct KeyBinding {
    DesktopKey key;
    std::string action;
    bool needsShownButton;
};

// The keys the game gives meaning to: one row a key. An action's first key
// in the list is the one its texts name ("{key:Evade}" in the string table)
// and the one a test presses for it.
class KeyBindings {
public:
    explicit KeyBindings(std::vector<KeyBinding> rows);

    // What the game ships.
    static const KeyBindings &Shipped();
    // The table the game plays with: the shipped one, unless one is lent.
    static const KeyBindings &InUse();
    // Changes each time the table in use does.
    static unsigned InUseGeneration();

    // Lends a table to every game made while it lives (a test's bindings).
    class Lend {
    public:
        explicit Lend(const KeyBindings &bindings);
        ~Lend();
        Lend(const Lend &) = delete;
        Lend &operator=(const Lend &) = delete;

    private:
        const KeyBindings *mBefore;
    };

    // The row of key (its first, should it be listed twice); null when the
    // key is bound to nothing.
    const KeyBinding *ForKey(DesktopKey key) const;
    // The action's keys in the list's order; none when nothing binds it.
    std::vector<DesktopKey> KeysFor(const std::string &action) const;
    // Every action bound, once each, in the order of its first row.
    const std::vector<std::string> &Actions() const { return mActions; }
    // The action's place in Actions(); -1 when nothing binds it.
    int ActionIndex(const std::string &action) const;
    const std::vector<KeyBinding> &Rows() const { return mRows; }

    // text with every "{key:ACTION}" replaced by what is written on the
    // action's first key and every "{keys:ACTION}" by all its keys ("Ctrl
    // or F"; a pair such as the two Shifts once). "Shake" names the key the
    // window shakes with. A placeholder of an action no key is bound to, or
    // one left open, stays as it is written.
    std::string FillKeyNames(const std::string &text) const;

private:
    std::vector<KeyBinding> mRows;
    std::vector<std::string> mActions;
};
