/*
 * Drives the shared part of a monster: construction from script keys, the per-tick sequence,
 * damage, steering and drawing. The base constructor reads the keys and sets the facing; a kind's
 * constructor, as Maggot's does, then fills in zeros, sets up the mover and enters the opening
 * state, in that order. On a tick OnFrameTick lets the kind act first and afterwards brings the
 * hit spheres, dodge prompt, dissolve and facing up to date. Steering sets idealDir, which
 * facingDir then chases. Damage arrives as a message, lowers health and may end in pain or death.
 */
#include "code/game/monsters/Monster.h"

#include <GLES/gl.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "Engine/Camera.h"
#include "Engine/DebugDraw.h"
#include "Engine/GameInterface.h"
#include "Engine/Model.h"
#include "Game/GameObjectManager.h"
#include "Math/MathDefs.h"
#include "Math/Matrix.h"
#include "Math/Quat.h"
#include "Math/Util.h"
#include "Math/Vector2.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "code/game/materials/MaterialDOT3.h"
#include "code/game/objects/AmbientModel.h"
#include "code/game/objects/Blow.h"
#include "code/game/objects/ScriptCount.h"
#include "xo/xoFileSystem.h"

// One forty-fifth, so that kDissolveTicks steps of it add up to 1.
const float Monster::kDissolveStep = 0.022222223f;

namespace {

const Vector3 kModelForward(0.0f, 0.0f, 1.0f);

// A number key truncated to a whole count; a missing or mistyped key keeps it.
void ReadCount(const Properties &props, const char *key, int &count) {
    float value = 0.0f;
    if (props.Get<float>(key, value)) count = ScriptCountFromNumber(value);
}

vesk::xoVec3 Xo(const Vector3 &v) { return vesk::xoVec3(v.x, v.y, v.z); }

}  // namespace

Monster::Monster(Properties &props, const MonsterKindFacts &kindFacts, const LifeStates &states)
    : GameObject(props),
      reticle(props),
      deathEffectActive(false),
      deathEffectFrames(0),
      hidden(false),
      bodySphere(vesk::xoVec3(0.0f, 0.0f, 0.0f), 0.0f),
      headSphere(vesk::xoVec3(0.0f, 0.0f, 0.0f), 0.0f),
      idealDir(0.0f, 0.0f, 1.0f),
      facingDir(0.0f, 0.0f, 1.0f),
      height(56.0f),
      health(100),
      speed(0.0f),
      sightAnim("sight"),
      meleeRange(0.0f),
      meleeDamage(1.0f),
      painChance(kindFacts.painChance),
      painDelay(kindFacts.painDelay),
      gibThreshold(-20),
      state(states.sight),
      // Whose target dies turns on the player.
      seekMover([this] { return Game() ? Game()->GetPlayer() : boost::weak_ptr<GameObject>(); }),
      currentEvents(nullptr),
      hasDied(false),
      stoodDown(false),
      dodgeShown(false),
      sounds(kindFacts.sounds),
      lifeStates(states),
      facts(kindFacts),
      steeringKind("monster") {
    AddEvent("Dying");
    AddEvent("StoodDown");
    HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &Monster::MSG_TakeDamage));
    HandleMessage("StandDown", fastdelegate::MakeDelegate(this, &Monster::MSG_StandDown));
    if (Game()) {
        // Without a player now, the monster never hears of his death.
        if (boost::shared_ptr<GameObject> player = Game()->GetPlayer().lock())
            Subscribe(player.get(), "Died", fastdelegate::MakeDelegate(this, &Monster::OnPlayerDiedEV));
        Subscribe(Game(), "DrawMonsterMuzzleFlash", fastdelegate::MakeDelegate(this, &Monster::OnDrawMuzzleFlash));
    }
    ReadKeys();
    muzzleFlash.SetFlashModel(properties);
    FaceAtStart();
}

Monster::~Monster() {
    RemoveFromFireballQueue();
    // Gone mid-attack: the player must not keep a prompt nobody takes back.
    if (Game()) HideDodge();
}

