// What of a monster the player sees, and the attacks that wait for it.
#include <algorithm>
#include <cmath>

#include "Engine/Camera.h"
#include "Engine/GameInterface.h"
#include "Engine/ModelController.h"
#include "code/game/monsters/Monster.h"
#include "code/game/hooks/GameHooks.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/monsters/PlayerSight.h"
#include "code/game/player/AmmoType.h"
#include "code/game/player/PickupItem.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "Game/GameObjectManager.h"
#include "code/game/level/SceneOccluders.h"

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
// A spot to wait at shows it fairly, its torso's centre too (no stricter:
// beside a monster fighting up close a stricter spot is seldom found, and
// then the waiting one would stand behind it).
const int kWellSeenPoints = 5;
// The grid over a body the HUD may cover: rows (shares of the way from its
// feet to its head), columns (its body's radii across), and the most of
// the grid's points on the screen the HUD may cover.
const float kHudRows[] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
const float kHudColumns[] = {-0.7f, 0.0f, 0.7f};
const float kMostUnderHud = 0.4f;
// Beside its torso's centre, this many of its body's radii each way, the
// HUD covers nothing either.
const float kTorsoClearRadii = 0.3f;
// A monster that waits where it stands stays out of the player's fair
// sight this many ticks before it walks to where he sees it; it looks for
// such a spot in rings this many body radii apart (and at least this far),
// out to this many rings, in this many directions; once found, it is
// looked for again after this many ticks (the player may have turned).
const unsigned int kStandUnseenTicks = 15;
// One that walks to the player and is held unseen this many ticks looks
// for such a spot too: up close he must see it come out within a second
// or two.
const unsigned int kReachUnseenTicks = 3;
// Any monster at reach of the player, whatever it is doing, that stays out
// of his fair sight this many ticks steps out (a kind's own hold has had
// its moment first); reach counts this much beyond its melee range, and
// stepping away takes it this many paces beyond.
const unsigned int kAtReachUnseenTicks = 10;
const float kReachSlack = 1.0f;
// Unseen at reach this many ticks while the ride carries the player on, it
// lets him go by.
const unsigned int kLetByTicks = 15;
// Shown this many ticks in a row, it is seen: its wait at reach is over;
// out of reach this many, it has left.
const unsigned int kReachSeenTicks = 3;
const unsigned int kReachLeftTicks = 6;
const float kAwayPaces = 2.0f;
const float kFairSpotSpacingRadii = 2.5f;
const float kLeastFairSpotSpacing = 32.0f;
const int kFairSpotRings = 12;
const int kFairSpotDirections = 12;
const unsigned int kFairSpotFreshTicks = 15;
// A monster gives way to a ride that carries the player on into it at
// most this many of its paces a tick.
const float kMostCarryPaces = 2.0f;
// The mover's own least arrival distance.
const float kLeastArrival = 16.0f;
// Shorter moves than this are no move at all.
const float kLeastStep = 1e-3f;
// Walls are looked for at its middle and at this share of that height;
// a floor from this far over its feet to this far under them.
const float kKneeShare = 0.3f;
const float kFloorAbove = 16.0f;
const float kFloorBelow = 24.0f;

}  // namespace

void Monster::SightPointsAt(const PlayerSight &sight, const Vector3 &at, Vector3 (&points)[kSightPoints]) const {
    const Vector3 shift = at - transform.position;
    const Vector3 feet = at;
    const Vector3 head =
        shift + (headSphere.radius > 0.0f ? HeadCentre() : BodyCentre() + Vector3(0.0f, bodySphere.radius, 0.0f));
    // Where the body's centre stands once this tick has placed it.
    const Vector3 middle = at + Vector3(0.0f, height, 0.0f);
    const Vector3 beside = sight.Right() * (0.6f * bodySphere.radius);
    // The torso's centre first.
    const Vector3 all[kSightPoints] = {
        middle, feet + (head - feet) * 0.1f, feet + (head - feet) * 0.35f, feet + (head - feet) * 0.6f,
        feet + (head - feet) * 0.85f, head, middle - beside, middle + beside,
    };
    std::copy(all, all + kSightPoints, points);
}

