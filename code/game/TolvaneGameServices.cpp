// Screen-point tracing, the centre print, the kill-all cheat, the player
// reference and the selected challenge.
#include <string>

#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "code/game/TolvaneGame.h"

// On success info receives the whole trace, including the start and direction used. The direction
// output is written even when the trace fails, and is the zero vector when there is no camera or
// the point can't be unprojected.
bool TolvaneGame::DoTraceLineFromScreenPoint(const Vector2 &point,
                                             GameObjectManager::GetFirstObjectTouchingLineInfo &info,
                                             Vector3 *direction) {
    // The query runs on a local, so values the caller left in info don't affect it, and info stays
    // untouched when nothing is hit.
    GameObjectManager::GetFirstObjectTouchingLineInfo trace;
    trace.start = Vector3(0.0f, 0.0f, 0.0f);
    trace.direction = Vector3(0.0f, 0.0f, 0.0f);
    const Camera *camera = client.GetCamera();
    Vector3 start, along;
    const bool unprojected = camera && camera->Unproject(point, start, along);
    if (unprojected) {
        trace.start = start;
        trace.direction = along;
    }
    if (direction) *direction = trace.direction;
    // A ray of no direction would touch whatever holds the origin.
    if (!unprojected) return false;
    if (!objectManager.GetFirstObjectTouchingLine(trace)) return false;
    info = trace;
    return bool(info.object);
}

void TolvaneGame::CenterPrint(const std::string &text) {
    // With no live element to print on, the text is dropped, not queued.
    if (centerPrint.expired()) return;
    Properties payload;
    payload.Set("text", text);
    SetElementRecvMessage(centerPrint, "Print", payload);
}

// The sphere is centred on the world origin, not the player, so monsters wholly beyond 10000 units
// are spared. Death comes through the ordinary "TakeDamage" message, leaving each monster to
// handle the blow itself.
void TolvaneGame::KillEnemiesCheat() {
    GameObjectManager::GetObjectsTouchingSphereInfo sphere;
    sphere.centre = Vector3(0.0f, 0.0f, 0.0f);
    sphere.radius = 10000.0f;
    if (!objectManager.GetObjectsTouchingSphere(sphere)) return;
    for (const auto &found : sphere.results) {
        if (!found.object || !found.object->IsMonster()) continue;
        Properties damage;
        damage.Set("damage", 100000.0f);
        damage.Set("isFromExplosion", true);
        found.object->RecvMessage("TakeDamage", damage);
    }
}

// This is a lookup at one moment: a player object stored as "player1" afterwards needs another
// call.
void TolvaneGame::CachePlayerPointer() { player = objectManager.Get("player1"); }

bool TolvaneGame::IsActiveChallengeWonAtEndOfLevel() {
    return challengeManager && challengeManager->IsActiveChallengeWonAtEndOfLevel();
}

// -1 means no manager or no active challenge; a checkpoint end of 3 comes back as 3.0.
float TolvaneGame::GetChallengeCheckpointEnd() const {
    const Challenge::Challenge *active = challengeManager ? challengeManager->GetActiveChallenge() : nullptr;
    return active ? float(active->GetCheckpointEnd()) : -1.0f;
}

void TolvaneGame::CompleteActiveChallenge() {
    if (!challengeManager) return;
    // Completing comes before clearing, because it works on the challenge that is still active.
    challengeManager->CompleteActiveChallengeAndSave();
    challengeManager->ClearActiveChallenge();
}

void TolvaneGame::ActiveChallengeEnterLevel(LuaVM &levelScript) {
    if (challengeManager) challengeManager->ActiveChallengeEnterLevel(levelScript);
}
