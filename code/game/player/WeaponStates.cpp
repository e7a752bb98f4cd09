// The weapon's state machine: raising, firing, reloading whole or shell by
// shell, running dry and handing over to the next weapon.
#include <climits>

#include "Engine/GameInterface.h"
#include "Engine/UIElement.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/player/WeaponFlash.h"

namespace {

// How far below its rest the model starts its raise and ends its lowering.
const float kLoweredDepth = -16.0f;

boost::shared_ptr<SoundInstance> PlayHeld(const std::string &sound) {
    return gSound ? gSound->PlaySoundEx(sound.c_str()) : boost::shared_ptr<SoundInstance>();
}

}  // namespace

void Weapon::SetState(WeaponState newState) {
    if (newState == state) return;
    raiseAfterReload = newState == Raise && state == LowerForReload;
    switch (state) {
        case Charging:
            StopSound(chargingSoundInstance);
            break;
        case Firing:
            firstShot = false;
            StopLoopingFireSound();
            fireEndSoundInstance = PlayHeld(fireEndSound);
            break;
        case Ready:
            StopLoopingIdleSound();
            StopSound(fireEndSoundInstance);
            break;
        default:
            break;
    }
    switch (newState) {
        case Firing:
            StartLoopingFireSound();
            // A positive delay finds the first tick in Firing already due.
            fireDelayCounter = shotDelay;
            break;
        case LowerForReload:
            reloadFinishing = false;
            reloadCountdown = 0;
            loweringSpeed = 1.0f;
            loweringOffset.y = 0.0f;
            break;
        case Charging:
            StopSound(chargingSoundInstance);
            chargingSoundInstance = PlayHeld(chargingSound);
            break;
        default:
            break;
    }
    state = newState;
    // Out of ammunition no longer holds once the gun in hand is up and can
    // shoot (another one handed over, say).
    if (newState == Ready && active && (MagazineHoldsShot() || !HasMagazine()))
        if (Player *owner = GetPlayer()) owner->WithdrawOutOfAmmoMessage();
    // Drawn where its new state holds it from the next frame on, whatever
    // changed it after its tick: a reload asked as a gun is raised (an empty
    // one just handed over, say) shows it loading in view, not for a frame
    // at the bottom of its raise.
    if (active && crosshair) PlaceModel();
}

void Weapon::SetActive(bool activate) {
    active = activate;
    const bool loading = Game() && Game()->IsLevelLoading();
    if (!activate) {
        if (WeaponFlash *muzzle = dynamic_cast<WeaponFlash *>(flash.get())) muzzle->active = false;
        if (!loading) PlayOnce(lowerSound);
        if (interfaceWidget) interfaceWidget->SetVisible(false);
        SetState(Lower);
        return;
    }
    autoReloadDone = false;
    if (interfaceWidget) interfaceWidget->SetVisible(true);
    ammoDisplayDirty = true;
    if (loading) {
        SetState(Ready);
    } else {
        loweringOffset.y = kLoweredDepth;
        SetState(Raise);
        PlayOnce(raiseSound);
    }
    // In its place from the first frame, before its first tick: a model
    // left at the eye fills the screen.
    PlaceModel();
}

void Weapon::OnStartFire() {
    if (continuousFire) {
        shotsRemaining = HasMagazine() ? magazineCount : INT_MAX;
        SetState(Firing);
        return;
    }
    if (charging) {
        OnChargeStart();
        return;
    }
    if (MagazineHoldsShot() || !HasMagazine()) {
        shotsRemaining = burstCount;
        SetState(Firing);
        return;
    }
    OnReloadInternal(false);
}

void Weapon::OnStopFire() {
    if (!continuousFire) {
        if (charging) OnChargeEnd();
        return;
    }
    if (MagazineHoldsShot() || !HasMagazine())
        shotsRemaining = 0;
    else
        OnReloadInternal(false);
}

void Weapon::OnCancelFire() {
    if (continuousFire) {
        if (state == Firing) OnStopFire();
        return;
    }
    // The charge is dropped without a shot.
    if (charging && state == Charging) SetState(Ready);
}

