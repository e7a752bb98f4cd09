/*
 * Translates desktop keys to names and back through one table indexed by the enum's value, so a
 * key added to the enum needs its name at the same position. The label for players starts from the
 * same name.
 */
#include "Target/desktop/ShellPlatform.h"

namespace {

// In the enum's order.
const char *const kKeyNames[kDesktopKeyCount] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Escape", "Tab", "Enter", "Backspace", "Space",
    "Up", "Down", "Left", "Right",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

}  // namespace

const char *DesktopKeyName(DesktopKey key) {
    return key >= 0 && key < kDesktopKeyCount ? kKeyNames[key] : nullptr;
}

bool DesktopKeyFromName(const std::string &name, DesktopKey &key) {
    // A lone letter in either case; every other name as it is written.
    std::string wanted = name;
    // Only a single character is folded: "e" finds "E", while "escape" finds nothing.
    if (wanted.size() == 1 && wanted[0] >= 'a' && wanted[0] <= 'z') wanted[0] = char(wanted[0] - 'a' + 'A');
    for (int k = 0; k < kDesktopKeyCount; ++k) {
        if (wanted == kKeyNames[k]) {
            key = DesktopKey(k);
            return true;
        }
    }
    return false;
}

std::string DesktopKeyLabel(DesktopKey key) {
    switch (key) {
    // Pairs are caught before the lookup, which would give "LeftShift".
    case kKeyLeftShift:
    case kKeyRightShift: return "Shift";
    case kKeyLeftCtrl:
    case kKeyRightCtrl: return "Ctrl";
    case kKeyLeftAlt:
    case kKeyRightAlt: return "Alt";
    default: break;
    }
    const char *name = DesktopKeyName(key);
    // A std::string must not be built from a null pointer.
    return name ? name : "";
}
