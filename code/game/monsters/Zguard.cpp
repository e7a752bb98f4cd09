#include "code/game/monsters/Zguard.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "Math/Util.h"
#include "Util/Log.h"
#include "code/game/objects/ScriptCount.h"
#include "xo/xoFileSystem.h"

namespace {


// The most ticks in a row it stays out of the player's fair sight on its
// way to cover and in it before it rises.
const unsigned int kMostCoverUnseenTicks = 60;

// One shot lights the flash for a tick.
const float kShotFlashSeconds = 0.033333335f;

void ReadShotCount(const Properties &props, const char *key, int &count) {
    float value = 0.0f;
    if (props.Get<float>(key, value)) count = ScriptCountFromNumber(value);
}

}  // namespace

Zguard::Zguard(Properties &props, const MonsterKindFacts &kind)
    : Monster(props, kind, LifeStates{kSight, kDying, kDead}),
      shotsLeft(0),
      minShots(5),
      maxShots(7),
      damagePerShot(1.0f),
      timeBetweenShots(0.06666667f),
      warningTimeMin(1.5f),
      warningTimeMax(3.0f),
      coverTimeMin(1.0f),
      coverTimeMax(3.0f),
      nodeKind(kCover) {
    HandleSteeringMessages("zguard");
    HandleMessage("AddNodes", fastdelegate::MakeDelegate(this, &Zguard::MSG_AddNodes));
    ReadSoundKeys();
    InitScriptVars(properties);
    InitSeek(properties);
    InitState(properties);
    PlaySightSound();
    muzzleFlash.LinkModelMaterial(modelController);
}

void Zguard::InitScriptVars(Properties &props) {
    ReadPainKeys(props);
    props.Get<float>("damage_per_shot", damagePerShot);
    props.Get<float>("time_between_shots", timeBetweenShots);
    props.Get<float>("warning_time_min", warningTimeMin);
    props.Get<float>("warning_time_max", warningTimeMax);
    props.Get<float>("cover_time_min", coverTimeMin);
    props.Get<float>("cover_time_max", coverTimeMax);
    ReadShotCount(props, "num_shots_min", minShots);
    ReadShotCount(props, "num_shots_max", maxShots);
    DefaultZeros();
    AddNodes(props, "cover", coverList);
    AddNodes(props, "open", openList);
}

void Zguard::Approach() {
    if (openList.empty())
        Idle();
    else
        GotoNode(kOpen);
}

void Zguard::PlaySightSound() { PlayOwnSound(sounds.sight); }
void Zguard::PlayPainSound() { PlayOwnSound(sounds.pain); }
void Zguard::PlayDeathSound() { PlayOwnSound(sounds.death); }
void Zguard::PlayAttackRangedSound() { PlayOwnSound(sounds.shoot); }

// --- Nodes ---

// The first gap in the numbering ends the scan.
void Zguard::AddNodes(Properties &props, const char *prefix, NodeList &list) {
    for (int i = 0; i < kMaxNodesPerList; ++i) {
        char key[64];
        snprintf(key, sizeof key, "%s%i", prefix, i);
        std::string nodeName;
        if (!props.Get<std::string>(key, nodeName)) return;
        AddNodeByName(list, nodeName);
    }
}

void Zguard::AddNodeByName(NodeList &list, const std::string &nodeName) {
    boost::shared_ptr<GameObject> node = Game() ? Game()->GetObjectManager().Get(nodeName) : nullptr;
    if (!node) {
        Log(kLogError, "ZGUARD ERROR: AddNodeByName failed to find '%s'\n", nodeName.c_str());
        return;
    }
    // A node named twice stands twice (it is drawn twice as often), but each
    // list keeps at most the nodes one message can name, however many
    // messages add to it.
    if (list.size() >= size_t(kMaxNodesPerList)) {
        Log(kLogError, "ZGUARD ERROR: AddNodes: a list holds %d nodes; '%s' is refused\n", kMaxNodesPerList,
            vesk::PrintableText(nodeName.data(), nodeName.size(), 256).c_str());
        return;
    }
    list.push_back(node);
}

