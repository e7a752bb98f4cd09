#pragma once
#include <boost/shared_ptr.hpp>
#include <string>

#include "Game/GameObject.h"
#include "Math/Vector3.h"

// A model with a collision sphere that can be shot to pieces. When its
// health is used up it plays its break sound, may leave a secret item, may
// explode onto everything with health in reach and is replaced by a broken
// AmbientModel playing "dobreak". An explosive one set off by another
// explosion waits 15 of its own ticks, so chains go off one after another.
class BreakableObject : public GameObject {
public:
    // Ticks an explosive set off by another explosion waits before it breaks.
    static const int kChainDelayTicks = 15;
    // Set true in the item a breakable leaves: the breakable already counted
    // it among the level's secrets when it was built.
    static const char *const kItemFromBreakableKey;

    explicit BreakableObject(Properties &props);
    ~BreakableObject() override {}

    void OnDraw() override;
    void OnDrawDebug() override;
    void OnFrameTick() override;
    bool HasHealth() const override { return true; }
    int GetHealth() const override { return health; }
    void PlayHitEffect(const Vector3 &point, bool headShot) override;
    bool IsTouchingLine(CollisionInfo &info, const Vector3 &start, const Vector3 &dir, float &t1,
                        float &t2) const override;
    bool IsTouchingSphere(const Vector3 &centre, float r, Vector3 &point) const override;

    void MSG_TakeDamage(Properties &payload);

    // Straight above the position, whatever the rotation and scale.
    Vector3 SphereCentre() const;

    int health;
    float height;
    float radius;
    std::string breakSound;
    bool doesExplode;
    float explosionRadius;
    float explosionDamage;
    bool breakPending;
    int breakDelayTicks;

private:
    void OnDestruction();
    void DoSpawnItem();
    void DoExplosion();
    void SpawnBrokenVersion();
    void AddSpawnedObjectToVisManager(const boost::shared_ptr<GameObject> &object);
    void StartHitEffect(const char *key, const Vector3 &point);
    // Position, scale and rotation keys of a spawned object's bag.
    void SetTransformKeys(Properties &bag, const Vector3 &at) const;
};
