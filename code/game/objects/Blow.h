#pragma once
#include <boost/optional.hpp>
#include <string>

#include "Engine/Properties.h"

// A hit on anything with health: what the message "TakeDamage" carries.
// Every sender builds it here, so the keys a receiver (and a script that
// listens to the player's "PlayerTookDamage") reads are written once.
struct Blow {
    explicit Blow(float damage) : damage(damage) {}

    float damage;
    // Left out unless given; a monster then takes it as 1.
    boost::optional<float> painMultiplier;
    // An explosion's blow kills a monster even in its sight animation.
    bool fromExplosion = false;
    // A light blow kicks the player's view only a little.
    bool kickLight = false;
    // Who struck it, by name (a nameless one too); left out unless given.
    boost::optional<std::string> attacker;

    Blow &Pain(float multiplier) {
        painMultiplier = multiplier;
        return *this;
    }
    Blow &FromExplosion() {
        fromExplosion = true;
        return *this;
    }
    Blow &KickLight(bool light = true) {
        kickLight = light;
        return *this;
    }
    Blow &By(const std::string &name) {
        attacker = name;
        return *this;
    }
};

// The "TakeDamage" payload: "damage", and "painMultiplier",
// "isFromExplosion" (true), "kicklight" (true: its presence is what counts)
// and "attacker" only where the blow has them.
Properties TakeDamagePayload(const Blow &blow);
// The blow a "TakeDamage" payload carries, as every receiver reads it: a
// payload without a number for "damage" (a script's may lack it) gives
// damageWhenMissing, after the missing property's error line where the
// receiver requires it; a key of another type counts as missing.
Blow ReadBlow(const Properties &payload, float damageWhenMissing, bool damageRequired = false);
