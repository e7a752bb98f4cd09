/*
 * Drives a fireball thrower through timed bursts and passes the turn to its partner by messages.
 * Each tick moves or turns the body, then runs the step of the current state. Solo and duo bursts
 * share one timer and one pattern pointer: StartPattern fires the first shot and TickPattern the
 * rest. A message is handled before its sender goes on, so the partner may have changed state by
 * the next line. Nothing in these methods clears justMelee once it is set.
 */
#include "code/game/monsters/demons/Vazireru.h"

#include <cstdio>
#include <cstdlib>

#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "Math/MathDefs.h"
#include "Math/Quat.h"
#include "Math/Util.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "code/game/monsters/Fireball.h"

const float Vazireru::kShotOffsetX = 36.0f;
const float Vazireru::kShotOffsetY = 64.0f;
int Vazireru::sFireballCounter = 0;

namespace {

const char *const kShotAnims[4] = {"fire1", "fire2", "fire3", "fire4"};
// A fireball covers the way to where its target stood in this many ticks.
const float kFireballFlightTicks = 60.0f;

}  // namespace

Vazireru::Vazireru(Properties &props, const MonsterKindFacts &kind)
    : Monster(props, kind, LifeStates{kSight, kDying, kDead}),
      meleeHitFrame(-1),
      currentDelay(0),
      currentPattern(nullptr),
      pauseSec(5.0f),
      isLeader(false),
      shotAnimIndex(0),
      approachMoving(true),
      justMelee(false),
      duoPatternIndex(0),
      mirrorShotOffset(true),
      shotOffsetX(kShotOffsetX),
      shotOffsetY(kShotOffsetY) {
    HandleSteeringMessages("vazireru");
    HandleMessage("PlayAnim", fastdelegate::MakeDelegate(this, &Vazireru::MSG_PlayAnim));
    HandleMessage("Continue", fastdelegate::MakeDelegate(this, &Vazireru::MSG_Continue));
    HandleMessage("PartnerFinishedAttack", fastdelegate::MakeDelegate(this, &Vazireru::MSG_PartnerFinishedAttack));
    HandleMessage("SetDuoPatternIndex", fastdelegate::MakeDelegate(this, &Vazireru::MSG_SetDuoPatternIndex));
    HandleMessage("JustMelee", fastdelegate::MakeDelegate(this, &Vazireru::MSG_JustMelee));
    InitScriptVars(properties);
    InitSeek(properties);
    // Before the patterns: this first trace never carries the leader's tag.
    Sight();
    InitPatterns(properties);

    PlaySightSound();
    muzzleFlash.LinkModelMaterial(modelController);
}

void Vazireru::InitScriptVars(Properties &props) {
    ReadPainKeys(props);
    DefaultZeros();
}

void Vazireru::Trace(const char *word) const { Log(kLogPrint, ">>>>>>>>>>>>>> %s: %s\n", Tag(), word); }

void Vazireru::ResolvePartner() {
    // Runs at each opening attack and not in the constructor, so either of the pair may be created
    // first. A living partner is kept; one that has gone is looked up by name again.
    if (partner.lock()) return;
    partner.reset();
    if (!Game()) return;
    if (boost::shared_ptr<GameObject> found = Game()->GetObjectManager().Get(partnerName)) partner = found;
}

void Vazireru::MonsterTick() {
    static const StateStep<Vazireru> kSteps[] = {
        {kSight, &Vazireru::TickSight}, {kSpecialAnim, &Vazireru::TickSpecialAnim},
        {kApproach, &Vazireru::TickApproach}, {kShootSolo, &Vazireru::TickShootSolo},
        {kWaitForPartnerFinish, &Vazireru::TickWaitForPartnerFinish}, {kShootDuo, &Vazireru::TickShootDuo},
        {kPauseAfterDuo, &Vazireru::TickPauseAfterDuo}, {kMelee, &Vazireru::TickMelee}, {kDying, &Vazireru::TickDying},
    };
    TickSeek();
    TickState(*this, kSteps);
}

// --- Moving and facing ---

