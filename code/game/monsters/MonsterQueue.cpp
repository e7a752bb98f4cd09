// The one turn queue of the monsters that throw.
#include <algorithm>

#include "code/game/monsters/Monster.h"

Monster::Queue Monster::sFireballQueue;

bool Monster::Queue::IsHead(const Monster *m) const {
    // The front entry has its turn only once the spacing begun by the last head removed has run
    // out.
    return !entries.empty() && spacing.IsExpired() && entries.front().monster == m;
}

bool Monster::Queue::Contains(const Monster *m) const {
    return std::any_of(entries.begin(), entries.end(), [m](const Entry &e) { return e.monster == m; });
}

void Monster::Queue::Add(const Monster *m, float delay) {
    for (Entry &entry : entries)
        if (entry.monster == m) {
            // One already queued keeps its place and takes the new delay.
            entry.delay = delay;
            return;
        }
    entries.push_back(Entry{m, delay});
}

void Monster::Queue::Remove(const Monster *m) {
    // Read before the entry goes: the leaving head's own delay spaces the next turn.
    if (!entries.empty() && entries.front().monster == m) spacing.StartCountdownSec(entries.front().delay);
    entries.remove(Entry{m, 0.0f});
}

// Unlike Remove, this starts no spacing, even for the head.
void Monster::Queue::Withdraw(const Monster *m) { entries.remove(Entry{m, 0.0f}); }

void Monster::Queue::Reset() {
    spacing.ForceExpire();
    entries.clear();
}
