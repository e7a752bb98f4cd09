#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>
#include <vector>

#include "Engine/GameTimer.h"
#include "Game/FrameEvents.h"
#include "Engine/GameTimer.h"
#include "code/game/monsters/Monster.h"
#include "code/game/monsters/demons/AttackNodes.h"

// The summoning demon. It walks a cycle of attack nodes the script gives it;
// at each node it either asks the level script to summon its children (the
// script reports each child back with "AddChild") or, while its child slots
// are full, casts a fireball at its target. It calls up at most so many
// children in all ("max_summons"), then only casts, so that a fight the ride
// waits for always comes to an end. Its casts take turns with the other
// throwers through the monsters' shared queue.
class Zazuvera : public Monster {
public:
    enum State {
        kSight = 0,
        kGotoAttackNode = 1,
        kSpecialAnim = 2,
        kShoot = 3,
        kShootWait = 4,
        kSpawn = 5,
        kPain = 6,
        kDying = 7,
        kDead = 8,
        kWin = 9,
    };
    // "SetNodes" reads node0 up to this many.
    static const int kMaxNodes = 5;
    // More child slots than any level could fill; a larger count is a typo.
    static const int kMaxChildSlots = 256;
    // The children it calls up in all unless its table says otherwise: four
    // summons of a pair.
    static const int kDefaultMaxSummons = 8;

    Zazuvera(Properties &props, const MonsterKindFacts &kind);
    ~Zazuvera() override {}

    void OnPlayerDied() override { Win(); }
    void MonsterTick() override;

    // Entries: each sets its state and starts what the state plays.
    void GotoAttackNode();
    void Shoot();
    void ShootWait();
    void Spawn();
    void Pain() override;
    void Win();

    void TickSight() override;
    void TickGotoAttackNode();
    void TickSpecialAnim();
    void TickShoot();
    void TickShootWait();
    void TickSpawn();
    void TickPain();

    void InitFrameEvents();
    void InitScriptVars(Properties &props);
    // It always rises first.
    void InitState(Properties &props) override { Sight(); }

    bool ShouldMove() const override { return state == kGotoAttackNode && seekMover.HasWaypoints(); }
    bool IsPainAllowedInCurrentState() const override { return state != kPain && state != kDying && state != kDead; }
    int CountValidChildren() const;

    void PlaySightSound() { PlayOwnSound(sounds.sight); }
    void PlayPainSound() { PlayOwnSound(sounds.pain); }
    void PlayDeathSound() override { PlayOwnSound(sounds.death); }
    void PlayAttackSound() { PlayOwnSound(sounds.attack); }

    void FeShoot() { ShootFireball(); }
    void ShootFireball();

    void MSG_SetNodes(Properties &payload);
    void MSG_PlayAnim(Properties &payload);
    void MSG_AddChild(Properties &payload);

    // The pain length and the summon wait share this countdown.
    GameTimer stateTimer;
    FrameEvents shootEvents;
    AttackNodes nodes;
    std::string spawnFuncName;
    float spawnTime;
    float spawnChance;
    int maxChildren;
    // The children reported so far, and how many it may call up in all.
    int summoned;
    int maxSummons;
    float fireballSpacing;
    // The fireball's flight per tick and, at the player, how far below his
    // eye it flies (its hit test is raised by as much).
    float fireballSpeed;
    float fireballAimDrop;
    // Flown at the player's feet, its hit test raised back to his eye: it
    // slips under the bottom of his view on its last stretch and still lands.
    static constexpr float kFireballAimDrop = 72.0f;
    std::vector<boost::weak_ptr<GameObject> > children;
};

// The kind's row in the kinds table.
const MonsterKindFacts &ZazuveraKind();
