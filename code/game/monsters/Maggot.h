#pragma once
#include "Engine/GameTimer.h"
#include "Game/SeekMover.h"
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

    explicit Maggot(Properties &props);
    ~Maggot() override {}

    SeekMover *GetSeekMover() override { return &mover; }
    void OnPlayerDied() override { Idle(); }
    void MonsterTick() override;

    void Sight();
    void Approach();
    void Melee();
    void Roar();
    void Pain();
    void Dying();
    void Dead();
    void Idle() { state = kIdle; }

    void TickSight();
    void TickApproach();
    void TickMelee();
    void TickRoar();
    void TickPain();
    void TickDying();
    void TickDead() {}
    void TickIdle() {}
    void TickSeek();
    bool ShouldMove() const { return mover.HasWaypoints() || !mover.IsAtTarget(); }
    bool IsPainAllowedInCurrentState() const;
    void PlayAttackMeleeAnim();

    void PlaySightSound();
    void PlayAttackMeleeSound();
    void PlayPainSound();
    void PlayDeathSound();

    void InitScriptVars(Properties &props);
    void InitSeek(Properties &props);
    void InitState(Properties &props);

    void MSG_TakeDamage(Properties &payload);
    void MSG_SetTarget(Properties &payload);
    void MSG_AddWaypoint(Properties &payload);
    void MSG_ClearWaypoints(Properties &payload) { mover.ClearWaypoints(); }

    int state;
    float painChance;
    float painDelay;
    SeekMover mover;
    int hitFrame;
    GameTimer painTimer;
    int meleeSwingsDone;
    int meleeSwingCount;
};
