#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>

#include "Game/GameObject.h"
#include "Game/GameObjectManager.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "code/game/player/AmmoType.h"

class Crosshair;
class Player;
class SoundInstance;
class UIClickData;
class UIElement;

// One of the player's weapons: a view-space model that sways with the aim
// point and dips under a hit kick, a magazine filled from the player's
// ammunition, its own reticle, HUD button, muzzle flash and sounds. Only the
// player's current weapon is active; an inactive one neither ticks nor draws.
class Camera;

// Draws the model at a pose given relative to the eye (the held weapon and
// its flash), through the lens of the view's camera at the ride's own field
// of view (without one, in the projection as it stands).
void DrawInViewSpace(ModelController &model, const Vector3 &position, const Vector3 &angles, const Camera *view);

class Weapon : public GameObject {
public:
    enum WeaponState {
        Hidden = 0,
        Ready = 1,
        Empty = 2,
        Charging = 3,
        Firing = 4,
        Reloading = 5,
        Raise = 6,
        Lower = 7,
        LowerForReload = 8,
    };

    explicit Weapon(Properties &props);
    ~Weapon() override;

    void OnFrameTick() override;
    void OnDraw() override;
    void OnDrawUI() override;
    void OnDrawReticle(Properties &payload);

    // The player's touches on the weapon's own button.
    void HitTestUI(UIClickData &points);
    void SetSwitchWeaponButtonDim(bool dim);
    // The crosshair at a screen point, whatever the game's state (the
    // calibration tutorial shows it over a held game).
    void DrawCrosshairAt(const Vector2 &p);
    void UpdateWeaponUI() { ammoDisplayDirty = true; }

    const Vector2 &GetCrosshairPos() const;
    void SetCrosshairPos(const Vector2 &p);
    void SetCrosshairColor(float r, float g, float b, float a);

    // Within the magazine's size; nothing without a magazine.
    void SetMagazineCount(int count);
    // The count, less the whole charge while the Nova charges.
    int GetDisplayMagazineCount() const;
    // Fills by up to n from the supply; a non-positive n adds nothing.
    void AddAmmoToMagazine(int n);
    int GetAmmoReservesCount() const;
    void RemoveAmmoFromPlayer(int n);
    Vector3 GetPlayerPos() const;
    // The player's ammunition of the weapon's kind; 0 without a player.
    unsigned int GetPlayerAmmo() const;
    // The owner, or null once it has gone (or is not a player).
    Player *GetPlayer() const;

    // A sound without a handle; nothing without the sound module.
    static void PlayOnce(const std::string &sound);
    // Lets a held sound end as designed and lets go of it.
    static void StopSound(boost::shared_ptr<SoundInstance> &sound);
    void StartLoopingIdleSound();
    void StopLoopingIdleSound();
    void StartLoopingFireSound();
    void StopLoopingFireSound();

    // The state machine: the player activates the weapon, starts, stops and
    // cancels fire and asks for reloads; the weapon steps once per tick.
    void SetState(WeaponState newState);
    void SetActive(bool active);
    void OnStartFire();
    void OnStopFire();
    void OnCancelFire();
    // Shooting taken away (cover, a grab, a script) ends a spell of fire at
    // once and quietly: the player did nothing wrong by holding fire.
    void OnShootingDisabled();
    void OnReload() { OnReloadInternal(true); }
    // Only a reload the player asked for sounds its refusal.
    void OnReloadInternal(bool userRequested);
    // Where the gun in the hands lies on the screen (screen points), as the
    // box of its frame drawn through its lens: false while it is not drawn.
    bool ScreenBox(Vector2 &min, Vector2 &max) const;
    bool CanFire() const;
    bool CanReload() const;
    bool HasEnoughAmmoToUse() const;
    bool ShouldDimFireButton() const;
    bool HasFireDelayPassed() const;
    // The owner holds fire and takes input.
    bool IsPlayerFiring() const;
    // One burst: the shot's sound, animation and flash, its ammunition and
    // statistics, and one "TakeDamage" to each object its pellets hit.
    void FireBurst();
    // The share of a pellet's damage left at the distance of its hit.
    float GetDamageFalloffForTrace(const GameObjectManager::GetFirstObjectTouchingLineInfo &trace) const;
    // The Nova: charging while fire is held, then one projectile whose
    // damage grows with the charge.
    void OnChargeStart();
    void OnChargeEnd();
    void DoNovaFire();
    // "nova_projectile_001" .. "nova_projectile_999", then 001 again; one
    // count for the whole program.
    static std::string NextNovaProjectileName();
    bool HasMagazine() const { return magazineSize != 0; }
    // The magazine holds the ammunition one burst takes.
    bool MagazineHoldsShot() const { return magazineCount >= ammoPerShot; }
    // The magazine cannot fire a burst but a reload would let it.
    bool NeedsAndHasReload() const;

    bool active;
    WeaponState state;
    bool shootingEnabled;
    bool firstShot;
    bool ammoDisplayDirty;
    bool visible;
    int magazineSize;
    int magazineCount;
    int lowAmmoThreshold;
    bool lowAmmoWarned;
    bool autoReloadDone;
    bool infiniteAmmo;
    AmmoType ammoType;
    int burstCount;
    int shotDamage;
    float headshotMultiplier;
    bool isNova;
    int shotsRemaining;
    int ammoPerShot;
    int pelletCount;
    float spread;
    int reloadCount;
    int reloadDelay;
    int reloadCountdown;
    bool reloadFinishing;
    // In Raise at the end of a shell-by-shell reload: the gun comes back up
    // from the reload's small dip, not from out of view.
    bool raiseAfterReload = false;
    float charge;
    float hitRange;
    bool damageFalloff;
    float falloffStart;
    bool continuousFire;
    bool dryFire;
    bool charging;
    float chargePerTick;
    float maxCharge;
    int fireDelayCounter;
    int shotDelay;
    float painMultiplier;
    std::string fireSound;
    std::string fireLoopSound;
    std::string fireEndSound;
    std::string reloadSound;
    std::string reloadEndSound;
    std::string raiseSound;
    std::string lowerSound;
    std::string idleSound;
    std::string chargingSound;
    std::string firingEffect;
    float firingEffectSpeed;
    boost::shared_ptr<UIElement> interfaceWidget;
    boost::shared_ptr<SoundInstance> idleSoundInstance;
    boost::shared_ptr<SoundInstance> fireLoopSoundInstance;
    boost::shared_ptr<SoundInstance> chargingSoundInstance;
    boost::shared_ptr<SoundInstance> fireEndSoundInstance;
    bool hasReloadAnimation;
    float loweringSpeed;
    Vector3 loweringOffset;
    Vector3 modelOffset;
    Vector3 drawPosition;
    Vector3 drawAngles;
    boost::shared_ptr<GameObject> flash;
    // Weak: the player holds its weapons, and neither may keep the other
    // alive past the level that made them.
    boost::weak_ptr<GameObject> player;
    boost::shared_ptr<Crosshair> crosshair;
    float pointScale;

    // Where the model sits this tick, from the aim point and the hit kick.
    void PlaceModel();

private:
    void TickState();
    void TickStateReady();
    void TickStateEmpty();
    void TickStateFiring();
    void TickStateCharging();
    void TickStateReloading();
    void TickStateRaise();
    void TickStateLower();
    void TickStateLowerForReload();
    void PlayIdleAnimation() { modelController.PlayAnimation("idle", false, 1.0f); }
    // The owner holds fire: press again on its behalf.
    void ResumeFireIfHeld();
};
