#include "code/game/monsters/Fiend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "Math/Util.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"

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

Fiend::Fiend(Properties &props)
    : Monster(props, FiendKind(), LifeStates{kSight, kDying, kDead}),
      painSpeedScale(0.33f),
      isMelee(false),
      fireballSpacing(2.0f),
      meleeSwingCount(2),
      meleeSwingsDone(0),
      lastSeenFrame(0),
      hitFrames(nullptr),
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
    TickSeek();
    TickState(*this, kSteps);
}

bool Fiend::ShouldMove() const { return (isMelee && !seekMover.IsAtTarget()) || seekMover.HasWaypoints(); }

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
    // thrower and waits.
    if (!MayBeginAttack()) {
        GiveUpFireballTurn();
        HoldAttack(kAttackRangedWait);
        return;
    }
    if (!TakeFireballTurn(fireballSpacing)) {
        AttackRangedWait();
        return;
    }
    BeginAttack();
    state = kAttackRanged;
    modelController.PlayAnimation("range", false, 1.0f);
    lastSeenFrame = -1;
    hitFrames = kHitRangedFrames;
    TickHitFrame();
}

void Fiend::AttackMelee() {
    // Out of the player's fair sight it stands and tries again from its approach.
    if (!BeginAttackInReach()) {
        HoldAttackInView(kApproach);
        return;
    }
    if (state != kAttackMelee) {
        meleeSwingCount = RandomInt(1, 3);
        meleeSwingsDone = 0;
    }
    state = kAttackMelee;
    PlayAttackMeleeAnim();
    PlayAttackMeleeSound();
}

void Fiend::Roar() {
    state = kRoar;
    PlaySightSound();
    modelController.PlayAnimation("sight", false, 1.0f);
}

void Fiend::Pain() {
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
    if (!IsInFireballQueue() || IsFireballQueueHead()) AttackRanged();
}

void Fiend::TickAttackRanged() {
    if (ShouldMove()) {
        RemoveFromFireballQueue();
        Approach();
    } else if (AnimationFinished()) {
        RemoveFromFireballQueue();
        Idle();
    } else {
        TickHitFrame();
    }
}

void Fiend::TickAttackMelee() {
    if (!seekMover.IsAtTarget()) Approach();
    if (AnimationFinished()) {
        ++meleeSwingsDone;
        if (meleeSwingsDone > meleeSwingCount)
            Roar();
        else
            AttackMelee();
    } else {
        TickHitFrame();
    }
}

void Fiend::TickRoar() {
    if (AnimationFinished()) Approach();
}

void Fiend::TickIdle() {
    if (painTimer.IsExpired()) Approach();
}

void Fiend::PlayAttackMeleeAnim() {
    const int slash = rand() % 3;
    modelController.PlayAnimation(kSlashAnims[slash], false, 1.0f);
    lastSeenFrame = -1;
    hitFrames = kHitMeleeFrames[slash];
    TickHitFrame();
}

void Fiend::TickHitFrame() {
    if (!hitFrames) return;
    const int frame = int(modelController.GetAnimationFrame());
    if (frame == lastSeenFrame) return;
    lastSeenFrame = frame;
    for (int entry = 0; entry < 2; ++entry) {
        if (hitFrames[entry] != frame) continue;
        // A target gone from the level leaves nothing to hit or aim at.
        boost::shared_ptr<GameObject> target = seekMover.GetTarget();
        if (!target) continue;
        if (state == kAttackMelee && target == Player()) {
            HurtPlayer(meleeDamage);
        } else if (state == kAttackMelee) {
            Properties hit;
            hit.Set<float>("damage", meleeDamage);
            target->RecvMessage("TakeDamage", hit);
        } else if (state == kAttackRanged) {
            ShootFireball();
        }
    }
}

void Fiend::ShootFireball() {
    boost::shared_ptr<GameObject> target = seekMover.GetTarget();
    if (!target || !Game() || !MayAttack(target)) return;
    GameObjectManager &objects = Game()->GetObjectManager();

    char number[32];
    snprintf(number, sizeof number, "%i", sFireballCounter++);
    const Vector3 start = transform.position + Vector3(0.0f, fireballHeight, 0.0f);
    Vector3 velocity = target->transform.position - start;
    velocity.Normalize();
    velocity *= fireballSpeed;

    Properties bag;
    bag.Set("classname", "Fireball");
    bag.Set("name", name + "_fireball_" + number);
    bag.Set("modelname", "imp_fireball");
    bag.Set("effectname", "imp_trail_01");
    bag.Set("owner", boost::weak_ptr<GameObject>(objects.Get(name)));
    bag.Set<float>("damage", fireballDamage);
    bag.Set<float>("tx", start.x);
    bag.Set<float>("ty", start.y);
    bag.Set<float>("tz", start.z);
    bag.Set("target", target->name);
    bag.Set<float>("vx", velocity.x);
    bag.Set<float>("vy", velocity.y);
    bag.Set<float>("vz", velocity.z);
    AddToReleaseWaitList(objects.Instance(bag));
    muzzleFlash.Start(kFlashSeconds, 0.0f);
}
