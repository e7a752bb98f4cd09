/*
 * Sets the player up and does its work for each tick. The constructor ties game events, the HUD's
 * bus and the level scripts' messages to handlers, most of which change a field or pass the
 * request to the camera or the world. OnFrameTick then reads the shared state, such as the offer
 * counts, constrictorName and currentWeapon, and turns it into what is seen and heard.
 * OnEnterLevel has to follow construction, since the damage multiplier depends on a difficulty
 * that arrives only with that event. Camera, world, game and sound may each be absent, and the
 * step that needs one is then skipped.
 */
#include "code/game/player/Player.h"

#include <boost/shared_ptr.hpp>

#include "Engine/Application.h"
#include "Engine/GameInterface.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/objects/ScriptCount.h"
#include "code/game/player/Crosshair.h"
#include "code/game/player/ScriptNumbers.h"
#include "code/game/player/Weapon.h"

const float Player::mFootstepDist = 48.0f;
// In use until a SetFootstepsSoundbank message names another bank.
const char *const DEFAULT_PLAYER_STEP_SOUNDBANK = "Player/Step/Normal";

namespace {

// The HUD's requests the player adds to the bus, in this order; adding one
// drops whoever listened to an older event of that name.
const char *const kSystemEvents[] = {"FireWeaponStart", "FireWeaponEnd", "ReloadWeapon", "Evade", "GodMode",
                                     "DebugShake"};

// Looked up once at construction; the HUD root comes from "ui" instead.
struct WidgetName {
    Player::Widget widget;
    const char *name;
};
// The order of rows is free, because each carries its own slot. A widget added to the enum without
// a row here keeps an empty reference.
const WidgetName kWidgetNames[] = {
    {Player::kWidgetFire1, "pui_button_fire_01"},
    {Player::kWidgetFire2, "pui_button_fire_02"},
    {Player::kWidgetEvade1, "pui_button_evade_01"},
    {Player::kWidgetEvade2, "pui_button_evade_02"},
    {Player::kWidgetWarning, "warning_01"},
    {Player::kWidgetWarningText, "Text_dodge_cover_warning_01"},
    {Player::kWidgetShake, "pui_button_shake"},
    {Player::kWidgetMessages, "PlayerMessages"},
    {Player::kWidgetBossMeter, "boss_meter_01"},
    {Player::kWidgetBossMeterFill, "boss_meter_fill_01"},
    {Player::kWidgetAmmo, "pui_ammo"},
    {Player::kWidgetAmmoInfinite, "pui_ammo_inf"},
    {Player::kWidgetAmmoText, "pui_ammo_text"},
    {Player::kWidgetReload, "pui_button_reload_01"},
    {Player::kWidgetHealth, "pui_health"},
    {Player::kWidgetHealthText, "pui_health_text"},
    {Player::kWidgetCheckpoint, "CheckpointMessage"},
};

// A number the level script must define. A missing one is reported (by the
// script state, or here when there is none) and the caller keeps its value.
bool ReadLevelNumber(const char *global, float &out) {
    WorldHooks *world = CurrentWorldHooks();
    if (!world || !world->HasLevelScript()) {
        LogPrintf("ERROR: script global '%s' is missing or not a number\n", global);
        return false;
    }
    return world->ReadLevelNumber(global, out);
}

}  // namespace

