/*
 * Runs a staged boss as a state machine. An entry method sets a state and starts its animation;
 * MonsterTick then calls the step for that state, which waits on the animation, the waypoints or
 * stateTimer and calls the next entry. The usual round is a run to a node, a throw and a run to
 * the next node, with a melee charge drawn by chance in between. Swings and fireballs take effect
 * in frame events, not in the entries. Hits and script messages can break into the round from
 * outside, so state changes go through SetState, which cleans up after a swing.
 */
#include "code/game/monsters/demons/VuraZezuro.h"

#include <boost/weak_ptr.hpp>
#include <cstdlib>

#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "Math/Util.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "xo/xoFileSystem.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/monsters/Fireball.h"
#include "code/game/level/TolvaneCamera.h"

int VuraZezuro::sFireballCounter = 0;

namespace {

const int kMaxNodes = 20;

}  // namespace

VuraZezuro::VuraZezuro(Properties &props, const MonsterKindFacts &kind)
    : Monster(props, kind, LifeStates{kSight, kDying, kDead}),
      nodes(kMaxNodes),
      takeDamageDisabled(true),
      firstNodePending(false),
      attackMeleeChance(0.25f),
      nextStageWaitSec(0.5f),
      spawnHealth(health),
      stageSpeedScale(1.2f),
      justMeleed(false),
      fireballLaunchHeight(64.0f),
      fireballSpeed(15.0f) {
    stateTimer.ForceExpire();
    HandleSteeringMessages("vurazezuro");
    HandleMessage("AddWaypoint", fastdelegate::MakeDelegate(this, &VuraZezuro::MSG_AddWaypoint));
    HandleMessage("SetNodes", fastdelegate::MakeDelegate(this, &VuraZezuro::MSG_SetNodes));
    HandleMessage("PlayAnim", fastdelegate::MakeDelegate(this, &VuraZezuro::MSG_PlayAnim));
    HandleMessage("Die", fastdelegate::MakeDelegate(this, &VuraZezuro::MSG_Die));
    HandleMessage("Continue", fastdelegate::MakeDelegate(this, &VuraZezuro::MSG_Continue));
    HandleMessage("DisableTakeDamage", fastdelegate::MakeDelegate(this, &VuraZezuro::MSG_DisableTakeDamage));
    HandleMessage("EnableTakeDamage", fastdelegate::MakeDelegate(this, &VuraZezuro::MSG_EnableTakeDamage));
    AddEvent("HealthBreakpoint");
    AddEvent("AtFirstNode");

    InitFrameEvents();
    InitScriptVars(properties);
    InitSeek(properties);
    InitState(properties);
    PlaySightSound();
    muzzleFlash.LinkModelMaterial(modelController);
}

// Ties effects to animation frames: steps on 7 and 16 of the run, the hit on 10 or 9 of the two
// swings, the fireball on 17 of the throw. PlayAnim is handed the matching table with each
// animation.
void VuraZezuro::InitFrameEvents() {
    walkEvents.AddEvent(7, fastdelegate::MakeDelegate(this, &VuraZezuro::FeFootstep));
    walkEvents.AddEvent(16, fastdelegate::MakeDelegate(this, &VuraZezuro::FeFootstep));
    melee1Events.AddEvent(10, fastdelegate::MakeDelegate(this, &VuraZezuro::FeMeleeSwing));
    melee2Events.AddEvent(9, fastdelegate::MakeDelegate(this, &VuraZezuro::FeMeleeSwing));
    shootEvents.AddEvent(17, fastdelegate::MakeDelegate(this, &VuraZezuro::FeShoot));
}

void VuraZezuro::InitScriptVars(Properties &props) {
    ReadPainKeys(props);
    props.Get<float>("attack_melee_chance", attackMeleeChance);
    props.Get<float>("next_stage_wait_sec", nextStageWaitSec);
    props.Get<float>("stage_speed_scale", stageSpeedScale);
    DefaultZeros();
}

// --- Small helpers ---

void VuraZezuro::SetState(int next) {
    if (state == kMelee && next != kMelee) {
        HideDodge();
        // The swing was withdrawn: its hit frame must not land later on.
        if (currentEvents == &melee1Events || currentEvents == &melee2Events) currentEvents = nullptr;
    }
    // Written last, because the test above needs the state being left.
    state = next;
}

void VuraZezuro::StartEarthquake(float seconds) {
    WorldHooks *world = WorldOf(*this);
    TolvaneCamera *camera = world ? world->GetRailCamera() : nullptr;
    if (camera) camera->StartEarthquakeEffect(seconds);
}

void VuraZezuro::PlayAttackMeleeAnim() {
    // An even draw between two swings. Each goes with its own table because their hit frames
    // differ.
    if (RandomArrayIndex(2) == 0)
        PlayAnim("melee1", &melee1Events, false);
    else
        PlayAnim("melee2", &melee2Events, false);
    PlayOwnSound(sounds.attack);
}

