/*
 * Drives a walking monster as a state machine: it closes on its target, then swings at the player
 * or, with isGrabby set, seizes and squeezes him. Each tick moves the body first and then runs the
 * step of the current state. The entries set the state and start its animation, and most steps
 * wait for that animation to end before calling the next entry. A squeeze ends in Stun, which
 * turns the mover to fleeing until Approach turns it back.
 */
#include "code/game/monsters/Zombie.h"

#include <cstdlib>

#include "Engine/GameInterface.h"
#include "Engine/Model.h"
#include "Game/GameObjectManager.h"
#include "Math/Util.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"

namespace {

// The frames at which each swing lands, one row per swing animation; -1 is
// an empty entry.
const int kHitFramesZombie[4][2] = {{5, -1}, {14, -1}, {7, -1}, {6, 19}};
const int kHitFramesJump[4][2] = {{6, 14}, {6, 14}, {6, 14}, {6, 14}};
const int kHitFramesFatty[4][2] = {{7, -1}, {4, -1}, {6, -1}, {7, -1}};

const char *const kSwingAnims[4] = {"swing1", "swing2", "swing3", "swing4"};
const char *const kPainAnims[3] = {"pain1", "pain2", "pain3"};

}  // namespace

Zombie::Zombie(Properties &props, const MonsterKindFacts &kind)
    : Monster(props, kind, LifeStates{kSight, kDying, kDead}),
      painSpeedScale(0.33f),
      releaseCount(0),
      isGrabby(false),
      releaseRepeats(0) {
    HandleSteeringMessages("zombie");
    ReadSoundKeys();
    // The keys are read before InitState, so the state set up there already finds the level's
    // values.
    InitScriptVars(properties);
    InitSeek(properties);
    InitState(properties);
    PlaySightSound();
}

void Zombie::InitScriptVars(Properties &props) {
    props.Get<float>("speed_pain_scale", painSpeedScale);
    ReadPainKeys(props);
    props.Get<bool>("is_grabby", isGrabby);
    DefaultZeros();
}

void Zombie::MonsterTick() {
    static const StateStep<Zombie> kSteps[] = {
        {kSight, &Zombie::TickSight}, {kApproach, &Zombie::TickApproach}, {kAttack, &Zombie::TickAttack},
        {kRoar, &Zombie::TickRoar}, {kPain, &Zombie::TickPainAnimation}, {kDying, &Zombie::TickDying},
        {kIdle, &Zombie::TickIdle}, {kStartGrab, &Zombie::TickStartGrab}, {kLoopGrab, &Zombie::TickLoopGrab},
        {kStunned, &Zombie::TickStunned},
    };
    // Moving comes first, so TickApproach tests arrival at the position reached this tick.
    TickSeek();
    TickState(*this, kSteps);
}

// --- Entries ---

void Zombie::Approach() {
    state = kApproach;
    seekMover.SetVel(Vector3());
    // Stun leaves flee mode on, and this is the way out of it; without this it would keep running
    // from its target.
    seekMover.DisableFleeMode();
    modelController.PlayAnimation("walk", true, 1.0f);
}

void Zombie::Attack() {
    if (isGrabby) {
        StartGrab();
        return;
    }
    // Out of the player's fair sight it stands where it is and tries again.
    if (!BeginAttackInReach()) {
        HoldAttackInView(kApproach);
        return;
    }
    // Tested before state changes: a call made while already attacking must not begin the series
    // of swings anew.
    if (state != kAttack) BeginSwings(0, 3);
    state = kAttack;
    PlayAttackAnim();
    PlayAttackSound();
}

void Zombie::Roar() { RoarAfterSwings(kRoar); }

void Zombie::Pain() {
    state = kPain;
    painTimer.StartCountdownSec(painDelay);
    seekMover.SetVel(Vector3());
    // Pain may interrupt a stun, when flee mode is still on.
    seekMover.DisableFleeMode();
    PlayPainAnim(false);
    PlayPainSound();
}

void Zombie::Idle() {
    state = kIdle;
    modelController.PlayAnimation(kStringIdle, true, 1.0f);
}

// Only the reach starts here. The player is not seized until TickStartGrab sees the animation end,
// and fair sight is asked again there because he may have moved meanwhile.
void Zombie::StartGrab() {
    if (!BeginAttackInReach()) {
        HoldAttackInView(kApproach);
        return;
    }
    state = kStartGrab;
    modelController.PlayAnimation("grab", false, 1.0f);
}

void Zombie::LoopGrab() {
    // Settled where the player no longer sees it fairly (behind a panel of
    // his HUD, say), it lets him go rather than squeeze unseen; it comes
    // back into his view before it grabs again.
    if (!MayBeginAttack()) {
        if (boost::shared_ptr<GameObject> player = Player()) {
            Properties letGo;
            letGo.Set("constrictor", name);
            player->RecvMessage("LetGo", letGo);
        }
        Stun();
        return;
    }
    state = kLoopGrab;
    modelController.PlayAnimation("shake", false, 1.0f);
    PlayAttackSound();
    // Damage falls at the start of each shake, so the first squeeze hurts at once and each repeat
    // hurts once more.
    HurtPlayer(meleeDamage);
}

