#include "code/game/objects/Blow.h"

Properties TakeDamagePayload(const Blow &blow) {
    Properties payload;
    payload.Set<float>("damage", blow.damage);
    if (blow.painMultiplier) payload.Set<float>("painMultiplier", *blow.painMultiplier);
    if (blow.fromExplosion) payload.Set<bool>("isFromExplosion", true);
    if (blow.kickLight) payload.Set<bool>("kicklight", true);
    if (blow.attacker) payload.Set<std::string>("attacker", *blow.attacker);
    return payload;
}