void Weapon::OnShootingDisabled() {
    shootingEnabled = false;
    OnCancelFire();
    if (state != Firing) return;
    SetState(Ready);
    PlayIdleAnimation();
}

void Weapon::OnReloadInternal(bool userRequested) {
    const bool refused = state == LowerForReload || state == Reloading || state == Charging || !HasMagazine() ||
                         magazineCount >= magazineSize;
    const unsigned int playerAmmo = GetPlayerAmmo();
    const bool supply = infiniteAmmo || playerAmmo != 0;
    const bool outOfAmmo =
        !supply || (!infiniteAmmo && (long long)playerAmmo + magazineCount < (long long)ammoPerShot);
    if (refused || outOfAmmo) {
        if (userRequested) PlayOnce("UI/PressDisabled");
        if (!refused && !MagazineHoldsShot()) SetState(Empty);
        return;
    }
    lowAmmoWarned = false;
    // What the player was told no longer holds: the gun is being loaded.
    if (Player *owner = GetPlayer()) owner->WithdrawOutOfAmmoMessage();
    if (!hasReloadAnimation) {
        SetState(LowerForReload);
        return;
    }
    SetState(Reloading);
    modelController.PlayAnimation("reload", false, 1.0f);
    PlayOnce(reloadSound);
}

bool Weapon::CanFire() const {
    bool stateAllows = false;
    switch (state) {
        case Ready:
            stateAllows = true;
            break;
        case LowerForReload:
            // A press cuts a shell-by-shell reload short.
            stateAllows = MagazineHoldsShot() || !HasMagazine();
            break;
        case Charging:
            stateAllows = charging;
            break;
        default:
            break;
    }
    if (!stateAllows || !shootingEnabled || !visible) return false;
    if (MagazineHoldsShot() || !HasMagazine()) return true;
    // An empty magazine fires by reloading first.
    return !infiniteAmmo && GetPlayerAmmo() > 0;
}

bool Weapon::CanReload() const {
    if (state == LowerForReload || state == Reloading || state == Charging) return false;
    return HasMagazine() && magazineCount < magazineSize;
}

bool Weapon::HasEnoughAmmoToUse() const {
    if (infiniteAmmo || !HasMagazine()) return true;
    return (long long)magazineCount + GetPlayerAmmo() >= (long long)ammoPerShot;
}

bool Weapon::ShouldDimFireButton() const {
    if ((continuousFire && state == Firing) || (charging && state == Charging)) return false;
    return !CanFire();
}

bool Weapon::HasFireDelayPassed() const {
    if (shotDelay > 0) return fireDelayCounter >= shotDelay;
    return modelController.IsAnimationFinished();
}

bool Weapon::IsPlayerFiring() const {
    Player *owner = GetPlayer();
    return owner && owner->fireHeld && owner->inputEnabled;
}

void Weapon::ResumeFireIfHeld() {
    if (IsPlayerFiring() && CanFire()) OnStartFire();
}

void Weapon::TickState() {
    switch (state) {
        case Ready:
            TickStateReady();
            break;
        case Empty:
            TickStateEmpty();
            break;
        case Firing:
            TickStateFiring();
            break;
        case Charging:
            TickStateCharging();
            break;
        case Reloading:
            TickStateReloading();
            break;
        case Raise:
            TickStateRaise();
            break;
        case Lower:
            TickStateLower();
            break;
        case LowerForReload:
            TickStateLowerForReload();
            break;
        default:
            break;
    }
}

void Weapon::TickStateReady() {
    // An empty magazine with rounds to spare goes in, whenever they came (a
    // box taken at 0): a gun shown at 0 / 30 needs a reload, and takes it.
    if (NeedsAndHasReload()) {
        autoReloadDone = true;
        OnReloadInternal(false);
        return;
    }
    if (!idleSoundInstance || idleSoundInstance->IsFinished()) {
        // The end of a firing spell is heard out before the idle loop resumes.
        if (fireEndSoundInstance && !fireEndSoundInstance->IsFinished()) return;
        StopSound(fireEndSoundInstance);
        if (shootingEnabled) StartLoopingIdleSound();
    }
    if (!autoReloadDone) {
        if (HasMagazine() && !MagazineHoldsShot()) OnReloadInternal(false);
        autoReloadDone = true;
    }
}

