#include "code/game/objects/ScriptRelayTimed.h"

ScriptRelayTimed::ScriptRelayTimed(Properties &props) : ScriptRelay(props) {
    float seconds = 0.0f;
    properties.GetRequired<float>("time", seconds);
    countdown.StartCountdownSec(seconds);
}

void ScriptRelayTimed::OnFrameTick() {
    // Never restarted: once run out, every tick counts until the relay fires.
    if (!countdown.IsExpired()) return;
    Properties payload;
    Fire(payload);
}
