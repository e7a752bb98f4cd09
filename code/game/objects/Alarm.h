#pragma once
#include <string>

#include "Engine/GameTimer.h"
#include "Game/GameObject.h"

// Calls a level-script function every "secs" seconds of game time, "count"
// times, then leaves the level. A count of 0 or less rings for ever.
class Alarm : public GameObject {
public:
    explicit Alarm(Properties &props);
    ~Alarm() override {}

    void OnFrameTick() override;

    GameTimer countdown;
    int count;
    std::string funcName;
};
