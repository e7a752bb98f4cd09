#include "kit/GameDouble.h"

#include "code/game/level/TolvaneClient.h"
#include "code/game/level/TolvaneScene.h"
#include "code/game/script/TolvaneGameScript.h"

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

bool GameDouble::ReadLevelNumber(const std::string &name, float &out) { return script && script->GetGlobal(name, out); }

TolvaneCamera *GameDouble::GetRailCamera() { return client ? &client->GetRailCamera() : nullptr; }

void GameDouble::AddLookAtObject(const Properties &payload) {
    if (client) client->AddLookAtObject(payload);
}

void GameDouble::ClearLookAtObject() {
    if (client) client->ClearLookAtObject();
}

bool GameDouble::WorldBlocks(const Vector3 &from, const Vector3 &to) const { return scene && scene->Blocks(from, to); }

const XAnimData *GameDouble::GetLevelXanim(const std::string &name) { return level ? level->Get(name) : nullptr; }

// Listeners to FrameTick still read the old time, and a tap wait they set already holds back this
// tick's play time.
void GameDouble::Tick() {
    if (paused) return;
    SendEvent("FrameTick");
    clockMs += double(1000.0f * (1.0f / 30.0f));
    ++unpausedTicks;
    if (!wantsTap) playTimeMs += double(1000.0f * (1.0f / 30.0f));
}

// A refused call is recorded too: with refuseScriptCalls at 2, three calls leave three names but
// only the third runs onScriptCall.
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