int Monster::SightPointsSeen(bool *torsoShows) const {
    if (torsoShows) *torsoShows = false;
    if (!drawEnabled || hidden) return 0;
    const PlayerSight sight(this);
    return SightPointsSeenAt(sight, transform.position, torsoShows);
}

int Monster::SightPointsSeenAt(const PlayerSight &sight, const Vector3 &at, bool *torsoShows) const {
    Vector3 points[kSightPoints];
    SightPointsAt(sight, at, points);
    int shown = 0;
    for (int i = 0; i < kSightPoints; ++i) {
        const bool shows = sight.Shows(points[i]);
        if (i == 0 && torsoShows) *torsoShows = shows;
        shown += shows;
    }
    return shown;
}

bool Monster::SeenByPlayer() const {
    if (!drawEnabled || hidden) return false;
    const PlayerSight sight(this);
    Vector3 points[kSightPoints];
    SightPointsAt(sight, transform.position, points);
    return sight.ShowsAtLeast(points, kSightPoints, 1);
}

bool Monster::ShowsFairly() const {
    if (!drawEnabled || hidden) return false;
    const PlayerSight sight(this);
    return ShowsAt(sight, transform.position, kFairSightPoints);
}

bool Monster::ShowsAt(const PlayerSight &sight, const Vector3 &at, int least) const {
    // Most spots asked leave its torso's centre off the screen or under
    // the HUD or the gun: those are told before its other points are placed.
    // (The gun is drawn over the world as the HUD is: it covers as they do.)
    const Vector3 middle = at + Vector3(0.0f, height, 0.0f);
    if (!sight.OnScreen(middle) || sight.CoveredOnScreen(middle)) return false;
    Vector3 points[kSightPoints];
    SightPointsAt(sight, at, points);
    // Below its torso's centre it is widest: with its hips under a panel
    // the HUD hides about half of what of it lies on the screen.
    // The screen and the HUD first: what hides it in the world costs most.
    if (sight.Covered(points[kHipPoint])) return false;
    // A panel's edge a little past its middle hides about half of what of
    // it shows, though most of the grid below still finds it clear.
    const Vector3 beside = sight.Right() * (kTorsoClearRadii * bodySphere.radius);
    if (sight.Covered(points[0] - beside) || sight.Covered(points[0] + beside)) return false;
    // A body with no height of its own (a flyer: its middle is where it is,
    // its head there too) is round: the panel's edge may cross it just
    // under its middle as well, and its rows span its sphere from below its
    // middle to above it, not a line through its middle.
    const bool round = height <= 0.0f;
    const Vector3 radiusUp(0.0f, bodySphere.radius, 0.0f);
    if (round && (sight.Covered(points[0] - radiusUp * kTorsoClearRadii) ||
                  sight.Covered(points[0] + radiusUp * kTorsoClearRadii)))
        return false;
    // Over its body as the player sees it, rows from its feet to its head
    // and across its width: of what lies on the screen, the HUD hides
    // clearly less than half (its buttons at the sides and its panel below
    // may each take a corner of a big body up close).
    const Vector3 feet = round ? middle - radiusUp : at;
    const Vector3 up = round ? radiusUp * 2.0f : points[kHeadPoint] - at;
    const Vector3 across = sight.Right() * std::max(bodySphere.radius, 1.0f);
    const auto tooMuchUnderHud = [](int onScreen, int underHud) {
        return onScreen > 0 && float(underHud) > kMostUnderHud * float(onScreen);
    };
    const int columns = int(sizeof kHudColumns / sizeof kHudColumns[0]);
    const int gridPoints = int(sizeof kHudRows / sizeof kHudRows[0]) * columns;
    int onScreen = 0, underHud = 0;
    for (int i = 0; i < gridPoints; ++i) {
        // The rest of the grid is not asked once nothing it could give
        // changes the verdict: the share hidden is least with the rest all
        // on the screen and clear, most with them all covered.
        const int rest = gridPoints - i;
        if (!tooMuchUnderHud(onScreen, underHud) && !tooMuchUnderHud(onScreen + rest, underHud + rest)) break;
        if (tooMuchUnderHud(onScreen, underHud) && tooMuchUnderHud(onScreen + rest, underHud)) return false;
        const Vector3 p = feet + up * kHudRows[i / columns] + across * kHudColumns[i % columns];
        if (!sight.OnScreen(p)) continue;
        ++onScreen;
        underHud += sight.CoveredOnScreen(p);
    }
    if (tooMuchUnderHud(onScreen, underHud)) return false;
    if (!sight.Unhidden(points[0])) return false;
    return sight.ShowsAtLeast(points + 1, kSightPoints - 1, least - 1);
}

