#pragma once
#include <boost/weak_ptr.hpp>

#include "Math/Vector2.h"

class GameObject;

// What the rail camera asks of the game it films: where the crosshair
// stands, toward which the view sways, and the player, who hears when a
// look-at has arrived. Handed to the camera when it is made.
class CameraHooks {
public:
    // The crosshair's eased position on the 480 x 320 screen.
    virtual Vector2 GetAimPoint() const = 0;
    // Empty or expired while there is no player.
    virtual boost::weak_ptr<GameObject> GetPlayer() const = 0;

protected:
    ~CameraHooks() {}
};
