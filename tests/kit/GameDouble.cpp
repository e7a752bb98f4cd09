#include "kit/GameDouble.h"

namespace testkit {

GameDouble::GameDouble() : GameInterface("TolvaneGame"), mPrevious(gGame) {
    AddEvent("FrameTick");
    AddEvent("Tap");
    gGame = this;
}

GameDouble::~GameDouble() {
    tearingDown = true;
    // The objects go while gGame still answers for this module; out of the
    // table first, in case one releases another as it goes.
    GameObjectManager::ObjectMap::Sequence doomed;
    doomed.swap(objects.objects.pairs);
    doomed.clear();
    gGame = mPrevious;
}

const XAnimData *GameDouble::GetLevelXanim(const std::string &name) { return level ? level->Get(name) : nullptr; }

void GameDouble::Tick() {
    if (paused) return;
    SendEvent("FrameTick");
    clockMs += double(1000.0f * (1.0f / 30.0f));
    ++unpausedTicks;
    if (!wantsTap) playTimeMs += double(1000.0f * (1.0f / 30.0f));
}

ScriptCallResult GameDouble::CallScriptFunction(const std::string &name) {
    scriptCalls.push_back(name);
    if (refuseScriptCalls > 0) {
        --refuseScriptCalls;
        return ScriptCallResult::kRefused;
    }
    if (onScriptCall) onScriptCall(name);
    return ScriptCallResult::kDone;
}

void GameDouble::LoadLevelAnimations(const XanBytes &bytes) {
    level.reset(new XAnimGroup(XanBlock(bytes), unsigned(bytes.size())));
}

}  // namespace testkit