bool Monster::BeginAttack() {
    if (!MayBeginAttack()) return false;
    GiveBackReach();
    ++attacksBegun;
    heldTicks = 0;
    // Only to note the eye now: the ride counts from the attack's start.
    RideCarry();
    boost::shared_ptr<GameObject> target = seekMover.GetTarget();
    strikeDistance = target ? seekMover.CalcSeekDistance(target) : -1.0f;
    return true;
}

bool Monster::WithinStrikeReach() const {
    if (seekMover.IsAtTarget()) return true;
    boost::shared_ptr<GameObject> target = seekMover.GetTarget();
    return target && seekMover.CalcSeekDistance(target) <= strikeDistance + std::max(bodySphere.radius, 1.0f);
}

Vector3 Monster::RideCarry() {
    const Camera *camera = Game() ? Game()->GetViewCamera() : nullptr;
    const bool had = hasEyeWas;
    hasEyeWas = camera != nullptr;
    if (!camera) return Vector3();
    const Vector3 eye = camera->Position(), was = eyeWas;
    eyeWas = eye;
    if (!had) return Vector3();
    Vector3 carry = eye - was, toward = transform.position - was;
    carry.y = toward.y = 0.0f;
    if (carry.x * toward.x + carry.z * toward.z <= 0.0f) return Vector3();
    const float length = carry.Length();
    const float most = kMostCarryPaces * std::max(speed, kLeastHoldPace);
    return length > most ? carry * (most / length) : carry;
}

bool Monster::GiveWay(const Vector3 &carry) {
    if (carry.Length() <= kLeastStep) return false;
    const Vector3 next = transform.position + carry;
    if (!CanStepTo(transform.position, next)) return false;
    transform.position = next;
    seekMover.SetPos(next);
    return true;
}

void Monster::KeepDistanceWhileStriking() { GiveWay(RideCarry()); }

bool Monster::BeginAttackInReach() {
    if (!MayBeginAttack()) return false;
    boost::shared_ptr<GameObject> target = seekMover.GetTarget();
    if (reachBeforeHold >= 0.0f && target &&
        seekMover.CalcSeekDistance(target) > std::max(reachBeforeHold, kLeastArrival)) {
        // It shows, beyond its own reach: it comes in while each step keeps
        // it in the player's fair sight; where the next would not (the view
        // cannot hold it any nearer), it strikes from where it stands.
        // A step that goes nowhere (it stands at its reach already, but for
        // rounding) brings it no nearer: waiting for it would wait for ever.
        const Vector3 next = StepIn(*target);
        Vector3 step = next - transform.position;
        step.y = 0.0f;
        const PlayerSight sight(this);
        if (step.Length() > kLeastStep && CanStepTo(transform.position, next) &&
            ShowsAt(sight, next, kFairSightPoints)) {
            comingIn = true;
            return false;
        }
    }
    return BeginAttack();
}

Vector3 Monster::StepIn(const GameObject &target) const {
    Vector3 at = target.transform.position;
    at.y = transform.position.y;
    Vector3 from = transform.position - at;
    const float distance = from.Normalize();
    const float reach = std::max(reachBeforeHold, kLeastArrival);
    const float pace = std::max(speed, kLeastHoldPace);
    return at + from * std::max(reach, distance - pace);
}

