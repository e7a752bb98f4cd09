#pragma once
#include <cstdint>
#include <string>

// What the player carries between levels and into checkpoints: ammunition
// by kind, the magazines of the first three weapon slots, the current
// weapon and the health.
class PlayerInventory {
public:
    PlayerInventory() {}
    void Reset() { *this = PlayerInventory(); }

    // Ammunition kinds "shells" (0), "bullets" (1) and "cells" (2).
    uint32_t shells = 0;
    uint32_t bullets = 0;
    uint32_t cells = 0;
    uint32_t magazines[3] = {0, 0, 0};
    std::string weaponName;
    int32_t health = 0;
    // Set once saved from a player.
    bool valid = false;
};