void Vazireru::TickSeek() {
    // A hit clears approachMoving. After that, only a thrower with justMelee set still steps
    // toward its target, and only in approach; without the flag it turns on the spot. With the
    // flag set but out of approach and short of the target, it neither walks nor turns.
    if (state == kApproach && approachMoving) {
        SeekStep(speed);
    } else if (justMelee) {
        if (seekMover.IsAtTarget())
            FaceTarget();
        else if (state == kApproach)
            SeekStep(speed);
    } else {
        FaceTarget();
    }
}

// --- Opening and special animations ---

void Vazireru::Sight() {
    Trace("Sight");
    Monster::Sight();
}

// Each round begins here. The leader shoots while the other walks in, so the other gets its turn
// to shoot from the leader's EndSolo.
void Vazireru::EnterOpeningAttack() {
    ResolvePartner();
    if (isLeader)
        ShootSolo();
    else
        Approach();
}

void Vazireru::TickSight() {
    if (AnimationFinished()) EnterOpeningAttack();
}

void Vazireru::TickSpecialAnim() {
    if (!AnimationFinished()) return;
    if (health <= 0) {
        // The number only: the next tick's dying step finishes the body.
        state = kDying;
        return;
    }
    EnterOpeningAttack();
}

// --- Patterns ---

void Vazireru::StartPattern() {
    currentDelay = 0;
    if (!currentPattern) {
        // An expired timer lets TickPattern reach its null test on the next tick and report the
        // end, instead of waiting out an older countdown.
        shotTimer.ForceExpire();
        return;
    }
    Shot();
    // Entry 0 exists, because an empty pattern leaves currentPattern null.
    shotTimer.StartCountdownSec((*currentPattern)[0]);
}

bool Vazireru::TickPattern() {
    // A shot's clip can end before the next shot is due. Idle fills the gap and, as it is not
    // looped, is started again each time it runs out.
    if (AnimationFinished()) modelController.PlayAnimation("idle", false, 1.0f);
    if (!shotTimer.IsExpired()) return true;
    // The last entry's wait also has to pass before the burst ends. Waits of 0.5, 0.5 and 2
    // seconds put shots at about 0, 0.5 and 1 second, and the end at about 3.
    if (!currentPattern || currentDelay + 1 >= currentPattern->size()) return false;
    ++currentDelay;
    Shot();
    shotTimer.StartCountdownSec((*currentPattern)[currentDelay]);
    return true;
}

// A shot of the pattern; out of the player's fair sight it is skipped and
// the pattern keeps its time.
void Vazireru::Shot() {
    if (!BeginAttack()) return;
    PlayShootAnim();
    ShootFireball();
}

void Vazireru::ShootSolo() {
    Trace("ShootSolo");
    state = kShootSolo;
    PickRandomSoloPattern();
    StartPattern();
}

void Vazireru::TickShootSolo() {
    if (!TickPattern()) EndSolo();
}

// In a full round the leader's message starts the partner's solo, and the leader then picks the
// duo burst and walks in. When the partner's solo ends, its message puts the leader into the duo
// burst, and the partner starts its own straight afterwards in the same call, so the two fire
// together.
void Vazireru::EndSolo() {
    // Synchronous: the partner has answered before this goes on.
    if (boost::shared_ptr<GameObject> other = Partner()) other->RecvMessage("PartnerFinishedAttack");
    if (isLeader) {
        if (boost::shared_ptr<GameObject> other = Partner()) {
            PickRandomDuoPattern();
            Properties index;
            index.Set<int>("index", duoPatternIndex);
            // Sent while the partner's solo has only begun, so the index is there before its own
            // ShootDuo needs it.
            other->RecvMessage("SetDuoPatternIndex", index);
        }
        Approach();
    } else if (Partner()) {
        ShootDuo();
    } else {
        Approach();
    }
}

void Vazireru::ShootDuo() {
    Trace("ShootDuo");
    // Without a partner the state stays as it was, so a caller that has to leave its state must
    // check first, as EndSolo does.
    if (!Partner()) return;
    state = kShootDuo;
    SetDuoPattern();
    StartPattern();
}

