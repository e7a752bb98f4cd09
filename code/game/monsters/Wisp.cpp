#include "code/game/monsters/Wisp.h"

#include <cmath>
#include <cstdlib>

#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "Math/Quat.h"
#include "Math/Util.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"

// It never rises: it starts idle until its path begins.
Wisp::Wisp(Properties &props, const MonsterKindFacts &kind)
    : Monster(props, kind, LifeStates{kIdle, kDying, kDead}), idleSoundStarted(false) {
    InitScriptVars(properties);
    InitState(properties);
    muzzleFlash.LinkModelMaterial(modelController);
    PlaySightSound();
}

void Wisp::InitScriptVars(Properties &props) {
    // The melee range was already taken from the keys; this does not change it.
    DefaultZeros();
}

void Wisp::PlaySightSound() { PlayOwnSound(sounds.sight); }
void Wisp::PlayAttackMeleeSound() { PlayOwnSound(sounds.attack); }
void Wisp::PlayDeathSound() { PlayOwnSound(sounds.death); }

void Wisp::StartIdleSound() {
    if (idleSound || !gSound) return;
    boost::weak_ptr<GameObject> self;
    self = StoredSelf();
    if (self.expired()) return;
    idleSound = gSound->PlaySoundEx(sounds.idle.c_str(), self);
}

void Wisp::StopIdleSound() {
    if (!idleSound) return;
    idleSound->Stop(false);
    idleSound.reset();
}

void Wisp::MonsterTick() {
    if (!idleSoundStarted) {
        StartIdleSound();
        idleSoundStarted = true;
    }
    switch (state) {
        case kPlayXanim: TickPlayXanim(); break;
        case kMelee: TickMelee(); break;
        case kDying: TickDying(); break;
        case kIdle: TickIdle(); break;
        default: break;
    }
}

// --- Entries ---

void Wisp::Idle() {
    state = kIdle;
    modelController.PlayAnimation(kStringIdle, true, 1.0f);
}

void Wisp::PlayXanim() {
    if (!IsXanimValid()) {
        Log(kLogPrint, "ERROR: Wisp '%s' has no xanim to play\n", name.c_str());
        Idle();
        return;
    }
    state = kPlayXanim;
    modelController.PlayAnimation("walk", true, 1.0f);
}

void Wisp::Melee() {
    // Out of the player's fair sight it drifts into his view and tries again.
    biting = BeginAttackInReach();
    if (!biting) {
        HoldAttackInView(kMelee);
        return;
    }
    state = kMelee;
    PlayAttackMeleeAnim();
    PlayAttackMeleeSound();
}

void Wisp::PlayAttackMeleeAnim() {
    static const char *const anims[2] = {"melee1", "melee2"};
    modelController.PlayAnimation(anims[rand() % 2], false, 1.0f);
}

void Wisp::OnDeathAnimStarted() {
    StopXanim();
    StopIdleSound();
}

// --- Steps ---

void Wisp::TickIdle() {
    if (IsXanimValid()) PlayXanim();
}

void Wisp::TickPlayXanim() {
    boost::shared_ptr<GameObject> player = Player();
    if (!player) return;
    // Heights do not count: only the level distance to the player.
    Vector3 toPlayer(player->transform.position.x - transform.position.x, 0.0f,
                     player->transform.position.z - transform.position.z);
    const float distance = toPlayer.Length();
    toPlayer.Normalize();
    idealDir = toPlayer;

    // Face the way it flies, level; the path's own rotation gives way.
    Vector3 moved = transform.position - lastPosition;
    if (!moved.IsZero()) {
        moved.Normalize();
        Vector3 level(moved.x, 0.0f, moved.z);
        facingDir = level;
        facingDir.Normalize();
        lastPosition = transform.position;
        if (!level.IsZero())
            AxisAngleToQuat(Vector3(0.0f, 1.0f, 0.0f), atan2f(facingDir.x, facingDir.z), transform.rotation);
    }

    if (distance < meleeRange) {
        StopXanim();
        Melee();
    } else if (!IsXanimValid()) {
        Dying();
    }
}

// The ride carries the eye on while it bites: where the eye comes nearer
// than its body and a hand's breadth, it gives way straight back from the
// eye, never filling the view or cutting into the gun.
void Wisp::KeepClearOfTheEye() {
    boost::shared_ptr<GameObject> player = Player();
    if (!player) return;
    const float clear = bodySphere.radius + kEyeClearance;
    Vector3 away = transform.position - player->transform.position;
    const float distance = away.Length();
    if (distance >= clear) return;
    // Right at the eye: back the way it faces.
    if (distance < 1e-3f) away = facingDir.IsZero() ? Vector3(0.0f, 0.0f, 1.0f) : facingDir * -1.0f;
    away.Normalize();
    transform.position = player->transform.position + away * clear;
}

// Each bite hurts when its animation ends; once biting, it never flies again.
// A bite held back (out of the player's fair sight) hurts nobody.
void Wisp::TickMelee() {
    KeepClearOfTheEye();
    if (!biting) {
        Melee();
        return;
    }
    if (!modelController.IsAnimationFinished()) return;
    muzzleFlash.Start(0.2f, 0.0f);
    HurtPlayer(meleeDamage, true);
    Melee();
}
