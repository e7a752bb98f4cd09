#include "code/game/monsters/demons/Zazuvera.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "Math/Util.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "code/game/monsters/Fireball.h"
#include "code/game/objects/ScriptCount.h"

namespace {


// Ticks it waits to cast where the player cannot fairly see it before it
// glides on to its next node.
const unsigned int kMostUnseenTicks = 15;

// Numbers the fireballs of every Zazuvera of the run, so their names never meet.
int sFireballCounter = 0;

}  // namespace

Zazuvera::Zazuvera(Properties &props, const MonsterKindFacts &kind)
    : Monster(props, kind, LifeStates{kSight, kDying, kDead}),
      nodes(kMaxNodes),
      spawnTime(1.0f),
      spawnChance(0.5f),
      maxChildren(2),
      summoned(0),
      maxSummons(kDefaultMaxSummons),
      fireballSpacing(1.35f),
      fireballSpeed(15.0f),
      fireballAimDrop(kFireballAimDrop) {
    HandleSteeringMessages("zazuvera");
    HandleMessage("SetNodes", fastdelegate::MakeDelegate(this, &Zazuvera::MSG_SetNodes));
    HandleMessage("PlayAnim", fastdelegate::MakeDelegate(this, &Zazuvera::MSG_PlayAnim));
    HandleMessage("AddChild", fastdelegate::MakeDelegate(this, &Zazuvera::MSG_AddChild));
    InitFrameEvents();
    InitScriptVars(properties);
    InitSeek(properties);
    InitState(properties);
    PlaySightSound();
    muzzleFlash.LinkModelMaterial(modelController);
}

void Zazuvera::InitFrameEvents() { shootEvents.AddEvent(0, fastdelegate::MakeDelegate(this, &Zazuvera::FeShoot)); }

void Zazuvera::InitScriptVars(Properties &props) {
    props.GetRequired<std::string>("spawn_func_name", spawnFuncName);
    props.Get<float>("spawn_time", spawnTime);
    props.Get<float>("spawn_chance", spawnChance);
    float slots = 0.0f;
    if (props.Get<float>("max_children", slots)) maxChildren = ScriptCountFromNumber(slots);
    float summons = 0.0f;
    if (props.Get<float>("max_summons", summons)) maxSummons = std::max(0, ScriptCountFromNumber(summons));
    ReadPainKeys(props);
    props.Get<float>("fireball_spacing_seconds", fireballSpacing);

    DefaultZeros();

    // A slot count is never negative; none at all still lets it summon.
    if (maxChildren < 0) {
        Log(kLogError, "WARNING: zazuvera '%s': max_children %d is negative, using 0\n", name.c_str(), maxChildren);
        maxChildren = 0;
    } else if (maxChildren > kMaxChildSlots) {
        Log(kLogError, "WARNING: zazuvera '%s': max_children %d is too many, using %d\n", name.c_str(), maxChildren,
            kMaxChildSlots);
        maxChildren = kMaxChildSlots;
    }
    children.resize(size_t(maxChildren));
}

void Zazuvera::MonsterTick() {
    static const StateStep<Zazuvera> kSteps[] = {
        {kSight, &Zazuvera::TickSight}, {kGotoAttackNode, &Zazuvera::TickGotoAttackNode},
        {kSpecialAnim, &Zazuvera::TickSpecialAnim}, {kShoot, &Zazuvera::TickShoot},
        {kShootWait, &Zazuvera::TickShootWait}, {kSpawn, &Zazuvera::TickSpawn}, {kPain, &Zazuvera::TickPain},
        {kDying, &Zazuvera::TickDying},
    };
    TickSeek();
    TickFrameEvents();
    TickState(*this, kSteps);
}

// --- Entries ---

void Zazuvera::GotoAttackNode() {
    state = kGotoAttackNode;
    PlayAnim("run", nullptr, true);
    if (!nodes.SendToNext(seekMover)) Shoot();
}

void Zazuvera::Shoot() {
    // Out of the player's fair sight it gives its turn up to the next
    // thrower and waits; not for long where it stands: it glides on to its
    // next node, so that a fight the ride waits for comes back into sight.
    if (!MayBeginAttack()) {
        GiveUpFireballTurn();
        HoldAttack(kShootWait);
        if (heldTicks >= kMostUnseenTicks && !nodes.All().empty()) {
            heldTicks = 0;
            GotoAttackNode();
        }
        return;
    }
    if (!TakeFireballTurn(fireballSpacing)) {
        ShootWait();
        return;
    }
    BeginAttack();
    state = kShoot;
    PlayAttackSound();
    PlayAnim("range_attack", &shootEvents, false);
}

void Zazuvera::ShootWait() {
    state = kShootWait;
    PlayAnim("idle", nullptr, true);
}

