#pragma once
#include "Engine/GameTimer.h"
#include "code/game/monsters/Monster.h"

// A melee monster that runs at the player and strikes him two to four times,
// roars, and strikes again; it runs after him whenever he gets out of reach
// and stands still for everything else. A strike lands on one frame of its
// animation, and only while the player is still within reach.
class Maggot : public Monster {
public:
    enum State {
        kSight = 0,
        kApproach = 1,
        kMelee = 2,
        kRoar = 3,
        kPain = 4,
        kDying = 5,
        kDead = 6,
        kIdle = 7,
    };

    Maggot(Properties &props, const MonsterKindFacts &kind);
    ~Maggot() override {}

    void OnPlayerDied() override { Idle(); }
    void MonsterTick() override;

    void Approach() override;
    void Melee();
    void Roar();
    void Pain() override;
    void Idle() { state = kIdle; }

    void TickApproach();
    void TickMelee();
    void TickRoar();
    void TickIdle() {}
    void TickSeek() override;
    bool ShouldMove() const override { return seekMover.HasWaypoints() || !seekMover.IsAtTarget(); }
    bool IsPainAllowedInCurrentState() const override;
    bool PainWaitsForTimer() const override { return true; }
    void PlayAttackMeleeAnim();

    void PlaySightSound();
    void PlayAttackMeleeSound();
    void PlayPainSound();
    void PlayDeathSound() override;

    void InitScriptVars(Properties &props);

    int hitFrame;
};

// The kind's row in the kinds table.
const MonsterKindFacts &MaggotKind();
