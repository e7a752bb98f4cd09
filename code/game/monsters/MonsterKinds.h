#pragma once
#include <boost/any.hpp>
#include <string>
#include <utility>
#include <vector>

#include "Game/GameObject.h"
#include "Engine/Properties.h"

// How a kind takes its hits. The order of the pain draw is part of a kind's
// play, since every draw moves the shared random sequence on.
struct MonsterHitRule {
    // A "TakeDamage" without "damage" costs this much.
    float damageWhenMissing = 1.0f;
    // ... after an error line.
    bool damageRequired = true;
    // The pain chance is drawn on every hit that takes health, or only when
    // the state and the pain timer would let a pain follow.
    bool drawsPainOnEveryHit = false;
    // In its sight animation only an explosion kills it.
    bool sparedInSight = false;
};

// Everything a monster kind is by itself, in one row: the numbers its class
// starts from and the keys every spawn of it gets unless the spawn gives
// its own.
struct MonsterKindFacts {
    // A speed, eye height, body height or body radius that is exactly 0
    // after the keys are read takes these instead.
    struct WhenZero {
        float speed = 0.0f;
        float eye = 0.0f;
        float height = 0.0f;
        float radius = 0.0f;
    };
    // Its sound events; empty ones are never played.
    struct Sounds {
        std::string sight;
        std::string pain;
        std::string death;
        std::string attack;
        std::string shoot;
        std::string step;
        std::string stepOnFlesh;
        std::string idle;
    };

    // The class a spawn table names.
    std::string className;
    // Makes a spawn of the kind, its defaults first put in the bag.
    boost::shared_ptr<GameObject> (*create)(Properties &) = nullptr;
    // Makes one from the bag as it stands.
    boost::shared_ptr<GameObject> (*build)(Properties &) = nullptr;
    // How likely a hit of multiplier 1 hurts it into its pain state, and for
    // how long (seconds); a spawn's "pain_chance" and "pain_delay" win.
    float painChance = 0.0f;
    float painDelay = 0.0f;
    MonsterHitRule hitRule;
    WhenZero whenZero;
    Sounds sounds;
    // The keys a spawn table of the kind is given where it has none, with
    // the types a script's values arrive as (numbers as float).
    std::vector<std::pair<std::string, boost::any> > spawnDefaults;
};

// Every kind, in the order they are registered. Each kind's header names
// its own row (ZombieKind(), ...).
const std::vector<const MonsterKindFacts *> &MonsterKinds();
// The kind of that class, or null.
const MonsterKindFacts *FindMonsterKind(const std::string &className);

// Gives the bag every default of the kind that it lacks; the keys it has
// stay as they are. Returns the bag.
Properties &WithKindDefaults(Properties &bag, const MonsterKindFacts &kind);