// Wires the events first, then reads the level's properties, and looks up the widgets last. Where
// the game, the bus or the application is null, its part is skipped and the fields keep the
// defaults listed here.
Player::Player(Properties &props)
    : GameObject(props),
      dodgeOfferCount(0),
      coverOfferCount(0),
      shownWarning(0),
      currentWeapon(nullptr),
      footstepsEnabled(true),
      footstepSoundbank(DEFAULT_PLAYER_STEP_SOUNDBANK),
      dead(0),
      health(100),
      godMode(false),
      damageMultiplier(1.0f),
      inputEnabled(true),
      fireHeld(false),
      deathComplete(false),
      bossMeterTotalHealth(0),
      bossMeterShownHealth(0) {
    AddEvent("Died");
    AddEvent("LookAtDone");

    if (Game()) {
        Subscribe(Game(), "DrawUIElements", fastdelegate::MakeDelegate(this, &Player::OnDrawUIElements));
        Subscribe(Game(), "DrawReticle", fastdelegate::MakeDelegate(this, &Player::OnDrawReticle));
        Subscribe(Game(), "EnterLevel", fastdelegate::MakeDelegate(this, &Player::OnEnterLevel));
        Subscribe(Game(), "HealthAmmoCheat", fastdelegate::MakeDelegate(this, &Player::OnHealthAmmoCheat));
    }

    if (gSystemEvents) {
        // All names go on the bus before the first subscription: added afterwards, a name would
        // drop the listener just attached to it. For the same reason a newly built player takes
        // these requests over from an earlier one.
        for (const char *event : kSystemEvents) gSystemEvents->AddEvent(event);
        systemEventClient.Subscribe(gSystemEvents, "FireWeaponStart",
                                    fastdelegate::MakeDelegate(this, &Player::OnFireWeaponStart));
        systemEventClient.Subscribe(gSystemEvents, "FireWeaponEnd",
                                    fastdelegate::MakeDelegate(this, &Player::OnFireWeaponEnd));
        systemEventClient.Subscribe(gSystemEvents, "ReloadWeapon",
                                    fastdelegate::MakeDelegate(this, &Player::OnReloadWeapon));
        systemEventClient.Subscribe(gSystemEvents, "Evade", fastdelegate::MakeDelegate(this, &Player::OnEvade));
        systemEventClient.Subscribe(gSystemEvents, "GodMode", fastdelegate::MakeDelegate(this, &Player::OnGodMode));
        systemEventClient.Subscribe(gSystemEvents, "DebugShake", fastdelegate::MakeDelegate(this, &Player::OnShakeDebug));
    }

    // The strings are what senders use, so changing one cuts them off. A handler's own name may
    // differ, as it does for SetupBossMeter.
    HandleMessage("LookAt", fastdelegate::MakeDelegate(this, &Player::MSG_LookAt));
    HandleMessage("ClearLookAt", fastdelegate::MakeDelegate(this, &Player::MSG_ClearLookAt));
    HandleMessage("GiveWeapon", fastdelegate::MakeDelegate(this, &Player::MSG_GiveWeapon));
    HandleMessage("EnableFootsteps", fastdelegate::MakeDelegate(this, &Player::MSG_EnableFootsteps));
    HandleMessage("DisableFootsteps", fastdelegate::MakeDelegate(this, &Player::MSG_DisableFootsteps));
    HandleMessage("EnableViewBob", fastdelegate::MakeDelegate(this, &Player::MSG_EnableViewBob));
    HandleMessage("DisableViewBob", fastdelegate::MakeDelegate(this, &Player::MSG_DisableViewBob));
    HandleMessage("EnableShooting", fastdelegate::MakeDelegate(this, &Player::MSG_EnableShooting));
    HandleMessage("DisableShooting", fastdelegate::MakeDelegate(this, &Player::MSG_DisableShooting));
    HandleMessage("HideWeapon", fastdelegate::MakeDelegate(this, &Player::MSG_HideWeapon));
    HandleMessage("ShowWeapon", fastdelegate::MakeDelegate(this, &Player::MSG_ShowWeapon));
    HandleMessage("EnableInput", fastdelegate::MakeDelegate(this, &Player::MSG_EnableInput));
    HandleMessage("DisableInput", fastdelegate::MakeDelegate(this, &Player::MSG_DisableInput));
    HandleMessage("SetUI", fastdelegate::MakeDelegate(this, &Player::MSG_SetUI));
    HandleMessage("HideUI", fastdelegate::MakeDelegate(this, &Player::MSG_HideUI));
    HandleMessage("ShowUI", fastdelegate::MakeDelegate(this, &Player::MSG_ShowUI));
    HandleMessage("CycleWeapon", fastdelegate::MakeDelegate(this, &Player::MSG_CycleWeapon));
    HandleMessage("StartEarthquakeEffect", fastdelegate::MakeDelegate(this, &Player::MSG_StartEarthquakeEffect));
    HandleMessage("SetFootstepsSoundbank", fastdelegate::MakeDelegate(this, &Player::MSG_SetFootstepsSoundbank));
    HandleMessage("SetupBossMeter", fastdelegate::MakeDelegate(this, &Player::MSG_AddObjectToBossMeter));
    HandleMessage("ShowCheckpointMessage", fastdelegate::MakeDelegate(this, &Player::MSG_ShowCheckpointMessage));
    HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &Player::MSG_TakeDamage));
    HandleMessage("Constricted", fastdelegate::MakeDelegate(this, &Player::MSG_Constricted));
    HandleMessage("LetGo", fastdelegate::MakeDelegate(this, &Player::MSG_LetGo));
    HandleMessage("ShowDodge", fastdelegate::MakeDelegate(this, &Player::MSG_ShowDodge));
    HandleMessage("HideDodge", fastdelegate::MakeDelegate(this, &Player::MSG_HideDodge));
    HandleMessage("ShowCover", fastdelegate::MakeDelegate(this, &Player::MSG_ShowCover));
    HandleMessage("HideCover", fastdelegate::MakeDelegate(this, &Player::MSG_HideCover));

    // Called directly to fetch the first HUD root from "ui". No root exists yet, so the call
    // clears no prompts, which matters because the other widgets are not looked up until the end
    // of the constructor.
    MSG_SetUI(props);

    float startingHealth = 100.0f;
    if (props.Get<float>("startingHealth", startingHealth)) {
        // Held to 0..100: a count of 250 gives 100, and one below zero gives 0. Without the
        // property, health stays at the 100 set above.
        const int value = ScriptCountFromNumber(startingHealth);
        health = value < 0 ? 0 : value > 100 ? 100 : value;
    }

    // Every player aims with the machine gun's reticle, whatever the level asks.
    props.Set("crosshair", "machinegun_ch");
    // Must come after the name is set, since the crosshair is built from the same bag.
    crosshair.reset(new Crosshair(props));
    crosshair->color = Vector4(0.0f, 1.0f, 1.0f, 0.75f);

    ReadAmmoMaximum("MaxAmmoCells", Cells);
    ReadAmmoMaximum("MaxAmmoShells", Shells);
    ReadAmmoMaximum("MaxAmmoBullets", Bullets);

    if (gApplication) {
        // The references are weak, so a widget destroyed later locks to null and leaves no
        // dangling pointer.
        for (const WidgetName &entry : kWidgetNames) gApplication->GetResource(entry.name, widgets[entry.widget]);
    }
}

