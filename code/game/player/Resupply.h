#pragma once
#include <string>

#include "Engine/GameTimer.h"
#include "Game/GameObject.h"

class Player;

// A supply that comes back while the player is short of it: a fight the ride
// waits for must never leave him with nothing to fight with. Placed where its
// box is to lie ("tx", "ty", "tz"), it lays a box of its kind ("type":
// "bullets", "shells", "cells" or "health"; "amount" and "modelname" as a
// pickup's) whenever the player is short of it and no box of that kind lies
// there (its own, or one the level left at the spot), "delay" seconds after
// he was first seen short. Short: he holds less of that kind than "below"
// and, where "with" names another kind, less of that one than "with_below"
// too (a player with plenty for his other gun is not short of ammunition).
// The level script releases it once the fight is over; a box left lying stays.
class Resupply : public GameObject {
public:
    explicit Resupply(Properties &props);
    ~Resupply() override {}

    void OnFrameTick() override;

    // What the player holds of the kind: for ammunition, what he carries and
    // what his weapons of that kind have loaded.
    static unsigned int Holding(const Player &player, const std::string &kind);

    bool Short(const Player &player) const;
    // A box of its kind lies at its spot: its own, or one the level left.
    bool BoxLies() const;

    std::string kind;
    std::string otherKind;
    unsigned int otherBelow;
    std::string modelName;
    float amount;
    bool hasAmount;
    unsigned int below;
    float delaySeconds;
    GameTimer wait;
    bool waiting;
    // Boxes laid so far, and the name of the last one.
    int laid;
    std::string box;

private:
    void LayBox();
};
