#pragma once
#include <string>

#include "Engine/GameTimer.h"
#include "Game/FrameEvents.h"
#include "Engine/GameTimer.h"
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
    DemonFrame(Properties &props, const MonsterKindFacts &kindFacts, const char *kind, const StateNumbers &numbers);

    // Construction steps; the classes call them in this order, with their own
    // InitScriptVars between the frame events and the seek.
    void InitFrameEvents();

    void TickSeek() override;
    bool ShouldMove() const override;
    bool IsPainAllowedInCurrentState() const override;
    bool PainWaitsForTimer() const override { return true; }

    void TickSpecialAnim();
    void Approach() override;
    void TickApproach();
    void Pain() override;
    void TickIdle() {}

    void PlaySightSound() { PlayOwnSound(sounds.sight); }
    void PlayPainSound() { PlayOwnSound(sounds.pain); }
    void PlayDeathSound() override { PlayOwnSound(sounds.death); }
    void PlayAttackMeleeSound() { PlayOwnSound(sounds.attack); }
    void PlayAttackMeleeAnim();
    void FeFootstepHand();
    void FeFootstepFoot();

    void MSG_PlayAnim(Properties &payload);
    void MSG_Continue(Properties &payload);

    FrameEvents walkEvents;

protected:
    // Reads "pain_chance" and "pain_delay" and gives every one of speed, eye
    // height, body height and body radius that is exactly 0 the kind's value.
    void ReadPainAndZeroRule(Properties &props);
    // Every state change goes through here, so a dodge offer never outlives
    // the attack that made it, however that attack ends.
    void SetState(int next) override;
    // Reached with nothing left to walk: the class's melee begins.
    virtual void StartMelee() = 0;

    const char *kind;
    StateNumbers states;
};
