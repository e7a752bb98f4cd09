#pragma once
#include <optional>
#include <string>

namespace Challenge {
class Challenge;
}  // namespace Challenge

// A level load, asked of the loader; it runs once a black fade covers the
// screen. The way in says which fields count.
struct LevelRequest {
    enum class Way {
        kLevel,       // a level from its start
        kCheckpoint,  // the saved checkpoint
        kChallenge,   // a challenge anew, at its level and starting checkpoint
    };
    Way way = Way::kLevel;
    // kLevel: empty asks again for the level asked last.
    std::string level;
    // kLevel: another level's sky; empty for the level's own.
    std::string sky;
    // kLevel: none keeps the run's difficulty.
    std::optional<std::string> difficulty;
    // kCheckpoint: the quick fade of a reload after a death.
    bool fast = false;
    // kChallenge: none starts nothing.
    const Challenge::Challenge *challenge = nullptr;

    static LevelRequest Level(const std::string &level, const std::string &sky = std::string()) {
        LevelRequest r;
        r.level = level;
        r.sky = sky;
        return r;
    }
    static LevelRequest Checkpoint(bool fast) {
        LevelRequest r;
        r.way = Way::kCheckpoint;
        r.fast = fast;
        return r;
    }
    static LevelRequest ForChallenge(const Challenge::Challenge *challenge) {
        LevelRequest r;
        r.way = Way::kChallenge;
        r.challenge = challenge;
        return r;
    }
    LevelRequest &At(const std::string &difficultyTag) {
        difficulty = difficultyTag;
        return *this;
    }
};
