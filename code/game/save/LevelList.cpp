/*
 * Finds levels by scanning kLevelList for an exact name, and the next one by its place.
 */
#include "code/game/save/LevelList.h"

const LevelInfo *FindLevel(const std::string &name) {
    for (const LevelInfo &level : kLevelList)
        if (name == level.name) return &level;
    return nullptr;
}

const LevelInfo *NextLevel(const std::string &name) {
    const LevelInfo *level = FindLevel(name);
    if (!level || level->bonus) return nullptr;
    // The pointer difference is the index: level8 gives 7, so next is 8 and the answer null.
    const int next = int(level - kLevelList) + 1;
    return next < kCampaignLevelCount ? &CampaignLevel(next) : nullptr;
}

bool IsLastCampaignLevel(const std::string &name) { return name == CampaignLevel(kCampaignLevelCount - 1).name; }