bool Weapon::NeedsAndHasReload() const {
    if (!HasMagazine() || MagazineHoldsShot()) return false;
    return infiniteAmmo || (long long)magazineCount + GetPlayerAmmo() >= (long long)ammoPerShot;
}

void Weapon::TickStateEmpty() {
    if (!modelController.IsAnimationFinished()) return;
    // Rounds taken while the last shot played out: the gun reloads rather
    // than being given up as out of ammunition.
    const bool supplied = NeedsAndHasReload();
    if (!supplied)
        if (Player *owner = GetPlayer()) owner->CycleToNextAvailableWeapon();
    SetState(Ready);
    PlayIdleAnimation();
    if (supplied) OnReloadInternal(false);
}

void Weapon::TickStateFiring() {
    if (!shootingEnabled) {
        Log(kLogPrint, "WARNING: Weapon was in the 'firing' state but shooting wasn't enabled\n");
        SetState(Ready);
        PlayIdleAnimation();
        return;
    }
    ++fireDelayCounter;
    if (!HasFireDelayPassed() && firstShot) return;
    firstShot = true;
    if (MagazineHoldsShot() || !HasMagazine()) {
        // A negative count is spent too: it must not fire without end.
        if (shotsRemaining <= 0) {
            SetState(Ready);
            PlayIdleAnimation();
            // Let go and pressed again before the spell ran out: the press
            // found it still firing, so the held trigger starts it anew.
            if (continuousFire) ResumeFireIfHeld();
        } else {
            FireBurst();
            ammoDisplayDirty = true;
        }
        return;
    }
    // A dry spin only while nothing is left to load: with rounds to spare
    // the held trigger reloads.
    if (continuousFire && dryFire && !NeedsAndHasReload()) {
        modelController.PlayAnimation("fire", false, 1.0f);
        return;
    }
    shotsRemaining = 0;
    OnReloadInternal(false);
}

void Weapon::TickStateReloading() {
    if (!modelController.IsAnimationFinished()) return;
    AddAmmoToMagazine(magazineSize);
    SetState(Ready);
    if (IsPlayerFiring() && CanFire())
        OnStartFire();
    else
        PlayIdleAnimation();
}

void Weapon::TickStateRaise() {
    loweringOffset.y += loweringSpeed;
    if (loweringOffset.y <= 0.0f) return;
    loweringOffset.y = 0.0f;
    SetState(Ready);
    ResumeFireIfHeld();
}

void Weapon::TickStateLower() {
    loweringOffset.y -= loweringSpeed;
    if (loweringOffset.y < kLoweredDepth) SetState(Raise);
}

void Weapon::TickStateLowerForReload() {
    loweringOffset.y -= loweringSpeed;
    if (loweringOffset.y >= kLoweredDepth) return;
    loweringOffset.y = kLoweredDepth;
    if (--reloadCountdown > 0) return;
    if (reloadFinishing) {
        PlayOnce(reloadEndSound);
        SetState(Raise);
        return;
    }
    PlayOnce(reloadSound);
    const int before = magazineCount;
    // A weapon that names no step (and has no reload animation to fill it)
    // loads its whole magazine at once; a step of nothing would leave it
    // empty however often the player asked.
    AddAmmoToMagazine(reloadCount > 0 ? reloadCount : magazineSize);
    // A step that inserted nothing would repeat forever with the model down.
    const bool inserted = magazineCount != before;
    const bool moreToCome = inserted && magazineCount < magazineSize && (infiniteAmmo || GetPlayerAmmo() != 0);
    if (moreToCome) {
        reloadCountdown = reloadDelay;
        return;
    }
    if (reloadEndSound.empty()) {
        SetState(Raise);
        return;
    }
    reloadFinishing = true;
    reloadCountdown = reloadDelay;
}
