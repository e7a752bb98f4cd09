#pragma once
#include <boost/shared_ptr.hpp>
#include <string>

#include "Game/GameObjectManager.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "code/game/hooks/GameHooks.h"

// What a weapon's shot needs of the world beyond the engine's interface: a
// trace from a point of the screen into the world and a particle effect
// thrown along the shot (its statistics are the run's: ProgressHooks). The
// game module's world implements it; weapons find it through gGame.
class ShotHooks {
public:
    virtual ~ShotHooks() {}
    // True when the ray through the screen point hit an object; info then
    // holds it. direction, when given, receives the ray's direction.
    virtual bool DoTraceLineFromScreenPoint(const Vector2 &point, GameObjectManager::GetFirstObjectTouchingLineInfo &info,
                                            Vector3 *direction = nullptr) = 0;
    virtual boost::shared_ptr<GameObject> SpawnParticleEmitterWithVelocity(const std::string &name,
                                                                           const Vector3 &position,
                                                                           const Vector3 &velocity) = 0;
};
