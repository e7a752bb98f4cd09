#include "code/game/monsters/Maggot.h"

#include <cstdlib>

#include "Engine/GameInterface.h"
#include "Math/Util.h"


Maggot::Maggot(Properties &props)
    : Monster(props),
      state(kSight),
      painChance(0.95f),
      painDelay(0.5f),
      hitFrame(-1),
      meleeSwingsDone(0),
      meleeSwingCount(2) {
    HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &Maggot::MSG_TakeDamage));
    HandleMessage("SetTarget", fastdelegate::MakeDelegate(this, &Maggot::MSG_SetTarget));
    HandleMessage("AddWaypoint", fastdelegate::MakeDelegate(this, &Maggot::MSG_AddWaypoint));
    HandleMessage("ClearWaypoints", fastdelegate::MakeDelegate(this, &Maggot::MSG_ClearWaypoints));
    AddEvent("Dying");

    InitScriptVars(properties);
    InitSeek(properties);
    InitState(properties);
    PlaySightSound();
}

void Maggot::InitScriptVars(Properties &props) {
    props.Get<float>("pain_chance", painChance);
    props.Get<float>("pain_delay", painDelay);
    if (speed == 0.0f) speed = 8.0f;
    if (eyeOffset.y == 0.0f) eyeOffset.y = 96.0f;
    if (height == 0.0f) height = 56.0f;
    if (bodySphere.radius == 0.0f) bodySphere.radius = 40.0f;
}

void Maggot::InitSeek(Properties &props) {
    mover.targetRadius = meleeRange;
    mover.SetBoundsRadius(bodySphere.radius);
    mover.SetPos(transform.position);
    if (gGame) mover.SetTarget(gGame->GetPlayer());
}

void Maggot::InitState(Properties &props) {
    bool doSight = false;
    props.Get<bool>("do_sight", doSight);
    if (doSight)
        Sight();
    else
        Approach();
}

void Maggot::PlaySightSound() { PlayOwnSound("Monsters/Maggot/Sight"); }
void Maggot::PlayAttackMeleeSound() { PlayOwnSound("Monsters/Maggot/Melee"); }
void Maggot::PlayPainSound() { PlayOwnSound("Monsters/Maggot/Pain"); }
void Maggot::PlayDeathSound() { PlayOwnSound("Monsters/Maggot/Death"); }

void Maggot::MonsterTick() {
    TickSeek();
    switch (state) {
        case kSight: TickSight(); break;
        case kApproach: TickApproach(); break;
        case kMelee: TickMelee(); break;
        case kRoar: TickRoar(); break;
        case kPain: TickPain(); break;
        case kDying: TickDying(); break;
        case kDead: TickDead(); break;
        case kIdle: TickIdle(); break;
        default: break;
    }
}

// It runs only while approaching; in every other state it at most turns.
void Maggot::TickSeek() {
    if (!ShouldMove()) {
        if (boost::shared_ptr<GameObject> target = mover.GetTarget()) SetIdealDir(target);
        return;
    }
    if (state != kApproach) return;
    mover.SetMaxSpeed(speed);
    mover.SetMinSpeed(0.1f * speed);
    mover.Tick();
    transform.position = mover.GetPos();
    SetIdealDir(mover.GetVel());
}

// --- Entries ---

void Maggot::Sight() {
    state = kSight;
    modelController.PlayAnimation(sightAnim, false, 1.0f);
}

void Maggot::Approach() {
    state = kApproach;
    modelController.PlayAnimation("run", true, 1.0f);
}

void Maggot::Melee() {
    if (state != kMelee) {
        meleeSwingsDone = 0;
        meleeSwingCount = RandomInt(1, 3);
    }
    state = kMelee;
    PlayAttackMeleeAnim();
    PlayAttackMeleeSound();
}

void Maggot::PlayAttackMeleeAnim() {
    static const char *const anims[2] = {"melee1", "melee2"};
    static const int hitFrames[2] = {10, 9};
    const int strike = rand() % 2;
    modelController.PlayAnimation(anims[strike], false, 1.0f);
    hitFrame = hitFrames[strike];
}

void Maggot::Roar() {
    state = kRoar;
    PlaySightSound();
    modelController.PlayAnimation("sight", false, 1.0f);
}

void Maggot::Pain() {
    static const char *const anims[3] = {"pain1", "pain2", "pain3"};
    state = kPain;
    painTimer.StartCountdownSec(painDelay);
    modelController.PlayAnimation(anims[rand() % 3], false, 1.0f);
    PlayPainSound();
}

void Maggot::Dying() {
    if (gGame) gGame->SendEvent("MonsterDied");
    state = kDying;
    SendEvent("Dying");
    modelController.PlayAnimation("death", false, 1.0f);
    if (ShouldGib())
        DoGibEffect();
    else
        PlayDeathSound();
}

void Maggot::Dead() {
    state = kDead;
    DoDeathEffect();
}

// --- Steps ---

void Maggot::TickSight() {
    if (modelController.IsAnimationFinished()) Approach();
}

void Maggot::TickApproach() {
    if (!mover.HasWaypoints() && mover.IsAtTarget()) Melee();
}

void Maggot::TickMelee() {
    // Out of reach: a strike that has not landed yet never will.
    if (!mover.IsAtTarget()) {
        Approach();
        return;
    }
    if (hitFrame >= 0 && int(modelController.GetAnimationFrame()) == hitFrame) {
        HurtPlayer(meleeDamage, false);
        hitFrame = -1;
    }
    if (modelController.IsAnimationFinished()) {
        ++meleeSwingsDone;
        if (meleeSwingsDone > meleeSwingCount)
            Roar();
        else
            Melee();
    }
}

void Maggot::TickRoar() {
    if (modelController.IsAnimationFinished()) Melee();
}

// The pain lasts its delay, however long its animation runs.
void Maggot::TickPain() {
    if (!painTimer.IsExpired()) return;
    if (health < 1)
        Dying();
    else
        Approach();
}

void Maggot::TickDying() {
    if (modelController.IsAnimationFinished()) Dead();
}

bool Maggot::IsPainAllowedInCurrentState() const {
    return state == kApproach || state == kMelee || state == kPain || state == kIdle;
}

// --- Messages ---

void Maggot::MSG_TakeDamage(Properties &payload) {
    float damage = 1.0f;
    payload.GetRequired<float>("damage", damage);
    float painMultiplier = 1.0f;
    payload.Get<float>("painMultiplier", painMultiplier);
    if (health > 0) {
        LoseHealth(damage);
        const float roll = RandomFloat(0.0f, 1.0f);
        if (roll <= painChance * painMultiplier && painTimer.IsExpired() && IsPainAllowedInCurrentState() &&
            health > 0)
            Pain();
    }
    if (health <= 0 && state != kDying && state != kDead) Dying();
}

void Maggot::MSG_SetTarget(Properties &payload) {
    if (boost::shared_ptr<GameObject> target = FindNamed(payload, "maggot", "target")) mover.SetTarget(target);
}

void Maggot::MSG_AddWaypoint(Properties &payload) {
    if (boost::shared_ptr<GameObject> waypoint = FindNamed(payload, "maggot", "waypoint"))
        mover.AddWaypoint(waypoint);
}
