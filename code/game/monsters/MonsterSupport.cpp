#include "code/game/monsters/MonsterSupport.h"

#include "Game/GameInterface.h"
#include "Game/GameObject.h"
#include "Game/GameObjectManager.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"

namespace monstersupport {

boost::shared_ptr<GameObject> Player() {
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
    if (kickLight) hit.Set<bool>("kicklight", true);
    player->RecvMessage("TakeDamage", hit);
}

boost::shared_ptr<GameObject> FindNamed(Properties &payload, const char *kind, const std::string &self,
                                        const char *what) {
    std::string sought;
    if (!payload.GetRequired<std::string>("name", sought)) return boost::shared_ptr<GameObject>();
    boost::shared_ptr<GameObject> found = gGame ? gGame->GetObjectManager().Get(sought) : nullptr;
    if (!found) Log(kLogError, "ERROR: %s '%s': Can't find %s '%s'\n", kind, self.c_str(), what, sought.c_str());
    return found;
}

}  // namespace monstersupport