void Vazireru::TickShootDuo() {
    if (!TickPattern()) PauseAfterDuo();
}

void Vazireru::PauseAfterDuo() {
    Trace("PauseAfterDuo");
    state = kPauseAfterDuo;
    modelController.PlayAnimation("idle", false, 1.0f);
    // No burst is running now, so the shot timer is free to measure the rest.
    shotTimer.StartCountdownSec(pauseSec);
}

void Vazireru::TickPauseAfterDuo() {
    // The sight state's step leads to EnterOpeningAttack, which starts the next round.
    if (shotTimer.IsExpired())
        Sight();
    else if (AnimationFinished())
        modelController.PlayAnimation("idle", false, 1.0f);
}

void Vazireru::WaitForPartnerFinish() {
    Trace("WaitForPartnerFinish");
    state = kWaitForPartnerFinish;
    modelController.PlayAnimation("idle", false, 1.0f);
}

// This step does not leave the state itself. PartnerFinishedAttack brings the next burst and
// JustMelee the walk in; a partner that falls sends the second.
void Vazireru::TickWaitForPartnerFinish() {
    if (AnimationFinished()) modelController.PlayAnimation("idle", false, 1.0f);
}

// --- Shots ---

void Vazireru::PlayShootAnim() {
    modelController.PlayAnimation(kShotAnims[shotAnimIndex], false, 1.0f);
    // Set from the index before it moves on: fire2 and fire4 throw from the negative side, fire1
    // and fire3 from the positive. ShootFireball reads the flag, so this method has to run before
    // it.
    mirrorShotOffset = shotAnimIndex % 2 == 1;
    shotAnimIndex = (shotAnimIndex + 1) % 4;
}

void Vazireru::ShootFireball() {
    // A target that has gone gives nothing to aim at: the shot is skipped.
    boost::shared_ptr<GameObject> target = seekMover.GetTarget();
    if (!target || !Game() || !MayAttack(target)) return;
    PlayShootSound();

    float pitch = 0.0f, yaw = 0.0f;
    facingDir.ToAngles(pitch, yaw);
    Quat turn;
    // Only the yaw is used. A turn about the vertical axis leaves the offset's height alone, so
    // looking up or down does not move the point where the ball starts.
    AxisAngleToQuat(Vector3(0.0f, 1.0f, 0.0f), yaw * TOLVANE_M_DEG2RAD, turn);
    Vector3 offset(mirrorShotOffset ? -shotOffsetX : shotOffsetX, shotOffsetY, 0.0f);
    turn.RotatePoint(offset);
    const Vector3 start = transform.position + offset;
    // The flight time is fixed and the speed follows from the distance: a target 600 units away
    // gives a step of 10 per tick, one 120 units away a step of 2.
    const Vector3 step = (target->transform.position - start) * (1.0f / kFireballFlightTicks);

    GameObjectManager &objects = Game()->GetObjectManager();
    char fireballName[256];
    // The counter moves on even when the spawn is refused, so the next shot tries a new name.
    snprintf(fireballName, sizeof(fireballName), "%s_fireball_%i", name.c_str(), sFireballCounter++);
    Properties bag = Fireball::ThrowBag(fireballName, "vazireru_fireball", "vazireru_attack_01", objects.Get(name),
                                        fireballDamage, start, target->name, step);
    bag.Set<bool>("lob", false);
    // A refused spawn (a taken name, no such class) leaves the fight as it was.
    AddToReleaseWaitList(objects.Instance(bag));
    muzzleFlash.Start(0.5f, 0.0f);
}

// --- Walking in and melee ---

void Vazireru::Approach() {
    Trace("Approach");
    state = kApproach;
    // An earlier hit may have cleared this; left false, TickSeek would only turn the body unless
    // justMelee is set.
    approachMoving = true;
    modelController.PlayAnimation("walk", true, 1.0f);
}

void Vazireru::TickApproach() {
    if (!seekMover.IsAtTarget()) return;
    // The flag limits this to the first arrival. The partner's handler sets its own flag and walks
    // in without sending anything back.
    if (!justMelee) {
        if (boost::shared_ptr<GameObject> other = Partner()) other->RecvMessage("JustMelee");
    }
    justMelee = true;
    Melee();
}

