// The world in play: the level, its script, the objects, the view and the
// game clock.
#include "code/game/World.h"

#include <vector>

#include "Engine/DebugDraw.h"
#include "Engine/GameInterface.h"
#include "Engine/Material.h"
#include "Game/ScriptUtil.h"
#include "Util/Log.h"
#include "code/game/level/TolvaneGameLevel.h"
#include "code/game/level/OrthoPass.h"
#include "code/game/monsters/Monster.h"
#include "code/game/objects/Blow.h"
#include "code/game/player/Player.h"
#include "code/game/script/TolvaneGameScript.h"

// The game has always stepped by this float (30 steps make 1000.00008 ms).
const double World::kGameClockStepMs = double(33.333336f);

namespace {

const std::string sStringFrameTick("FrameTick");

// The objects of one frame, without and with blending; emptied, never freed.
struct DrawVisitor {
    std::vector<boost::shared_ptr<GameObject> > opaque;
    std::vector<boost::shared_ptr<GameObject> > blended;
};
DrawVisitor sDrawVisitor;

}  // namespace

World::World(GameInterface &game, ResourceManager &resources) : game(game), resources(resources), client(0, this) {
    // The world's objects reach the game through the store that built them.
    objectManager.SetHost(&game);
}

World::~World() {
    // World objects go while the game still answers for gGame, silently.
    state.levelSetupInProgress = true;
    ReleaseWorldObjects();
}

void World::ReleaseWorldObjects() {
    // Taken out first: a dying object that looks itself up finds nothing.
    GameObjectManager::ObjectMap::Sequence doomed;
    doomed.swap(objectManager.objects.pairs);
    doomed.clear();
}

void World::Initialize() {
    script.reset(new TolvaneGameScript());
    script->LoadModule("TolvaneGame");
}

void World::Shutdown() {
    state.levelSetupInProgress = true;
    emitters.ClearDefinitions();
}

bool World::IsLevelLoaded() const { return level && level->loaded; }

TolvaneGameScript &World::ResetScript() {
    script.reset(new TolvaneGameScript());
    return *script;
}

TolvaneGameLevel &World::ResetLevel(const std::string &name, const std::string &sky) {
    level.reset(new TolvaneGameLevel(name, sky));
    return *level;
}

Player *World::CurrentPlayer() const { return dynamic_cast<Player *>(player.lock().get()); }

boost::shared_ptr<Player> World::SharedPlayer() const { return boost::dynamic_pointer_cast<Player>(player.lock()); }

bool World::FailPlayerChallenge() {
    Player *failing = CurrentPlayer();
    if (!failing) return false;
    failing->FailChallenge();
    return true;
}

WorldHooks::PlayerDeath World::GetPlayerDeath() const {
    // Only a player object can present its death.
    const Player *p = CurrentPlayer();
    if (!p) return PlayerDeath::kNoPlayer;
    return p->deathComplete ? PlayerDeath::kOver : PlayerDeath::kPlaying;
}

bool World::EnterLevel(const std::string &name, const std::string &sky, float checkpoint) {
    state.levelOver = false;
    // A caption left under the pause window (Save and Quit) ends with its level.
    state.cinematicRunning = false;
    state.levelSetupInProgress = true;
    state.worldVisible = true;
    const bool changed = name != state.levelName;
    // Before the first level the script state is the game script's, which
    // has no level sounds to unload.
    const bool hadLevel = !state.levelName.empty();
    if (!changed) Log(kLogPrint, "Reloading the level, skipping garbage collection\n");
    state.levelName = name;
    state.skyName = sky;
    state.levelCheckpoint = checkpoint;

    emitters.ClearDefinitions();
    ReleaseWorldObjects();
    // No turn or pending spacing of the old level's throwers carries over.
    Monster::sFireballQueue.Reset();
    if (changed && hadLevel && script) script->CallFunction("UnloadLevelSounds");
    return changed;
}

bool World::WorldBlocks(const Vector3 &from, const Vector3 &to) const {
    return level && level->GetScene().Blocks(from, to);
}

bool World::ReadLevelNumber(const std::string &name, float &out) { return script && script->GetGlobal(name, out); }

void World::ApplyControlSwap() {
    // The HUD's buttons are the level script's: it moves them when it can.
    if (script && ScriptUtil::IsFunction(script->GetGlobal("ApplyControlSwap"))) script->CallFunction("ApplyControlSwap");
}