boost::shared_ptr<GameObject> Monster::Player() const {
    return Game() ? Game()->GetPlayer().lock() : boost::shared_ptr<GameObject>();
}

void Monster::PlayOwnSound(const std::string &sound) const {
    if (gSound) gSound->PlaySound(sound.c_str(), transform.position);
}

bool Monster::MayAttack(const boost::shared_ptr<GameObject> &target) const {
    return !target || target != Player() || MayAttack();
}

void Monster::HurtPlayer(float damage, bool kickLight) const {
    boost::shared_ptr<GameObject> player = Player();
    // A blow lands only from a monster the player fairly sees as it lands
    // (a panel over its torso, most of it hidden): the attack began in his
    // sight, but he must see the blow too.
    if (!player || !MayBeginAttack()) return;
    Properties hit = TakeDamagePayload(Blow(damage).KickLight(kickLight).By(name));
    player->RecvMessage("TakeDamage", hit);
}

void Monster::ShowDodge() {
    if (dodgeShown || !MayAttack()) return;
    boost::shared_ptr<GameObject> player = Player();
    if (!player) return;
    dodgeShown = true;
    Properties none;
    player->RecvMessage("ShowDodge", none);
}

void Monster::HideDodge() {
    if (!dodgeShown) return;
    // Cleared before the player is looked up, so the offer counts as withdrawn even when he is
    // gone.
    dodgeShown = false;
    boost::shared_ptr<GameObject> player = Player();
    if (!player) return;
    Properties none;
    player->RecvMessage("HideDodge", none);
}

void Monster::MSG_StandDown(Properties &) {
    standDownAsked = true;
    StandDownOutOfSight();
}

// The early return hands back stoodDown, not false: once the monster has stood down OnFrameTick
// keeps stopping here, and a second request sends no second event. A monster that runs out of
// health first gets false and goes on with its death.
bool Monster::StandDownOutOfSight() {
    if (!standDownAsked || stoodDown || hasDied || health < 1 || SeenByPlayer()) return stoodDown;
    stoodDown = true;
    HideDodge();
    RemoveFromFireballQueue();
    DisableTick();
    DisableDraw();
    // As its death would: a script waiting for it to be out of the fight goes on.
    SendEvent("StoodDown");
    return true;
}

void Monster::ReadKeys() {
    properties.Get<float>("headoffsetx", headOffset.x);
    properties.Get<float>("headoffsety", headOffset.y);
    properties.Get<float>("headoffsetz", headOffset.z);
    float headRadius = 8.0f;
    properties.Get<float>("headradius", headRadius);
    properties.Get<float>("speed", speed);
    properties.Get<float>("melee_damage", meleeDamage);
    properties.Get<float>("fireball_damage", fireballDamage);
    properties.Get<bool>("do_gib", gibEnabled);
    properties.Get<std::string>("hit_effect1", hitEffect1);
    properties.Get<std::string>("hit_effect2", hitEffect2);
    ReadCount(properties, "gib_threshold", gibThreshold);
    properties.Get<std::string>("sight_anim", sightAnim);
    UseCachedModel(*this);
    properties.Get<float>("height", height);
    ReadCount(properties, "health", health);

    float radius = 0.0f;
    properties.Get<float>("radius", radius);
    bodySphere = vesk::xoSphere(Xo(transform.position + Vector3(0.0f, height, 0.0f)), radius);
    // The reach follows the body unless the script sets it: a radius of 20 gives 50.
    meleeRange = 2.5f * radius;
    properties.Get<float>("melee_range", meleeRange);

    headSphere = vesk::xoSphere(vesk::xoVec3(0.0f, 0.0f, 0.0f), 0.0f);
    if (headRadius != 0.0f) {
        headSphere.radius = headRadius;
        UpdateHeadPosition();
    }
}