// A dying boss still walks off the waypoints it has left. The charge is measured against the
// target instead of the waypoint list, and in the remaining states the boss stands still.
bool VuraZezuro::ShouldMove() const {
    switch (state) {
        case kGotoAttackNode:
        case kManualWaypoints:
        case kDying: return seekMover.HasWaypoints();
        case kApproachMelee: return !seekMover.IsAtTarget();
        default: return false;
    }
}

// --- Tick ---

// Dying, Dead and Win wait for the script.
void VuraZezuro::MonsterTick() {
    static const StateStep<VuraZezuro> kSteps[] = {
        {kSight, &VuraZezuro::TickSight}, {kGotoAttackNode, &VuraZezuro::TickGotoAttackNode},
        {kSpecialAnim, &VuraZezuro::TickSpecialAnim}, {kShoot, &VuraZezuro::TickShoot},
        {kApproachMelee, &VuraZezuro::TickApproachMelee}, {kMelee, &VuraZezuro::TickMelee},
        {kPain, &VuraZezuro::TickPain}, {kNextStage, &VuraZezuro::TickNextStage},
        {kManualWaypoints, &VuraZezuro::TickManualWaypoints},
    };
    // Steering and frame events come before the state's step, so the step sees what they changed
    // in this tick.
    TickSeek();
    TickFrameEvents();
    TickState(*this, kSteps);
}

// --- Entries and their ticks ---

void VuraZezuro::TickSight() {
    // The fight opens with the same roar that follows each breakpoint, so the first run to a node
    // also ends in "AtFirstNode".
    if (AnimationFinished()) NextStage();
}

void VuraZezuro::GotoAttackNode() {
    // No charge straight after a melee, nor before the first node of a stage is reached, which
    // "AtFirstNode" depends on. Otherwise, at the default 0.25, a draw of 0.1 charges and one of
    // 0.6 runs to a node.
    if (!justMeleed && !firstNodePending && RandomFloat(0.0f, 1.0f) < attackMeleeChance) {
        ApproachMelee();
        return;
    }
    SetState(kGotoAttackNode);
    PlayAnim("run", &walkEvents, true);
    // With no node to run to it charges after all, even right after a melee.
    if (!nodes.SendToNext(seekMover)) ApproachMelee();
}

void VuraZezuro::TickGotoAttackNode() {
    if (seekMover.HasWaypoints()) return;
    Shoot();
    if (!firstNodePending) return;
    // Cleared before the event goes out, so each stage raises it once, even if the throw above was
    // held back.
    firstNodePending = false;
    SendEvent("AtFirstNode");
}

void VuraZezuro::TickSpecialAnim() {
    if (!AnimationFinished()) return;
    // A scripted animation played on a boss without health must not lead back into the fight; it
    // returns to waiting for "Die".
    if (health <= 0)
        SetState(kDying);
    else
        GotoAttackNode();
}

void VuraZezuro::Shoot() {
    // Out of the player's fair sight it does not wait at its node: it walks
    // to where he sees it, and throws from there.
    if (!BeginAttack()) {
        HoldAttackWalkingIntoView(kGotoAttackNode, "run");
        return;
    }
    // Reached only when the throw really begins: one throw makes the next charge possible again.
    justMeleed = false;
    SetState(kShoot);
    PlayAnim("range_attack", &shootEvents, false);
    PlayOwnSound(sounds.shoot);
}

void VuraZezuro::TickShoot() {
    if (AnimationFinished()) GotoAttackNode();
}

void VuraZezuro::ApproachMelee() {
    SetState(kApproachMelee);
    PlayAnim("run", &walkEvents, true);
}

void VuraZezuro::TickApproachMelee() {
    if (seekMover.IsAtTarget()) Melee();
}

void VuraZezuro::Melee() {
    // When refused, the boss stays in the approach, and TickApproachMelee tries again while it is
    // at its target.
    if (!BeginAttackInReach()) {
        HoldAttackInView(kApproachMelee);
        return;
    }
    SetState(kMelee);
    PlayAttackMeleeAnim();
    justMeleed = true;
    ShowDodge();
}

void VuraZezuro::TickMelee() {
    if (!AnimationFinished()) return;
    GotoAttackNode();
    HideDodge();
}

void VuraZezuro::Pain() {
    SetState(kPain);
    stateTimer.StartCountdownSec(painDelay);
    Flinch();
}

void VuraZezuro::TickPain() {
    // The broken charge is not resumed; GotoAttackNode draws afresh between a charge and a node.
    if (stateTimer.IsExpired()) GotoAttackNode();
}

void VuraZezuro::NextStage() {
    SetState(kNextStage);
    firstNodePending = true;
    stateTimer.StartCountdownSec(nextStageWaitSec);
    PlayAnim("roar", nullptr, false);
    PlaySightSound();
    StartEarthquake(1.0f);
}

