#pragma once
#include <string>

struct CheckpointSaveData;

// Why a checkpoint cannot be where a play of its level stood, judged before
// anything loads: its level on the list, the level's sky, a difficulty of the
// game's, a checkpoint number the level has, counts no play can pass, and a
// rail position on the level's rail (as its map counts the frames). Empty
// when it can be; otherwise the reason, its file's texts made printable.
std::string CheckpointFault(const CheckpointSaveData &data);
// The same, with the last frame of the level's rail given (the level in
// play knows its own; no map is read).
std::string CheckpointFault(const CheckpointSaveData &data, float lastRailFrame);
