#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Event.h"
#include "Engine/InputEventHandler.h"
#include "Engine/SystemEvents.h"
#include "Game/GameObject.h"
#include "Game/GameObjectManager.h"
#include "Math/Vector3.h"
#include "code/game/level/ScreenFader.h"
#include "code/game/player/AmmoType.h"

class Crosshair;
class PlayerInventory;
class ProgressHooks;
class SoundInstance;
class TolvaneCamera;
class TolvaneClient;
class UIElement;
class Weapon;

// The player: rides the rail camera (it has no model and draws nothing in
// the world), holds health, weapons and ammunition, answers the level
// scripts' messages and the HUD's events, plays footsteps and carries the
// sound listener. Each level spawns one, named "player1".
class Player : public GameObject, public InputEventHandler {
public:
    // Travel between two footstep sounds.
    static const float mFootstepDist;

    // Widgets the player drives, by the index of its reference.
    enum Widget {
        kWidgetRoot,
        kWidgetHealth,
        kWidgetHealthText,
        kWidgetWarning,
        kWidgetWarningText,
        kWidgetFire1,
        kWidgetFire2,
        kWidgetEvade1,
        kWidgetEvade2,
        kWidgetShake,
        kWidgetMessages,
        kWidgetBossMeter,
        kWidgetBossMeterFill,
        kWidgetAmmo,
        kWidgetAmmoInfinite,
        kWidgetAmmoText,
        kWidgetReload,
        kWidgetCheckpoint,
        kWidgetCount
    };

    // Reads "ui", "startingHealth" and forces "crosshair" to the machine
    // gun's reticle in the caller's bag.
    explicit Player(Properties &props);
    ~Player() override;

    void OnDraw() override {}
    void OnFrameTick() override;
    int GetHealth() const override { return health; }

    // Touches pick up items under the finger, then press the HUD's widgets,
    // then the weapon's own.
    void OnClickStart(const EV_ClickStart &event) override { TestInput(event.clicks); }
    void OnClickUpdate(const EV_ClickUpdate &event) override { TestInput(event.clicks); }
    void OnClickEnd(const EV_ClickEnd &event) override { TestInput(event.clicks); }
    bool ShouldTestInput() const;
    // A finger of the touch under way went down on a HUD button.
    bool hudTouch = false;
    // Lets go of every pressed button of the HUD and of the weapon in hand,
    // each sending what its release would.
    void CancelHudPresses();
    void DoClickTest(UIClickData &points);
    // True when a pickup lay first under the screen point; it is taken.
    bool HitTestPickups(float x, float y);
    // True when the point lies on a shown button of the HUD or the weapon's
    // own: such a touch is the button's alone.
    bool IsOnHudButton(const Vector2 &point) const;
    // Whether a finger of the touch now ending went down on a button of the
    // HUD or the weapon's own; asking forgets it. Such a touch is no tap on
    // the world.
    bool TakeHudTouch();
    // What lies under the current weapon's crosshair this tick.
    void CacheCrosshairTrace();
    // The pickup's gift by its "type", "amount" and "IsSecret"; counted in
    // stats when there are any. The caller releases it.
    void TakePickup(GameObject &pickup, ProgressHooks *progress);

    // Game events.
    void OnEnterLevel(Properties &payload);
    void OnDrawReticle(Properties &payload);
    // The flash, under the reticles.
    void OnDrawUIElements(Properties &payload);
    // The HUD tree unless paused. The game draws it after the reticles, so a
    // crosshair never lies over a message, a prompt or a button.
    void DrawHud();

    // The HUD.
    void UpdateHealthUI();
    // Renews the ammunition display only when the weapon asked for it.
    void UpdateWeaponUI();
    void DimFireButton(bool dim);
    void DimEvadeButton(bool dim);
    void MSG_ShowCheckpointMessage(Properties &payload);
    // "SetupBossMeter": the named object's health joins the meter.
    void MSG_AddObjectToBossMeter(Properties &payload);
    void TickBossMeter();

    // The HUD's requests on the user-interface bus.
    void OnFireWeaponStart(SystemEventData &);
    void OnFireWeaponEnd(SystemEventData &);
    void OnReloadWeapon(SystemEventData &);
    void OnShakeDebug(SystemEventData &) {}

    // Damage, death and the cheats.
    // Writes the health taken back into the payload as "damageTaken".
    void MSG_TakeDamage(Properties &payload);
    void Die();
    // The camera eases to a stop, then the player dies.
    void FailChallenge();
    void OnGodMode(SystemEventData &);
    // Full health and ammunition; a dead player stays dead.
    void OnHealthAmmoCheat(Properties &);

    // Dodge and cover offers (counted, never below 0), grabs and the prompt.
    void MSG_ShowDodge(Properties &) { ++dodgeOfferCount; }
    void MSG_HideDodge(Properties &);
    void MSG_ShowCover(Properties &) { ++coverOfferCount; }
    void MSG_HideCover(Properties &);
    void OnEvade(SystemEventData &);
    // Answers "AlreadyConstricted" = true while another grab holds.
    void MSG_Constricted(Properties &payload);
    // "LetGo": the grabber named by "constrictor" lets the player go, as a
    // shake would free him, without the blow a shake deals it.
    void MSG_LetGo(Properties &payload);
    // One shake breaks a grab, paused or not.
    void OnShake(const EV_Shake &event) override;
    // Out of reach while dead, in cover or in the middle of a dodge; a touch
    // at a dodge's very edge ends the dodge.
    bool IsTouchingSphere(const Vector3 &centre, float radius, Vector3 &point) const override;
    void TickWarningSymbol();
    // Takes every prompt and message off the screen: the warning symbol and
    // its text, the shake notice, the message lines. Their moment is over
    // once the player has died or a level (re)starts.
    void ClearPrompts();

