#pragma once
#include <boost/shared_ptr.hpp>
#include <luabind/object.hpp>
#include <memory>
#include <vector>

#include "Engine/LuaVM.h"
#include "Engine/Properties.h"
#include "code/game/challenge/AggregatePlayData.h"
#include "code/game/challenge/ChallengeHud.h"
#include "code/game/challenge/ChallengeRecord.h"
#include "code/game/challenge/ChallengeScoring.h"

class ChallengeHooks;
class UIElement;

namespace Challenge {

// The challenge mode's centre: a script state of its own running
// "Challenges" once, the records it declares, the challenge selected for
// play and whether it is being played, its scoring, HUD and play data, the
// play-info table the challenge functions read, and the results file.
class Manager {
public:
    explicit Manager(ChallengeHooks &game);
    ~Manager();
    Manager(const Manager &) = delete;
    Manager &operator=(const Manager &) = delete;

    // Runs "Challenges" once per run; nothing when challenges exist.
    void ConfigureChallenges();
    bool IsConfigured() const { return !challenges.empty(); }
    int GetNumTotal() const { return int(challenges.size()); }
    void GetChallenges(std::vector<const Challenge *> &out) const;

    void SetActiveChallengeIndex(int index);
    const Challenge *GetActiveChallenge() const { return activeChallenge; }
    bool IsActive() const { return activeChallenge != nullptr; }
    void ClearActiveChallenge();
    void ConfigureHud(boost::shared_ptr<UIElement> element);
    // Takes the running challenge's counters off the screen (its end).
    void HideHud();
    void ActiveChallengeEnterLevel(LuaVM &levelScript);
    void Tick();
    bool IsActiveChallengeFailed();
    bool IsActiveChallengeWonAtEndOfLevel();
    void FailActiveChallengeAndSave();
    void CompleteActiveChallengeAndSave();
    void UpdatePlayInfoTable();
    void UpdatePlayInfoTableAtEnterLevel();
    void UpdateActiveChallengeSubtitle();

    void Save() const;
    void Load();

    // "AddChallenge" of the script's "challenge".
    void LUA_AddChallenge(const luabind::object &table);

    std::unique_ptr<LuaVM> luaVM;
    Scoring scoring;
    Challenge *activeChallenge = nullptr;
    ChallengeList challenges;
    std::unique_ptr<Hud> hud;
    std::unique_ptr<AggregatePlayData> playData;
    luabind::object playInfoTable;
    Properties scratchProperties;
    bool challengeRunning = false;

private:
    void EndPlay(bool completed);
    ChallengeHooks &mGame;
    // An AddChallenge past the caps has been reported.
    bool addRefused = false;
};

}  // namespace Challenge