void Zazuvera::Spawn() {
    state = kSpawn;
    PlayAnim("summon", nullptr, false);
    stateTimer.StartCountdownSec(spawnTime);
}

void Zazuvera::Pain() {
    // Hurt while waiting for its turn, it gives the turn up: a flinching
    // Zazuvera at the head would hold back every other thrower.
    RemoveFromFireballQueue();
    state = kPain;
    stateTimer.StartCountdownSec(painDelay);
    Flinch();
}

void Zazuvera::Win() {
    RemoveFromFireballQueue();
    state = kWin;
    PlayAnim("idle", nullptr, true);
}

// --- Steps ---

void Zazuvera::TickSight() {
    if (AnimationFinished()) GotoAttackNode();
}

void Zazuvera::TickGotoAttackNode() {
    if (seekMover.HasWaypoints()) return;
    // All it may call up has come: from now on it only casts.
    if (summoned >= maxSummons) {
        Shoot();
        return;
    }
    if (maxChildren <= 0) {
        Spawn();
        return;
    }
    const int living = CountValidChildren();
    if (living == 0)
        Spawn();
    else if (living >= maxChildren)
        Shoot();
    else if (RandomFloat(0.0f, 1.0f) < spawnChance)
        Spawn();
    else
        Shoot();
}

void Zazuvera::TickSpecialAnim() {
    if (AnimationFinished()) Win();
}

void Zazuvera::TickShoot() {
    if (!AnimationFinished()) return;
    RemoveFromFireballQueue();
    GotoAttackNode();
}

void Zazuvera::TickShootWait() {
    if (!IsInFireballQueue() || IsFireballQueueHead()) Shoot();
}

void Zazuvera::TickSpawn() {
    if (!stateTimer.IsExpired()) return;
    GameInterface *game = Game();
    if (spawnFuncName.empty() || !game) {
        GotoAttackNode();
        return;
    }
    // The script may hurt, steer or even remove this Zazuvera while it runs.
    boost::shared_ptr<GameObject> self = StoredSelf();
    const int before = CountValidChildren();
    // Refused unrun: it calls again next tick.
    if (game->CallScriptFunction(spawnFuncName) == ScriptCallResult::kRefused) return;
    if (state != kSpawn) return;
    if (CountValidChildren() > before)
        GotoAttackNode();
    else
        Shoot();
}

void Zazuvera::TickPain() {
    if (stateTimer.IsExpired()) GotoAttackNode();
}

int Zazuvera::CountValidChildren() const {
    int living = 0;
    for (const boost::weak_ptr<GameObject> &child : children) living += !child.expired();
    return living;
}

void Zazuvera::ShootFireball() {
    if (!Game()) return;
    boost::shared_ptr<GameObject> target = seekMover.GetTarget();
    // Its target has gone: the cast plays on without a fireball.
    if (!target) {
        Log(kLogPrint, "zazuvera '%s': no target to shoot at\n", name.c_str());
        return;
    }
    if (!MayAttack(target)) return;
    char fireballName[256];
    snprintf(fireballName, sizeof fireballName, "%s_fireball_%i", name.c_str(), sFireballCounter);
    ++sFireballCounter;

    const bool atPlayer = target->name == "player1";
    Vector3 aim = target->transform.position;
    if (atPlayer) aim.y -= fireballAimDrop;
    Vector3 velocity = aim - transform.position;
    velocity.Normalize();
    velocity *= fireballSpeed;

    Properties bag = Fireball::ThrowBag(fireballName, "zazuvera_fireball", "zazuvera_attack_01", StoredSelf(),
                                        fireballDamage, transform.position, target->name, velocity);
    bag.Set<bool>("lob", false);
    bag.Set<bool>("spin", false);
    if (atPlayer) bag.Set<float>("collisionOffsetY", fireballAimDrop);
    AddToReleaseWaitList(Game()->GetObjectManager().Instance(bag));
    muzzleFlash.Start(0.5f, 0.0f);
}

// --- Messages ---

void Zazuvera::MSG_SetNodes(Properties &payload) { nodes.Set(payload, *this); }

void Zazuvera::MSG_PlayAnim(Properties &payload) {
    // A scripted scene ends in Win, never back at a cast: give the turn up.
    RemoveFromFireballQueue();
    PlayScriptedAnim(payload);
    state = kSpecialAnim;
}

void Zazuvera::MSG_AddChild(Properties &payload) {
    std::string childName;
    payload.GetRequired<std::string>("name", childName);
    boost::shared_ptr<GameObject> child = Game() ? Game()->GetObjectManager().Get(childName) : nullptr;
    if (!child) return;
    if (summoned < maxSummons) ++summoned;
    for (boost::weak_ptr<GameObject> &slot : children)
        if (slot.expired()) {
            slot = child;
            return;
        }
}
