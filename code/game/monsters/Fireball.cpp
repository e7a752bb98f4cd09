#include "code/game/monsters/Fireball.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>

#include "Engine/Application.h"
#include "Engine/ApplicationModule.h"
#include "Engine/Camera.h"
#include "Engine/DebugDraw.h"
#include "Engine/GameInterface.h"
#include "Engine/Model.h"
#include "Engine/ResourceManager.h"
#include "Game/GameObjectManager.h"
#include "Math/MathDefs.h"
#include "Math/Util.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "code/game/objects/AmbientModel.h"
#include "code/game/monsters/PlayerSight.h"
#include "code/game/objects/Blow.h"
#include "code/game/objects/ParticleEmitter.h"
#include "code/game/player/PickupItem.h"

namespace {

const float kCollisionRadius = 16.0f;
// The ball the player sees, about 16 across.
const float kBallRadius = 8.0f;
// The arc's top grows with the throw's length up to this distance.
const float kFullLobDistance = 768.0f;
const float kFullLobHeight = 36.0f;
const float kSpinDegreesPerTick = 5.0f;
// How far past its target a fireball must be before it counts as a miss.
const float kPassedBy = -0.1f;
const float kOtherTargetMissDistance = 256.0f;
// A target that moves away faster than the fireball flies is never passed:
// once the fireball has fallen this much further behind than at its throw it
// has missed, or it would fly on for ever and keep its dodge offer up.
const float kLeftBehind = 512.0f;

}  // namespace

Fireball::Fireball(Properties &props)
    : GameObject(props),
      collisionCentre(transform.position),
      collisionRadius(kCollisionRadius),
      lob(true),
      spin(true),
      start(transform.position),
      lobDistance(0.0f),
      throwDistance(0.0f),
      progress(0.0f),
      lobHeight(0.0f),
      damage(5.0f),
      flightSoundStarted(false),
      trailSpawned(false),
      targetIsPlayer(false),
      dodgeOffered(false) {
    std::string modelName;
    if (properties.Get<std::string>("modelname", modelName)) {
        ApplicationModule *module = gApplication ? gApplication->GetActiveModule() : nullptr;
        boost::shared_ptr<Model> model;
        if (module && module->GetResourceManager().GetResource(modelName, model)) modelController.SetModel(model);
    } else {
        properties.Set<bool>("always_draw_debug", true);
    }
    std::string targetName;
    properties.GetRequired<std::string>("target", targetName);
    properties.GetRequired<boost::weak_ptr<GameObject> >("owner", owner);
    properties.Get<std::string>("effectname", effectName);
    properties.Get<bool>("lob", lob);
    properties.Get<bool>("spin", spin);
    properties.GetRequired<float>("vx", velocity.x);
    properties.GetRequired<float>("vy", velocity.y);
    properties.GetRequired<float>("vz", velocity.z);
    properties.Get<float>("damage", damage);
    properties.Get<float>("collisionOffsetX", collisionOffset.x);
    properties.Get<float>("collisionOffsetY", collisionOffset.y);
    properties.Get<float>("collisionOffsetZ", collisionOffset.z);

    boost::shared_ptr<GameObject> aimedAt;
    if (Game() && !targetName.empty()) {
        aimedAt = Game()->GetObjectManager().Get(targetName);
        targetIsPlayer = aimedAt && aimedAt == Game()->GetPlayer().lock();
    }
    target = aimedAt;

    // Without a target there is nobody to warn and nothing to arc toward;
    // the first miss test removes the fireball.
    if (aimedAt) {
        throwDistance = start.DistanceFrom(aimedAt->transform.position);
        if (lob) {
            aimPoint = aimedAt->transform.position;
            lobDistance = start.DistanceFrom(aimPoint);
            lobHeight = std::min(lobDistance * (1.0f / kFullLobDistance), 1.0f) * kFullLobHeight;
        }
    }
    modelController.PlayAnimation("fire", true, 1.0f);
    collisionCentre = transform.position;
    if (!spin && aimedAt) FaceAcrossPath(aimedAt->transform.position);
}

Fireball::~Fireball() {
    // Removed in flight: the player must not keep a prompt nobody takes back.
    if (promptShown && Game()) {
        Properties none;
        SendToTarget("HideDodge", none);
    }
}

void Fireball::FaceAcrossPath(const Vector3 &targetPosition) {
    Vector3 across(transform.position.z - targetPosition.z, 0.0f, targetPosition.x - transform.position.x);
    if (across.Normalize() != 0.0f) transform.rotation.RotationFromDirToDir(Vector3(0.0f, 0.0f, 1.0f), across);
}

void Fireball::SendToTarget(const char *message, Properties &payload) {
    if (boost::shared_ptr<GameObject> aimedAt = target.lock()) aimedAt->RecvMessage(message, payload);
}