void Monster::GiveBackReach() {
    if (reachBeforeHold >= 0.0f) seekMover.targetRadius = reachBeforeHold;
    reachBeforeHold = -1.0f;
    standOff = 0.0f;
    comingIn = false;
}

void Monster::HoldAttack(int waitState) {
    ++heldTicks;
    SetState(waitState);
    if (modelController.GetAnimationName() != kStringIdle) PlayAnim(kStringIdle, nullptr, true);
}

void Monster::HoldAttackInView(int waitState) {
    HoldAttack(waitState);
    const bool stepIn = comingIn;
    comingIn = false;
    const Camera *camera = Game() ? Game()->GetViewCamera() : nullptr;
    boost::shared_ptr<GameObject> target = seekMover.GetTarget();
    if (!target) target = Player();
    if (!camera || !target) return;
    // Held, it gives way to the ride as it does while it strikes: its own
    // pace then takes it to where he sees it, however fast he comes on.
    if (givesWayToTheRide) {
        if (heldTicks == 1) hasEyeWas = false;
        const Vector3 carry = RideCarry();
        if (GiveWay(carry) && hasFairSpot) fairSpot += carry;
    }
    Vector3 ahead = camera->Fwd();
    ahead.y = 0.0f;
    if (ahead.Normalize() == 0.0f) return;
    if (reachBeforeHold < 0.0f) reachBeforeHold = seekMover.targetRadius;
    const float reach = std::max(reachBeforeHold, kLeastArrival);
    Vector3 eye = camera->Position();
    eye.y = transform.position.y;
    const float pace = std::max(speed, kLeastHoldPace);
    const float distance = seekMover.CalcSeekDistance(target);
    // Held out of his fair sight a moment, it keeps to the nearest spot
    // around it where he sees it fairly, as a thrower does (found again once
    // stale, or once reached still unseen: he has turned); straight ahead
    // may stay unseen for good (a wall or an edge in the way, the HUD or the
    // gun over it up close).
    if (stepIn || heldTicks < kReachUnseenTicks) {
        hasFairSpot = false;
    } else {
        if (hasFairSpot && heldTicks - fairSpotFoundAt >= kFairSpotFreshTicks) hasFairSpot = false;
        Vector3 left = fairSpot - transform.position;
        left.y = 0.0f;
        if (hasFairSpot && left.Length() <= kLeastStep) hasFairSpot = false;
        if (!hasFairSpot && FindFairSpot(fairSpot)) {
            hasFairSpot = true;
            fairSpotFoundAt = heldTicks;
        }
    }
    Vector3 spot;
    if (stepIn) {
        // It shows, beyond its own reach: it comes in toward the player,
        // the way it stands from him.
        spot = StepIn(*target);
        standOff = std::max(reach, distance - pace);
    } else if (hasFairSpot) {
        spot = fairSpot;
        standOff = distance;
    } else {
        // The spot straight ahead of the player at the distance it stands
        // off, which grows a little each tick it is still not seen fairly
        // (the ride may be carrying the player on meanwhile).
        const float most = kMostStandOffRadii * std::max(bodySphere.radius, 1.0f);
        standOff = std::min(std::max(standOff, distance) + kStandOffGrowth * pace, most);
        spot = HoldSpot(eye + ahead * standOff);
    }
    Vector3 to = spot - transform.position;
    to.y = 0.0f;
    const float length = to.Length();
    if (length > kLeastStep) {
        const Vector3 next = transform.position + to * (std::min(pace, length) / length);
        if (CanStepTo(transform.position, next)) transform.position = next;
    }
    seekMover.SetPos(transform.position);
    // Meanwhile it counts as within reach of the player where it stands:
    // its approach stays put.
    seekMover.targetRadius = std::max(reachBeforeHold, seekMover.CalcSeekDistance(target) + 1.0f);
    SetIdealDir(target);
}

