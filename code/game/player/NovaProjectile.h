#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>
#include <vector>

#include "Game/GameObject.h"
#include "Math/Vector3.h"

// The Nova's shot: an invisible ball that flies straight at a constant
// velocity, wears a particle effect, and damages every object with health
// that its sphere touches, each once, until it is out of range. It passes
// through what it hits.
class NovaProjectile : public GameObject {
public:
    explicit NovaProjectile(Properties &props);
    ~NovaProjectile() override;

    // Its look is its effect.
    void OnDraw() override {}
    void OnDrawDebug() override;
    void OnFrameTick() override;

    // An object that has gone since it was damaged never matches.
    bool HasObjectBeenDamaged(const boost::shared_ptr<GameObject> &object) const;

    std::vector<boost::weak_ptr<GameObject> > damagedObjects;
    float radius;
    Vector3 velocity;
    Vector3 startPos;
    float maxDistanceSq;
    float damage;
    bool effectSpawned;
    std::string effectName;

private:
    void SpawnEffect();
    void DamageTouching();
};
