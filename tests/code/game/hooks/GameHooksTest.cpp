#include "code/game/hooks/GameHooks.h"

#include <gtest/gtest.h>

#include "code/game/hooks/CheckpointHooks.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/hooks/MenuHooks.h"
#include "code/game/hooks/PlayerDeathHooks.h"
#include "code/game/hooks/ScriptHooks.h"
#include "code/game/hooks/ShotHooks.h"
#include "kit/GameDouble.h"

namespace {

// A game module with the state hooks and the death hooks only.
class TwoHooksGame : public testkit::GameDouble, public GameStateHooks, public PlayerDeathHooks {
public:
    void OnLock() override {}
    void OnUnlock() override {}
    bool IsPaused() const override { return false; }
    std::string GetLevelName() const override { return "level1"; }
    void OnPlayerDied() override {}
    void RestartChallengeEarly() override {}
    void KillEnemiesCheat() override {}
};

// Of the six look-ups, only the state and death hooks answer, as asked.
void ExpectOnly(bool state, bool death) {
    EXPECT_EQ(CurrentGameStateHooks() == nullptr, !state);
    EXPECT_EQ(CurrentPlayerDeathHooks() == nullptr, !death);
    EXPECT_FALSE(CurrentShotHooks());
    EXPECT_FALSE(CurrentCheckpointHooks());
    EXPECT_FALSE(CurrentMenuHooks());
    EXPECT_FALSE(CurrentScriptHooks());
}

}  // namespace

TEST(GameHooks, NoGameModuleAnswersNone) {
    GameInterface *saved = gGame;
    gGame = nullptr;
    ExpectOnly(false, false);
    gGame = saved;
}

TEST(GameHooks, AGameModuleAnswersForTheHooksItImplementsOnly) {
    TwoHooksGame game;
    ASSERT_EQ(gGame, &game);
    ExpectOnly(true, true);
    EXPECT_EQ(CurrentGameStateHooks(), static_cast<GameStateHooks *>(&game));
    EXPECT_EQ(CurrentPlayerDeathHooks(), static_cast<PlayerDeathHooks *>(&game));
}
