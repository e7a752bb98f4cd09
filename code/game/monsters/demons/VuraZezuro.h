#pragma once
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "Engine/GameTimer.h"
#include "Game/FrameEvents.h"
#include "Engine/GameTimer.h"
#include "code/game/monsters/Monster.h"
#include "code/game/monsters/demons/AttackNodes.h"

// The staged boss. Its health is cut into four stages at 75, 50 and 25 per
// cent of what it spawned with; crossing one stops the fight for a roaring
// pause with an earthquake, makes it faster and raises "HealthBreakpoint".
// Between pauses it runs to the next of the script's attack nodes and throws
// a fireball from there, or charges its target for one swing at the player,
// offered to him as a dodge. It spawns with damage switched off; the level
// script stages the fight through its messages and events.
class VuraZezuro : public Monster {
public:
    enum State {
        kSight = 0,
        kGotoAttackNode = 1,
        kSpecialAnim = 2,
        kShoot = 3,
        kApproachMelee = 4,
        kMelee = 5,
        kPain = 6,
        kNextStage = 7,
        kDying = 8,
        kDead = 9,
        kWin = 10,
        kManualWaypoints = 11,
    };

    // Numbers the fireballs of every VuraZezuro of the run, so names never repeat.
    static int sFireballCounter;

    VuraZezuro(Properties &props, const MonsterKindFacts &kind);

    void OnPlayerDied() override;
    void MonsterTick() override;

    // Entries: each sets its state and starts what the state plays.
    void GotoAttackNode();
    void Shoot();
    void ApproachMelee();
    void Melee();
    void Pain() override;
    void NextStage();
    void Win();

    void TickSight() override;
    void TickGotoAttackNode();
    void TickSpecialAnim();
    void TickShoot();
    void TickApproachMelee();
    void TickMelee();
    void TickPain();
    void TickNextStage();
    void TickManualWaypoints();

    void InitFrameEvents();
    void InitScriptVars(Properties &props);
    // It always rises first.
    void InitState(Properties &props) override { Sight(); }

    void PlayAttackMeleeAnim();
    bool ShouldMove() const override;
    bool IsPainAllowedInCurrentState() const override { return state == kApproachMelee; }
    void ShootFireball();
    // The next fireball's bag, aimed at the target; takes the next number.
    Properties NextFireballBag(const GameObject &target);

    void FeFootstep();
    void FeMeleeSwing();
    void FeShoot() { ShootFireball(); }

    void PlaySightSound() { PlayOwnSound(sounds.sight); }
    void PlayPainSound() { PlayOwnSound(sounds.pain); }

    // A waypoint is walked however near it is, and takes the boss off its
    // nodes until it gets there.
    void MSG_AddWaypoint(Properties &payload);
    void MSG_SetNodes(Properties &payload);
    void MSG_PlayAnim(Properties &payload);
    void MSG_Die(Properties &payload);
    void MSG_Continue(Properties &payload);
    void MSG_DisableTakeDamage(Properties &payload) { takeDamageDisabled = true; }
    void MSG_EnableTakeDamage(Properties &payload) { takeDamageDisabled = false; }

    GameTimer stateTimer;
    FrameEvents walkEvents;
    FrameEvents melee1Events;
    FrameEvents melee2Events;
    FrameEvents shootEvents;
    AttackNodes nodes;
    bool takeDamageDisabled;
    bool firstNodePending;
    float attackMeleeChance;
    float nextStageWaitSec;
    int spawnHealth;
    float stageSpeedScale;
    bool justMeleed;
    // Where the fireball starts above the feet and how far it flies a tick.
    float fireballLaunchHeight;
    float fireballSpeed;

protected:
    // Every state change passes here: leaving a swing withdraws its dodge
    // offer and its hit frame.
    void SetState(int next) override;
    // Once "Die" has started the dissolve, no hit may bring the fight back.
    bool TakesHits() const override { return !takeDamageDisabled && state != kDead; }
    // A hit that crosses a stage's breakpoint stops there and starts the
    // next stage instead of a pain.
    void OnHurt(int healthBefore, bool painDrawn) override;
    // Its death has no animation of its own: the script ends it with "Die".
    void Dying() override;

private:
    void StartEarthquake(float seconds);
};

// The kind's row in the kinds table.
const MonsterKindFacts &VuraZezuroKind();