void Monster::HoldAttackWalkingIntoView(int waitState, const char *walkAnim) {
    ++heldTicks;
    SetState(waitState);
    bool walking = false;
    if (heldTicks >= kStandUnseenTicks) {
        if (hasFairSpot && heldTicks - fairSpotFoundAt >= kFairSpotFreshTicks) hasFairSpot = false;
        if (!hasFairSpot && FindFairSpot(fairSpot)) {
            hasFairSpot = true;
            fairSpotFoundAt = heldTicks;
        }
        if (hasFairSpot) {
            Vector3 to = fairSpot - transform.position;
            to.y = 0.0f;
            const float length = to.Length();
            const float pace = std::max(speed, kLeastHoldPace);
            if (length <= kLeastStep) {
                hasFairSpot = false;
            } else {
                const Vector3 next = transform.position + to * (std::min(pace, length) / length);
                if (CanStepTo(transform.position, next)) {
                    transform.position = next;
                    seekMover.SetPos(next);
                    walking = true;
                } else {
                    hasFairSpot = false;
                }
            }
        }
    } else {
        hasFairSpot = false;
    }
    const std::string anim = walking && walkAnim ? std::string(walkAnim) : std::string(kStringIdle);
    if (modelController.GetAnimationName() != anim) PlayAnim(anim, nullptr, true);
}