bool Fireball::SeenByTarget(bool answer) const {
    if (!targetIsPlayer || !Game() || !Game()->GetViewCamera()) return true;
    // Its points lie within 0.6 of its radius of its centre: a ball wholly
    // off the screen, by a margin far beyond any rounding, shows none of
    // them, and is told so before any HUD or gun is taken.
    if (!Game()->GetViewCamera()->View().SphereInView(transform.position, 2.0f * kBallRadius)) return false;
    const PlayerSight sight(this);
    const Vector3 right = sight.Right() * (0.6f * kBallRadius), up(0.0f, 0.6f * kBallRadius, 0.0f);
    const Vector3 &c = transform.position;
    // A ball low over the floor can lie wholly behind a pickup nearer the
    // eye, small as that is, or behind the gun in his hands: the player
    // does not see it there either.
    const Vector3 eye = Game()->GetViewCamera()->Position();
    const Vector3 points[] = {c, c - right, c + right, c - up, c + up};
    const int count = 5, least = 3;
    int shown = 0;
    for (int i = 0; i < count && shown < least && shown + (count - i) >= least; ++i) {
        // The screen, the HUD and the gun before the world: that costs most.
        if (!sight.OnScreen(points[i]) || sight.CoveredOnScreen(points[i]) ||
            PickupItem::AnyShownOnSegment(eye, points[i] - eye))
            continue;
        // The world's first question of the tick takes its bodies.
        if (!answer) {
            sight.TakeTickBodies();
            return false;
        }
        shown += sight.Unhidden(points[i]);
    }
    return shown >= least;
}

bool Fireball::PassingUnderView() const {
    const Camera *camera = targetIsPlayer && Game() ? Game()->GetViewCamera() : nullptr;
    if (!camera) return false;
    Vector3 fwd = camera->Fwd();
    fwd.Normalize();
    Vector3 right = fwd.Cross(Vector3(0.0f, 1.0f, 0.0f));
    if (right.Normalize() == 0.0f) return false;
    const Vector3 up = right.Cross(fwd);
    const Vector3 d = transform.position - camera->Position();
    const float ahead = d.Dot(fwd), below = -d.Dot(up), side = d.Dot(right);
    const float tanY = std::tan(camera->FOVRad() * 0.5f), tanX = tanY * camera->Aspect();
    // Beneath the bottom edge, within the span of the sides, not behind him.
    return ahead > -collisionRadius && below > ahead * tanY &&
           std::fabs(side) <= std::max(ahead, 0.0f) * tanX + collisionRadius;
}

bool Fireball::MayHitTarget() const {
    const Camera *camera = targetIsPlayer && Game() ? Game()->GetViewCamera() : nullptr;
    // Only a ball whose dodge he is offered lands, in his view or passing
    // under it: one never offered, or whose offer went while it was out of
    // his sight, leaves his dodge button dimmed and his key idle, a blow he
    // could not answer.
    return !camera || (dodgeOffered && (camera->SphereInView(transform.position, kBallRadius) || PassingUnderView()));
}

float Fireball::TicksToReach() const {
    const boost::shared_ptr<GameObject> aimedAt = target.lock();
    const float speed = velocity.Length();
    if (!aimedAt || speed <= 0.0f) return 1e9f;
    const float gap = (aimedAt->transform.position - (transform.position + collisionOffset)).Length() - collisionRadius;
    return std::max(gap, 0.0f) / speed;
}

void Fireball::UpdateDodgeOffer() {
    // One he has watched come that slips under the bottom of his view on its
    // last stretch is still in his mind: it keeps its offer. There it is
    // never offered anew, as he cannot see it.
    // Far off and not offered, it is asked only as far as the tick's other
    // questions need: counted unseen, which no offer can hear of before it
    // is asked again for as many ticks as an offer needs.
    const bool matters = dodgeOffered || TicksToReach() <= kAskSeenTicksAway;
    const bool seen = SeenByTarget(matters) || (dodgeOffered && PassingUnderView());
    seenTicks = seen ? seenTicks + 1 : 0;
    unseenTicks = seen ? 0 : unseenTicks + 1;
    // Lost from sight for as long, the offer goes: a ball that flickers
    // behind something for a tick or two keeps it. Seen from afar, it is
    // offered once it comes within a dodge's reach.
    // Too near for a dodge to spare him, it is not offered now, and an
    // offer's prompt goes (the ball it offered may still land).
    const bool tooLate = TicksToReach() <= kPromptLastTicksAway;
    const bool offer = dodgeOffered ? unseenTicks < kSeenTicksBeforeOffer
                                    : seenTicks >= kSeenTicksBeforeOffer && TicksToReach() <= kOfferTicksAway &&
                                          !tooLate;
    // Its prompt gone as it came too near, it comes back only for a ball seen
    // anew for the moment, as a first offer does (its target may have ridden
    // away from it).
    const bool prompt = offer && !tooLate && (promptShown || seenTicks >= kSeenTicksBeforeOffer);
    dodgeOffered = offer;
    if (prompt == promptShown) return;
    promptShown = prompt;
    Properties none;
    SendToTarget(prompt ? "ShowDodge" : "HideDodge", none);
}

float Fireball::GetLobHeight() const { return std::sin(progress * TOLVANE_PI) * lobHeight; }

void Fireball::Burst() {
    if (burst) return;
    burst = true;
    StopFlightSound();
    End();
}

