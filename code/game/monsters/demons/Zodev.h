#pragma once
#include "code/game/monsters/demons/DemonFrame.h"

// The melee demon: runs at its target (the player unless the script names
// another), swings two to four times once in reach, each swing hurting the
// player as it ends, roars, and starts over; flinches when shot.
class Zodev : public DemonFrame {
public:
    enum State {
        kSight = 0,
        kSpecialAnim = 1,
        kApproach = 2,
        kMelee = 3,
        kRoar = 4,
        kPain = 5,
        kDying = 6,
        kDead = 7,
        kIdle = 8,
    };

    Zodev(Properties &props, const MonsterKindFacts &kind);
    ~Zodev() override {}

    // The monster base stops ticking it from now on: it stays where it is.
    void OnPlayerDied() override { SetState(kIdle); }
    void MonsterTick() override;

    void InitScriptVars(Properties &props);
    void Melee();
    void TickMelee();
    void Roar();
    void TickRoar();

    int meleeCount;
    int meleeLimit;

protected:
    void StartMelee() override { Melee(); }
};

// The kind's row in the kinds table.
const MonsterKindFacts &ZodevKind();
