#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the player carries between levels and into checkpoints: ammunition
// by kind, the magazines of the three weapon slots, the current weapon, the
// weapons held and the health. Its 160-byte form lies unchanged inside the
// checkpoint file: the weapons held follow the current weapon's name in its
// field, each ended by a zero byte (a record without them reads as none).
class PlayerInventory {
public:
    static constexpr size_t kRecordSize = 160;
    // The name field; a name read back keeps at most one byte less.
    static constexpr size_t kNameField = 128;

    PlayerInventory() {}
    void Reset() { *this = PlayerInventory(); }

    // The file form: little-endian, the name cut to 127 bytes, every unused
    // byte 0.
    void Encode(unsigned char *out) const;
    // Reads the file form. A valid byte other than 0 or 1 is damage: the
    // record is cleared, reported, and false answered. A negative magazine
    // reads as 0.
    bool Decode(const unsigned char *in);

    // Ammunition kinds "shells" (0), "bullets" (1) and "cells" (2).
    uint32_t shells = 0;
    uint32_t bullets = 0;
    uint32_t cells = 0;
    int32_t magazines[3] = {0, 0, 0};
    std::string weaponName;
    // Every weapon held, by name, in slot order; as many as fit in the name
    // field after the current weapon's name (empty: not known).
    std::vector<std::string> weaponsHeld;
    int32_t health = 0;
    // Set once saved from a player (SaveInventory).
    bool valid = false;
};
