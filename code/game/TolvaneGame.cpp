#include "code/game/TolvaneGame.h"

#include "Engine/Application.h"
#include "Engine/FactoryCreators.h"
#include "Engine/ModelMdl.h"
#include "Engine/ModelSprite.h"
#include "System/SystemModuleSound.h"
#include "Util/MemoryCeiling.h"
#include "code/game/level/LevelList.h"
#include "code/game/level/OrthoPass.h"
#include "code/game/materials/GameMaterials.h"
#include "code/game/player/Player.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/script/TolvaneGameScript.h"
#include "code/game/ui/CharacterPane.h"

const char *const TolvaneGame::kGameEvents[13] = {
    "Tap",           "FinishedCalibrationTutorial", "FrameTick",       "DrawUIElements",
    "DrawReticle",   "EnterLevel",                  "HealthAmmoCheat", "ToggleFreeLook",
    "DrawMuzzleFlash", "DrawMonsterMuzzleFlash",    "MonsterDied",     "PlayerTookDamage",
    "PlayerWasConstricted"};

namespace {

bool sIsRunningTick = false;

}  // namespace

Application::ModulePtr CreateTolvaneGame(Properties &) { return Application::ModulePtr(new TolvaneGame); }

TolvaneGame::TolvaneGame()
    : GameInterface("TolvaneGame"),
      frontEnd(world, resources, *this, [this] { return loader.IsAnyLoadPending(); }, [this] { loader.StartLevel(); }),
      world(*this, resources),
      progress(*this, world, [this](const std::string &text) { frontEnd.EndPrint(text); }),
      loader(world, progress, frontEnd) {
    gGame = this;
    frontEnd.BuildLetterBox();
    GameHookOwners owners;
    owners.state = &frontEnd;
    owners.menus = &frontEnd;
    owners.screen = &frontEnd;
    owners.shots = &world;
    owners.script = &world;
    owners.world = &world;
    owners.death = &progress;
    owners.progress = &progress;
    owners.checkpoints = &loader;
    owners.loads = &loader;
    RegisterGameHookOwners(this, owners);
    for (const char *name : kGameEvents) AddEvent(name);
    // After the events: the challenges' play data listens to them.
    progress.ConfigureChallenges();
    if (gSystemEvents) {
        gSystemEvents->AddEvent("StartFastMode");
        gSystemEvents->AddEvent("StopFastMode");
        gSystemEvents->AddEvent("SkipCinematic");
        Subscribe(gSystemEvents, "SkipCinematic", fastdelegate::MakeDelegate(this, &TolvaneGame::OnSkipCinematic));
        Subscribe(gSystemEvents, "StartFastMode", fastdelegate::MakeDelegate(this, &TolvaneGame::OnStartFastMode));
        Subscribe(gSystemEvents, "StopFastMode", fastdelegate::MakeDelegate(this, &TolvaneGame::OnStopFastMode));
    }
    // The text boxes and captions tell the front end what they did.
    SetWidgetHost(&frontEnd);
    RegisterGameMaterials(resources);
    RegisterGameWidgets(resources);
    resources.models.factory.Register("ModelMdl", &NewModel<ModelMdl>);
    resources.models.factory.Register("ModelSprite", &NewModel<ModelSprite>);
}

TolvaneGame::~TolvaneGame() {
    // World objects go while this module still answers for gGame, silently.
    world.InPlay().levelSetupInProgress = true;
    // The module's events go first: nothing is sent from here on, and each
    // object that goes would otherwise look for its place among all the
    // listeners of "FrameTick", a square of the work (seconds, as the game
    // ends, for a world of thousands of alarms).
    EventMap gone;
    gone.pairs.swap(events.pairs);
    gone.pairs.clear();
    world.ReleaseWorldObjects();
    // A pointer to a module that is gone would only invite use after free.
    if (gGame == this) gGame = nullptr;
    RegisterGameHookOwners(nullptr, GameHookOwners());
}

bool TolvaneGame::OnInitialize() {
    // What a killed save left behind goes before anything is read or saved.
    RemoveStaleSaveTemporaries();
    // The menus, the challenges and the saved progress all read the levels.
    LevelList::Load();
    frontEnd.Initialize();
    if (gSound) gSound->LoadPersistentData();
    world.Initialize();
    if (!progress.GetChallengeManager()->IsConfigured()) progress.GetChallengeManager()->ConfigureChallenges();
    world.Client().Initialize();
    frontEnd.GetMenus().GetStatsMenu().OnGameInitialized();
    std::string startLevel;
    TolvaneGameScript *script = world.GetGameScript();
    if (script->GetGlobal("StartLevel", startLevel) && !startLevel.empty()) loader.LoadLevel(startLevel, "", 1.0f);
    return true;
}

void TolvaneGame::OnShutdown() {
    world.Shutdown();
    if (gSound) {
        gSound->PauseBackgroundTrack(true);
        gSound->StopEverything();
    }
}

bool TolvaneGame::ShouldAdvanceGameTime() const { return !frontEnd.IsPaused() && world.RunsPlayTime(); }

