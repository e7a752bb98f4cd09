// The player's side of weapons and ammunition: slots, giving, switching and
// cycling, the ammunition stock and its caps, and the switches that act on
// every weapon at once, and the inventory it carries between levels.
#include <algorithm>
#include <boost/pointer_cast.hpp>
#include <cstdint>
#include <iterator>

#include "Engine/GameInterface.h"
#include "Engine/UIFunctions.h"
#include "Engine/UITextBox.h"
#include "System/SystemModulePlatform.h"
#include "Util/Log.h"
#include "code/game/player/Player.h"
#include "code/game/player/ScriptNumbers.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/PlayerInventory.h"

namespace {
// The cap of a kind the level gave no maximum.
const uint32_t kDefaultAmmoCap = 100;
// Challenges are scored on what is fired, so they carry far more.
const uint32_t kChallengeAmmoCap = 9999;
// No list is longer than three slots, so four steps always come round.
const int kCycleSteps = 4;
// The one class a weapon is made of (a Nova is one with is_nova).
const char kWeaponClass[] = "Weapon";
// The kinds' names, in the kinds' order.
const char *const kAmmoTypeNames[3] = {"shells", "bullets", "cells"};
}  // namespace

bool AmmoTypeNamed(const std::string &name, AmmoType &kind) {
    for (int k = 0; k < 3; ++k)
        if (name == kAmmoTypeNames[k]) {
            kind = AmmoType(k);
            return true;
        }
    return false;
}

const char *AmmoTypeName(AmmoType kind) { return kAmmoTypeNames[kind >= 0 && kind < 3 ? kind : Shells]; }

AmmoType AmmoTypeFromName(const std::string &name) {
    AmmoType kind;
    if (AmmoTypeNamed(name, kind)) return kind;
    if (name == "ammo") return Shells;
    Log(kLogPrint, "ERROR: Unknown ammo type '%s' ammoString, defaulting to shells.\n", name.c_str());
    return Shells;
}

void Player::OnFireWeaponStart(SystemEventData &) {
    if (dead) return;
    fireHeld = true;
    if (currentWeapon && currentWeapon->CanFire()) currentWeapon->OnStartFire();
}

void Player::OnFireWeaponEnd(SystemEventData &) {
    if (dead) return;
    fireHeld = false;
    if (currentWeapon) currentWeapon->OnStopFire();
}

void Player::OnReloadWeapon(SystemEventData &) {
    if (dead) return;
    if (currentWeapon) currentWeapon->OnReload();
}

void Player::MSG_GiveWeapon(Properties &payload) {
    std::string weaponName;
    payload.GetRequired<std::string>("name", weaponName);
    if (DoesHaveWeapon(weaponName)) {
        Log(kLogPrint, "Warning: attempted to give player weapon '%s', which he already had\n", weaponName.c_str());
        return;
    }
    if (!Game()) return;
    // Only a weapon is made: any other class would stay in the world.
    std::string className;
    payload.Get<std::string>("classname", className);
    if (className != kWeaponClass) {
        LogPrintf("ERROR: GiveWeapon: '%s' is not a weapon's class (\"%s\"); nothing is given\n", className.c_str(),
                  kWeaponClass);
        return;
    }
    boost::shared_ptr<Weapon> weapon = boost::dynamic_pointer_cast<Weapon>(Game()->GetObjectManager().Instance(payload));
    if (!weapon) return;

    // The weapon serves whoever gave it, even before the game has cached this player.
    if (manager) {
        boost::shared_ptr<GameObject> self = manager->Get(name);
        if (self.get() == this) weapon->player = self;
    }

    const int slot = GetIndexForWeapon(weaponName);
    if (weapons.size() < size_t(slot) + 1) weapons.resize(size_t(slot) + 1);

    std::string ammoName;
    float startingAmmo = 0.0f;
    if (payload.Get<std::string>("ammo_type", ammoName) && !ammoName.empty() &&
        payload.Get<float>("starting_ammo", startingAmmo)) {
        AddAmmo(AmmoTypeFromName(ammoName), ScriptAmountFromNumber(startingAmmo));
    }

    // Held until it has been put away and released.
    boost::shared_ptr<Weapon> previous = weapons[slot];
    weapons[slot] = weapon;
    SetCurrentWeapon(weapon.get());
    if (previous && previous != weapon) {
        Log(kLogPrint, "Weapon '%s' released since it was overridden\n", previous->name.c_str());
        previous->ReleaseFromManager();
    }
}