// --- Per tick ---

void Zguard::MonsterTick() {
    static const StateStep<Zguard> kSteps[] = {
        {kSight, &Zguard::TickSight}, {kGotoNode, &Zguard::TickGotoNode}, {kRaiseGun, &Zguard::TickRaiseGun},
        {kFireWarning, &Zguard::TickFireWarning}, {kFireGun, &Zguard::TickFireGun}, {kLowerGun, &Zguard::TickLowerGun},
        {kCoverEnter, &Zguard::TickCoverEnter}, {kCoverWait, &Zguard::TickCoverWait},
        {kCoverExit, &Zguard::TickCoverExit}, {kPain, &Zguard::TickPain}, {kDying, &Zguard::TickDying},
    };
    TickSeek();
    const bool goingToCover = state == kLowerGun || (state == kGotoNode && nodeKind == kCover) ||
                              state == kCoverEnter || state == kCoverWait;
    coverUnseenTicks = goingToCover && !ShowsFairly() ? coverUnseenTicks + 1 : 0;
    TickState(*this, kSteps);
}

// It runs only to its nodes; otherwise it stands and faces the player.
void Zguard::TickSeek() {
    if (!ShouldMove())
        FaceTarget();
    else if (state == kGotoNode)
        SeekStep(speed);
}

// --- Entries ---

void Zguard::GotoNode(CoverState kind) {
    state = kGotoNode;
    nodeKind = kind;
    // Waypoints a script gave it come first; the node kind decides after them.
    if (seekMover.HasWaypoints()) {
        modelController.PlayAnimation("run", true, 1.0f);
        return;
    }
    NodeList *list = &openList;
    if (kind == kCover) {
        if (coverList.empty())
            nodeKind = kOpen;
        else
            list = &coverList;
    }
    // Dead nodes leave the list as the draw meets them. When none is left
    // alive there is nothing to draw: it stays put, as with an empty list.
    boost::shared_ptr<GameObject> node;
    while (!node && !list->empty()) {
        const int i = RandomArrayIndex(int(list->size()));
        node = (*list)[size_t(i)].lock();
        if (!node) list->erase(list->begin() + i);
    }
    if (!node) return;
    if (seekMover.AddWaypoint(node)) {
        modelController.PlayAnimation("run", true, 1.0f);
        return;
    }
    // Already there.
    if (nodeKind == kOpen)
        RaiseGun();
    else
        CoverEnter();
}

void Zguard::RaiseGun() {
    // Out of the player's fair sight it does not wait at its node: it walks
    // to where he sees it, and raises its gun there.
    if (!BeginAttack()) {
        HoldAttackWalkingIntoView(kGotoNode, "run");
        return;
    }
    shotsLeft = RandomInt(minShots, maxShots);
    state = kRaiseGun;
    modelController.PlayAnimation("raise_gun", false, 1.0f);
}

void Zguard::FireWarning() {
    state = kFireWarning;
    modelController.PlayAnimation("fire_gun", true, 1.0f);
    warningTimer.StartCountdownSec(RandomFloat(warningTimeMin, warningTimeMax));
    SetTimer(timeBetweenShots);
}

void Zguard::FireGun() {
    state = kFireGun;
    modelController.PlayAnimation("fire_gun", true, 1.0f);
    SetTimer(timeBetweenShots);
}

void Zguard::LowerGun() {
    state = kLowerGun;
    modelController.PlayAnimation("lower_gun", false, 1.0f);
}

void Zguard::CoverEnter() {
    state = kCoverEnter;
    modelController.PlayAnimation("crouch_down", false, 1.0f);
}

void Zguard::CoverWait() {
    state = kCoverWait;
    modelController.PlayAnimation("crouch_wait", false, 1.0f);
    SetTimer(RandomFloat(coverTimeMin, coverTimeMax));
}

