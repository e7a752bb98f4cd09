#pragma once
#include <boost/weak_ptr.hpp>
#include <string>
#include <vector>

#include "Engine/GameTimer.h"
#include "Game/GameObject.h"

class Player;

// A supply that comes back while the player is short of it: a fight the ride
// waits for must never leave him with nothing to fight with. Placed where its
// box is to lie ("tx", "ty", "tz"), it lays a box ("amount" and "modelname" as
// a pickup's) whenever the player is short and no box of its kind lies there
// (its own, or one the level left at the spot), "delay" seconds after he was
// first seen short.
//
// "type" names what it lays: "health", or ammunition ("bullets", "shells",
// "cells"), one kind or several apart by spaces. Ammunition is judged by the
// guns he holds: he is short when no gun he holds has enough (loaded and
// carried, below the mark of its kind: "below" for the supply's own kinds,
// "bullets_below", "shells_below", "cells_below" for the others; a kind
// without a mark has enough while it can fire at all), and the box is of the
// first of its kinds that a gun he holds fires (a gun in the Nova's slot
// fires bullets or cells). None is laid for a gun he does not hold. First
// aid: while his health is below "below".
//
// Idle it costs a few steps a tick: it looks at the player and its own box,
// never at the rest of the world; a box the level left is looked for only
// when one would be laid. The level script releases it once the fight is
// over; a box left lying stays.
class Resupply : public GameObject {
public:
    explicit Resupply(Properties &props);
    ~Resupply() override {}

    void OnFrameTick() override;

    // What the player holds of the kind: for ammunition, what he carries and
    // what his weapons of that kind have loaded.
    static unsigned int Holding(const Player &player, const std::string &kind);

    bool Short(const Player &player) const;
    // The kind of box it would lay for the player now (empty: none of its
    // kinds is of use to him).
    std::string KindFor(const Player &player) const;
    // A box of its kind lies at its spot: its own, or one the level left.
    bool BoxLies() const;

    // Its kinds, in order, and what it is named by ("bullets cells").
    std::vector<std::string> kinds;
    std::string kind;
    std::string modelName;
    float amount;
    bool hasAmount;
    unsigned int below;
    // The marks of the ammunition kinds it does not lay (0: none given).
    unsigned int otherBelow[3];
    float delaySeconds;
    GameTimer wait;
    bool waiting;
    // Boxes laid so far, and the name of the last one.
    int laid;
    std::string box;

private:
    bool OwnBoxLies() const;
    bool LevelBoxLies() const;
    unsigned int MarkOf(const std::string &ammoKind) const;
    void LayBox(const std::string &what);

    boost::weak_ptr<GameObject> mBox;
    bool mSaidUnlaid = false;
};
