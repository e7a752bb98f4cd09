/*
 * Runs a monster as a state machine: entry methods set the state and start its animation, and step
 * methods, picked from a table on the tick, decide when to leave it. Approach is the hub, which
 * walks while there is somewhere to go and otherwise starts the melee or the ranged attack. Ranged
 * attackers share a queue of turns, and both pain and the end of a throw take the fiend out of it.
 * An attack's effect comes from its hit frames, not from its start, so the state at that moment
 * decides what lands.
 */
#include "code/game/monsters/Fiend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "Math/Util.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "code/game/monsters/Fireball.h"
#include "code/game/objects/Blow.h"

namespace {

// The frames at which each attack lands, one row per slash animation and one
// for the throw; -1 is an empty entry.
const int kHitMeleeFrames[3][2] = {{5, 9}, {5, -1}, {3, -1}};
const int kHitRangedFrames[2] = {11, -1};

const char *const kSlashAnims[3] = {"slash1", "slash2", "slash3"};
const char *const kPainAnims[3] = {"pain1", "pain2", "pain3"};

const float kFlashSeconds = 0.5f;

}  // namespace

int Fiend::sFireballCounter = 0;

Fiend::Fiend(Properties &props, const MonsterKindFacts &kind)
    : Monster(props, kind, LifeStates{kSight, kDying, kDead}),
      painSpeedScale(0.33f),
      isMelee(false),
      fireballSpacing(2.0f),
      fireballSpeed(10.0f),
      fireballHeight(64.0f) {
    HandleSteeringMessages("fiend");
    deathAnim = "death1";
    InitScriptVars(properties);
    InitSeek(properties);
    InitState(properties);
    PlaySightSound();
    muzzleFlash.LinkModelMaterial(modelController);
}

void Fiend::InitScriptVars(Properties &props) {
    props.Get<float>("speed_pain_scale", painSpeedScale);
    ReadPainKeys(props);
    props.Get<bool>("is_melee", isMelee);
    // Copied only after the key is read, so a script's is_melee counts here too.
    givesWayToTheRide = isMelee;
    props.Get<float>("fireball_spacing_seconds", fireballSpacing);
    DefaultZeros();
}

void Fiend::MonsterTick() {
    static const StateStep<Fiend> kSteps[] = {
        {kSight, &Fiend::TickSight}, {kApproach, &Fiend::TickApproach},
        {kAttackRangedWait, &Fiend::TickAttackRangedWait}, {kAttackRanged, &Fiend::TickAttackRanged},
        {kAttackMelee, &Fiend::TickAttackMelee}, {kRoar, &Fiend::TickRoar}, {kPain, &Fiend::TickPainAnimation},
        {kDying, &Fiend::TickDying}, {kIdle, &Fiend::TickIdle},
    };
    // Seeking goes first, so the state's step judges reach and waypoints after this tick's
    // movement.
    TickSeek();
    TickState(*this, kSteps);
}

bool Fiend::ShouldMove() const {
    // Its swings and the roar after them hold where it struck from.
    const bool inReach = state == kAttackMelee || state == kRoar ? WithinStrikeReach() : seekMover.IsAtTarget();
    // Waypoints win even when a melee fiend is within reach; a ranged one moves for nothing else.
    return (isMelee && !inReach) || seekMover.HasWaypoints();
}

bool Fiend::IsPainAllowedInCurrentState() const {
    return state == kApproach || state == kAttackRangedWait || state == kAttackRanged || state == kAttackMelee ||
           state == kIdle;
}

// --- Entries ---

void Fiend::Approach() {
    if (ShouldMove()) {
        state = kApproach;
        modelController.PlayAnimation("walk", true, 1.0f);
    } else if (isMelee) {
        AttackMelee();
    } else {
        AttackRanged();
    }
}

void Fiend::AttackRangedWait() {
    state = kAttackRangedWait;
    modelController.PlayAnimation(kStringIdle, true, 1.0f);
}

void Fiend::AttackRanged() {
    // Out of the player's fair sight it gives its turn up to the next
    // thrower and waits; not for long where it stands: it walks to where
    // he sees it.
    if (!MayBeginAttack()) {
        GiveUpFireballTurn();
        HoldAttackWalkingIntoView(kAttackRangedWait, "walk");
        return;
    }
    // Refused a turn, it waits, and TickAttackRangedWait brings it back here.
    if (!TakeFireballTurn(fireballSpacing)) {
        AttackRangedWait();
        return;
    }
    BeginAttack();
    state = kAttackRanged;
    modelController.PlayAnimation("range", false, 1.0f);
    // Hit tracking starts afresh with the animation, as a frame number left from the last one
    // belongs to another clip.
    hitFrames.lastSeen = -1;
    hitFrames.frames = kHitRangedFrames;
    TickHitFrame();
}