void TolvaneGame::OnTick() {
    if (sIsRunningTick) return;
    sIsRunningTick = true;
    // The whole process, once a tick: what no count sees meets the ceiling
    // too. Past the ceiling the scripts are stopped; the level goes, and
    // with nothing to go back to, the game.
    MemoryCeiling::LookAtProcess();
    if (MemoryCeiling::Passed()) {
        if (!endedOverCeiling && !loader.LeaveOverMemoryCeiling()) {
            endedOverCeiling = true;
            if (gApplication) gApplication->valid = false;
        }
        sIsRunningTick = false;
        return;
    }
    if (loader.PerformAnyDeferredLevelLoad()) {
        sIsRunningTick = false;
        return;
    }
    world.TickScript();
    frontEnd.Tick();
    // The results have been scored: time spent on them is not play.
    progress.GetStats().Tick(ShouldAdvanceGameTime() && !world.InPlay().levelOver);
    frontEnd.TickKeys();
    if (frontEnd.IsPaused()) {
        frontEnd.TickPaused();
    } else {
        world.TickLevel();
        frontEnd.TickUnpaused();
        if (progress.HasPlayerDied()) TickDeath();
        if (progress.IsChallengeActive()) progress.TickChallenge();
        world.AdvanceClock();
    }
    sIsRunningTick = false;
}

void TolvaneGame::TickDeath() {
    const Progress::Reload reload = progress.TickDeath();
    if (reload == Progress::Reload::kNone) return;
    // The fade runs on while paused; the reload follows once it covers the
    // screen (and an unreadable checkpoint leads back to the menu).
    frontEnd.Pause(true);
    if (reload == Progress::Reload::kChallengeStart)
        loader.DeferLevelLoadChallenge(progress.GetChallengeManager()->GetActiveChallenge());
    else
        loader.DeferLoadCheckpoint(true);
}

void TolvaneGame::OnDraw() {
    SetDefaultRenderState();
    // Under an opaque layer over the whole screen (the front end's backdrop)
    // the world, its objects and the bars would be drawn to no effect.
    const bool covered = frontEnd.CoversScreen();
    if (!covered) world.Draw();
    frontEnd.Draw(covered);
}

bool TolvaneGame::IsStill() const {
    if (loader.IsAnyLoadPending() || progress.Run().challengeStartPending || progress.HasPlayerDied()) return false;
    return frontEnd.IsStill();
}

void TolvaneGame::OnFrameBegin() {
    world.FrameBegin();
    frontEnd.FrameBegin();
}

void TolvaneGame::OnFrameEnd() { world.FrameEnd(); }

void TolvaneGame::OnClickEnd(const EV_ClickEnd &) {
    // A press on a HUD button is that button's alone, not a tap on the world
    // as well (fire must not force a door that waits for a tap).
    if (Player *player = world.CurrentPlayer())
        if (player->TakeHudTouch()) return;
    static const std::string tap("Tap");
    SendEvent(tap);
}

void TolvaneGame::OnClickUpdate(const EV_ClickUpdate &event) {
    // A finger that lifts while another stays down raises no "Tap"; the
    // loading screen takes it all the same, so nothing held elsewhere can
    // keep the level from starting.
    for (const ClickData &click : event.clicks)
        if (click.phase == kTouchPhaseEnded) {
            frontEnd.OnTouchLifted();
            return;
        }
}

void TolvaneGame::OnSkipCinematic(SystemEventData &) {
    if (!CanSkipCinematic()) return;
    world.InPlay().cinematicRunning = false;
    static const std::string tap("Tap");
    SendEvent(tap);
}

void TolvaneGame::OnStartFastMode(SystemEventData &) {
    if (gApplication) gApplication->fastMode = true;
}

void TolvaneGame::OnStopFastMode(SystemEventData &) {
    if (gApplication) gApplication->fastMode = false;
}

// The engine's questions.
double TolvaneGame::GetGameTimeMs() const { return world.GetGameTimeMs(); }
unsigned int TolvaneGame::GetUnpausedTickCount() const { return world.GetUnpausedTickCount(); }
boost::weak_ptr<GameObject> TolvaneGame::GetPlayer() const { return world.GetPlayer(); }
const Camera *TolvaneGame::GetViewCamera() const { return world.GetViewCamera(); }
GameObjectManager &TolvaneGame::GetObjectManager() { return world.GetObjectManager(); }
bool TolvaneGame::IsTearingDownLevel() const { return world.InPlay().levelSetupInProgress; }
const XAnimData *TolvaneGame::GetLevelXanim(const std::string &name) { return world.GetLevelXanim(name); }
Vector2 TolvaneGame::GetAimPoint() const { return world.GetAimPoint(); }
bool TolvaneGame::IsChallengeActive() const { return progress.IsChallengeActive(); }
bool TolvaneGame::IsLevelLoading() const { return world.InPlay().levelSetupInProgress; }
ScriptCallResult TolvaneGame::CallScriptFunction(const std::string &name) {
    return world.CallScriptFunction(name);
}
void TolvaneGame::SetWantsTap(bool wants) { world.SetWantsTap(wants); }
bool TolvaneGame::CanSkipCinematic() const { return frontEnd.CanSkipCinematic(); }
boost::shared_ptr<GameObject> TolvaneGame::SpawnParticleEmitter(const std::string &name, const Vector3 &position) {
    return world.SpawnParticleEmitter(name, position);
}
void TolvaneGame::AddSecretToLevelTotal() { ++progress.GetStats().secretsTotal; }
bool TolvaneGame::IsLevelOver() const { return world.InPlay().levelOver; }
bool TolvaneGame::GetLevelFogEnd(float &distance) const { return world.GetLevelFogEnd(distance); }