void Player::MSG_CycleWeapon(Properties &) {
    if (!currentWeapon || weapons.size() == 1 || GetUIName() != "PlayerMain") return;
    const int current = CurrentSlot();
    if (current < 0) return;
    const int count = int(weapons.size());
    for (int step = 1; step <= kCycleSteps; ++step) {
        Weapon *candidate = weapons[(current + step) % count].get();
        if (candidate && candidate->HasEnoughAmmoToUse()) {
            SetCurrentWeapon(candidate);
            return;
        }
    }
}

void Player::CycleToNextAvailableWeapon() {
    Properties print;
    print.Set("text", "PLAYER_OUT_OF_AMMO");
    SetElementRecvMessage(widgets[kWidgetMessages], "Print", print);

    const int current = CurrentSlot();
    if (current < 0) return;
    const int count = int(weapons.size());
    // The dry weapon itself first (it may have been given ammunition), then backward.
    for (int step = 0; step < kCycleSteps; ++step) {
        Weapon *candidate = weapons[((current - step) % count + count) % count].get();
        if (candidate && candidate->HasEnoughAmmoToUse()) {
            SetCurrentWeapon(candidate);
            return;
        }
    }
}

void Player::WithdrawOutOfAmmoMessage() {
    boost::shared_ptr<UITextBox> messages = boost::dynamic_pointer_cast<UITextBox>(widgets[kWidgetMessages].lock());
    if (messages && messages->visible && messages->GetText() == GetLocalizedStringForKey("PLAYER_OUT_OF_AMMO"))
        messages->SetVisible(false);
}

int Player::CurrentSlot() const {
    if (!currentWeapon) return -1;
    for (int slot = int(weapons.size()) - 1; slot >= 0; --slot) {
        if (weapons[slot].get() == currentWeapon) return slot;
    }
    return -1;
}

void Player::SetCurrentWeapon(Weapon *weapon) {
    if (currentWeapon) currentWeapon->SetActive(false);
    currentWeapon = weapon;
    if (currentWeapon) currentWeapon->SetActive(true);
}

void Player::SetCurrentWeapon(const std::string &weaponName) {
    const size_t slot = size_t(GetIndexForWeapon(weaponName));
    if (slot < weapons.size() && weapons[slot]) SetCurrentWeapon(weapons[slot].get());
}

int Player::GetIndexForWeapon(const std::string &weaponName) const {
    if (weaponName == "machinegun") return 0;
    if (weaponName == "shotgun") return 1;
    return 2;
}

bool Player::DoesHaveWeapon(const std::string &weaponName) const {
    for (const boost::shared_ptr<Weapon> &weapon : weapons) {
        if (weapon && weapon->name == weaponName) return true;
    }
    return false;
}

int Player::GetNumWeaponsCanUse() const {
    int usable = 0;
    for (const boost::shared_ptr<Weapon> &weapon : weapons) {
        if (weapon && weapon->HasEnoughAmmoToUse()) ++usable;
    }
    return usable;
}

bool Player::CanChangeToAnotherWeapon() const {
    for (const boost::shared_ptr<Weapon> &weapon : weapons)
        if (weapon && weapon.get() != currentWeapon && weapon->HasEnoughAmmoToUse()) return true;
    return false;
}

int Player::GetWeaponMagazineCount(unsigned int slot) const {
    if (slot >= weapons.size() || !weapons[slot]) return 0;
    return weapons[slot]->magazineCount;
}

void Player::SetWeaponMagazineCount(unsigned int slot, unsigned int count) {
    if (slot >= weapons.size() || !weapons[slot]) return;
    // The magazine clamps to its size; a count past int's range is simply full.
    weapons[slot]->SetMagazineCount(count > unsigned(INT32_MAX) ? INT32_MAX : int(count));
}

unsigned int Player::GetAmmoCountForType(AmmoType kind) const {
    std::map<AmmoType, uint32_t>::const_iterator found = ammoCounts.find(kind);
    return found == ammoCounts.end() ? 0u : found->second;
}

namespace {
// Kinds come from scripts and files as plain numbers; only the three exist.
bool IsAmmoType(AmmoType kind) { return kind == Shells || kind == Bullets || kind == Cells; }
}  // namespace

void Player::SetAmmoCountForType(AmmoType kind, unsigned int count) {
    if (IsAmmoType(kind)) ammoCounts[kind] = count;
}

uint32_t Player::GetAmmoCap(AmmoType kind) const {
    if (Game() && Game()->IsChallengeActive()) return kChallengeAmmoCap;
    std::map<AmmoType, uint32_t>::const_iterator maximum = ammoMaxima.find(kind);
    return maximum != ammoMaxima.end() ? maximum->second : kDefaultAmmoCap;
}

