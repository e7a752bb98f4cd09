#pragma once
#include "Engine/GameTimer.h"
#include "code/game/objects/ScriptRelay.h"

// A relay that also counts its own countdown: from the tick on which "time"
// seconds of game time have passed, every tick counts as one more event.
class ScriptRelayTimed : public ScriptRelay {
public:
    explicit ScriptRelayTimed(Properties &props);
    ~ScriptRelayTimed() override {}

    void OnFrameTick() override;

    GameTimer countdown;
};