void World::SetFog(const FogSettings &fog) {
    if (!level) return;
    const float *c = fog.colour;
    const auto range = [&fog](TolvaneScene &scene) {
        if (fog.hasStart) scene.fogStart = fog.start;
        if (fog.hasEnd) scene.fogEnd = fog.end;
    };
    TolvaneScene &world = level->GetScene();
    if (fog.wholeColour) world.SetFogColor(c[0], c[1], c[2], c[3]);
    range(world);
    // Last, so the sky's colour is the one the frame clears to; the sky takes
    // whatever colour was read.
    SkyboxScene &sky = level->GetSkybox();
    sky.SetFogColor(c[0], c[1], c[2], c[3]);
    range(sky);
}

void World::HideSky(bool hide) {
    if (level) level->GetSkybox().Hide(hide);
}

void World::KillEnemiesCheat() {
    GameObjectManager::GetObjectsTouchingSphereInfo sphere;
    sphere.centre = Vector3(0.0f, 0.0f, 0.0f);
    sphere.radius = 10000.0f;
    if (!objectManager.GetObjectsTouchingSphere(sphere)) return;
    for (const auto &found : sphere.results) {
        if (!found.object || !found.object->IsMonster()) continue;
        Properties damage = TakeDamagePayload(Blow(100000.0f).FromExplosion());
        found.object->RecvMessage("TakeDamage", damage);
    }
}

bool World::GetLevelFogEnd(float &distance) const {
    if (!level) return false;
    distance = level->world.fogEnd;
    return true;
}


const XAnimData *World::GetLevelXanim(const std::string &name) {
    // Without a level there is nothing to give, and nothing to report.
    if (!level) return nullptr;
    return level->GetScene().GetXanim(name);
}

ScriptCallResult World::CallScriptFunction(const std::string &name) {
    if (script && !script->CallFunction(name) && script->RefusedUnrun()) return ScriptCallResult::kRefused;
    return ScriptCallResult::kDone;
}

boost::shared_ptr<GameObject> World::SpawnParticleEmitter(const std::string &name, const Vector3 &position) {
    return emitters.SpawnParticleEmitter(name, position);
}

bool World::DoTraceLineFromScreenPoint(const Vector2 &point, GameObjectManager::GetFirstObjectTouchingLineInfo &info,
                                       Vector3 *direction) {
    return client.TraceFromScreenPoint(objectManager, point, info, direction);
}

boost::shared_ptr<GameObject> World::SpawnParticleEmitterWithVelocity(const std::string &name,
                                                                      const Vector3 &position,
                                                                      const Vector3 &velocity) {
    return emitters.SpawnParticleEmitterWithVelocity(name, position, velocity);
}

void World::CacheParticleEmitterDefinition(Properties &props) { emitters.CacheParticleEmitterDefinition(props); }

void World::CachePlayerPointer() { player = objectManager.Get("player1"); }

void World::TickScript() {
    if (script) script->Tick();
}

void World::TickLevel() {
    if (IsLevelLoaded()) level->Tick();
    client.Tick();
    game.SendEvent(sStringFrameTick);
}

void World::AdvanceClock() {
    gameClock.TickMsec(kGameClockStepMs);
    ++unpausedTickCount;
}

void World::Draw() {
    if (IsLevelLoaded()) level->Draw(client, state.worldVisible);
    DrawObjects();
}

void World::DrawObjects() {
    sDrawVisitor.opaque.clear();
    sDrawVisitor.blended.clear();
    const bool debug = IsDrawDebugEnabled();
    {
        GameObjectManager::ObjectMap &map = objectManager.objects;
        const bool wasLocked = map.locked;
        map.locked = true;
        for (auto it = map.pairs.begin(); it != map.pairs.end(); ++it) {
            const boost::shared_ptr<GameObject> &object = it->second;
            if (!object) continue;
            boost::shared_ptr<Material> material = object->GetMaterial();
            if (!material) {
                if (debug) sDrawVisitor.opaque.push_back(object);
            } else if (material->blended) {
                sDrawVisitor.blended.push_back(object);
            } else {
                sDrawVisitor.opaque.push_back(object);
            }
        }
        map.locked = wasLocked;
    }
    for (const auto &list : {&sDrawVisitor.opaque, &sDrawVisitor.blended}) {
        for (const auto &object : *list)
            if (object->drawEnabled) object->OnDraw();
        if (debug)
            for (const auto &object : *list) object->OnDrawDebug();
    }
    game.SendEvent("DrawMonsterMuzzleFlash");
    game.SendEvent("DrawMuzzleFlash");
    OrthoBegin();
    for (const auto &object : sDrawVisitor.opaque)
        if (object->drawEnabled) object->OnDrawUI();
    OrthoEnd();
    sDrawVisitor.opaque.clear();
    sDrawVisitor.blended.clear();
}

void World::FrameBegin() {
    if (IsLevelLoaded()) level->FrameBegin();
}

void World::FrameEnd() {
    if (IsLevelLoaded()) level->FrameEnd();
}