void Player::AddAmmo(AmmoType kind, unsigned int amount) {
    if (!IsAmmoType(kind)) return;
    const uint32_t cap = GetAmmoCap(kind);
    // Wide enough that the sum cannot wrap before the cap applies.
    const uint64_t total = uint64_t(GetAmmoCountForType(kind)) + amount;
    ammoCounts[kind] = uint32_t(total < cap ? total : cap);
}

void Player::RemoveAmmoForType(unsigned int amount, AmmoType kind) {
    if (!IsAmmoType(kind)) return;
    const uint32_t count = GetAmmoCountForType(kind);
    ammoCounts[kind] = count >= amount ? count - amount : 0u;
}

void Player::RemoveAllWeaponsAndAmmo() {
    SetAmmoCountForType(Shells, 0);
    SetAmmoCountForType(Bullets, 0);
    SetAmmoCountForType(Cells, 0);
    // Out of the list first: a release may run code that looks at it.
    std::vector<boost::shared_ptr<Weapon> > released;
    released.swap(weapons);
    currentWeapon = nullptr;
    for (const boost::shared_ptr<Weapon> &weapon : released) {
        if (!weapon) continue;
        if (weapon->flash) weapon->flash->ReleaseFromManager();
        weapon->ReleaseFromManager();
    }
}

void Player::SetWeaponsVisible(bool visible) {
    for (const boost::shared_ptr<Weapon> &weapon : weapons) {
        if (weapon) weapon->visible = visible;
    }
}

void Player::MSG_HideWeapon(Properties &) {
    SetWeaponsVisible(false);
    if (currentWeapon) currentWeapon->OnCancelFire();
}

void Player::SetWeaponsEnabled(bool enabled, bool exceptNova) {
    if (enabled) {
        for (const boost::shared_ptr<Weapon> &weapon : weapons) {
            if (weapon) weapon->shootingEnabled = true;
        }
        // A fire button still held resumes firing.
        if (fireHeld && !dead && currentWeapon && currentWeapon->CanFire()) currentWeapon->OnStartFire();
        return;
    }
    for (const boost::shared_ptr<Weapon> &weapon : weapons) {
        if (weapon && !(exceptNova && weapon->isNova)) weapon->shootingEnabled = false;
    }
    if (currentWeapon && !(exceptNova && currentWeapon->isNova)) currentWeapon->OnShootingDisabled();
}

void SaveInventory(PlayerInventory &inventory, const Player *player) {
    if (!player) return;
    inventory.valid = true;
    inventory.cells = player->GetAmmoCountForType(Cells);
    inventory.shells = player->GetAmmoCountForType(Shells);
    inventory.bullets = player->GetAmmoCountForType(Bullets);
    inventory.health = player->GetHealth();
    const Weapon *current = player->GetCurrentWeapon();
    inventory.weaponName = current ? current->name : std::string();
    inventory.weaponsHeld.clear();
    for (const boost::shared_ptr<Weapon> &weapon : player->weapons)
        if (weapon) inventory.weaponsHeld.push_back(weapon->name);
    for (size_t slot = 0; slot < std::size(inventory.magazines); ++slot)
        inventory.magazines[slot] = player->GetWeaponMagazineCount(unsigned(slot));
}

void RestoreInventory(const PlayerInventory &inventory, Player *player) {
    if (!player || !inventory.valid) return;
    player->SetAmmoCountForType(Cells, inventory.cells);
    player->SetAmmoCountForType(Shells, inventory.shells);
    player->SetAmmoCountForType(Bullets, inventory.bullets);
    // Every restore starts the player whole; the saved health is only carried.
    player->health = 100;
    player->UpdateHealthUI();
    player->SetCurrentWeapon(inventory.weaponName);
    for (size_t slot = 0; slot < std::size(inventory.magazines); ++slot) {
        // A slot that holds another weapon than it did (the minigun back in
        // the Nova's place) keeps that weapon's own magazine: cells loaded
        // are no bullets. A record without the weapons held restores them all.
        const Weapon *now = slot < player->weapons.size() ? player->weapons[slot].get() : nullptr;
        bool same = inventory.weaponsHeld.empty();
        for (const std::string &held : inventory.weaponsHeld)
            same = same || (now && held == now->name && size_t(player->GetIndexForWeapon(held)) == slot);
        if (same) player->SetWeaponMagazineCount(unsigned(slot), unsigned(std::max(inventory.magazines[slot], 0)));
    }
}
