#pragma once
#include <boost/weak_ptr.hpp>
#include <functional>
#include <memory>
#include <string>

#include "Engine/Event.h"
#include "Engine/Properties.h"
#include "code/game/challenge/ChallengeHooks.h"
#include "code/game/challenge/ChallengeManager.h"
#include "code/game/hooks/PlayerDeathHooks.h"
#include "code/game/save/CountedStats.h"
#include "code/game/save/PlayerInventory.h"

class GameObject;
class UIElement;
class WorldHooks;
class LuaVM;

// What lasts the whole run, across its levels: kept up by the loader.
struct RunState {
    // Empty for a level started without a choice (it plays as cadet).
    std::string difficulty;
    // What the player carries into the next level, a level started again or
    // a checkpoint.
    PlayerInventory carriedInventory;
    // A challenge is to start (again) with the next load.
    bool challengeStartPending = false;
};

// The run's progress: how hard it plays, what the player carries, the
// statistics, the challenges and the player's death, which leads back to a
// checkpoint or to the challenge's start.
class Progress : public ChallengeHooks, public PlayerDeathHooks, public CountedStats {
public:
    // What the end of a death asks for.
    enum class Reload { kNone, kChallengeStart, kCheckpoint };

    // events: the game's events; world: the world in play, with its player;
    // centerPrint: says a line in the middle of the screen, over the fade
    // that ends a challenge.
    Progress(EventHost<Properties> &events, WorldHooks &world, std::function<void(const std::string &)> centerPrint);
    ~Progress() override;

    // Once the game's events are there: the challenges' play data listens
    // to them.
    void ConfigureChallenges();

    RunState &Run() { return run; }
    const RunState &Run() const { return run; }
    void SetDifficulty(const std::string &name) { run.difficulty = name; }
    PlayerInventory &GetCarriedInventory() { return run.carriedInventory; }

    // What the loader tells of the run. The player carries this into the
    // next level, a level started again or a checkpoint; or nothing.
    void Carry(const PlayerInventory &inventory) { run.carriedInventory = inventory; }
    void CarryNothing() { run.carriedInventory.Reset(); }
    // A challenge is to start with the next load: at its difficulty, the
    // player carrying nothing in.
    void PrepareChallengeStart(const std::string &difficulty);
    // No challenge is to start after all (the level it was for is left).
    void ForgetChallengeStart() { run.challengeStartPending = false; }
    // A level comes in: a challenge not about to start is no longer the
    // active one.
    void EnterLevel();
    // The new level's statistics begin anew (once its script state is made).
    void ResetStats() { stats.Reset(); }
    // The challenge's counters for the level's HUD (shown when a challenge
    // starts with it); the start is then no longer pending.
    void ShowChallengeHud(const boost::shared_ptr<UIElement> &info);
    // The statistics at the level's build and its start.
    void LevelBuilt() { stats.OnLevelBuilt(); }
    void LevelStarted() { stats.OnLevelStart(); }
    // The play time counted so far, kept over a load.
    void KeepPlayTime(const StatsTracker &played) { stats.OnUpdateTotalTime(played); }
    // The statistics a checkpoint saved; the pickups taken, when given,
    // those the play counted before it was saved.
    void RestoreStats(const StatsTracker &saved, const std::vector<uint64_t> *taken);

    // ChallengeHooks
    StatsTracker &GetStats() override { return stats; }
    const std::string &GetDifficulty() const override { return run.difficulty; }
    boost::weak_ptr<GameObject> GetPlayer() const override;
    EventHost<Properties> &GetGameEvents() override;

    Challenge::Manager *GetChallengeManager() const { return challengeManager.get(); }
    // ProgressHooks (the statistics' counts are CountedStats'): the
    // selected challenge.
    void ListChallenges(std::vector<const Challenge::Challenge *> &out) const override;
    const Challenge::Challenge *SelectChallenge(int index) override;
    bool IsChallengeActive() const override { return challengeManager && challengeManager->IsActive(); }
    bool IsActiveChallengeWonAtEndOfLevel() override;
    float GetChallengeCheckpointEnd() const override;
    void CompleteActiveChallenge() override;
    void ActiveChallengeEnterLevel(LuaVM &levelScript) override;
    // Ticks the challenge; a failed one fails the player, once.
    void TickChallenge();

    // PlayerDeathHooks
    void OnPlayerDied() override;
    void RestartChallengeEarly() override;

    bool HasPlayerDied() const { return playerDied; }
    // Waits for the dead player's fall and cry; then says what to reload.
    Reload TickDeath();

private:
    EventHost<Properties> &events;
    WorldHooks &world;
    std::function<void(const std::string &)> centerPrint;
    RunState run;
    std::unique_ptr<Challenge::Manager> challengeManager;
    bool playerDied = false;
};
