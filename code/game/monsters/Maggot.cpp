/*
 * Runs a melee monster as a state machine on top of Monster's life cycle. MonsterTick steers first
 * and then runs the step of the current state, so TickApproach and TickMelee judge the distance
 * after this tick's move. Approach leads to Melee, a series of strikes to Roar, and the roar back
 * to Melee; pain ends in Approach or death.
 */
#include "code/game/monsters/Maggot.h"

#include <cstdlib>

#include "Math/Util.h"

Maggot::Maggot(Properties &props, const MonsterKindFacts &kind)
    : Monster(props, kind, LifeStates{kSight, kDying, kDead}),
      hitFrame(-1) {
    HandleSteeringMessages("maggot");
    // Must come before InitSeek, which copies the body radius that DefaultZeros may have filled
    // in. InitState follows both because it already enters a state.
    InitScriptVars(properties);
    InitSeek(properties);
    InitState(properties);
    PlaySightSound();
}

void Maggot::InitScriptVars(Properties &props) {
    ReadPainKeys(props);
    DefaultZeros();
}

void Maggot::PlaySightSound() { PlayOwnSound(sounds.sight); }
void Maggot::PlayAttackMeleeSound() { PlayOwnSound(sounds.attack); }
void Maggot::PlayPainSound() { PlayOwnSound(sounds.pain); }
void Maggot::PlayDeathSound() { PlayOwnSound(sounds.death); }

// Its pain lasts its delay, however long the animation runs.
void Maggot::MonsterTick() {
    static const StateStep<Maggot> kSteps[] = {
        {kSight, &Maggot::TickSight}, {kApproach, &Maggot::TickApproach}, {kMelee, &Maggot::TickMelee},
        {kRoar, &Maggot::TickRoar}, {kPain, &Maggot::TickPainTimer}, {kDying, &Maggot::TickDying},
        {kIdle, &Maggot::TickIdle},
    };
    TickSeek();
    TickState(*this, kSteps);
}

// It runs only while approaching; in every other state it at most turns.
void Maggot::TickSeek() {
    if (!ShouldMove())
        FaceTarget();
    else if (state == kApproach)
        SeekStep(speed);
}

// --- Entries ---

void Maggot::Approach() {
    state = kApproach;
    modelController.PlayAnimation("run", true, 1.0f);
}

void Maggot::Melee() {
    if (!BeginAttackInReach()) {
        HoldAttackInView(kApproach);
        return;
    }
    // Drawn only on entry from another state, so a repeat from TickMelee keeps its count. A draw
    // of 1 gives two strikes: SwingDone counts 1, not over 1, then 2, which ends the series.
    if (state != kMelee) BeginSwings(1, 3);
    state = kMelee;
    PlayAttackMeleeAnim();
    PlayAttackMeleeSound();
}

void Maggot::PlayAttackMeleeAnim() {
    static const char *const anims[2] = {"melee1", "melee2"};
    static const int hitFrames[2] = {10, 9};
    const int strike = rand() % 2;
    modelController.PlayAnimation(anims[strike], false, 1.0f);
    // The landing frame must belong to the animation just picked, so both arrays share one index.
    hitFrame = hitFrames[strike];
}

void Maggot::Roar() { RoarAfterSwings(kRoar); }

void Maggot::Pain() {
    static const char *const anims[3] = {"pain1", "pain2", "pain3"};
    state = kPain;
    painTimer.StartCountdownSec(painDelay);
    modelController.PlayAnimation(anims[rand() % 3], false, 1.0f);
    PlayPainSound();
}

// --- Steps ---

void Maggot::TickApproach() {
    if (!seekMover.HasWaypoints() && seekMover.IsAtTarget()) Melee();
}

void Maggot::TickMelee() {
    // Out of reach: a strike that has not landed yet never will.
    if (!seekMover.IsAtTarget()) {
        Approach();
        return;
    }
    if (hitFrame >= 0 && int(modelController.GetAnimationFrame()) == hitFrame) {
        HurtPlayer(meleeDamage, false);
        // Cleared once the strike lands, since the same frame can show for several ticks.
        hitFrame = -1;
    }
    if (modelController.IsAnimationFinished()) {
        if (SwingDone())
            Roar();
        else
            Melee();
    }
}

void Maggot::TickRoar() {
    if (modelController.IsAnimationFinished()) Melee();
}

bool Maggot::IsPainAllowedInCurrentState() const {
    // Sight and roar are left out, so pain does not cut them short.
    return state == kApproach || state == kMelee || state == kPain || state == kIdle;
}