void Zguard::CoverExit() {
    state = kCoverExit;
    modelController.PlayAnimation("crouch_up", false, 1.0f);
}

void Zguard::Pain() {
    static const char *const anims[4] = {"pain1", "pain2", "pain3", "pain4"};
    state = kPain;
    SetTimer(painDelay);
    modelController.PlayAnimation(anims[rand() % 4], false, 1.0f);
    PlayPainSound();
}

// --- Steps ---

void Zguard::TickSight() {
    if (modelController.IsAnimationFinished()) GotoNode(kOpen);
}

void Zguard::TickGotoNode() {
    if (seekMover.HasWaypoints()) return;
    if (nodeKind == kOpen)
        RaiseGun();
    else
        CoverEnter();
}

void Zguard::TickRaiseGun() {
    if (modelController.IsAnimationFinished()) FireWarning();
}

void Zguard::TickFireWarning() {
    if (!IsTimerExpired()) return;
    ShootWarning();
    if (warningTimer.IsExpired())
        FireGun();
    else
        SetTimer(timeBetweenShots);
}

// The count is tested after the shot, so a burst has at least one.
void Zguard::TickFireGun() {
    if (!IsTimerExpired()) return;
    ShootBullet();
    --shotsLeft;
    if (shotsLeft <= 0)
        LowerGun();
    else
        SetTimer(timeBetweenShots);
}

void Zguard::TickLowerGun() {
    if (modelController.IsAnimationFinished()) GotoNode(kCover);
}

void Zguard::TickCoverEnter() {
    if (modelController.IsAnimationFinished()) CoverWait();
}

void Zguard::TickCoverWait() {
    if (IsTimerExpired() || coverUnseenTicks >= kMostCoverUnseenTicks) CoverExit();
}

void Zguard::TickCoverExit() {
    if (modelController.IsAnimationFinished()) GotoNode(kOpen);
}

void Zguard::TickPain() {
    if (!IsTimerExpired()) return;
    if (health < 1)
        Dying();
    else
        GotoNode(nodeKind);
}

// --- Shots ---

void Zguard::ShootWarning() {
    PlayAttackRangedSound();
    muzzleFlash.Start(kShotFlashSeconds, 32.0f * float(warningTimer.GetRemainingTimeFrac()));
}

void Zguard::ShootBullet() {
    PlayAttackRangedSound();
    muzzleFlash.Start(kShotFlashSeconds, 32.0f * float(warningTimer.GetRemainingTimeFrac()));
    HurtPlayer(damagePerShot, true);
}

// Pulsing white, shrinking and fading in while it warns; solid red while it shoots.
bool Zguard::GetWarningShotReticleParams(float &scale, Vector4 &colour) {
    if (state == kFireWarning) {
        if (modelController.GetAnimationFrame() % 2 == 0) return false;
        const float f = float(warningTimer.GetRemainingTimeFrac());
        const float q = f * f * f * f;
        const float c = std::cos(q * 1.5707964f);
        scale = 1.0f + 8.0f * q;
        colour = Vector4(1.0f, 1.0f, 1.0f, 0.5f * c * c);
        return true;
    }
    if (state == kFireGun) {
        scale = 1.0f;
        colour = Vector4(1.0f, 0.0f, 0.0f, 1.0f);
        return true;
    }
    return false;
}

bool Zguard::CanBeDamaged() const { return state != kCoverEnter && state != kCoverWait && state != kCoverExit; }

bool Zguard::IsPainAllowedInCurrentState() const {
    return state == kRaiseGun || state == kFireWarning || state == kFireGun || state == kLowerGun ||
           state == kPain || state == kIdle;
}

// --- Messages ---

void Zguard::MSG_AddNodes(Properties &payload) {
    AddNodes(payload, "cover", coverList);
    AddNodes(payload, "open", openList);
    if (state == kIdle) GotoNode(kOpen);
}