void Monster::FaceAtStart() {
    bool facePlayer = false;
    properties.Get<bool>("auto_face_player", facePlayer);
    boost::shared_ptr<GameObject> player;
    if (facePlayer && Game()) player = Game()->GetPlayer().lock();
    if (player) {
        facingDir = player->transform.position - transform.position;
        // Flattened before normalizing, so a player standing higher or lower does not tilt the
        // model.
        facingDir.y = 0.0f;
        if (facingDir.Normalize() != 0.0f) transform.rotation.RotationFromDirToDir(kModelForward, facingDir);
    } else {
        Matrix rotation;
        QuatToMatrix(transform.rotation, rotation);
        rotation.Forward(facingDir);
        facingDir.y = 0.0f;
        facingDir.Normalize();
    }
    // Both start equal, otherwise UpdateFacing would at once begin turning the monster toward the
    // default +Z.
    idealDir = facingDir;
}

void Monster::BeginSwings(int fewest, int most) {
    meleeSwingCount = RandomInt(fewest, most);
    meleeSwingsDone = 0;
}

void Monster::RoarAfterSwings(int roarState) {
    // Written directly, so a kind's own SetState does not see the roar begin.
    state = roarState;
    PlayOwnSound(sounds.sight);
    modelController.PlayAnimation("sight", false, 1.0f);
}

void Monster::Flinch() {
    static const char *const kPainAnims[3] = {"pain1", "pain2", "pain3"};
    // Passing no events also drops those of an interrupted attack, so its later frames set nothing
    // off.
    PlayAnim(kPainAnims[rand() % 3], nullptr, false);
    PlayOwnSound(sounds.pain);
}

void Monster::PlayScriptedAnim(const Properties &payload) {
    std::string anim;
    payload.GetRequired<std::string>("anim", anim);
    bool loop = false;
    payload.Get<bool>("loop", loop);
    PlayAnim(anim, nullptr, loop);
}

void Monster::ReadSoundKeys() {
    // The sounds member is this monster's own copy of the kind's row, so a key changes no other
    // monster.
    properties.Get<std::string>("attack_soundbank", sounds.attack);
    properties.Get<std::string>("pain_soundbank", sounds.pain);
    properties.Get<std::string>("sight_soundbank", sounds.sight);
    properties.Get<std::string>("death_soundbank", sounds.death);
    properties.Get<std::string>("fire_soundbank", sounds.shoot);
}

void Monster::ReadPainKeys(Properties &props) {
    props.Get<float>("pain_chance", painChance);
    props.Get<float>("pain_delay", painDelay);
}

// Runs before InitSeek, which copies the radius into the mover. The test is for exactly 0, so a
// small or negative value from the script stands.
void Monster::DefaultZeros() {
    if (speed == 0.0f) speed = facts.whenZero.speed;
    if (eyeOffset.y == 0.0f) eyeOffset.y = facts.whenZero.eye;
    if (height == 0.0f) height = facts.whenZero.height;
    if (bodySphere.radius == 0.0f) bodySphere.radius = facts.whenZero.radius;
}

void Monster::InitSeek(Properties &props) {
    // Arrival at the target thus means within melee reach, which is what Maggot's approach waits
    // for. The value is copied, so a later change to meleeRange does not reach the mover.
    seekMover.targetRadius = meleeRange;
    seekMover.SetBoundsRadius(bodySphere.radius);
    seekMover.SetPos(transform.position);
    if (Game()) seekMover.SetTarget(Game()->GetPlayer());
}

// Has to be called from the kind's constructor: while Monster's own constructor runs, virtual
// calls stop at Monster, whose Approach is empty and whose SetState knows nothing of the kind.
void Monster::InitState(Properties &props) {
    bool doSight = false;
    props.Get<bool>("do_sight", doSight);
    if (doSight)
        Sight();
    else
        Approach();
}

void Monster::Sight() {
    SetState(lifeStates.sight);
    PlayAnim(sightAnim, nullptr, false);
}

void Monster::TickSight() {
    if (AnimationFinished()) Approach();
}

void Monster::LeavePain() {
    if (health < 1)
        Dying();
    else
        Approach();
}

