// The run's progress: difficulty, carried inventory, statistics, challenges
// and the player's death.
#include "code/game/Progress.h"

#include "Engine/UIElement.h"
#include "Game/GameObject.h"
#include "System/SystemModuleSound.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/save/CheckpointSavegame.h"

Progress::Progress(EventHost<Properties> &events, WorldHooks &world,
                   std::function<void(const std::string &)> centerPrint)
    : events(events), world(world), centerPrint(std::move(centerPrint)) {}

Progress::~Progress() {}

void Progress::PrepareChallengeStart(const std::string &difficulty) {
    run.challengeStartPending = true;
    run.difficulty = difficulty;
    run.carriedInventory.Reset();
}

void Progress::EnterLevel() {
    if (!run.challengeStartPending) challengeManager->ClearActiveChallenge();
}

void Progress::ShowChallengeHud(const boost::shared_ptr<UIElement> &info) {
    challengeManager->ConfigureHud(info);
    if (info) info->SetVisible(run.challengeStartPending);
    run.challengeStartPending = false;
}

void Progress::RestoreStats(const StatsTracker &saved, const std::vector<uint64_t> *taken) {
    stats.OnCheckpointLoaded(saved);
    if (taken) stats.pickupsTaken = *taken;
}

void Progress::ConfigureChallenges() { challengeManager.reset(new Challenge::Manager(*this)); }

boost::weak_ptr<GameObject> Progress::GetPlayer() const { return world.GetPlayer(); }

EventHost<Properties> &Progress::GetGameEvents() { return events; }

void Progress::ListChallenges(std::vector<const Challenge::Challenge *> &out) const {
    if (challengeManager) challengeManager->GetChallenges(out);
}

const Challenge::Challenge *Progress::SelectChallenge(int index) {
    if (!challengeManager) return nullptr;
    challengeManager->SetActiveChallengeIndex(index);
    return challengeManager->GetActiveChallenge();
}

bool Progress::IsActiveChallengeWonAtEndOfLevel() {
    return challengeManager && challengeManager->IsActiveChallengeWonAtEndOfLevel();
}

float Progress::GetChallengeCheckpointEnd() const {
    const Challenge::Challenge *active = challengeManager ? challengeManager->GetActiveChallenge() : nullptr;
    return active ? float(active->GetCheckpointEnd()) : -1.0f;
}

void Progress::CompleteActiveChallenge() {
    if (!challengeManager) return;
    challengeManager->CompleteActiveChallengeAndSave();
    challengeManager->ClearActiveChallenge();
}

void Progress::ActiveChallengeEnterLevel(LuaVM &levelScript) {
    if (challengeManager) challengeManager->ActiveChallengeEnterLevel(levelScript);
}

void Progress::TickChallenge() {
    challengeManager->Tick();
    // A restart under way is not failed again.
    if (!run.challengeStartPending && challengeManager->IsActiveChallengeFailed()) RestartChallengeEarly();
}

void Progress::RestartChallengeEarly() {
    run.challengeStartPending = true;
    centerPrint("Challenge Failed");
    // Its end shows the word alone: the counters go with the HUD.
    if (challengeManager) challengeManager->HideHud();
    // The player's death leads, through the death sequence, to the restart.
    if (!world.FailPlayerChallenge()) return;
    challengeManager->FailActiveChallengeAndSave();
}

void Progress::OnPlayerDied() {
    UpdateCheckpointTime(stats);
    playerDied = true;
    // The music fades out under the death cry, before the pause that ends
    // the death would hold it mid-note.
    if (gSound) gSound->StopBackgroundTrack(false);
}

Progress::Reload Progress::TickDeath() {
    // Without a player there is nothing to wait for and nothing to reload.
    const WorldHooks::PlayerDeath death = world.GetPlayerDeath();
    if (death == WorldHooks::PlayerDeath::kNoPlayer) {
        playerDied = false;
        return Reload::kNone;
    }
    if (death != WorldHooks::PlayerDeath::kOver) return Reload::kNone;
    playerDied = false;
    // A challenge plays again from its start; otherwise the last checkpoint.
    return IsChallengeActive() ? Reload::kChallengeStart : Reload::kCheckpoint;
}
