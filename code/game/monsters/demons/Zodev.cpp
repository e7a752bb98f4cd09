/*
 * Runs a melee demon's fight as a cycle: swings at close quarters, a roar once the round is used
 * up, then a new round. MonsterTick runs the frame events and the seeking before the step of the
 * current state. Melee both opens a round and repeats a swing, and the count that ends the round
 * is kept in two fields between ticks.
 */
#include "code/game/monsters/demons/Zodev.h"

#include "Math/Util.h"

namespace {

const DemonFrame::StateNumbers kZodevStates = {Zodev::kSight, Zodev::kSpecialAnim, Zodev::kApproach,
                                               Zodev::kMelee, Zodev::kPain,        Zodev::kDying,
                                               Zodev::kDead,  Zodev::kIdle};

}  // namespace

Zodev::Zodev(Properties &props, const MonsterKindFacts &kind)
    : DemonFrame(props, kind, "zodev", kZodevStates), meleeCount(0), meleeLimit(0) {
    InitFrameEvents();
    InitScriptVars(props);
    InitSeek(props);
    InitState(props);
    PlaySightSound();
}

void Zodev::InitScriptVars(Properties &props) { ReadPainAndZeroRule(props); }

void Zodev::MonsterTick() {
    static const StateStep<Zodev> kSteps[] = {
        {kSight, &Zodev::TickSight}, {kSpecialAnim, &Zodev::TickSpecialAnim}, {kApproach, &Zodev::TickApproach},
        {kMelee, &Zodev::TickMelee}, {kRoar, &Zodev::TickRoar}, {kPain, &Zodev::TickPainTimer},
        {kDying, &Zodev::TickDying}, {kIdle, &Zodev::TickIdle},
    };
    TickFrameEvents();
    TickSeek();
    TickState(*this, kSteps);
}

void Zodev::Melee() {
    if (!BeginAttackInReach()) {
        HoldAttackInView(kApproach);
        return;
    }
    // Only an entry from another state, such as the roar, opens a new round; a swing that follows
    // a swing keeps its count and limit.
    if (state != kMelee) {
        meleeCount = 0;
        meleeLimit = RandomInt(1, 3);
    }
    SetState(kMelee);
    PlayAttackMeleeAnim();
    PlayAttackMeleeSound();
}

void Zodev::TickMelee() {
    if (!seekMover.IsAtTarget()) {
        Approach();
        return;
    }
    if (!AnimationFinished()) return;
    HurtPlayer(meleeDamage);
    ++meleeCount;
    // Tested after counting, so a limit of 1 gives two swings and a limit of 3 gives four.
    if (meleeCount > meleeLimit)
        Roar();
    else
        Melee();
}

void Zodev::Roar() {
    SetState(kRoar);
    PlaySightSound();
    // Not through PlayAnim: the events of the last swing (none) stay.
    modelController.PlayAnimation("roar", false, 1.0f);
}

void Zodev::TickRoar() {
    if (AnimationFinished()) Melee();
}