void Monster::ComeOutAtReach(bool heldThisTick, const Vector3 &before) {
    boost::shared_ptr<GameObject> player = Player();
    Vector3 carried = player && hasPlayerWas ? player->transform.position - playerWas : Vector3();
    carried.y = 0.0f;
    hasPlayerWas = player != nullptr;
    if (player) playerWas = player->transform.position;
    const Camera *camera = Game() ? Game()->GetViewCamera() : nullptr;
    Vector3 away = player ? transform.position - player->transform.position : Vector3();
    away.y = 0.0f;
    // The ride carries him on after this tick as it did the last: where he
    // will be drawn counts as well as where he stands.
    Vector3 awayNext = away - carried;
    const float distance = std::min(away.Length(), awayNext.Length());
    if (!camera || !player || !ComesOutAtReach() || health < 1 || hasDied || hidden || !drawEnabled || stoodDown ||
        meleeDamage <= 0.0f) {
        reachUnseenTicks = 0;
        reachSeenTicks = 0;
        reachLeftTicks = 0;
        hasReachSpot = false;
        holdStuckAtReach = false;
        return;
    }
    // Held at the edge of its reach as the ride carries the player on, it
    // drops out of reach a tick or two at a time: only a lasting step out
    // of reach ends its wait.
    if (distance > meleeRange + kReachSlack) {
        if (++reachLeftTicks >= kReachLeftTicks) {
            reachUnseenTicks = 0;
            reachSeenTicks = 0;
            hasReachSpot = false;
            holdStuckAtReach = false;
        }
        return;
    }
    reachLeftTicks = 0;
    // Seen as it ticks is seen in the view of the tick before: with the ride
    // moving on, a spot that showed it may be out of the view the frame is
    // drawn in. Only a sight that lasts ends the wait.
    if (ShowsFairly()) {
        if (++reachSeenTicks >= kReachSeenTicks) {
            reachUnseenTicks = 0;
            hasReachSpot = false;
            holdStuckAtReach = false;
        }
        return;
    }
    reachSeenTicks = 0;
    if (++reachUnseenTicks < kAtReachUnseenTicks) return;
    // The spot is looked for again once stale, or once reached still unseen
    // (the player has turned, or the ride has carried him on).
    if (hasReachSpot && reachUnseenTicks - reachSpotFoundAt >= kFairSpotFreshTicks) hasReachSpot = false;
    Vector3 left = reachSpot - transform.position;
    left.y = 0.0f;
    if (hasReachSpot && left.Length() <= kLeastStep) hasReachSpot = false;
    if (!hasReachSpot && FindFairSpot(reachSpot)) {
        hasReachSpot = true;
        reachSpotFoundAt = reachUnseenTicks;
    }
    const float pace = std::max(speed, kLeastHoldPace);
    const bool letBy = reachUnseenTicks >= kLetByTicks && carried.Length() > kLeastStep;
    if (letBy) {
        // Its own steps this tick followed him: it takes them back.
        if (CanStepTo(transform.position, before)) transform.position = before;
        seekMover.SetPos(transform.position);
        hasReachSpot = false;
    }
    Vector3 spot;
    if (hasReachSpot) {
        spot = reachSpot;
    } else if (letBy) {
        // Out of the ride's way: it steps aside from the line he comes on
        // along (backing off along it, it would keep pace in front of him).
        Vector3 along = carried;
        along.Normalize();
        Vector3 aside = away - along * away.Dot(along);
        const bool onTheLine = aside.Normalize() <= std::max(bodySphere.radius, 1.0f);
        if (onTheLine && aside.IsZero()) aside = Vector3(along.z, 0.0f, -along.x);
        const float far = meleeRange + kReachSlack + kAwayPaces * pace;
        spot = transform.position + aside * far;
        if (!CanStepTo(transform.position, transform.position + aside * pace)) {
            // On his line either side will do; beside it, the way across
            // would take it in front of him: where the way is too narrow to
            // leave its reach aside, it goes by him the other way, against
            // the ride, and is soon behind him.
            spot = onTheLine ? transform.position - aside * far : transform.position - along * far;
        }
    } else {
        // Nowhere he would see it: it backs off out of its reach. Its own
        // hold goes first, unless it has stood stuck at reach (a wall or an
        // edge in its way): then, till this wait ends, the hold's steps are
        // taken back and it leaves.
        Vector3 held = transform.position - before;
        held.y = 0.0f;
        if (heldThisTick && held.Length() <= kLeastStep) holdStuckAtReach = true;
        if (away.Normalize() == 0.0f || (heldThisTick && !holdStuckAtReach)) return;
        if (heldThisTick && CanStepTo(transform.position, before)) {
            transform.position = before;
            seekMover.SetPos(transform.position);
        }
        spot = player->transform.position + away * (meleeRange + kReachSlack + kAwayPaces * pace);
    }
    Vector3 to = spot - transform.position;
    to.y = 0.0f;
    const float length = to.Length();
    if (length <= kLeastStep) return;
    const Vector3 step = to * (std::min(pace, length) / length);
    Vector3 next = transform.position + step;
    if (!CanStepTo(transform.position, next)) {
        const bool toSpot = hasReachSpot;
        hasReachSpot = false;
        // Leaving its reach, a wall or an edge in the way: it slides along
        // it, so long as the step takes it no nearer to him.
        if (toSpot || !SlideAway(player->transform.position, step, next)) return;
    }
    transform.position = next;
    seekMover.SetPos(next);
    // A hold in view counts it within reach where it stands: so it stays
    // where it stepped to.
    boost::shared_ptr<GameObject> target = seekMover.GetTarget();
    if (reachBeforeHold >= 0.0f && target)
        seekMover.targetRadius = std::max(reachBeforeHold, seekMover.CalcSeekDistance(target) + 1.0f);
}

bool Monster::SlideAway(const Vector3 &from, const Vector3 &step, Vector3 &next) const {
    Vector3 was = transform.position - from;
    was.y = 0.0f;
    const float distance = was.Length();
    // Turned a quarter and then half a right angle each way from the step.
    static const float kTurns[] = {0.7853982f, -0.7853982f, 1.5707964f, -1.5707964f};
    for (const float turn : kTurns) {
        const float c = std::cos(turn), s = std::sin(turn);
        const Vector3 turned(step.x * c - step.z * s, 0.0f, step.x * s + step.z * c);
        const Vector3 at = transform.position + turned;
        Vector3 away = at - from;
        away.y = 0.0f;
        if (away.Length() < distance || !CanStepTo(transform.position, at)) continue;
        next = at;
        return true;
    }
    return false;
}