void Monster::PlayAnim(const std::string &anim, FrameEvents *events, bool loop) {
    // Leaving here keeps the running animation paired with its own events; clearing them first
    // would silence it.
    if (anim.empty()) return;
    modelController.PlayAnimation(anim, loop, 1.0f);
    // Only the pointer is kept, so the events must outlive their use here. They are restarted so
    // that a repeat of the same animation can fire them again.
    currentEvents = events;
    if (currentEvents) currentEvents->Restart();
}

void Monster::TickFrameEvents() {
    if (currentEvents) currentEvents->Tick(int(modelController.GetAnimationFrame()));
}

void Monster::TickSeek() {
    if (ShouldMove())
        SeekStep(speed);
    else
        FaceTarget();
}

void Monster::SeekStep(float pace) {
    seekMover.SetMaxSpeed(pace);
    seekMover.SetMinSpeed(0.1f * pace);
    seekMover.Tick();
    // The mover holds the position and the transform follows, so a move made on the transform
    // alone is lost at the next step.
    transform.position = seekMover.GetPos();
    SetIdealDir(seekMover.GetVel());
}

void Monster::FaceTarget() {
    if (boost::shared_ptr<GameObject> target = seekMover.GetTarget()) SetIdealDir(target);
}

void Monster::OnFrameTick() {
    if (playerDied || (Game() && Game()->IsLevelOver())) {
        // The flash keeps ticking while the rest of the monster is frozen.
        muzzleFlash.Tick();
        return;
    }
    if (hidden) {
        ReleaseWhenSpawnedObjectsHaveGone();
        return;
    }
    // Checked ahead of MonsterTick, so a monster that stands down takes no further step or attack.
    if (StandDownOutOfSight()) return;
    // Snapshots from before the kind's step: a changed count tells ComeOutAtReach that the kind
    // held its attack this tick, and the position shows where the tick's moves began.
    const unsigned int heldBefore = heldTicks;
    const Vector3 before = transform.position;
    MonsterTick();
    ComeOutAtReach(heldTicks != heldBefore, before);
    StepClearOfNeededBox();
    // The spheres move after the kind's step and the two corrections, so traces test the place
    // where the monster ended up.
    bodySphere.origin = Xo(transform.position + Vector3(0.0f, height, 0.0f));
    UpdateHeadPosition();
    // Out of the player's sight an offer would prompt a dodge of nothing he sees.
    if (dodgeShown && !MayAttack()) HideDodge();
    TickDeathEffect();
    if (!IsXanimValid()) UpdateFacing();
    muzzleFlash.Tick();
}

void Monster::UpdateFacing() {
    // The start is copied because facingDir is also the output. A tick covers a tenth of the
    // remaining angle: 90 degrees off turns by 9, then by 8.1, so the turn slows as it closes in.
    const Vector3 from = facingDir;
    facingDir.SLerp(from, idealDir, 0.1f);
    if (facingDir.Normalize() != 0.0f) transform.rotation.RotationFromDirToDir(kModelForward, facingDir);
}

void Monster::SetIdealDir(Vector3 dir) {
    if (dir.x == 0.0f && dir.z == 0.0f) {
        Log(kLogError, "WARNING: '%s' is directly on target\n", name.c_str());
        return;
    }
    idealDir = Vector3(dir.x, 0.0f, dir.z);
    idealDir.Normalize();
}

void Monster::SetIdealDir(boost::shared_ptr<GameObject> target) {
    if (target) SetIdealDir(target->transform.position - transform.position);
}

void Monster::UpdateHeadPosition() {
    float pitch = 0.0f, yaw = 0.0f;
    facingDir.ToAngles(pitch, yaw);
    Quat turn;
    // The offset is given for an unturned model, so it turns with the monster's yaw; pitch is
    // ignored. One straight up, like the default of 80, stays the same at any yaw.
    AxisAngleToQuat(Vector3(0.0f, 1.0f, 0.0f), yaw * TOLVANE_M_DEG2RAD, turn);
    Vector3 offset = headOffset;
    turn.RotatePoint(offset);
    headSphere.origin = Xo(transform.position + offset);
}

