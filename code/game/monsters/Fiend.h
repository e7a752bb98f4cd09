#pragma once
#include <boost/shared_ptr.hpp>
#include <string>

#include "Engine/GameTimer.h"
#include "code/game/monsters/Monster.h"

// The common demon. A ranged one stands where it is (or walks the waypoints
// a script gives it), faces its target and throws a fireball whenever the
// monsters' shared queue gives it the turn. A melee one runs at its target,
// slashes two to four times once within reach, roars, and starts over.
class Fiend : public Monster {
public:
    enum State {
        kSight = 0,
        kApproach = 1,
        kAttackRangedWait = 2,
        kAttackRanged = 3,
        kAttackMelee = 4,
        kRoar = 5,
        kPain = 6,
        kDying = 7,
        kDead = 8,
        kIdle = 9,
    };

    // Numbers the fireballs' names across every Fiend of the run.
    static int sFireballCounter;

    Fiend(Properties &props, const MonsterKindFacts &kind);
    ~Fiend() override {}

    void OnPlayerDied() override { Idle(); }
    // Told where to go, an idle fiend sets off again.
    void OnSteered(bool byWaypoint) override {
        if (state == kIdle) Approach();
    }
    void MonsterTick() override;

    // Entries: each sets its state and starts what the state plays.
    void Approach() override;
    void AttackRangedWait();
    void AttackRanged();
    void AttackMelee();
    void Roar();
    void Pain() override;
    void Idle();

    void TickSeek() override;
    void TickApproach();
    void TickAttackRangedWait();
    void TickAttackRanged();
    void TickAttackMelee();
    void TickRoar();
    void TickIdle();
    // Each hit frame of the playing attack acts once, however long it shows.
    void TickHitFrame();
    void PlayAttackMeleeAnim();
    void ShootFireball();

    // Melee and not yet at the target, or waypoints to walk.
    bool ShouldMove() const override;
    bool IsPainAllowedInCurrentState() const override;

    void PlaySightSound() { PlayOwnSound(sounds.sight); }
    void PlayAttackMeleeSound() { PlayOwnSound(sounds.attack); }
    void PlayPainSound() { PlayOwnSound(sounds.pain); }
    void PlayDeathSound() override { PlayOwnSound(sounds.death); }

    void InitScriptVars(Properties &props);

    float painSpeedScale;
    bool isMelee;
    float fireballSpacing;
    // The throw's speed per tick and its height above the feet.
    float fireballSpeed;
    float fireballHeight;
};

// The kind's row in the kinds table.
const MonsterKindFacts &FiendKind();