bool Monster::CanWalkTo(const Vector3 &from, const Vector3 &to) const {
    Vector3 way = to - from;
    way.y = 0.0f;
    const float length = way.Length();
    const float pace = std::max(bodySphere.radius, 1.0f);
    const int steps = std::max(1, int(std::ceil(length / pace)));
    Vector3 at = from;
    bool floor = FloorUnder(from);
    for (int i = 1; i <= steps; ++i) {
        const Vector3 next = from + way * (float(i) / float(steps));
        if (!CanStepTo(at, next, floor)) return false;
        at = next;
    }
    return true;
}

bool Monster::FindFairSpot(Vector3 &spot) const {
    const PlayerSight sight(this);
    const float spacing = std::max(kFairSpotSpacingRadii * std::max(bodySphere.radius, 1.0f), kLeastFairSpotSpacing);
    // The directions are the same for every ring and every monster.
    static const struct Directions {
        Vector3 way[kFairSpotDirections];
        Directions() {
            for (int d = 0; d < kFairSpotDirections; ++d) {
                // Taken by the library at run time as they were in the loop,
                // not folded by the compiler, whose rounding may differ.
                volatile int opaque = d;
                const float angle = 6.2831853f * float(opaque) / float(kFairSpotDirections);
                way[d] = Vector3(std::cos(angle), 0.0f, std::sin(angle));
            }
        }
    } directions;
    for (int ring = 1; ring <= kFairSpotRings; ++ring)
        for (int d = 0; d < kFairSpotDirections; ++d) {
            const Vector3 at = transform.position + directions.way[d] * (spacing * float(ring));
            if (ShowsAt(sight, at, kFairSightPoints) && CanWalkTo(transform.position, at)) {
                spot = at;
                return true;
            }
        }
    return false;
}

namespace {

// The world of the object's game while its level's faces are there.
const WorldHooks *LevelOf(const GameObject &object) {
    const WorldHooks *world = WorldOf(object);
    return world && world->HasWorldGeometry() ? world : nullptr;
}

}  // namespace

bool Monster::FloorUnder(const Vector3 &feet) const {
    const WorldHooks *level = LevelOf(*this);
    const Vector3 up(0.0f, 1.0f, 0.0f);
    return !level || level->WorldBlocks(feet + up * kFloorAbove, feet - up * kFloorBelow);
}

bool Monster::CanStepTo(const Vector3 &from, const Vector3 &to) const {
    return CanStepTo(from, to, FloorUnder(from));
}

bool Monster::CanStepTo(const Vector3 &from, const Vector3 &to, bool floorUnderFrom) const {
    const WorldHooks *level = LevelOf(*this);
    if (!level) return true;
    const Vector3 up(0.0f, 1.0f, 0.0f);
    // A wall at its middle or at its knees, up to where its body's front
    // would stand.
    Vector3 ahead = to - from;
    ahead.y = 0.0f;
    if (ahead.Normalize() > 0.0f) {
        const Vector3 front = to + ahead * std::max(bodySphere.radius, 1.0f);
        const float middle = std::max(height, 1.0f);
        for (const float at : {middle, kKneeShare * middle})
            if (level->WorldBlocks(from + up * at, front + up * at)) return false;
    }
    // Off an edge: the floor under it ends.
    return !floorUnderFrom || FloorUnder(to);
}