Player::~Player() {}

void Player::ReadAmmoMaximum(const char *global, AmmoType kind) {
    // Without the global the kind keeps the default cap.
    float maximum = 0.0f;
    // On failure no entry is written, so the kind counts as having no maximum rather than a
    // maximum of zero.
    if (ReadLevelNumber(global, maximum)) ammoMaxima[kind] = ScriptAmountFromNumber(maximum);
}

namespace {

// A grabber that has gone holds nobody: taken away, hidden (a monster stood
// down), killed, or the level over under it.
bool GrabberGone(const Player &player) {
    GameInterface *game = player.Game();
    // With no game there is nowhere to look the grabber up, so the grab stands.
    if (!game) return false;
    if (game->IsLevelOver()) return true;
    const boost::shared_ptr<GameObject> grabber = game->GetObjectManager().Get(player.constrictorName);
    // HasHealth is asked before GetHealth so that a grabber without health is not taken for a
    // killed one; it is gone only when removed or hidden.
    return !grabber || !grabber->drawEnabled || (grabber->HasHealth() && grabber->GetHealth() <= 0);
}

}  // namespace

// Looked up at each call and not stored, so a caller gets the camera of the current world. Callers
// must check for null.
TolvaneCamera *Player::GetCamera() const {
    WorldHooks *world = WorldOf(*this);
    return world ? world->GetRailCamera() : nullptr;
}

