/*
 * Passes monsters' sounds and hits on to the game's globals, quietly doing nothing when the sound
 * module or player is absent.
 */
#include "code/game/monsters/MonsterSupport.h"

#include "Game/GameInterface.h"
#include "Game/GameObject.h"
#include "System/SystemModuleSound.h"

namespace monstersupport {

boost::shared_ptr<GameObject> Player() {
    // The locked pointer keeps the player alive while the caller holds it.
    return gGame ? gGame->GetPlayer().lock() : boost::shared_ptr<GameObject>();
}

void PlayAt(const std::string &sound, const Vector3 &at) {
    if (gSound) gSound->PlaySound(sound.c_str(), at);
}

void HurtPlayer(float damage, bool kickLight) {
    boost::shared_ptr<GameObject> player = Player();
    if (!player) return;
    Properties hit;
    hit.Set<float>("damage", damage);
    // Without a kick the key is left out, not sent as false.
    if (kickLight) hit.Set<bool>("kicklight", true);
    player->RecvMessage("TakeDamage", hit);
}

}  // namespace monstersupport
