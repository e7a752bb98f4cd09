#pragma once
#include <string>

#include "Engine/GameTimer.h"
#include "Game/SeekMover.h"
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

    explicit Zombie(Properties &props);
    ~Zombie() override {}

    SeekMover *GetSeekMover() override { return &mover; }
    void OnPlayerDied() override { Idle(); }
    void MonsterTick() override;

    // Entries: each sets its state and starts what the state plays.
    void Sight();
    void Approach();
    void Attack();
    void Roar();
    void Pain();
    void Dying();
    void Dead();
    void Idle();
    void StartGrab();
    void LoopGrab();
    void Stun();

    void TickSight();
    void TickApproach();
    void TickAttack();
    void TickRoar();
    void TickPain();
    void TickDying();
    void TickDead() {}
    void TickIdle() {}
    void TickStartGrab();
    void TickLoopGrab();
    void TickStunned();
    void TickSeek();
    void TickHitFrame();
    void PlayAttackAnim();
    void PlayPainAnim(bool loop);
    bool IsPainAllowedInCurrentState() const;

    void PlaySightSound() { PlayOwnSound(sightSoundbank); }
    void PlayPainSound() { PlayOwnSound(painSoundbank); }
    void PlayAttackSound() { PlayOwnSound(attackSoundbank); }
    void PlayDeathSound() { PlayOwnSound(deathSoundbank); }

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
    float painSpeedScale;
    int releaseCount;
    bool isGrabby;
    std::string attackSoundbank;
    std::string painSoundbank;
    std::string deathSoundbank;
    std::string sightSoundbank;
    SeekMover mover;
    int releaseRepeats;
    GameTimer painTimer;
    int meleeSwingsDone;
    int meleeSwingCount;
    int lastSeenFrame;
    const int *hitFrames;

private:
    bool AnimationFinished() const { return modelController.IsAnimationFinished(); }
    // The player as the game holds him; empty while there is none.
};