// The order of steps matters. The position comes from the camera first because the footsteps and
// the listener use it further down; without a camera it stays where it was.
void Player::OnFrameTick() {
    TolvaneCamera *camera = GetCamera();
    if (camera) transform.position = camera->PositionNoOffset();
    // Ahead of the test for death, so a flash keeps running on a dead player.
    flashFader.Tick();

    if (dead) {
        // Worked out anew on each tick while dead: the camera's effect must be complete and the
        // death sound finished, no sound counting as finished. Without a camera it stays false.
        // The return leaves the grab, HUD, footsteps and listener as they were.
        deathComplete = camera && camera->IsDeadEffectComplete() && (!deathSound || deathSound->IsFinished());
        return;
    }

    // A grab lasts no longer than its grabber, however it goes.
    if (!constrictorName.empty() && GrabberGone(*this)) {
        // Logged before the release, which clears the name. Releasing here, ahead of the prompts,
        // lets the buttons and the warning symbol show the player free on this same tick.
        Log(kLogPrint, "Player::OnFrameTick: '%s' has gone, and its grab with it\n", constrictorName.c_str());
        FreeFromGrab();
    }

    TickBossMeter();
    // Refreshes crosshairTrace before the reticle's colour is chosen from it; later, the colour
    // would lag a tick behind the aim.
    CacheCrosshairTrace();

    if (currentWeapon) {
        // Red only on what a shot can hurt: a weapon held back (in cover)
        // fires nothing at what lies under its reticle.
        const bool onTarget =
            currentWeapon->shootingEnabled && crosshairTrace.object && crosshairTrace.object->HasHealth();
        if (onTarget)
            currentWeapon->SetCrosshairColor(1.0f, 0.0f, 0.0f, 1.0f);
        else
            currentWeapon->SetCrosshairColor(0.0f, 1.0f, 1.0f, 1.0f);
    } else if (Game()) {
        // The player's own crosshair is moved only while no weapon is in hand, the one case in
        // which OnDrawReticle draws it.
        crosshair->SetPos(Game()->GetAimPoint());
    }

    if (boost::shared_ptr<UIElement> root = widgets[kWidgetRoot].lock()) root->Tick();
    DimFireButton(currentWeapon == nullptr);
    // A press is taken after the frame it was made on: for a dodge the button
    // stays lit a tick past its last offer, and answers as the player saw it.
    const bool free = constrictorName.empty();
    const bool dodgeNow = dodgeOfferCount > 0 && free;
    // Reads dodgeShown as the last tick left it, so that field may be updated only afterwards. Say
    // an offer stands on tick 1 and is withdrawn before tick 2: tick 1 sets lit and shown, tick 2
    // keeps lit through the old shown and then clears shown, and tick 3 goes dark. A grab puts the
    // light out at once.
    dodgeLit = dodgeNow || (dodgeShown && free);
    dodgeShown = dodgeNow;
    // Cover gets no extra tick: once its count is 0, only a dodge keeps the button lit.
    DimEvadeButton(!((coverOfferCount > 0 && free) || dodgeLit));
    TickWarningSymbol();
    UpdateWeaponUI();

    PlayFootsteps();

    if (gSound && camera) gSound->SetListenerPos(transform.position, camera->Fwd(), camera->Up());
}

// Measures the straight line from the last anchor, not the path walked. At 30 units nothing
// happens and the anchor stays; at 50 a step sounds and the anchor moves to the player, dropping
// the 2 units over 48; at 96 or more it moves silently. While footsteps are disabled the anchor
// stays put, so enabling them again may sound a step at once.
void Player::PlayFootsteps() {
    if (!footstepsEnabled) return;
    const float travelled = footstepAnchor.DistanceFrom(transform.position);
    // A jump (a cut, a warp) re-anchors without a step.
    if (travelled >= 2.0f * mFootstepDist) {
        footstepAnchor = transform.position;
    } else if (travelled >= mFootstepDist) {
        if (gSound) gSound->PlaySound(footstepSoundbank.c_str());
        // The anchor moves even without a sound system, so steps do not pile up.
        footstepAnchor = transform.position;
    }
}

