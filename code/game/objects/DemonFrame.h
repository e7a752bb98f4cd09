#pragma once
#include <string>

#include "Engine/GameTimer.h"
#include "Game/FrameEvents.h"
#include "Game/SeekMover.h"
#include "code/game/monsters/Monster.h"

// The state machine the Zodev and its boss form run on: a target chased over
// waypoints with footsteps on the run cycle, melee swings, pain and death,
// scripted animations ("PlayAnim", "Continue") and the script's target and
// waypoint messages. Each class numbers its own states and adds its attacks;
// this keeps what they do alike once.
class DemonFrame : public Monster {
public:
    // Where the shared steps lead, in the class's own numbering.
    struct StateNumbers {
        int sight;
        int specialAnim;
        int approach;
        int melee;
        int pain;
        int dying;
        int dead;
        int idle;
    };

    // kind: the word of the lookup error lines ("zodev").
    DemonFrame(Properties &props, const char *kind, const StateNumbers &numbers, float defaultPainDelay);
    // Withdraws a dodge offer still shown to the player.
    ~DemonFrame() override;

    SeekMover *GetSeekMover() override { return &seekMover; }

    // Construction steps; the classes call them in this order, with their own
    // InitScriptVars between the frame events and the seek.
    void InitFrameEvents();
    void InitSeek(Properties &props);
    void InitState(Properties &props);

    void PlayAnim(const std::string &name, FrameEvents *events, bool loop);
    void TickFrameEvents();
    void TickSeek();
    bool ShouldMove() const;
    bool IsPainAllowedInCurrentState() const;

    void Sight();
    void TickSight();
    void TickSpecialAnim();
    void Approach();
    void TickApproach();
    void Pain();
    void Dying();
    void TickDying();
    void Dead();
    void TickDead() {}
    void TickIdle() {}

    void PlaySightSound() { PlayOwnSound("Monsters/Zodev/Sight"); }
    void PlayPainSound() { PlayOwnSound("Monsters/Zodev/Pain"); }
    void PlayDeathSound() { PlayOwnSound("Monsters/Zodev/Death"); }
    void PlayAttackMeleeSound() { PlayOwnSound("Monsters/Zodev/Melee"); }
    void PlayAttackMeleeAnim();
    void FeFootstepHand();
    void FeFootstepFoot();

    void MSG_TakeDamage(Properties &payload);
    void MSG_SetTarget(Properties &payload);
    void MSG_AddWaypoint(Properties &payload);
    void MSG_ClearWaypoints(Properties &payload) { seekMover.ClearWaypoints(); }
    void MSG_PlayAnim(Properties &payload);
    void MSG_Continue(Properties &payload);

    int state;
    float painChance;
    float painDelay;
    SeekMover seekMover;
    FrameEvents walkEvents;
    FrameEvents *currentEvents;
    GameTimer painTimer;

protected:
    // Reads "pain_chance" and "pain_delay" and gives every one of speed, eye
    // height, body height and body radius that is exactly 0 the class's value.
    void ReadPainAndZeroRule(Properties &props, float zeroSpeed, float zeroEye, float zeroHeight, float zeroRadius);
    // Every state change goes through here, so a dodge offer never outlives
    // the attack that made it, however that attack ends.
    void SetState(int next);
    // Reached with nothing left to walk: the class's melee begins.
    virtual void StartMelee() = 0;
    // False while the demon shrugs hits off entirely.
    virtual bool TakesHits() const { return true; }
    // Whether a running pain timer holds off a new flinch.
    virtual bool PainWaitsForTimer() const { return true; }
    // Called in Dying once the death animation has started, before the gib or death sound.
    virtual void OnDeathAnimStarted() {}

    // The player, while there is one, is told; nothing happens without him.
    void SendToPlayer(const char *message);
    void ShowDodge();
    void HideDodge();
    bool AnimationFinished() const { return modelController.IsAnimationFinished(); }

    const char *kind;
    StateNumbers states;
    bool dodgeShown;
    // Set on the first Dying: a dead demon hit while it plays a scripted
    // animation must not die (and announce it) a second time.
    bool hasDied;
};
