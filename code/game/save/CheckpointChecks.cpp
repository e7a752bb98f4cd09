// The checks a checkpoint file passes before its level loads.
#include "code/game/save/CheckpointChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "System/SystemModuleFile.h"
#include "code/game/level/LevelList.h"
#include "code/game/save/CheckpointSavegame.h"
#include "xo/xoFileSystem.h"

namespace {

// A level started without a choice of difficulty (the start-up's level, a
// test's) has none and plays as cadet; its checkpoints keep none.
bool IsDifficultyTag(const std::string &tag) {
    return tag.empty() || tag == "cadet" || tag == "trooper" || tag == "veteran" || tag == "elite";
}

// A text from a file, fit for a printed line.
std::string Shown(const std::string &text) { return vesk::PrintableText(text.data(), text.size(), 64); }

// The most items or secrets a level's count can reach: a world holds no
// more things than that.
const uint32_t kMostCounted = 8192;

// Why a checkpoint cannot be where any play of its level stood, judged by
// the list before anything loads; empty when it can be.
std::string FaultBeforeLoad(const CheckpointSaveData &data) {
    const LevelListRow *level = FindLevel(data.mapName);
    if (!level) return "names '" + Shown(data.mapName) + "', which is not a level on the list";
    if (!data.skyName.empty() && data.skyName != level->sky)
        return "names the sky '" + Shown(data.skyName) + "', which is not " + level->name + "'s";
    if (!IsDifficultyTag(data.difficulty))
        return "names the difficulty '" + Shown(data.difficulty) + "', which is none of the game's";
    const float number = data.checkpointNumber;
    if (!(number >= 1.0f && number <= float(level->checkpoints)) || number != std::floor(number))
        return "holds the checkpoint number " + std::to_string(number) + "; " + level->name + " has 1 to " +
               std::to_string(level->checkpoints);
    const StatsTracker &s = data.stats;
    if (s.itemsTaken > s.itemsTotal || s.secretsTaken > s.secretsTotal || s.shotsHit > s.shotsFired)
        return "counts more items, secrets or hits than there were";
    // No world holds more things than the scripts' cap lets them make.
    if (s.itemsTotal > kMostCounted || s.secretsTotal > kMostCounted)
        return "counts more items or secrets than a level can hold";
    return std::string();
}

// The last frame of the level's rail, as its map's first field counts the
// frames; -1 when the map says none (a damaged map fails its own load).
float LastRailFrame(const std::string &level) {
    LoadedFile map(level + ".map");
    if (!map.Found() || map.Size() < 4) return -1.0f;
    const unsigned char *b = map.Data();
    const uint32_t frames = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return frames >= 1 && frames <= 65535 ? float(frames) - 1.0f : -1.0f;
}

}  // namespace

std::string CheckpointFault(const CheckpointSaveData &data) {
    const std::string fault = FaultBeforeLoad(data);
    if (!fault.empty()) return fault;
    return CheckpointFault(data, LastRailFrame(data.mapName));
}

std::string CheckpointFault(const CheckpointSaveData &data, float lastRailFrame) {
    const std::string fault = FaultBeforeLoad(data);
    if (!fault.empty()) return fault;
    const float last = std::max(0.0f, lastRailFrame);
    if (!(data.railPosition >= 0.0f && data.railPosition <= last))
        return "holds the rail position " + std::to_string(data.railPosition) + ", off its level's rail (0 to " +
               std::to_string(last) + ")";
    return std::string();
}
