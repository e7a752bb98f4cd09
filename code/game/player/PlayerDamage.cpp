// The player's damage, death, challenge failure and the two cheats.
#include <climits>
#include <cstdint>

#include "Engine/GameInterface.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModuleSound.h"
#include "Util/WholeNumber.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/hooks/PlayerDeathHooks.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/objects/Blow.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"

namespace {

const float kDefaultDamage = 5.0f;
// The red flash lasts multiplier x damage x this many ticks.
const float kFlashTicksPerDamage = 3.0f;
const float kLightKickScale = 0.25f;
const unsigned int kCheatAmmo = 10000;

// The dodge's middle, where nothing reaches the player.
bool InDodgeWindow(float fraction) { return fraction > 0.05f && fraction < 0.95f; }

}  // namespace

void Player::MSG_TakeDamage(Properties &payload) {
    TolvaneCamera *camera = GetCamera();
    // A level that has ended hurts nobody: its results wait for the player.
    if (dead || godMode || (Game() && Game()->IsLevelOver())) return;
    // Nor do the cinematic bars' moments, in which he cannot answer.
    const GameStateHooks *state = CurrentGameStateHooks();
    if (state && state->IsLetterBoxed()) return;
    if (camera && (camera->IsInCover() || InDodgeWindow(camera->GetDodgeEffectFrac()))) return;

    const Blow blow = ReadBlow(payload, kDefaultDamage);
    const float scaled = damageMultiplier * blow.damage;
    int taken = TruncateToInt(scaled);
    if (taken <= 0) taken = 1;
    payload.Set("damageTaken", float(taken));
    // Wide enough that no hit wraps the health round; the health a player
    // sees (HUD, challenge results) never goes below nothing.
    const int64_t left = int64_t(health) - taken;
    health = left > 0 ? SaturateToInt(left) : 0;

    if (Game()) {
        EventHost<Properties>::EventPtr event;
        if (Game()->GetEvent("PlayerTookDamage", event)) event->Send(payload);
    }

    // A hit of no strength (or beyond measure) has no flash: its rate would
    // never bring the flash down.
    const float flashRate = scaled > 0.0f ? 1.0f / (scaled * kFlashTicksPerDamage) : 0.0f;
    if (flashRate > 0.0f) {
        flashFader.red = 1.0f;
        flashFader.green = 0.0f;
        flashFader.blue = 0.0f;
        flashFader.StartFadeIn(flashRate);
    }
    UpdateHealthUI();

    if (health <= 0) {
        PlayerDeathHooks *hooks = CurrentPlayerDeathHooks();
        if (Game() && Game()->IsChallengeActive() && hooks)
            hooks->RestartChallengeEarly();
        else
            Die();
        return;
    }

    Vector3 kick(1.0f, 1.0f, 1.0f);
    payload.Get<float>("dirx", kick.x);
    payload.Get<float>("diry", kick.y);
    payload.Get<float>("dirz", kick.z);
    if (blow.kickLight) kick = kick * kLightKickScale;
    if (camera) camera->StartSlashEffect(kick);
    if (gSound) gSound->PlaySound("Player/Pain");
}

void Player::Die() {
    constrictorName.clear();
    ClearPrompts();
    DimFireButton(true);
    DimEvadeButton(true);
    UpdateWeaponUI();

    dead = 1;
    fireHeld = false;
    deathComplete = false;
    SetWeaponsEnabled(false, false);
    SetWeaponsVisible(false);
    health = 0;
    UpdateHealthUI();

    if (TolvaneCamera *camera = GetCamera()) {
        camera->StopConstrictedEffect();
        camera->StartDeadEffect();
    }
    if (PlayerDeathHooks *hooks = CurrentPlayerDeathHooks()) hooks->OnPlayerDied();
    SendEvent("Died");
    if (gSound) deathSound = gSound->PlaySoundEx("Player/Death");
}

void Player::FailChallenge() {
    if (TolvaneCamera *camera = GetCamera()) camera->SetSpeed(0.0f, 0.0f);
    Die();
    // The challenge is over: its end shows no HUD, only the word that it failed.
    SetElementVisible(widgets[kWidgetRoot], false);
}

void Player::OnGodMode(SystemEventData &) {
    godMode = !godMode;
    Properties print;
    print.Set("text", godMode ? "God Mode activated" : "God Mode de-activated");
    SetElementRecvMessage(widgets[kWidgetMessages], "Print", print);
    if (!godMode) return;
    if (WorldHooks *world = WorldOf(*this)) world->KillEnemiesCheat();
}

void Player::OnHealthAmmoCheat(Properties &) {
    health = 100;
    AddAmmo(Shells, kCheatAmmo);
    AddAmmo(Cells, kCheatAmmo);
    AddAmmo(Bullets, kCheatAmmo);
    UpdateHealthUI();
    if (currentWeapon) currentWeapon->ammoDisplayDirty = true;
}