void Zombie::Stun() {
    ++releaseCount;
    state = kStunned;
    modelController.PlayAnimation("release", false, 1.0f);
    PlayPainSound();
    seekMover.SetVel(Vector3());
    seekMover.EnableFleeMode();
    releaseRepeats = 0;
}

// --- Steps ---

void Zombie::TickApproach() {
    if (seekMover.IsAtTarget()) Attack();
}

void Zombie::TickAttack() {
    if (AnimationFinished()) {
        if (SwingDone()) {
            Roar();
        } else if (isGrabby) {
            StartGrab();
        } else if (!BeginAttackInReach()) {
            HoldAttackInView(kApproach);
        } else {
            PlayAttackAnim();
            PlayAttackSound();
        }
    }
    TickHitFrame();
}

void Zombie::TickRoar() {
    if (AnimationFinished()) Attack();
}

void Zombie::TickStartGrab() {
    if (!AnimationFinished()) return;
    boost::shared_ptr<GameObject> player = Player();
    // Without a player the state stays, and the next tick tries again.
    if (!player) return;
    // A grab from out of the player's fair sight closes on nothing.
    if (!MayBeginAttack()) {
        Approach();
        return;
    }
    Properties grab;
    grab.Set("constrictor", name);
    player->RecvMessage("Constricted", grab);
    // The message is also the reply: the player's handler may add AlreadyConstricted to it. Only
    // the key's presence counts, not its value.
    Properties::const_iterator where;
    if (grab.Find(Hash("AlreadyConstricted"), where))
        Stun();
    else
        LoopGrab();
}

void Zombie::TickLoopGrab() {
    if (AnimationFinished()) LoopGrab();
}

void Zombie::TickStunned() {
    if (!AnimationFinished()) return;
    // The count is of extra plays: at 0 the first ending gives -1 and it approaches, while at 2
    // the animation would play three times in all.
    --releaseRepeats;
    if (releaseRepeats == -1) {
        seekMover.SetVel(Vector3());
        Approach();
    } else {
        modelController.PlayAnimation("release", false, 1.0f);
    }
}

void Zombie::TickSeek() {
    if (state == kSight || state == kDying || state == kDead || state == kIdle) return;
    // A stunned one skips this stop, since it must back away even when it stands at its target.
    if (state != kStunned && seekMover.IsAtTarget() && !seekMover.HasWaypoints()) {
        if (boost::shared_ptr<GameObject> target = seekMover.GetTarget()) SetIdealDir(target);
        return;
    }
    // With speed 100 and a pain scale of 0.33, it flees at 150, walks at 10 to 100 before its
    // first release and at 30 after one; in pain the walk falls to 33 at most, or 9.9 once
    // released.
    float pace = speed;
    if (state == kPain) pace *= painSpeedScale;
    if (state == kStunned) {
        seekMover.SetMaxSpeed(1.5f * pace);
        seekMover.SetMinSpeed(1.5f * pace);
    } else if (releaseCount > 0) {
        seekMover.SetMaxSpeed(0.3f * pace);
        seekMover.SetMinSpeed(0.3f * pace);
    } else {
        seekMover.SetMaxSpeed(pace);
        seekMover.SetMinSpeed(0.1f * pace);
    }
    // The mover holds the true position, so the limits must be set before its tick and the
    // transform copied after it.
    seekMover.Tick();
    transform.position = seekMover.GetPos();
    // Stunned, it retreats with its face to the target; otherwise it looks the way it moves.
    if (state == kStunned) {
        if (boost::shared_ptr<GameObject> target = seekMover.GetTarget()) SetIdealDir(target);
    } else {
        SetIdealDir(seekMover.GetVel());
    }
}

void Zombie::PlayAttackAnim() {
    // One draw picks both the animation and its row of hit frames, so the two tables must keep the
    // same order. Swing 3 of "zombie" lands at frames 6 and 19, its other swings once.
    const int swing = rand() % 4;
    modelController.PlayAnimation(kSwingAnims[swing], false, 1.0f);
    hitFrames.lastSeen = -1;
    boost::shared_ptr<Model> model = modelController.GetModel();
    if (!model) return;
    // A model of another name keeps the hit frames already set.
    if (model->name == "fatty")
        hitFrames.frames = kHitFramesFatty[swing];
    else if (model->name == "zjump")
        hitFrames.frames = kHitFramesJump[swing];
    else if (model->name == "zombie")
        hitFrames.frames = kHitFramesZombie[swing];
    TickHitFrame();
}

void Zombie::TickHitFrame() {
    LandHitFrames([this] { HurtPlayer(meleeDamage); });
}

void Zombie::PlayPainAnim(bool loop) { modelController.PlayAnimation(kPainAnims[rand() % 3], loop, 1.0f); }

// The squeeze is left out because OnHit answers a hit there with a stun. Roar and pain are left
// out too, so neither is cut short by new pain.
bool Zombie::IsPainAllowedInCurrentState() const {
    return state == kApproach || state == kAttack || state == kIdle || state == kStartGrab || state == kStunned;
}

// --- Messages ---

bool Zombie::OnHit() {
    // Any hit during the squeeze breaks it; in other states this does nothing and returns false.
    if (state != kLoopGrab) return false;
    Stun();
    return true;
}
