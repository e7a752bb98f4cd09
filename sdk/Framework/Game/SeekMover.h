#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <functional>
#include <list>

#include "Math/Vector3.h"

class GameObject;

// Steers a point toward (or away from) a target object, or along waypoint
// objects first, with a speed that ramps from a minimum toward a maximum
// and a velocity that turns smoothly. Speeds are world units per tick. It
// holds its objects weakly and drops those that die.
class SeekMover {
public:
    // What a mover whose target has died takes instead (its owner's choice;
    // the game's monsters take the player).
    typedef std::function<boost::weak_ptr<GameObject>()> FallbackTarget;

    // Marks a mover that has not been placed.
    static const Vector3 kInvalidVector;
    // The share of the gap to the maximum speed closed per step.
    static const float kAcceleration;

    // Without a fallback a mover whose target dies has none until given one.
    explicit SeekMover(FallbackTarget fallback = FallbackTarget());

    void EnableFleeMode() { mFlee = 1; }
    void DisableFleeMode() { mFlee = 0; }

    const Vector3 &GetPos() const { return mPosition; }
    const Vector3 &GetVel() const { return mVelocity; }
    void SetPos(const Vector3 &position) { mPosition = position; }
    void SetVel(const Vector3 &velocity) { mVelocity = velocity; }

    // Negative values are stored as 0.
    void SetMinSpeed(float speed) { mMinSpeed = speed < 0.0f ? 0.0f : speed; }
    void SetMaxSpeed(float speed) { mMaxSpeed = speed < 0.0f ? 0.0f : speed; }
    void SetBoundsRadius(float radius) { mBoundsRadius = radius < 0.0f ? 0.0f : radius; }

    void SetTarget(boost::weak_ptr<GameObject> target) { mTarget = target; }
    boost::shared_ptr<GameObject> GetTarget() const { return mTarget.lock(); }
    void ClearTarget() { mTarget.reset(); }

    // The most waypoints a mover holds: scripts send them one message at a
    // time, and every tick looks at the list.
    static const size_t kMostWaypoints = 256;

    bool HasWaypoints() const { return !mWaypoints.empty(); }
    // False, adding nothing, when the list holds kMostWaypoints already.
    bool AddWaypoint(boost::weak_ptr<GameObject> waypoint);
    // False, adding nothing, also when the list is empty and the object
    // counts as reached already.
    bool AddWaypoint(boost::shared_ptr<GameObject> waypoint);
    void ClearWaypoints() { mWaypoints.clear(); }

    bool IsAtTarget() const;
    bool IsAtWaypoint(boost::shared_ptr<GameObject> waypoint) const;
    // Distance to the object; to the target it is measured level.
    float CalcSeekDistance(boost::shared_ptr<GameObject> object) const;
    float CalcSeekDistance(const Vector3 &point) const;

    // The first waypoint, else the target; empty when that has died.
    boost::shared_ptr<GameObject> PickSeekTarget() const;
    // Whether there is anywhere to go.
    bool CalcSeek(boost::shared_ptr<GameObject> object);
    void CalcSpeed();
    void UpdateWaypoints();
    void GarbageCollectExpiredWeakPointers();
    // Obstacle avoidance is not part of the steering.
    bool CalcAvoid(Vector3 &avoid) {
        avoid = Vector3();
        return false;
    }

    void Tick();

    float GetMinSpeed() const { return mMinSpeed; }
    float GetMaxSpeed() const { return mMaxSpeed; }
    float GetCurrentSpeed() const { return mCurrentSpeed; }
    float GetAlignment() const { return mAlignment; }
    float GetBoundsRadius() const { return mBoundsRadius; }
    const Vector3 &GetSteering() const { return mSteering; }
    bool IsFleeing() const { return mFlee != 0; }
    size_t WaypointCount() const { return mWaypoints.size(); }

    // Set directly by the owner (the monsters store their melee range here).
    float targetRadius;

private:
    int mFlee;
    float mMinSpeed;
    float mMaxSpeed;
    float mCurrentSpeed;
    float mAlignment;
    float mBoundsRadius;
    Vector3 mPosition;
    Vector3 mVelocity;
    Vector3 mSteering;
    boost::weak_ptr<GameObject> mTarget;
    FallbackTarget mFallback;
    std::list<boost::weak_ptr<GameObject> > mWaypoints;
};