void VuraZezuro::TickNextStage() {
    // The timer is read only when a roar ends, so the pause lasts whole roars: with a 2 second
    // roar, a wait of 5 seconds takes three roars, or 6 seconds.
    if (!AnimationFinished()) return;
    if (stateTimer.IsExpired()) {
        GotoAttackNode();
        return;
    }
    PlayAnim("roar", nullptr, false);
    PlaySightSound();
}

void VuraZezuro::TickManualWaypoints() {
    // Without health it stays in this state at the end of its walk instead of going back to its
    // nodes.
    if (!seekMover.HasWaypoints() && health > 0) GotoAttackNode();
}

void VuraZezuro::Win() {
    SetState(kWin);
    PlayAnim("idle", nullptr, true);
}

void VuraZezuro::OnPlayerDied() { Win(); }

// --- Frame events ---

void VuraZezuro::FeFootstep() {
    StartEarthquake(0.5f);
    PlayOwnSound(sounds.step);
}

void VuraZezuro::FeMeleeSwing() {
    HurtPlayer(meleeDamage);
}

void VuraZezuro::ShootFireball() {
    // The target may have gone since the throw began: then nothing is thrown.
    boost::shared_ptr<GameObject> target = seekMover.GetTarget();
    // Checked before the bag is made, so a throw that is called off uses up no fireball number.
    if (!target || !Game() || !MayAttack(target)) return;
    Properties bag = NextFireballBag(*target);
    AddToReleaseWaitList(Game()->GetObjectManager().Instance(bag));
    muzzleFlash.Start(0.5f, 0.0f);
}

Properties VuraZezuro::NextFireballBag(const GameObject &target) {
    // Aims from above the feet straight at the target's position. From a launch at (0, 64, 0) to a
    // target at (48, 0, 0) the distance is 80, so speed 15 gives (9, -12, 0).
    const Vector3 launch = transform.position + Vector3(0.0f, fireballLaunchHeight, 0.0f);
    Vector3 velocity = target.transform.position - launch;
    velocity.Normalize();
    velocity = velocity * fireballSpeed;
    boost::shared_ptr<GameObject> self = StoredSelf();

    const std::string fireballName = name + "_fireball_" + std::to_string(sFireballCounter);
    ++sFireballCounter;
    return Fireball::ThrowBag(fireballName, "vurazezuro_fireball", "vurazezuro_trail_01", self, fireballDamage, launch,
                              target.name, velocity);
}

// --- Messages ---

void VuraZezuro::OnHurt(int healthBefore, bool painDrawn) {
    // Ordered from high to low, so the first one crossed wins. With 1000 at spawn they are 750,
    // 500 and 250: a hit from 800 to 400 stops at 750, and the next hit starts at 750, which no
    // longer counts as above it.
    const int breakpoints[3] = {int(float(spawnHealth) * 0.75f), int(float(spawnHealth) * 0.5f),
                                int(float(spawnHealth) * 0.25f)};
    for (int breakpoint : breakpoints) {
        if (healthBefore > breakpoint && health <= breakpoint) {
            // One hit never carries the boss past more than one stage.
            health = breakpoint;
            NextStage();
            // The gain compounds: at the default 1.2 the boss is 1.728 times as fast after all
            // three breakpoints.
            speed *= stageSpeedScale;
            // Sent last, so a script that answers at once finds the new stage already set and its
            // answer is not overwritten.
            SendEvent("HealthBreakpoint");
            return;
        }
    }
    // Pain only while it charges, and even on the hit that kills it.
    if (painDrawn) Pain();
}

void VuraZezuro::Dying() {
    HideDodge();
    // Its fall ends its fight.
    BurstThrownBalls();
    AnnounceDeath();
}

void VuraZezuro::MSG_AddWaypoint(Properties &payload) {
    boost::shared_ptr<GameObject> waypoint = FindNamed(payload, "vurazezuro", "waypoint");
    if (!waypoint) return;
    // A refused waypoint leaves state and animation alone, so the boss carries on with what it was
    // doing.
    if (!seekMover.AddWaypoint(boost::weak_ptr<GameObject>(waypoint))) {
        LogPrintf("ERROR: %s: AddWaypoint: its list holds %zu waypoints; refused\n", vesk::PrintableText(name.data(), name.size(), 256).c_str(),
                  SeekMover::kMostWaypoints);
        return;
    }
    SetState(kManualWaypoints);
    PlayAnim("run", &walkEvents, true);
}

void VuraZezuro::MSG_SetNodes(Properties &payload) { nodes.Set(payload, *this); }

void VuraZezuro::MSG_PlayAnim(Properties &payload) {
    PlayScriptedAnim(payload);
    SetState(kSpecialAnim);
}

void VuraZezuro::MSG_Die(Properties &payload) { Dead(); }

void VuraZezuro::MSG_Continue(Properties &payload) {
    // Cuts a scripted animation short. In other states the message is ignored, so a late one
    // cannot break off a throw or a roar.
    if (state == kSpecialAnim) GotoAttackNode();
}
