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

// Everything a monster kind is, in one row: what its class is built with
// whatever a spawn gives (its pain chance and delay, how it takes a hit, its
// zero rule and its sounds), and the numbers the content spawns it with.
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
    // Makes one of its class from the bag as it stands, as the object factory
    // does for every class, handed this row: its class values come from the
    // row, its content numbers only through the bag (nothing of
    // spawnDefaults is added to it).
    boost::shared_ptr<GameObject> (*build)(Properties &) = nullptr;
    // How likely a hit of multiplier 1 hurts it into its pain state, and for
    // how long (seconds), when a spawn gives no "pain_chance" and
    // "pain_delay".
    float painChance = 0.0f;
    float painDelay = 0.0f;
    MonsterHitRule hitRule;
    WhenZero whenZero;
    Sounds sounds;
    // The content's numbers for the kind (model, sizes, speed, health,
    // damage, ...): the keys the levels' spawn helpers hand every spawn of
    // it (the script command "MonsterKind"), the spawn's own keys over them;
    // with the types a script's values arrive as (numbers as float).
    std::vector<std::pair<std::string, boost::any> > spawnDefaults;
};

// Every kind, in the order they are registered. Each class's header names
// the row of its own name (ZombieKind(), ...); the class is handed its row
// when it is built, so a kind that differs from another only in its numbers
// is one more row of the same class.
const std::vector<const MonsterKindFacts *> &MonsterKinds();
// The kind of that class, or null.
const MonsterKindFacts *FindMonsterKind(const std::string &className);