void Fireball::OnFrameTick() {
    if (burst) return;
    // Only now does the manager hold the fireball for the sound to follow.
    if (!flightSoundStarted) {
        if (gSound && Game())
            flightSound = gSound->PlaySoundEx("Monsters/Fireball/Fly", StoredSelf());
        flightSoundStarted = true;
    }
    if (!trailSpawned) {
        if (!effectName.empty() && Game()) {
            boost::shared_ptr<GameObject> trail = Game()->SpawnParticleEmitter(effectName, transform.position);
            if (ParticleEmitter *emitter = dynamic_cast<ParticleEmitter *>(trail.get())) emitter->SetParentName(name);
        }
        trailSpawned = true;
    }
    TickMove();
    if (!TickHit() && !TickMiss()) UpdateDodgeOffer();
}

void Fireball::TickMove() {
    if (spin) {
        const float x = RandomFloat(-1.0f, 1.0f);
        const float y = RandomFloat(-1.0f, 1.0f);
        const float z = RandomFloat(-1.0f, 1.0f);
        Vector3 axis(x, y, z);
        axis.Normalize();
        Quat turn;
        AxisAngleToQuat(axis, kSpinDegreesPerTick * TOLVANE_M_DEG2RAD, turn);
        transform.rotation = transform.rotation * turn;
    }
    transform.position += velocity;
    if (lob) {
        transform.position.y -= GetLobHeight();
        if (lobDistance > 0.0f) progress = transform.position.DistanceFrom(start) / lobDistance;
        transform.position.y += GetLobHeight();
    }
    collisionCentre = transform.position;
}

bool Fireball::TickHit() {
    if (!Game()) return false;
    GameObjectManager::GetObjectsTouchingSphereInfo query;
    query.centre = transform.position + collisionOffset;
    query.radius = collisionRadius;
    if (!Game()->GetObjectManager().GetObjectsTouchingSphere(query)) return false;
    boost::shared_ptr<GameObject> aimedAt = target.lock();
    if (!aimedAt) return false;
    bool touching = false;
    for (const GameObjectManager::GetObjectsTouchingSphereInfo::Result &result : query.results)
        touching = touching || result.object == aimedAt;
    if (!touching || !MayHitTarget()) return false;

    StopFlightSound();
    Log(kLogPrint, "Fireball hit '%s' (fireball '%s')\n", aimedAt->name.c_str(), name.c_str());
    Properties hit = TakeDamagePayload(Blow(damage).By(name));
    aimedAt->RecvMessage("TakeDamage", hit);
    End();
    return true;
}

Properties Fireball::ThrowBag(const std::string &name, const char *model, const char *trail,
                              const boost::weak_ptr<GameObject> &owner, float damage, const Vector3 &start,
                              const std::string &target, const Vector3 &velocity) {
    Properties bag;
    bag.Set("classname", "Fireball");
    bag.Set("name", name);
    bag.Set("modelname", model);
    bag.Set("effectname", trail);
    bag.Set("owner", owner);
    bag.Set<float>("damage", damage);
    bag.Set<float>("tx", start.x);
    bag.Set<float>("ty", start.y);
    bag.Set<float>("tz", start.z);
    bag.Set("target", target);
    bag.Set<float>("vx", velocity.x);
    bag.Set<float>("vy", velocity.y);
    bag.Set<float>("vz", velocity.z);
    return bag;
}

bool Fireball::MissedTarget(boost::shared_ptr<GameObject> aimedAt) const {
    if (!aimedAt) return true;
    Vector3 dir = aimedAt->transform.position - transform.position;
    const float distance = dir.Length();
    dir.Normalize();
    const float behind = (aimedAt->transform.position - start).Dot(dir);
    if (distance > throwDistance + kLeftBehind) return true;
    if (targetIsPlayer) return behind < kPassedBy;
    return behind < kPassedBy && distance > kOtherTargetMissDistance;
}

bool Fireball::TickMiss() {
    const boost::shared_ptr<GameObject> aimedAt = target.lock();
    if (!MissedTarget(aimedAt)) return false;
    Log(kLogPrint, "Fireball missed '%s' (fireball '%s')\n", aimedAt ? aimedAt->name.c_str() : "", name.c_str());
    StopFlightSound();
    End();
    return true;
}

void Fireball::End() {
    dodgeOffered = false;
    if (promptShown) {
        promptShown = false;
        Properties none;
        SendToTarget("HideDodge", none);
    }
    ReleaseFromManager();
}

void Fireball::StopFlightSound() {
    if (flightSound) flightSound->Stop(false);
    if (gSound) gSound->PlaySound("Monsters/Fireball/Hit", transform.position);
}

void Fireball::OnDraw() { DrawModelAtTransform(*this); }

void Fireball::OnDrawDebug() {
    const Vector3 radii(collisionRadius, collisionRadius, collisionRadius);
    DrawDebugSphere(transform.position, radii, Vector3(1.0f, 0.0f, 0.0f));
    if (collisionOffset.x != 0.0f || collisionOffset.y != 0.0f || collisionOffset.z != 0.0f)
        DrawDebugSphere(transform.position + collisionOffset, radii, Vector3(1.0f, 1.0f, 0.0f));
}
