/*
 * Writes a Blow into a message payload and reads one back, leaving out optional parts so that
 * absent and given stay distinct.
 */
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

Blow ReadBlow(const Properties &payload, float damageWhenMissing, bool damageRequired) {
    Blow blow(damageWhenMissing);
    // blow.damage already holds the fallback, which stays if the key can't be read.
    if (damageRequired)
        payload.GetRequired<float>("damage", blow.damage);
    else
        payload.Get<float>("damage", blow.damage);
    float pain = 1.0f;
    if (payload.Get<float>("painMultiplier", pain)) blow.painMultiplier = pain;
    payload.Get<bool>("isFromExplosion", blow.fromExplosion);
    Properties::const_iterator where;
    // Presence alone decides, so a payload with "kicklight" set to false still reads as a light
    // blow.
    blow.kickLight = payload.Find(Hash("kicklight"), where);
    std::string attacker;
    if (payload.Get<std::string>("attacker", attacker)) blow.attacker = attacker;
    return blow;
}