void Monster::MSG_TakeDamage(Properties &payload) {
    if (!TakesHits()) return;
    const Blow blow = ReadBlow(payload, facts.hitRule.damageWhenMissing, facts.hitRule.damageRequired);
    const Hit hit{blow.damage, blow.painMultiplier.value_or(1.0f)};
    if (OnHit()) return;
    if (health > 0) {
        const int before = health;
        LoseHealth(hit.damage);
        // Where the kind's rule spares it, a monster in its sight state survives with 1 point: 10
        // health less a hit of 50 is -40, raised to 1. An explosion still kills it.
        if (facts.hitRule.sparedInSight && state == lifeStates.sight && !blow.fromExplosion && health < 1) health = 1;
        OnHurt(before, DrawPain(hit));
    }
    if (IsNewlyDead()) Dying();
}

bool Monster::DrawPain(const Hit &hit) {
    const bool mayFollow = IsPainAllowedInCurrentState() && (!PainWaitsForTimer() || painTimer.IsExpired());
    // Some kinds draw the random number even when no pain can follow, so the count of random draws
    // does not depend on the monster's state.
    if (!mayFollow && !facts.hitRule.drawsPainOnEveryHit) return false;
    const float roll = RandomFloat(0.0f, 1.0f);
    // With a chance of 0.5, a multiplier of 2 makes the limit 1, which any roll from 0 to 1 meets.
    return mayFollow && roll <= painChance * hit.painMultiplier;
}

void Monster::OnHurt(int healthBefore, bool painDrawn) {
    if (painDrawn && health > 0) Pain();
}

void Monster::LoseHealth(float damage) {
    // Worked out in 64 bits, so a huge hit cannot wrap around to good health. 100 less 30.7 leaves
    // 70, the fraction dropped; a negative damage adds health.
    int64_t left = int64_t(health) - int64_t(ScriptCountFromNumber(damage));
    if (left > INT_MAX) left = INT_MAX;
    if (left < -INT_MAX) left = -INT_MAX;
    health = int(left);
}

boost::shared_ptr<GameObject> Monster::FindNamed(Properties &payload, const char *kind, const char *what) {
    std::string sought;
    if (!payload.GetRequired<std::string>("name", sought)) return boost::shared_ptr<GameObject>();
    boost::shared_ptr<GameObject> found = Game() ? Game()->GetObjectManager().Get(sought) : nullptr;
    if (!found) Log(kLogError, "ERROR: %s '%s': Can't find %s '%s'\n", kind, name.c_str(), what, sought.c_str());
    return found;
}

void Monster::HandleSteeringMessages(const char *kind) {
    // The pointer is kept, not the text, so kind must outlive the monster; a string literal does.
    steeringKind = kind;
    HandleMessage("SetTarget", fastdelegate::MakeDelegate(this, &Monster::MSG_SetTarget));
    HandleMessage("AddWaypoint", fastdelegate::MakeDelegate(this, &Monster::MSG_AddWaypoint));
    HandleMessage("ClearWaypoints", fastdelegate::MakeDelegate(this, &Monster::MSG_ClearWaypoints));
}

void Monster::MSG_SetTarget(Properties &payload) {
    boost::shared_ptr<GameObject> target = FindNamed(payload, steeringKind, "target");
    if (!target) return;
    seekMover.SetTarget(target);
    OnSteered(false);
}

void Monster::MSG_AddWaypoint(Properties &payload) {
    boost::shared_ptr<GameObject> waypoint = FindNamed(payload, steeringKind, "waypoint");
    if (!waypoint) return;
    // The bound stops a script that keeps adding waypoints from growing the list without end. A
    // refused waypoint does not reach OnSteered.
    if (seekMover.WaypointCount() >= SeekMover::kMostWaypoints) {
        LogPrintf("ERROR: %s: AddWaypoint: its list holds %zu waypoints; refused\n", vesk::PrintableText(name.data(), name.size(), 256).c_str(),
                  SeekMover::kMostWaypoints);
        return;
    }
    seekMover.AddWaypoint(waypoint);
    OnSteered(true);
}