Vector3 Monster::HoldSpot(const Vector3 &ahead) const {
    // Straight ahead may lie behind another monster (one fighting up close,
    // or another waiting there), or where it cannot go: the spot straight
    // ahead when it would show well there, else the first beside it, one
    // side and the other in turn. Where none shows well, the one that shows
    // the most of it (its torso's centre first): two waiting at the same
    // spot straight ahead hide each other for good.
    const PlayerSight sight(this);
    const Vector3 across = sight.Right() * (kSpotSpacingRadii * std::max(bodySphere.radius, 1.0f));
    const bool onFloor = FloorUnder(transform.position);
    Vector3 best = ahead;
    int bestScore = -1;
    for (int step = 0; step <= 2 * kSpotsEachSide; ++step) {
        const float side = step % 2 ? float((step + 1) / 2) : -float(step / 2);
        Vector3 spot = ahead + across * side;
        spot.y = transform.position.y;
        // Its points there, asked only while the answer can still make the
        // spot the one: shown well, or better than the best so far; and
        // only such a spot is asked whether it can be reached.
        Vector3 points[kSightPoints];
        SightPointsAt(sight, spot, points);
        const bool torso = sight.Shows(points[0]);
        const int bonus = torso ? kSightPoints : 0;
        int seen = torso;
        for (int i = 1; i < kSightPoints; ++i) {
            const int most = seen + (kSightPoints - i);
            if ((torso && seen >= kWellSeenPoints) || (most + bonus <= bestScore && !(torso && most >= kWellSeenPoints)))
                break;
            seen += sight.Shows(points[i]);
        }
        const int score = seen + bonus;
        const bool wellSeen = torso && seen >= kWellSeenPoints;
        if ((!wellSeen && score <= bestScore) || !CanStepTo(transform.position, spot, onFloor)) continue;
        if (wellSeen) return spot;
        if (score > bestScore) {
            bestScore = score;
            best = spot;
        }
    }
    return bestScore > 0 ? best : ahead;
}

namespace {

// No gun the player holds can fire: none loaded, none of their kinds
// carried, none without end.
bool NoHeldGunCanFire(const Player &player) {
    bool any = false;
    for (const boost::shared_ptr<Weapon> &weapon : player.weapons) {
        if (!weapon) continue;
        any = true;
        if (weapon->infiniteAmmo || weapon->magazineCount > 0 || player.GetAmmoCountForType(weapon->ammoType) > 0)
            return false;
    }
    return any;
}

bool HeldGunFires(const Player &player, const std::string &kind) {
    for (const boost::shared_ptr<Weapon> &weapon : player.weapons)
        if (weapon && kind == AmmoTypeName(weapon->ammoType)) return true;
    return false;
}

}  // namespace

void Monster::StepClearOfNeededBox() {
    GameInterface *game = Game();
    const Camera *camera = game ? game->GetViewCamera() : nullptr;
    if (!camera || health <= 0 || hidden || !drawEnabled) return;
    const ::Player *player = dynamic_cast<const ::Player *>(game->GetPlayer().lock().get());
    // A grabber holds him where it stands.
    if (!player || player->dead || player->constrictorName == name || !NoHeldGunCanFire(*player)) return;
    PlayerSight::Box body;
    if (!PlayerSight::BoxOf(*this, body)) return;
    const Vector3 eye = camera->Position();
    // The first needed box it stands in front of: its middle or a corner
    // hidden by its body.
    Vector3 boxMiddle;
    bool hides = false;
    for (const auto &entry : game->GetObjectManager().objects.pairs) {
        PickupItem *item = dynamic_cast<PickupItem *>(entry.second.get());
        std::string kind;
        PlayerSight::Box box;
        if (!item || !item->drawEnabled || !item->properties.Get<std::string>("type", kind) ||
            !HeldGunFires(*player, kind) || !PlayerSight::BoxOf(*item, box))
            continue;
        boxMiddle = (box.min + box.max) * 0.5f;
        for (int corner = 0; corner <= 8 && !hides; ++corner) {
            const Vector3 p = corner == 8 ? boxMiddle
                                          : Vector3(corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                                                    corner & 4 ? box.max.z : box.min.z);
            hides = SegmentMeetsBox(eye, p - eye, body.min, body.max);
        }
        if (hides) break;
    }
    if (!hides) return;
    // Away from the box across the view.
    Vector3 across = camera->Right();
    across.y = 0.0f;
    if (across.Normalize() == 0.0f) return;
    const Vector3 off = transform.position - boxMiddle;
    const float side = off.x * across.x + off.z * across.z >= 0.0f ? 1.0f : -1.0f;
    const Vector3 next = transform.position + across * (side * std::max(speed, kLeastHoldPace));
    const PlayerSight sight(this);
    if (!CanStepTo(transform.position, next) || !ShowsAt(sight, next, kFairSightPoints)) return;
    transform.position = next;
    seekMover.SetPos(next);
}