void Player::OnEnterLevel(Properties &payload) {
    inputEnabled = true;

    SetElementVisible(widgets[kWidgetRoot], true);
    // A reloaded level keeps its widgets: what they showed before is gone.
    ClearPrompts();
    SetElementVisible(widgets[kWidgetBossMeter], false);

    // Reset first, because a failed read leaves the value alone and the last level's multiplier
    // would otherwise carry over.
    damageMultiplier = 1.0f;
    std::string difficulty;
    payload.Get<std::string>("difficulty", difficulty);
    // Trooper also serves for a difficulty that is absent or unknown.
    const char *global = "DamageMultiplierTrooper";
    if (difficulty == "elite")
        global = "DamageMultiplierElite";
    else if (difficulty == "veteran")
        global = "DamageMultiplierVeteran";
    else if (difficulty == "trooper")
        global = "DamageMultiplierTrooper";
    else if (difficulty == "cadet")
        global = "DamageMultiplierCadet";
    // A level without the global plays at 1.0 after the report.
    ReadLevelNumber(global, damageMultiplier);
    Log(kLogPrint, "Player damage multiplier is %.2f\n", double(damageMultiplier));

    // Only redraws the display; health itself is not refilled on entering a level.
    UpdateHealthUI();
    if (currentWeapon) currentWeapon->UpdateWeaponUI();
}

void Player::OnDrawReticle(Properties &) {
    if (currentWeapon) return;
    GameStateHooks *hooks = CurrentGameStateHooks();
    if (hooks && hooks->IsPaused()) return;
    // Another screen's root has another name, and no root gives an empty one, so in both cases the
    // crosshair is not drawn.
    if (GetUIName() != "PlayerMain") return;
    crosshair->Draw();
}

void Player::MSG_LookAt(Properties &payload) {
    if (WorldHooks *world = WorldOf(*this)) world->AddLookAtObject(payload);
}

void Player::MSG_ClearLookAt(Properties &) {
    if (WorldHooks *world = WorldOf(*this)) world->ClearLookAtObject();
}

void Player::MSG_EnableViewBob(Properties &) {
    if (TolvaneCamera *camera = GetCamera()) camera->SetViewBobActive(true);
}

void Player::MSG_DisableViewBob(Properties &) {
    if (TolvaneCamera *camera = GetCamera()) camera->SetViewBobActive(false);
}

void Player::MSG_DisableInput(Properties &) {
    inputEnabled = false;
    // Stops a shot in progress too, so that it does not depend on a release arriving while input
    // is off.
    if (currentWeapon) currentWeapon->OnCancelFire();
}

void Player::MSG_SetUI(Properties &payload) {
    std::string rootName;
    payload.Get<std::string>("ui", rootName);
    // Must be read before the reset below, which empties the reference.
    const bool hadRoot = !widgets[kWidgetRoot].expired();
    // Dropped before the lookup, so an empty name leaves the player without a root instead of
    // keeping the old one.
    widgets[kWidgetRoot].reset();
    if (!rootName.empty() && gApplication) gApplication->GetResource(rootName, widgets[kWidgetRoot]);
    // Another screen (the results) takes over: the play's prompts leave with it.
    if (hadRoot) ClearPrompts();
}

// Hides the root but keeps the reference, so GetUIName still answers with its name. OnEnterLevel
// shows the root again.
void Player::MSG_HideUI(Properties &) { SetElementVisible(widgets[kWidgetRoot], false); }

void Player::MSG_ShowUI(Properties &) { SetElementVisible(widgets[kWidgetRoot], true); }

std::string Player::GetUIName() const {
    boost::shared_ptr<UIElement> root = widgets[kWidgetRoot].lock();
    return root ? root->name : std::string();
}

void Player::MSG_StartEarthquakeEffect(Properties &payload) {
    // The length used when the message gives no "seconds".
    float seconds = 5.0f;
    payload.Get<float>("seconds", seconds);
    if (TolvaneCamera *camera = GetCamera()) camera->StartEarthquakeEffect(seconds);
}

// Heard from the next step on, since PlayFootsteps reads the name each time it plays one.
void Player::MSG_SetFootstepsSoundbank(Properties &payload) { payload.Get<std::string>("soundbank", footstepSoundbank); }
