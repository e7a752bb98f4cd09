#include "code/game/objects/Alarm.h"

#include <climits>

#include "Engine/GameInterface.h"
#include "code/game/objects/ScriptCount.h"

Alarm::Alarm(Properties &props) : GameObject(props), count(1) {
    float seconds = 0.0f;
    float countValue = 1.0f;
    properties.Get<float>("secs", seconds);
    if (properties.Get<float>("count", countValue)) count = ScriptCountFromNumber(countValue);
    properties.Get<std::string>("func", funcName);
    countdown.StartCountdownSec(seconds);
}

void Alarm::OnFrameTick() {
    if (!countdown.IsExpired()) return;
    // A call refused unrun rings again next tick, counting once.
    if (!funcName.empty() && Game() && Game()->CallScriptFunction(funcName) == ScriptCallResult::kRefused) return;
    // Only a count that reaches 0 ends the alarm; one that starts at or below
    // 0 steps away from it (and is held where a step would overflow).
    if (count > INT_MIN) --count;
    if (count != 0) {
        // From this tick, not from the last expiry.
        countdown.StartCountdownSec(countdown.GetTotalTime());
        return;
    }
    // May destroy us: nothing after it.
    ReleaseFromManager();
}
