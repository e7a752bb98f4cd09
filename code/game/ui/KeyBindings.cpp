/*
 * Keeps the table that ties keys to actions, and writes key names into texts from it. A table is
 * fixed once built: its constructor gathers the distinct actions from the rows, and the lookups
 * search those two lists. Which table is in use is shared state, a lent pointer with a counter
 * beside it, which a Lend swaps on construction and puts back on destruction. Holders of a copy
 * compare the counter to learn that theirs is stale.
 */
#include "code/game/ui/KeyBindings.h"

#include <algorithm>
#include <atomic>

#include "Target/desktop/DesktopControls.h"

const char *const kMenuBackAction = "MenuBack";
const char *const kWorldTapAction = "WorldClick";

namespace {

// Not owned, and null stands for the shipped table; a lent table must outlive its Lend.
std::atomic<const KeyBindings *> sLent{nullptr};
std::atomic<unsigned> sGeneration{0};

const size_t kLongestPlaceholder = 80;

// The keys of what a text names: an action's, or the window's shake.
std::vector<DesktopKey> NamedKeys(const KeyBindings &bindings, const std::string &name) {
    // Answered before the rows are searched, since the shake is no action and has no row.
    if (name == "Shake") return {DesktopControls::kShakeKey};
    return bindings.KeysFor(name);
}

}  // namespace

KeyBindings::KeyBindings(std::vector<KeyBinding> rows) : mRows(std::move(rows)) {
    // ActionIndex searches what has been gathered so far, so a repeat is skipped: the nine shipped
    // rows give seven actions.
    for (const KeyBinding &row : mRows)
        if (!row.action.empty() && ActionIndex(row.action) < 0) mActions.push_back(row.action);
}

const KeyBindings &KeyBindings::Shipped() {
    // Left Ctrl before F: the help names them in this order.
    static const KeyBindings shipped({
        {kKeyLeftCtrl, "OnClickPlayerMain_FireStart", true},
        {kKeyF, "OnClickPlayerMain_FireStart", true},
        {kKeyR, "OnClickPlayerMain_Reload", true},
        {kKeyQ, "OnClickPlayerMain_ChangeWeapon", true},
        {kKeyLeftShift, "Evade", true},
        {kKeyRightShift, "Evade", true},
        {kKeyEscape, "OnClickPlayerMain_Pause", true},
        {kKeyBackspace, kMenuBackAction, true},
        {kKeyEnter, kWorldTapAction, false},
    });
    return shipped;
}

const KeyBindings &KeyBindings::InUse() {
    // Read once, so the pointer tested is the one dereferenced even if a Lend ends in between.
    const KeyBindings *lent = sLent.load();
    return lent ? *lent : Shipped();
}

unsigned KeyBindings::InUseGeneration() { return sGeneration.load(); }

// The table is swapped before the count goes up, so whoever sees the new count also finds the new
// table. Nested lends must end in reverse order, as each puts back the one it found.
KeyBindings::Lend::Lend(const KeyBindings &bindings) : mBefore(sLent.exchange(&bindings)) { ++sGeneration; }

KeyBindings::Lend::~Lend() {
    sLent.store(mBefore);
    ++sGeneration;
}

const KeyBinding *KeyBindings::ForKey(DesktopKey key) const {
    for (const KeyBinding &row : mRows)
        if (row.key == key && !row.action.empty()) return &row;
    return nullptr;
}

std::vector<DesktopKey> KeyBindings::KeysFor(const std::string &action) const {
    std::vector<DesktopKey> keys;
    // A row counts only if ForKey would pick it: a key listed again further down belongs to its
    // first row alone.
    for (const KeyBinding &row : mRows)
        if (!action.empty() && action == row.action && ForKey(row.key) == &row) keys.push_back(row.key);
    return keys;
}

int KeyBindings::ActionIndex(const std::string &action) const {
    const auto found = std::find(mActions.begin(), mActions.end(), action);
    return found == mActions.end() ? -1 : int(found - mActions.begin());
}

std::string KeyBindings::FillKeyNames(const std::string &text) const {
    std::string filled;
    size_t from = 0;
    for (;;) {
        const size_t open = text.find('{', from);
        if (open == std::string::npos) break;
        // A placeholder is short: only so far is looked at for its end, so a
        // planted line of braces costs no more than its length.
        const auto last = text.begin() + std::min(text.size(), open + kLongestPlaceholder);
        // The closing brace must fall within 80 characters, counted from the opening one and
        // including both.
        const auto closing = std::find(text.begin() + open, last, '}');
        if (closing == last) {
            filled.append(text, from, open + 1 - from);
            from = open + 1;
            continue;
        }
        const size_t close = size_t(closing - text.begin());
        const std::string inside = text.substr(open + 1, close - open - 1);
        const bool all = inside.compare(0, 5, "keys:") == 0;
        const bool first = inside.compare(0, 4, "key:") == 0;
        std::vector<std::string> labels;
        if (all || first) {
            for (DesktopKey key : NamedKeys(*this, inside.substr(all ? 5 : 4))) {
                const std::string label = DesktopKeyLabel(key);
                if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
                if (first) break;
            }
        }
        filled.append(text, from, open - from);
        // Only the brace is passed over, so a placeholder further in still fills: in "{a
        // {key:Evade}" the first brace is copied and the second one opens a match.
        if (labels.empty()) {
            // Not ours, or no key to name: as written, so the gap shows.
            filled.append(text, open, 1);
            from = open + 1;
            continue;
        }
        for (size_t i = 0; i < labels.size(); ++i) filled += (i ? " or " : "") + labels[i];
        // Resumes after the closing brace, so labels just written are not searched for
        // placeholders.
        from = close + 1;
    }
    filled.append(text, from, std::string::npos);
    return filled;
}
