// What of a monster the player sees, and the attacks that wait for it.
#include <algorithm>

#include "Engine/Camera.h"
#include "Engine/GameInterface.h"
#include "Engine/ModelController.h"
#include "code/game/monsters/Monster.h"
#include "code/game/monsters/PlayerSight.h"

namespace {

// A monster waiting out of the player's fair sight stands off at most this
// many of its body's radii from him, and walks there at least this pace.
const float kMostStandOffRadii = 12.0f;
const float kLeastHoldPace = 2.0f;
// The share of its pace by which the distance it stands off grows each tick.
const float kStandOffGrowth = 0.5f;
// Spots beside the one straight ahead, this many body radii apart, tried
// on each side in turn.
const float kSpotSpacingRadii = 2.5f;
const int kSpotsEachSide = 3;
// A spot to wait at shows it well, with a margin over the fair part an
// attack needs: on its way there, at the fair part's edge, it may already
// begin one.
const int kWellSeenPoints = 5;

}  // namespace

int Monster::SightPointsSeen() const {
    if (!drawEnabled || hidden) return 0;
    const PlayerSight sight(this);
    return SightPointsSeenAt(sight, transform.position);
}

int Monster::SightPointsSeenAt(const PlayerSight &sight, const Vector3 &at) const {
    const Vector3 shift = at - transform.position;
    const Vector3 feet = at;
    const Vector3 head =
        shift + (headSphere.radius > 0.0f ? HeadCentre() : BodyCentre() + Vector3(0.0f, bodySphere.radius, 0.0f));
    const Vector3 middle = BodyCentre() + shift;
    const Vector3 beside = sight.Right() * (0.6f * bodySphere.radius);
    const std::vector<Vector3> points = {
        feet + (head - feet) * 0.1f, feet + (head - feet) * 0.35f, feet + (head - feet) * 0.6f,
        feet + (head - feet) * 0.85f, head, middle - beside, middle + beside,
    };
    return sight.CountShown(points);
}

bool Monster::BeginAttack() {
    if (!MayBeginAttack()) return false;
    ++attacksBegun;
    heldTicks = 0;
    return true;
}

void Monster::HoldAttack(int waitState) {
    ++heldTicks;
    SetState(waitState);
    if (modelController.GetAnimationName() != kStringIdle) PlayAnim(kStringIdle, nullptr, true);
}

void Monster::HoldAttackInView(int waitState) {
    HoldAttack(waitState);
    const Camera *camera = Game() ? Game()->GetViewCamera() : nullptr;
    boost::shared_ptr<GameObject> target = seekMover.GetTarget();
    if (!target) target = Player();
    if (!camera || !target) return;
    Vector3 ahead = camera->Fwd();
    ahead.y = 0.0f;
    if (ahead.Normalize() == 0.0f) return;
    // The spot straight ahead of the player at the distance it stands off,
    // which grows a little each tick it is still not seen fairly (the ride
    // may be carrying the player on meanwhile).
    Vector3 eye = camera->Position();
    eye.y = transform.position.y;
    const float pace = std::max(speed, kLeastHoldPace);
    const float most = kMostStandOffRadii * std::max(bodySphere.radius, 1.0f);
    standOff = std::min(std::max(standOff, seekMover.CalcSeekDistance(target)) + kStandOffGrowth * pace, most);
    Vector3 to = HoldSpot(eye + ahead * standOff) - transform.position;
    to.y = 0.0f;
    const float length = to.Length();
    if (length > 1e-3f) transform.position += to * (std::min(pace, length) / length);
    seekMover.SetPos(transform.position);
    // There it counts as within reach of the player: its approach stays put.
    seekMover.targetRadius = std::max(seekMover.targetRadius, seekMover.CalcSeekDistance(target) + 1.0f);
    SetIdealDir(target);
}

Vector3 Monster::HoldSpot(const Vector3 &ahead) const {
    // Straight ahead may lie behind another monster (one fighting up close,
    // or another waiting there): the spot straight ahead when it would show
    // well there, else the first beside it, one side and the other in turn,
    // else straight ahead all the same.
    const PlayerSight sight(this);
    const Vector3 across = sight.Right() * (kSpotSpacingRadii * std::max(bodySphere.radius, 1.0f));
    for (int step = 0; step <= 2 * kSpotsEachSide; ++step) {
        const float side = step % 2 ? float((step + 1) / 2) : -float(step / 2);
        Vector3 spot = ahead + across * side;
        spot.y = transform.position.y;
        if (SightPointsSeenAt(sight, spot) >= kWellSeenPoints) return spot;
    }
    return ahead;
}
