#pragma once
#include <string>

#include "code/game/hooks/GameHooks.h"

struct CheckpointSaveData;

// What the checkpoint steps need of the game module: its level loader
// implements it; they find it through gGame.
class CheckpointHooks {
public:
    virtual ~CheckpointHooks() {}
    // Fills the record from the level in play (or for the next level at its end).
    virtual void SaveCheckpoint(CheckpointSaveData &data) = 0;
    // Why the record just filled must not be written (what a read of it would
    // set aside); empty when it may be.
    virtual std::string SaveFault(const CheckpointSaveData &) { return std::string(); }
    // Reloads the record's level and restores the saved state.
    virtual void LoadCheckpoint(CheckpointSaveData &data) = 0;
};
