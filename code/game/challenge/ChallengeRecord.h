#pragma once
#include <cstddef>
#include <cstdint>
#include <luabind/object.hpp>
#include <memory>
#include <string>
#include <vector>

#include "code/game/challenge/ChallengeHud.h"

class Properties;

namespace Challenge {

// One challenge as its script table declared it, with whether it was ever
// completed and its last result line. Owned by the challenge manager.
class Challenge {
public:
    Challenge() {}
    Challenge(const Challenge &) = delete;
    Challenge &operator=(const Challenge &) = delete;

    const std::string &GetTitle() const { return title; }
    const std::string &GetDescription() const { return description; }
    const std::string &GetThumbnailMaterial() const { return thumbnailMaterial; }
    const std::string &GetLevel() const { return level; }
    const std::string &GetSkyLevel() const { return skyLevel; }
    const std::string &GetDifficulty() const { return difficulty; }
    const std::string &GetSubtitle() const { return subtitle; }
    int GetCheckpointStart() const { return checkpointStart; }
    int GetCheckpointEnd() const { return checkpointEnd; }
    bool IsComplete() const { return complete; }
    void SetComplete(bool done) { complete = done; }
    // The identity the results file keys the challenge by: the name hash
    // of title, level and difficulty joined.
    uint64_t CalcHash() const;

    // Fills the record from an "AddChallenge" table copied into a bag; a
    // missing or mistyped key keeps its default and is reported.
    void ReadTable(const Properties &table);

    bool complete = false;
    std::string title;
    std::string description;
    std::string thumbnailMaterial;
    std::string level;
    std::string skyLevel;
    std::string difficulty;
    int checkpointStart = 1;
    int checkpointEnd = 0;
    std::string enterLevelFunction;
    luabind::object isChallengeFailedFunction;
    luabind::object isWonAtEndOfLevelFunction;
    ChallengeTargets targets;
    luabind::object makeSubtitleFunction;
    std::string subtitle;
};

typedef std::vector<std::unique_ptr<Challenge> > ChallengeList;

// The most challenges a list holds (Challenges.lua's further AddChallenge
// calls are refused), and so the most records a results file holds.
const size_t kMaxChallenges = 1024;

// The results file: one 76-byte record per challenge (identity, completed,
// subtitle of at most 63 bytes), in the list's order. Written whole to a
// temporary file and renamed over the old one, so a failed write keeps the
// previous results; the failure is reported and answers false.
bool SaveResults(const std::string &path, const ChallengeList &challenges);
// Applies the file to the list by identity (the first match counts); a
// missing file changes nothing and a short tail is ignored. A file of more
// than kMaxChallenges records is damaged: it is set aside (renamed beside
// itself, ".damaged-" and the time) with an "ERROR:" line naming it.
void LoadResults(const std::string &path, ChallengeList &challenges);

}  // namespace Challenge
