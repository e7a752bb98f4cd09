/*
 * Carries the parts of a demon's fight that do not depend on its own attacks: the chase, scripted
 * animations, pain and the footfalls of the run. The shared steps name states through the table
 * given to the constructor, so each class can number its states as it likes. TickSeek and
 * TickApproach both ask ShouldMove: while there is way left the body walks, and when there is none
 * the class's StartMelee takes over.
 */
#include "code/game/monsters/demons/DemonFrame.h"

#include <cstdlib>

#include "Engine/GameInterface.h"
#include "Math/Util.h"
#include "System/SystemModuleSound.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/level/TolvaneCamera.h"

namespace {

const char *const kMeleeAnims[2] = {"melee1", "melee2"};
// How long the camera shakes at each hand step of the run.
const float kStepQuakeSeconds = 0.2f;

}  // namespace

DemonFrame::DemonFrame(Properties &props, const MonsterKindFacts &kindFacts, const char *kindWord,
                       const StateNumbers &numbers)
    : Monster(props, kindFacts, LifeStates{numbers.sight, numbers.dying, numbers.dead}),
      kind(kindWord),
      states(numbers) {
    HandleSteeringMessages(kindWord);
    HandleMessage("PlayAnim", fastdelegate::MakeDelegate(this, &DemonFrame::MSG_PlayAnim));
    HandleMessage("Continue", fastdelegate::MakeDelegate(this, &DemonFrame::MSG_Continue));
}

// --- Construction steps ---

void DemonFrame::InitFrameEvents() {
    // These belong to the run clip, which Approach plays with walkEvents; a clip started with a
    // null event list has no footfalls.
    walkEvents.AddEvent(2, fastdelegate::MakeDelegate(this, &DemonFrame::FeFootstepFoot));
    walkEvents.AddEvent(3, fastdelegate::MakeDelegate(this, &DemonFrame::FeFootstepHand));
    walkEvents.AddEvent(8, fastdelegate::MakeDelegate(this, &DemonFrame::FeFootstepFoot));
    walkEvents.AddEvent(9, fastdelegate::MakeDelegate(this, &DemonFrame::FeFootstepHand));
}

void DemonFrame::ReadPainAndZeroRule(Properties &props) {
    ReadPainKeys(props);
    // The monster base puts 56 in place of a missing height: left out counts as 0 here.
    Properties::const_iterator given;
    if (!props.Find(Hash("height"), given)) height = 0.0f;
    // Has to follow the height reset, so that a missing height ends as the kind's value and not as
    // 56.
    DefaultZeros();
}

// --- Movement ---

bool DemonFrame::ShouldMove() const { return seekMover.HasWaypoints() || !seekMover.IsAtTarget(); }

void DemonFrame::TickSeek() {
    // With way left but in a state other than approach, neither branch runs: the demon keeps its
    // place and its facing.
    if (!ShouldMove())
        FaceTarget();
    else if (state == states.approach)
        SeekStep(speed);
}

// States a class adds for itself, such as the boss's warning and leap, are not listed, so the
// answer for them is no.
bool DemonFrame::IsPainAllowedInCurrentState() const {
    return state == states.approach || state == states.melee || state == states.pain || state == states.idle;
}

void DemonFrame::SetState(int next) {
    HideDodge();
    state = next;
}

// --- Shared states ---

void DemonFrame::TickSpecialAnim() {
    if (!AnimationFinished()) return;
    // If health ran out during the scripted clip, that clip stands in for the death animation.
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
    // Each entry starts the full delay again, so a second flinch during pain puts off its end.
    painTimer.StartCountdownSec(painDelay);
    Flinch();
}

// --- Sounds, swings and steps ---

void DemonFrame::PlayAttackMeleeAnim() { PlayAnim(kMeleeAnims[rand() % 2], nullptr, false); }

void DemonFrame::FeFootstepFoot() { PlayOwnSound(sounds.step); }

void DemonFrame::FeFootstepHand() {
    PlayOwnSound(sounds.stepOnFlesh);
    // Without a world or a rail camera the step sound is still played and only the shake is left
    // out.
    WorldHooks *world = WorldOf(*this);
    if (TolvaneCamera *camera = world ? world->GetRailCamera() : nullptr)
        camera->StartEarthquakeEffect(kStepQuakeSeconds);
}

// --- Messages ---

void DemonFrame::MSG_PlayAnim(Properties &payload) {
    // Taken in any state. If health is already gone, TickSpecialAnim leads back to dying once the
    // clip ends.
    PlayScriptedAnim(payload);
    SetState(states.specialAnim);
}

void DemonFrame::MSG_Continue(Properties &payload) {
    // Cuts the scripted clip short; in other states the message is dropped.
    if (state == states.specialAnim) Approach();
}
