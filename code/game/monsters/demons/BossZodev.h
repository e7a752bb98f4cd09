#pragma once
#include "code/game/monsters/demons/DemonFrame.h"

// The Zodev's boss form: swings for about a second once in reach, then backs
// off along the level's path, roars a warning and leaps along a second path
// with a dodge offered to the player; the leap hits five times as hard as a
// swing, gets faster as the boss weakens, and nothing hurts the boss mid-air.
class BossZodev : public DemonFrame {
public:
    enum State {
        kSight = 0,
        kSpecialAnim = 1,
        kApproach = 2,
        kMelee = 3,
        kBigAttackWarn = 4,
        kBigAttack = 5,
        kBackOff = 6,
        kPain = 7,
        kDying = 8,
        kDead = 9,
        kIdle = 10,
    };

    // Length of the melee window, in seconds.
    static const float kMeleeWindow;

    BossZodev(Properties &props, const MonsterKindFacts &kind);
    ~BossZodev() override {}

    void OnPlayerDied() override { Idle(); }
    void MonsterTick() override;

    void InitScriptVars(Properties &props);
    void Melee();
    void TickMelee();
    void BackOff();
    void TickBackOff();
    void BigAttackWarn();
    void TickBigAttackWarn();
    void BigAttack();
    void TickBigAttack();
    void TickPain();
    void Idle();
    // The leap path's speed: 1 at full health, toward 2 near death.
    float LeapSpeed() const;

    float spawnHealth;
    GameTimer meleeTimer;

protected:
    void StartMelee() override;
    // Nothing hurts it mid-leap.
    bool OnHit() override { return state == kBigAttack; }
    bool PainWaitsForTimer() const override { return false; }
    // A boss that dies on its paths stops on the spot.
    void OnDeathAnimStarted() override { StopXanim(); }
};

// The kind's row in the kinds table.
const MonsterKindFacts &BossZodevKind();
