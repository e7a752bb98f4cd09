/*
 * Moves a point one step per tick toward its first waypoint, or its target once the waypoints are
 * used up, or away from it when fleeing. Tick runs in a fixed order: dead pointers and reached
 * waypoints are dropped, an object is picked, CalcSeek writes mSteering, and that is blended into
 * mVelocity and added to mPosition. CalcSpeed is called from CalcSeek and reads the velocity of
 * the previous tick, so mVelocity must change after it.
 */
#include "Game/SeekMover.h"

#include <utility>

#include "Game/GameObject.h"
#include "System/SystemModulePlatform.h"

const Vector3 SeekMover::kInvalidVector(100000000.0f, 100000000.0f, 100000000.0f);
const float SeekMover::kAcceleration = 1.0f / 60.0f;

namespace {

const float kSpeedSnap = 0.001f;
const float kMinAlignment = 0.1f;
const float kMaxAlignment = 1.0f;
const float kWaypointReach = 2.0f;
const float kTargetRadiusFloor = 16.0f;

bool SameObject(const boost::weak_ptr<GameObject> &a, const boost::shared_ptr<GameObject> &b) {
    return b && a.lock() == b;
}

}  // namespace

SeekMover::SeekMover(FallbackTarget fallback)
    : targetRadius(16.0f),
      mFlee(0),
      mMinSpeed(1.0f),
      mMaxSpeed(1.0f),
      mCurrentSpeed(1.0f),
      mAlignment(1.0f),
      mBoundsRadius(8.0f),
      // Spelled out: a mover built during static start-up must not depend on
      // kInvalidVector being set already.
      mPosition(100000000.0f, 100000000.0f, 100000000.0f),
      mFallback(std::move(fallback)) {}

bool SeekMover::AddWaypoint(boost::weak_ptr<GameObject> waypoint) {
    if (mWaypoints.size() >= kMostWaypoints) return false;
    mWaypoints.push_back(waypoint);
    return true;
}

bool SeekMover::AddWaypoint(boost::shared_ptr<GameObject> waypoint) {
    // A waypoint queued behind others skips this test, since the mover will have moved by the time
    // its turn comes.
    if (mWaypoints.empty() && IsAtWaypoint(waypoint)) return false;
    return AddWaypoint(boost::weak_ptr<GameObject>(waypoint));
}

float SeekMover::CalcSeekDistance(boost::shared_ptr<GameObject> object) const {
    if (!object) return 0.0f;
    Vector3 d = object->transform.position - mPosition;
    // Height is ignored for the target: one 3 units away along x and 4 above gives 3, not 5.
    if (SameObject(mTarget, object)) d.y = 0.0f;
    return d.Length();
}

float SeekMover::CalcSeekDistance(const Vector3 &point) const { return (point - mPosition).Length(); }

bool SeekMover::IsAtWaypoint(boost::shared_ptr<GameObject> waypoint) const {
    return waypoint && CalcSeekDistance(waypoint) < kWaypointReach;
}

bool SeekMover::IsAtTarget() const {
    if (!mWaypoints.empty()) return false;
    boost::shared_ptr<GameObject> target = mTarget.lock();
    if (!target) {
        if (gPlatform) gPlatform->DebugPrint("WARNING: SeekMover::IsAtTarget: target is expired\n");
        return false;
    }
    float reach = targetRadius > kTargetRadiusFloor ? targetRadius : kTargetRadiusFloor;
    return CalcSeekDistance(target) <= reach;
}

void SeekMover::GarbageCollectExpiredWeakPointers() {
    if (!mTarget.lock()) {
        if (mFallback) mTarget = mFallback();
        if (gPlatform)
            gPlatform->DebugPrint(
                "WARNING: SeekMover::GarbageCollectExpiredWeakPointers: target expired, defaulted to player as "
                "target\n");
    }
    // Must run before UpdateWaypoints: a dead waypoint locks to null, which never counts as
    // reached, so one at the front would block the rest.
    mWaypoints.remove_if([](const boost::weak_ptr<GameObject> &w) { return w.expired(); });
}

void SeekMover::UpdateWaypoints() {
    while (!mWaypoints.empty() && IsAtWaypoint(mWaypoints.front().lock())) mWaypoints.pop_front();
}

boost::shared_ptr<GameObject> SeekMover::PickSeekTarget() const {
    if (!mWaypoints.empty()) return mWaypoints.front().lock();
    return mTarget.lock();
}

void SeekMover::CalcSpeed() {
    if (mCurrentSpeed > mMaxSpeed)
        mCurrentSpeed = mMaxSpeed;
    else if (mCurrentSpeed < mMinSpeed)
        mCurrentSpeed = mMinSpeed;
    // A step closes a sixtieth of the gap, so the ramp flattens out: from 1 with a maximum of 4
    // the next speed is 1.05. The maximum also wins when the minimum is set above it.
    float gap = mMaxSpeed - mCurrentSpeed;
    if (gap > kSpeedSnap)
        mCurrentSpeed += gap * kAcceleration;
    else
        mCurrentSpeed = mMaxSpeed;
    // With either vector zero there is no angle to measure and the previous alignment stays. A
    // full reversal has a dot of -1, raised to 0.1.
    if (!mVelocity.IsZero() && !mSteering.IsZero()) {
        Vector3 v = mVelocity;
        Vector3 s = mSteering;
        v.Normalize();
        s.Normalize();
        float a = v.Dot(s);
        if (a < kMinAlignment) a = kMinAlignment;
        if (a > kMaxAlignment) a = kMaxAlignment;
        mAlignment = a;
    }
}

bool SeekMover::CalcSeek(boost::shared_ptr<GameObject> object) {
    if (!object) return false;
    SeekMover *theirs = object->GetSeekMover();
    Vector3 point = theirs ? theirs->GetPos() : object->transform.position;
    mSteering = mFlee ? mPosition - point : point - mPosition;
    if (SameObject(mTarget, object)) mSteering.y = 0.0f;
    // Nearer than mMaxSpeed, a seeker keeps the raw offset as its steering, so it asks for no more
    // than the distance left.
    if (mFlee || mSteering.Length() >= mMaxSpeed) {
        mSteering.Normalize();
        CalcSpeed();
        mSteering *= mCurrentSpeed;
    }
    return !mSteering.IsZero();
}

void SeekMover::Tick() {
    if (mPosition == kInvalidVector || mVelocity == kInvalidVector) return;
    GarbageCollectExpiredWeakPointers();
    UpdateWaypoints();
    boost::shared_ptr<GameObject> object = PickSeekTarget();
    if (!object) {
        if (gPlatform) gPlatform->DebugPrint("WARNING: SeekMover::Tick: no target\n");
        return;
    }
    if (!CalcSeek(object)) {
        mCurrentSpeed = mMinSpeed;
        mVelocity = Vector3();
        return;
    }
    // Averaging with the old velocity makes turns gradual: reversing from speed 2 to steering 2 at
    // alignment 0.1 gives (2 - 0.2) * 0.5 = 0.9, still in the old direction.
    mVelocity = (mVelocity + mSteering * mAlignment) * 0.5f;
    mPosition += mVelocity;
}
