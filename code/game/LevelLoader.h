#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "code/game/hooks/CheckpointHooks.h"
#include "code/game/hooks/LoadHooks.h"
#include "code/game/save/PlayerInventory.h"

class FrontEnd;
class Progress;
class Properties;
class World;
struct CheckpointSaveData;
namespace Challenge {
class Challenge;
}

// Loads the levels into the world: whole in one call, or on request once a
// black fade covers the screen, at the start of a tick. It also saves and
// restores checkpoints and ends a level behind its results. It keeps the
// world's level in play and the run's progress up, and works the front end's
// fade, loading screen and menus.
class LevelLoader : public LoadHooks, public CheckpointHooks {
public:
    LevelLoader(World &world, Progress &progress, FrontEnd &frontEnd)
        : world(world), progress(progress), frontEnd(frontEnd) {}

    // Whether the name is a level: a name on the checked level list (the
    // front end, "mainmenu", loads as one but is none).
    static bool IsLevel(const std::string &name);
    void LoadLevel(const std::string &name, const std::string &sky, float checkpoint);
    void StartLevel();

    void DeferLoad(const LevelRequest &request) override;
    void DeferLoadCheckpoint(bool fast);
    // Starts the challenge anew at its level, sky, difficulty and starting
    // checkpoint; nothing for a null challenge.
    void DeferLevelLoadChallenge(const Challenge::Challenge *challenge);
    // Runs the waiting request once its fade covers the screen; true when it ran.
    bool PerformAnyDeferredLevelLoad();

    // Load requests waiting for the fade.
    bool IsLevelLoadPending() const { return levelLoadPending; }
    bool IsChallengeLoadPending() const { return challengeLoadPending; }
    bool IsCheckpointLoadPending() const { return checkpointLoadPending; }
    bool IsChallengeStartPending() const;
    bool IsAnyLoadPending() const { return levelLoadPending || checkpointLoadPending || challengeLoadPending; }
    const std::string &GetDeferredMapName() const { return deferredMapName; }
    const std::string &GetDeferredSkyName() const { return deferredSkyName; }

    void SaveCheckpoint(CheckpointSaveData &data) override;
    std::string SaveFault(const CheckpointSaveData &data) override;
    void LoadCheckpoint(CheckpointSaveData &data) override;
    void PostSkipChunks() override;
    // The level's end: its script's results (with "partime") go to the
    // statistics screen, and the next level's checkpoint is written.
    void UpdateStatsScreen(Properties &bag) override;
    // The game's memory passed its ceiling (its scripts are stopped): the
    // level goes, with a short message on the main menu, and nothing of it
    // is saved. All it made is let go before the menu's scripts run, and the
    // ceiling is looked at afresh. False, said once, when there is nothing
    // to go back to (the main menu's own scripts passed it, or the game
    // still holds more with the level let go): the game must end.
    bool LeaveOverMemoryCeiling();

private:
    void DeferLevelLoad(const LevelRequest &request);
    bool PerformNormalDeferredLevelLoad();
    bool PerformChallengeDeferredLevelLoad();
    bool PerformCheckpointDeferredLevelLoad();
    // Starts the level in play again as it was entered.
    void RestartLevelFromEntry();
    // Loads the front end with every button of its root answering again.
    void BackToMainMenu();
    // The level's script failed as it was read, or its LevelInit or
    // LevelMain did: back to the menu, saying so; the checkpoint stays.
    void LeaveLevelThatFailedToStart(const std::string &name, const char *where);

    World &world;
    Progress &progress;
    FrontEnd &frontEnd;
    bool challengeLoadPending = false;
    bool levelLoadPending = false;
    bool checkpointLoadPending = false;
    std::string deferredMapName;
    std::string deferredSkyName;
    bool savingNextLevelCheckpoint = false;
    // Set while the level in play is left over the memory ceiling: the next
    // load lets go of everything the old level made before its scripts run.
    bool letGoOfEverything = false;
    bool stillOverCeiling = false;
    // How the level in play (levelName, skyName) was entered: a death before
    // it saved a checkpoint of its own starts it again from there, never from
    // a file another level or an earlier run left behind.
    struct LevelEntry {
        std::string difficulty;
        PlayerInventory inventory;
        float checkpoint = 1.0f;
    } levelEntry;
    bool levelHasCheckpoint = false;
    // The carried inventory came from a checkpoint file and is not yet
    // restored to the player.
    bool restoringCheckpoint = false;
    // The pickups counted as taken when the level in play last saved its
    // checkpoint (the file keeps only the counts): a reload of that
    // checkpoint counts each of them once, however often it is taken again.
    struct CheckpointPickups {
        std::string map;
        float checkpoint = 0.0f;
        std::vector<uint64_t> taken;
    } checkpointPickups;
};
