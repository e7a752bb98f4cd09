/*
 * Holds the shared life of a demon: it plays its sight animation or runs at its target at once,
 * hands over to the kind's own attack when in reach, flinches and dies. Each kind passes in its
 * own state numbers, and the code here compares state against those. PlayAnim pairs an animation
 * with its frame events, and several tick functions wait for that animation to end before they
 * move on. Damage and script messages break into this cycle from outside.
 */
#include "code/game/objects/DemonFrame.h"

#include <cstdlib>

#include "Engine/GameInterface.h"
#include "Math/Util.h"
#include "System/SystemModuleSound.h"
#include "code/game/level/TolvaneClient.h"

namespace {

// The picks below take rand() modulo 2 and 3, so a change to either array's size must be made
// there too.
const char *const kMeleeAnims[2] = {"melee1", "melee2"};
const char *const kPainAnims[3] = {"pain1", "pain2", "pain3"};
// How long the camera shakes at each hand step of the run.
const float kStepQuakeSeconds = 0.2f;

}  // namespace

DemonFrame::DemonFrame(Properties &props, const char *kindWord, const StateNumbers &numbers, float defaultPainDelay)
    : Monster(props),
      state(numbers.sight),
      painChance(0.5f),
      painDelay(defaultPainDelay),
      currentEvents(nullptr),
      kind(kindWord),
      states(numbers),
      dodgeShown(false),
      hasDied(false) {
    HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &DemonFrame::MSG_TakeDamage));
    HandleMessage("SetTarget", fastdelegate::MakeDelegate(this, &DemonFrame::MSG_SetTarget));
    HandleMessage("AddWaypoint", fastdelegate::MakeDelegate(this, &DemonFrame::MSG_AddWaypoint));
    HandleMessage("ClearWaypoints", fastdelegate::MakeDelegate(this, &DemonFrame::MSG_ClearWaypoints));
    HandleMessage("PlayAnim", fastdelegate::MakeDelegate(this, &DemonFrame::MSG_PlayAnim));
    HandleMessage("Continue", fastdelegate::MakeDelegate(this, &DemonFrame::MSG_Continue));
    AddEvent("Dying");
}

DemonFrame::~DemonFrame() {
    // Gone mid-leap: the player must not keep a prompt nobody will take back.
    if (dodgeShown && gGame) HideDodge();
}

// --- Construction steps ---

void DemonFrame::InitFrameEvents() {
    // The numbers are frames of "run", the animation Approach pairs with these events.
    // TickFrameEvents passes the frame cut to a whole number, so 3.7 counts as 3.
    walkEvents.AddEvent(2, fastdelegate::MakeDelegate(this, &DemonFrame::FeFootstepFoot));
    walkEvents.AddEvent(3, fastdelegate::MakeDelegate(this, &DemonFrame::FeFootstepHand));
    walkEvents.AddEvent(8, fastdelegate::MakeDelegate(this, &DemonFrame::FeFootstepFoot));
    walkEvents.AddEvent(9, fastdelegate::MakeDelegate(this, &DemonFrame::FeFootstepHand));
}

void DemonFrame::ReadPainAndZeroRule(Properties &props, float zeroSpeed, float zeroEye, float zeroHeight,
                                     float zeroRadius) {
    props.Get<float>("pain_chance", painChance);
    props.Get<float>("pain_delay", painDelay);
    // A 0 means unset even when the script gave it, so it becomes the kind's own figure.
    if (speed == 0.0f) speed = zeroSpeed;
    if (eyeOffset.y == 0.0f) eyeOffset.y = zeroEye;
    // The monster base puts 56 in place of a missing height: left out counts as 0 here.
    Properties::const_iterator given;
    if (height == 0.0f || !props.Find(Hash("height"), given)) height = zeroHeight;
    if (bodySphere.radius == 0.0f) bodySphere.radius = zeroRadius;
}

void DemonFrame::InitSeek(Properties &props) {
    // Uses the body radius, so ReadPainAndZeroRule has to run before this step. Being within
    // meleeRange is what counts as having reached the target.
    seekMover.targetRadius = meleeRange;
    seekMover.SetBoundsRadius(bodySphere.radius);
    seekMover.SetPos(transform.position);
    if (gGame) seekMover.SetTarget(gGame->GetPlayer());
}

void DemonFrame::InitState(Properties &props) {
    bool doSight = false;
    props.Get<bool>("do_sight", doSight);
    if (doSight)
        Sight();
    else
        Approach();
}

// --- Animation and movement ---

void DemonFrame::PlayAnim(const std::string &animName, FrameEvents *events, bool loop) {
    if (animName.empty()) return;
    modelController.PlayAnimation(animName, loop, 1.0f);
    // Null drops the old events, so the footsteps end with the run.
    currentEvents = events;
    if (currentEvents) currentEvents->Restart();
}

void DemonFrame::TickFrameEvents() {
    if (currentEvents) currentEvents->Tick(int(modelController.GetAnimationFrame()));
}

// Waypoints come first: a demon with one left keeps running even when its target is already in
// reach, and TickApproach starts no attack until then.
bool DemonFrame::ShouldMove() const { return seekMover.HasWaypoints() || !seekMover.IsAtTarget(); }

