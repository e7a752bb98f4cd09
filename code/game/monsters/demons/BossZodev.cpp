/*
 * Runs the boss's attack cycle on top of the shared demon states, from timed swings to a retreat,
 * a warning and a leap, then back to the approach. Each tick first moves or turns the body, then
 * fires frame events, then runs the step of the current state, and that step decides when the next
 * state begins. StartMelee opens the swing window; Melee is entered again after each swing until
 * the window has closed.
 */
#include "code/game/monsters/demons/BossZodev.h"

namespace {

const DemonFrame::StateNumbers kBossStates = {BossZodev::kSight, BossZodev::kSpecialAnim, BossZodev::kApproach,
                                              BossZodev::kMelee, BossZodev::kPain,        BossZodev::kDying,
                                              BossZodev::kDead,  BossZodev::kIdle};

// The leap hits this many times as hard as a swing.
const float kLeapDamageScale = 5.0f;

}  // namespace

const float BossZodev::kMeleeWindow = 1.0f;

BossZodev::BossZodev(Properties &props, const MonsterKindFacts &kind)
    : DemonFrame(props, kind, "boss zodev", kBossStates), spawnHealth(0.0f) {
    InitFrameEvents();
    InitScriptVars(props);
    InitSeek(props);
    InitState(props);
    PlaySightSound();
}

void BossZodev::InitScriptVars(Properties &props) {
    ReadPainAndZeroRule(props);
    // Kept as the yardstick for LeapSpeed, since health itself falls during the fight.
    spawnHealth = float(health);
}

void BossZodev::MonsterTick() {
    static const StateStep<BossZodev> kSteps[] = {
        {kSight, &BossZodev::TickSight}, {kSpecialAnim, &BossZodev::TickSpecialAnim},
        {kApproach, &BossZodev::TickApproach}, {kMelee, &BossZodev::TickMelee},
        {kBigAttackWarn, &BossZodev::TickBigAttackWarn}, {kBigAttack, &BossZodev::TickBigAttack},
        {kBackOff, &BossZodev::TickBackOff}, {kPain, &BossZodev::TickPain}, {kDying, &BossZodev::TickDying},
        {kIdle, &BossZodev::TickIdle},
    };
    TickSeek();
    TickFrameEvents();
    TickState(*this, kSteps);
}

float BossZodev::LeapSpeed() const {
    // A boss built with no health has nothing to measure by: it leaps at the normal pace.
    if (!(spawnHealth > 0.0f)) return 1.0f;
    // With 200 health at spawn and 50 left this gives 2 - 0.25 = 1.75.
    return 2.0f - float(health) / spawnHealth;
}

void BossZodev::StartMelee() {
    meleeTimer.StartCountdownSec(kMeleeWindow);
    Melee();
}

void BossZodev::Melee() {
    // The window is tested only between swings, so one begun at 0.9 seconds still plays out and
    // lands before the boss backs off.
    if (meleeTimer.IsExpired()) {
        BackOff();
        return;
    }
    if (!BeginAttackInReach()) {
        HoldAttackInView(kApproach);
        return;
    }
    SetState(kMelee);
    PlayAttackMeleeAnim();
    PlayAttackMeleeSound();
}

void BossZodev::TickMelee() {
    if (!AnimationFinished()) return;
    // Every swing that ends lands, wherever the player has gone.
    HurtPlayer(meleeDamage);
    Melee();
}

void BossZodev::BackOff() {
    SetState(kBackOff);
    // The clip loops, so it is the end of the path that finishes this state, as TickBackOff
    // checks.
    PlayAnim("backup", nullptr, true);
    PlayXanim("xanimnode_zodev_backup", false, 1.0f, true);
}

void BossZodev::TickBackOff() {
    if (!IsXanimValid()) BigAttackWarn();
}

void BossZodev::BigAttackWarn() {
    SetState(kBigAttackWarn);
    PlayAnim("roar", nullptr, false);
    PlaySightSound();
}

void BossZodev::TickBigAttackWarn() {
    if (AnimationFinished()) BigAttack();
}

void BossZodev::BigAttack() {
    // Out of the player's fair sight the leap waits for the next round.
    if (!BeginAttack()) {
        HoldAttack(kApproach);
        return;
    }
    SetState(kBigAttack);
    PlayAttackMeleeSound();
    PlayAnim("leap", nullptr, false);
    PlayXanim("xanimnode_zodev_leap", false, LeapSpeed(), true);
    // Must come after SetState, which withdraws any dodge on offer.
    ShowDodge();
}

void BossZodev::TickBigAttack() {
    // LeapSpeed quickens the path but not the clip, so either may end first; the blow waits for
    // both.
    if (!AnimationFinished() || IsXanimValid()) return;
    HurtPlayer(kLeapDamageScale * meleeDamage);
    HideDodge();
    Approach();
}

void BossZodev::TickPain() {
    if (!painTimer.IsExpired()) return;
    // Death is tested before the other ways out. A boss that need not walk gets a whole new swing
    // window, however much of the last one it had used.
    if (health <= 0)
        Dying();
    else if (ShouldMove())
        Approach();
    else
        StartMelee();
}

void BossZodev::Idle() {
    SetState(kIdle);
    PlayAnim("idle", nullptr, true);
}