    void MSG_LookAt(Properties &payload);
    void MSG_ClearLookAt(Properties &payload);
    void MSG_GiveWeapon(Properties &payload);
    void MSG_EnableFootsteps(Properties &) { footstepsEnabled = true; }
    void MSG_DisableFootsteps(Properties &) { footstepsEnabled = false; }
    void MSG_EnableViewBob(Properties &payload);
    void MSG_DisableViewBob(Properties &payload);
    void MSG_EnableShooting(Properties &) { SetWeaponsEnabled(true, false); }
    void MSG_DisableShooting(Properties &) { SetWeaponsEnabled(false, false); }
    void MSG_HideWeapon(Properties &payload);
    void MSG_ShowWeapon(Properties &) { SetWeaponsVisible(true); }
    void MSG_EnableInput(Properties &) { inputEnabled = true; }
    void MSG_DisableInput(Properties &payload);
    void MSG_SetUI(Properties &payload);
    void MSG_HideUI(Properties &payload);
    void MSG_ShowUI(Properties &payload);
    void MSG_CycleWeapon(Properties &payload);
    void MSG_StartEarthquakeEffect(Properties &payload);
    void MSG_SetFootstepsSoundbank(Properties &payload);

    // The HUD root's widget name; empty without a root.
    std::string GetUIName() const;
    void PlayFootsteps();

    // Weapons and ammunition.
    void SetCurrentWeapon(Weapon *weapon);
    void SetCurrentWeapon(const std::string &name);
    // "machinegun" 0, "shotgun" 1, any other name 2.
    int GetIndexForWeapon(const std::string &name) const;
    bool DoesHaveWeapon(const std::string &name) const;
    int GetNumWeaponsCanUse() const;
    // A weapon other than the one in hand has enough ammunition to fire.
    bool CanChangeToAnotherWeapon() const;
    // A weapon ran dry: the next usable one, searching backward from it.
    void CycleToNextAvailableWeapon();
    // A gun is being loaded: "out of ammunition", if still shown, goes.
    void WithdrawOutOfAmmoMessage();
    int GetWeaponMagazineCount(unsigned int slot) const;
    void SetWeaponMagazineCount(unsigned int slot, unsigned int count);
    unsigned int GetAmmoCountForType(AmmoType kind) const;
    // No cap.
    void SetAmmoCountForType(AmmoType kind, unsigned int count);
    // Up to the kind's cap (100 when it has none; 9999 in a challenge).
    void AddAmmo(AmmoType kind, unsigned int amount);
    // The most of a kind this player carries: the level's maximum (100
    // without one), 9999 while a challenge runs.
    uint32_t GetAmmoCap(AmmoType kind) const;
    // Not below 0.
    void RemoveAmmoForType(unsigned int amount, AmmoType kind);
    void RemoveAllWeaponsAndAmmo();
    void SetWeaponsVisible(bool visible);
    void SetWeaponsEnabled(bool enabled, bool exceptNova);
    Weapon *GetCurrentWeapon() const { return currentWeapon; }

    // Tell the player's requests to the camera and client; null without them.
    TolvaneCamera *GetCamera() const;

    std::string constrictorName;
    EventClient<SystemEventData> systemEventClient;
    boost::weak_ptr<UIElement> widgets[kWidgetCount];
    int dodgeOfferCount;
    int coverOfferCount;
    // A dodge offered as of the last tick; the dodge button lit for one (a
    // tick past the last offer) as the HUD last showed it.
    bool dodgeShown = false;
    bool dodgeLit = false;
    int shownWarning;
    // By slot; an empty slot holds no weapon.
    std::vector<boost::shared_ptr<Weapon> > weapons;
    std::map<AmmoType, uint32_t> ammoCounts;
    std::map<AmmoType, uint32_t> ammoMaxima;
    Weapon *currentWeapon;
    GameObjectManager::GetFirstObjectTouchingLineInfo crosshairTrace;
    std::unique_ptr<Crosshair> crosshair;
    bool footstepsEnabled;
    Vector3 footstepAnchor;
    std::string footstepSoundbank;
    int32_t dead;
    int health;
    bool godMode;
    float damageMultiplier;
    bool inputEnabled;
    bool fireHeld;
    boost::shared_ptr<SoundInstance> deathSound;
    bool deathComplete;
    // Full-screen flash over the HUD: damage, pickups.
    ScreenFader flashFader;
    std::vector<boost::weak_ptr<GameObject> > bossMeterObjects;
    // Sums of whole healths, each up to an int's: wider than one.
    long long bossMeterTotalHealth;
    long long bossMeterShownHealth;

private:
    void TestInput(const std::vector<ClickData> &clicks);
    // The grab over: the view and the weapons back, the shake prompt gone.
    void FreeFromGrab();
    // A pickup's blue flash.
    void FlashForPickup();
    void ReadAmmoMaximum(const char *global, AmmoType kind);
    // The slot of the weapon in hand, or -1.
    int CurrentSlot() const;
};

// The default footstep sound.
extern const char *const DEFAULT_PLAYER_STEP_SOUNDBANK;

// Fills the record from the player and makes it valid; nothing without one.
void SaveInventory(PlayerInventory &inventory, const Player *player);
// Gives the record to the player: ammunition set exactly, full health, the
// named weapon's slot current, magazines refilled up to their size. Nothing
// without a player or while the record is not valid.
void RestoreInventory(const PlayerInventory &inventory, Player *player);
