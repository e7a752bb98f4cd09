#pragma once
#include <boost/shared_ptr.hpp>
#include <string>

#include "Math/Vector3.h"

class GameObject;

// Small services the monster classes share.
namespace monstersupport {

// The player as the game holds him; empty while there is none.
boost::shared_ptr<GameObject> Player();

// One sound at a fixed place.
void PlayAt(const std::string &sound, const Vector3 &at);

// Sends the player a hit of this size; a light one also kicks his view.
// Nothing is sent without a player.
void HurtPlayer(float damage, bool kickLight);

}  // namespace monstersupport