bool Monster::IsTouchingLine(CollisionInfo &info, const Vector3 &start, const Vector3 &dir, float &t1,
                             float &t2) const {
    if (!drawEnabled || !CanBeDamaged() || health < 1) return false;
    const bool body = bodySphere.RayIntersection(Xo(start), Xo(dir), t1, t2);
    // Tested even when the body is already hit, since the caller has to learn of a head hit either
    // way.
    const bool head = headSphere.RayIntersection(Xo(start), Xo(dir), t1, t2);
    info.headHit = head;
    return body || head;
}

bool Monster::IsTouchingSphere(const Vector3 &centre, float radius, Vector3 &point) const {
    if (health < 1) return false;
    const Vector3 body = BodyCentre();
    const float reach = radius + bodySphere.radius;
    // Squares are compared to spare a root: radii of 100 and 20 reach 120, so the limit is 14400.
    // The negated <= makes a NaN distance count as a miss.
    if (!(body.DistanceSquaredFrom(centre) <= reach * reach)) return false;
    Vector3 toward = centre - body;
    toward.Normalize();
    point = body + toward * bodySphere.radius;
    return true;
}

void Monster::PlayHitEffect(const Vector3 &point, bool headShot) {
    if (health < 1 || !Game()) return;
    Game()->SpawnParticleEmitter(headShot ? "blood_head_shot_01" : hitEffect1, point);
    Game()->SpawnParticleEmitter(headShot ? "blood_head_shot_02" : hitEffect2, point);
}

void Monster::OnDraw() {
    if (hidden) return;
    boost::shared_ptr<Model> model = modelController.GetModel();
    if (model) {
        // Materials are shared: every draw sets the switch for this monster.
        if (MaterialDOT3 *dot3 = dynamic_cast<MaterialDOT3 *>(model->GetMaterial().get())) {
            dot3->alphaTestEnabled = deathEffectActive;
            // The reference grows with the frames of the effect: 9 give 0.2, and the full 45 give
            // 1.
            if (deathEffectActive) dot3->alphaTestRef = float(deathEffectFrames) * kDissolveStep;
        }
    }
    muzzleFlash.ApplyMonsterMaterialChanges();
    DrawModelAtTransform(*this);
}

void Monster::OnDrawDebug() {
    const float body = bodySphere.radius;
    const float head = headSphere.radius;
    DrawDebugSphere(BodyCentre(), Vector3(body, body, body), Vector3(1.0f, 1.0f, 0.0f));
    DrawDebugSphere(HeadCentre(), Vector3(head, head, head), Vector3(1.0f, 0.0f, 0.0f));
}

void Monster::OnPlayerDiedEV(Properties &payload) {
    // From the next tick on OnFrameTick returns before MonsterTick, so the kind gets no further
    // step after OnPlayerDied.
    playerDied = true;
    OnPlayerDied();
}

void Monster::OnDrawMuzzleFlash(Properties &payload) {
    if (hidden || !muzzleFlash.ShouldDraw()) return;
    glMatrixMode(GL_MODELVIEW);
    // The flash is drawn in the monster's own space; the pop hands the matrix back unchanged to
    // whatever draws next.
    glPushMatrix();
    MultiplyObjectTransform(transform);
    muzzleFlash.DrawMonsterSpace();
    glPopMatrix();
}

void Monster::DrawWarningShotReticle() {
    float scale = 1.0f;
    Vector4 colour(0.0f, 0.0f, 0.0f, 0.0f);
    if (!GetWarningShotReticleParams(scale, colour)) return;
    boost::shared_ptr<Model> model = reticle.controller.GetModel();
    if (!model || !model->IsValid()) return;
    const Camera *camera = Game() ? Game()->GetViewCamera() : nullptr;
    Vector2 screen;
    // The reticle sits where the eyes fall on the screen; a point the camera cannot project gets
    // none.
    if (!camera || !camera->Project(transform.position + eyeOffset, screen)) return;
    reticle.color = colour;
    reticle.scale = scale;
    reticle.SetPos(screen);
    reticle.Draw();
}
