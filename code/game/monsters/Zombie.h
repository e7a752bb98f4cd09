#pragma once
#include <string>

#include "Engine/GameTimer.h"
#include "code/game/monsters/Monster.h"

// A melee monster: walks at the player, swings at him one to four times
// once within reach, roars, and swings again until hurt or killed. Its
// swings land on the animation frames that its model's kind lists. A grabby
// one seizes the player instead and hurts him once per shake until he shakes
// himself free; it then backs off and returns at a crawl.
class Zombie : public Monster {
public:
    enum State {
        kSight = 0,
        kApproach = 1,
        kAttack = 2,
        kRoar = 3,
        kPain = 4,
        kDying = 5,
        kDead = 6,
        kIdle = 7,
        kStartGrab = 8,
        kLoopGrab = 9,
        kStunned = 10,
    };

    Zombie(Properties &props, const MonsterKindFacts &kind);
    ~Zombie() override {}

    void OnPlayerDied() override { Idle(); }
    // Told where to go, an idle zombie sets off again.
    void OnSteered(bool byWaypoint) override {
        if (state == kIdle) Approach();
    }
    void MonsterTick() override;

    // Entries: each sets its state and starts what the state plays.
    void Approach() override;
    void Attack();
    void Roar();
    void Pain() override;
    void Idle();
    void StartGrab();
    void LoopGrab();
    void Stun();

    void TickApproach();
    void TickAttack();
    void TickRoar();
    void TickIdle() {}
    void TickStartGrab();
    void TickLoopGrab();
    void TickStunned();
    void TickSeek() override;
    void TickHitFrame();
    void PlayAttackAnim();
    void PlayPainAnim(bool loop);
    bool IsPainAllowedInCurrentState() const override;
    bool PainWaitsForTimer() const override { return true; }

    void PlaySightSound() { PlayOwnSound(sounds.sight); }
    void PlayPainSound() { PlayOwnSound(sounds.pain); }
    void PlayAttackSound() { PlayOwnSound(sounds.attack); }
    void PlayDeathSound() override { PlayOwnSound(sounds.death); }

    void InitScriptVars(Properties &props);

    // A hit on a zombie that holds the player only makes it let go.
    bool OnHit() override;

    float painSpeedScale;
    int releaseCount;
    bool isGrabby;
    int releaseRepeats;
};

// The kind's row in the kinds table.
const MonsterKindFacts &ZombieKind();