// Serves the first swing and the later ones alike: TickMelee returns here when a clip ends, so
// reach is tested again before each swing.
void Vazireru::Melee() {
    Trace("Melee");
    if (!BeginAttackInReach()) {
        HoldAttackInView(kApproach);
        return;
    }
    state = kMelee;
    PlayAttackMeleeAnim();
    PlayAttackMeleeSound();
}

void Vazireru::PlayAttackMeleeAnim() {
    // Clip and hit frame belong together: melee1 lands on frame 10, melee2 on frame 9. A change to
    // one clip needs its frame changed here too.
    const bool second = rand() % 2 == 1;
    modelController.PlayAnimation(second ? "melee2" : "melee1", false, 1.0f);
    meleeHitFrame = second ? 9 : 10;
}

void Vazireru::TickMelee() {
    // A value of -1 means no hit is pending. Clearing it at the first match keeps a frame that
    // lasts several ticks from hurting the player twice. This comes before the finish test because
    // Melee may choose a new clip and frame.
    if (meleeHitFrame >= 0 && int(modelController.GetAnimationFrame()) == meleeHitFrame) {
        HurtPlayer(meleeDamage);
        meleeHitFrame = -1;
    }
    if (AnimationFinished()) Melee();
}

// --- Death ---

void Vazireru::OnDeathAnimStarted() {
    boost::shared_ptr<GameObject> other = Partner();
    if (other) other->RecvMessage("JustMelee");
    // The second of a pair to fall ends the pair's fight: the balls of both
    // still on the way burst.
    Monster *partner = dynamic_cast<Monster *>(other.get());
    // The first to fall stops here and its balls fly on. One with no partner left counts as the
    // last and bursts its own.
    if (partner && !partner->hasDied) return;
    BurstThrownBalls();
    if (partner) partner->BurstThrownBalls();
}

void Vazireru::TickDying() {
    if (!AnimationFinished()) return;
    Trace("Dead");
    Dead();
}

// --- Messages ---

bool Vazireru::OnHit() {
    Trace("MSG_TakeDamage");
    // Matters before justMelee is set; afterwards TickSeek goes on stepping in approach whatever
    // this says.
    approachMoving = false;
    return false;
}

void Vazireru::OnHurt(int healthBefore, bool painDrawn) {
    // PartnerFinishedAttack ends this wait. With justMelee set there is no turn to wait for, so it
    // walks on.
    if (state == kApproach && !justMelee) WaitForPartnerFinish();
}

void Vazireru::MSG_PlayAnim(Properties &payload) {
    std::string anim;
    payload.GetRequired<std::string>("anim", anim);
    bool loop = false;
    payload.Get<bool>("loop", loop);
    modelController.PlayAnimation(anim, loop, 1.0f);
    state = kSpecialAnim;
}

void Vazireru::MSG_Continue(Properties &payload) {
    if (state == kSpecialAnim) EnterOpeningAttack();
}

void Vazireru::MSG_PartnerFinishedAttack(Properties &payload) {
    Trace("MSG_PartnerFinishedAttack");
    // A swing or a death is not broken off for a burst; in other states the turn is taken at once,
    // whether walking or waiting.
    if (state == kMelee || state == kDying || state == kDead) return;
    if (isLeader)
        ShootDuo();
    else
        ShootSolo();
}

void Vazireru::MSG_SetDuoPatternIndex(Properties &payload) {
    if (!payload.Get<int>("index", duoPatternIndex)) return;
    Log(kLogPrint, ">>>>>>>>>>>>>> %s: MSG_SetDuoPatternIndex %i\n", Tag(), duoPatternIndex);
}

void Vazireru::MSG_JustMelee(Properties &payload) {
    Trace("IT'S MELEE OCLOCK OH YEEEEEEA");
    // Both a partner's arrival and its death send this, so it can come twice. The flag test keeps
    // the second from turning a swing in progress back into a walk.
    if (justMelee || state == kDying || state == kDead) return;
    justMelee = true;
    Approach();
}