void Fiend::AttackMelee() {
    // Out of the player's fair sight it stands and tries again from its approach.
    if (!BeginAttackInReach()) {
        HoldAttackInView(kApproach);
        return;
    }
    // TickAttackMelee comes back here for each further slash with the state already set. Beginning
    // the swings again then would restart their count, and the roar might never come.
    if (state != kAttackMelee) BeginSwings(1, 3);
    state = kAttackMelee;
    PlayAttackMeleeAnim();
    PlayAttackMeleeSound();
}

void Fiend::Roar() { RoarAfterSwings(kRoar); }

void Fiend::Pain() {
    // It leaves the queue before flinching, so that other throwers do not wait on a turn it cannot
    // use.
    RemoveFromFireballQueue();
    state = kPain;
    painTimer.StartCountdownSec(painDelay);
    modelController.PlayAnimation(kPainAnims[rand() % 3], false, 1.0f);
    PlayPainSound();
}

void Fiend::Idle() {
    state = kIdle;
    modelController.PlayAnimation(kStringIdle, true, 1.0f);
}

// --- Steps ---

void Fiend::TickSeek() {
    if (state == kSight || state == kDying || state == kDead || state == kIdle) return;
    if (!ShouldMove()) {
        FaceTarget();
        return;
    }
    // Pain slows it rather than stopping it: at the default scale of 0.33 a speed of 6 becomes
    // 1.98.
    SeekStep(state == kPain ? speed * painSpeedScale : speed);
}

void Fiend::TickApproach() {
    if (ShouldMove()) return;
    if (isMelee)
        AttackMelee();
    else
        AttackRanged();
}

void Fiend::TickAttackRangedWait() {
    // A fiend outside the queue can never become its head, so it asks again as well; otherwise it
    // would wait here for good.
    if (!IsInFireballQueue() || IsFireballQueueHead()) AttackRanged();
}

void Fiend::TickAttackRanged() {
    // Waypoints given during the throw cut it short, and a ball whose hit frame has not come yet
    // is not thrown.
    if (ShouldMove()) {
        RemoveFromFireballQueue();
        Approach();
    } else if (AnimationFinished()) {
        RemoveFromFireballQueue();
        // The next throw is reached through Idle, whose step calls Approach once painTimer has
        // expired.
        Idle();
    } else {
        TickHitFrame();
    }
}

void Fiend::TickAttackMelee() {
    KeepDistanceWhileStriking();
    if (!WithinStrikeReach()) Approach();
    if (AnimationFinished()) {
        if (SwingDone())
            Roar();
        else
            AttackMelee();
    } else {
        TickHitFrame();
    }
}

void Fiend::TickRoar() {
    KeepDistanceWhileStriking();
    if (AnimationFinished()) Approach();
}

void Fiend::TickIdle() {
    if (painTimer.IsExpired()) Approach();
}

void Fiend::PlayAttackMeleeAnim() {
    const int slash = rand() % 3;
    modelController.PlayAnimation(kSlashAnims[slash], false, 1.0f);
    hitFrames.lastSeen = -1;
    // The index that chose the animation must choose the row: slash1 lands at frames 5 and 9,
    // slash2 at 5 alone, slash3 at 3 alone.
    hitFrames.frames = kHitMeleeFrames[slash];
    TickHitFrame();
}

void Fiend::TickHitFrame() {
    LandHitFrames([this] {
        // A target gone from the level leaves nothing to hit or aim at.
        boost::shared_ptr<GameObject> target = seekMover.GetTarget();
        if (!target) return;
        // One callback serves both attacks, so the state picks the effect; in any other state a
        // hit frame does nothing.
        if (state == kAttackMelee && target == Player()) {
            HurtPlayer(meleeDamage);
        } else if (state == kAttackMelee) {
            Properties hit = TakeDamagePayload(Blow(meleeDamage));
            target->RecvMessage("TakeDamage", hit);
        } else if (state == kAttackRanged) {
            ShootFireball();
        }
    });
}

void Fiend::ShootFireball() {
    boost::shared_ptr<GameObject> target = seekMover.GetTarget();
    // Asked again at the moment of release, as the target may have gone or the attack ceased to be
    // allowed since the animation began.
    if (!target || !Game() || !MayAttack(target)) return;
    GameObjectManager &objects = Game()->GetObjectManager();

    char number[32];
    // The counter is shared by all fiends and goes up after use, so the run's first ball ends in
    // _fireball_0 and no later one repeats a number until it wraps.
    snprintf(number, sizeof number, "%i", sFireballCounter++);
    const Vector3 start = transform.position + Vector3(0.0f, fireballHeight, 0.0f);
    // The aim is at where the target stands now, with no lead for its movement. At the default
    // speed of 10, an offset of (30, 0, 40) normalizes to (0.6, 0, 0.8) and gives (6, 0, 8) per
    // tick.
    Vector3 velocity = target->transform.position - start;
    velocity.Normalize();
    velocity *= fireballSpeed;

    Properties bag = Fireball::ThrowBag(name + "_fireball_" + number, "imp_fireball", "imp_trail_01",
                                        objects.Get(name), fireballDamage, start, target->name, velocity);
    AddToReleaseWaitList(objects.Instance(bag));
    muzzleFlash.Start(kFlashSeconds, 0.0f);
}