void DemonFrame::TickSeek() {
    // Comes before the state test, so a demon in reach keeps turning to its target in mid-swing
    // too.
    if (!ShouldMove()) {
        if (boost::shared_ptr<GameObject> target = seekMover.GetTarget()) SetIdealDir(target);
        return;
    }
    if (state != states.approach) return;
    seekMover.SetMaxSpeed(speed);
    seekMover.SetMinSpeed(0.1f * speed);
    seekMover.Tick();
    transform.position = seekMover.GetPos();
    SetIdealDir(seekMover.GetVel());
}

// Pain itself is on the list, so a new hit can restart the flinch; sight, script animations and
// death are not broken into by one.
bool DemonFrame::IsPainAllowedInCurrentState() const {
    return state == states.approach || state == states.melee || state == states.pain || state == states.idle;
}

void DemonFrame::SetState(int next) {
    // The dodge prompt belongs to the state that showed it, so a change of state takes it back.
    if (dodgeShown) HideDodge();
    state = next;
}

// --- Shared states ---

void DemonFrame::Sight() {
    SetState(states.sight);
    PlayAnim(sightAnim, nullptr, false);
}

void DemonFrame::TickSight() {
    if (AnimationFinished()) Approach();
}

void DemonFrame::TickSpecialAnim() {
    if (!AnimationFinished()) return;
    // Health is used up here when the script put an animation on a demon already dying; Approach
    // would set it running again.
    if (health > 0)
        Approach();
    else
        SetState(states.dying);  // the number only: TickDying finds the animation done
}

void DemonFrame::Approach() {
    SetState(states.approach);
    PlayAnim("run", &walkEvents, true);
}

void DemonFrame::TickApproach() {
    if (!ShouldMove()) StartMelee();
}

void DemonFrame::Pain() {
    SetState(states.pain);
    // Counted from the start of the flinch, not its end.
    painTimer.StartCountdownSec(painDelay);
    PlayAnim(kPainAnims[rand() % 3], nullptr, false);
    PlayPainSound();
}

void DemonFrame::Dying() {
    // Set before the events go out, so that a blow they lead to can't start a second death.
    hasDied = true;
    if (gGame) gGame->SendEvent("MonsterDied");
    SetState(states.dying);
    SendEvent("Dying");
    PlayAnim("death", nullptr, false);
    OnDeathAnimStarted();
    if (ShouldGib())
        DoGibEffect();
    else
        PlayDeathSound();
}

void DemonFrame::TickDying() {
    if (AnimationFinished()) Dead();
}

void DemonFrame::Dead() {
    SetState(states.dead);
    DoDeathEffect();
}

// --- Sounds, swings and steps ---

void DemonFrame::PlayAttackMeleeAnim() { PlayAnim(kMeleeAnims[rand() % 2], nullptr, false); }

void DemonFrame::FeFootstepFoot() { PlayOwnSound("Monsters/Zodev/Step/Metal"); }

void DemonFrame::FeFootstepHand() {
    PlayOwnSound("Monsters/Zodev/Step/Flesh");
    if (TolvaneClient *client = gGame ? gGame->GetClient() : nullptr)
        client->GetRailCamera().StartEarthquakeEffect(kStepQuakeSeconds);
}

// --- The player ---

void DemonFrame::SendToPlayer(const char *message) {
    boost::shared_ptr<GameObject> player = Player();
    if (!player) return;
    Properties none;
    player->RecvMessage(message, none);
}

void DemonFrame::ShowDodge() {
    dodgeShown = true;
    SendToPlayer("ShowDodge");
}

void DemonFrame::HideDodge() {
    if (!dodgeShown) return;
    dodgeShown = false;
    SendToPlayer("HideDodge");
}

// --- Messages ---

void DemonFrame::MSG_TakeDamage(Properties &payload) {
    float damage = 0.0f;
    payload.GetRequired<float>("damage", damage);
    float painMultiplier = 1.0f;
    payload.Get<float>("painMultiplier", painMultiplier);
    if (!TakesHits()) return;
    if (health > 0) {
        LoseHealth(damage);
        const float roll = RandomFloat(0.0f, 1.0f);
        const bool timerAllows = !PainWaitsForTimer() || painTimer.IsExpired();
        // At chance 0.5 and multiplier 1 a roll up to 0.5 flinches; multiplier 100 gives 50 and
        // beats every roll from 0 to 1. Health is tested after the loss, so a killing blow goes on
        // to Dying without a flinch.
        if (painChance * painMultiplier >= roll && timerAllows && IsPainAllowedInCurrentState() && health > 0)
            Pain();
    }
    // A script animation moves a corpse's state off dying and dead; hasDied then keeps it from
    // dying twice.
    if (health <= 0 && state != states.dying && state != states.dead && !hasDied) Dying();
}

void DemonFrame::MSG_SetTarget(Properties &payload) {
    if (boost::shared_ptr<GameObject> target = FindNamed(payload, kind, "target")) seekMover.SetTarget(target);
}

void DemonFrame::MSG_AddWaypoint(Properties &payload) {
    if (boost::shared_ptr<GameObject> waypoint = FindNamed(payload, kind, "waypoint"))
        seekMover.AddWaypoint(waypoint);
}

void DemonFrame::MSG_PlayAnim(Properties &payload) {
    std::string anim;
    payload.GetRequired<std::string>("anim", anim);
    bool loop = false;
    payload.Get<bool>("loop", loop);
    PlayAnim(anim, nullptr, loop);
    SetState(states.specialAnim);
}

void DemonFrame::MSG_Continue(Properties &payload) {
    // Ignored in other states, so it can't cut short a swing or a flinch.
    if (state == states.specialAnim) Approach();
}
