#include "code/game/hooks/GameHooks.h"

#include <gtest/gtest.h>

#include "code/game/hooks/CheckpointHooks.h"
#include "code/game/hooks/LoadHooks.h"
#include "code/game/hooks/ProgressHooks.h"
#include "code/game/hooks/ScreenHooks.h"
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
};

// Of the look-ups, only the state and death hooks answer, as asked.
void ExpectOnly(bool state, bool death) {
    EXPECT_EQ(CurrentGameStateHooks() == nullptr, !state);
    EXPECT_EQ(CurrentPlayerDeathHooks() == nullptr, !death);
    EXPECT_FALSE(CurrentShotHooks());
    EXPECT_FALSE(CurrentCheckpointHooks());
    EXPECT_FALSE(CurrentMenuHooks());
    EXPECT_FALSE(CurrentScriptHooks());
    EXPECT_FALSE(CurrentScreenHooks());
    EXPECT_FALSE(CurrentProgressHooks());
    EXPECT_FALSE(CurrentLoadHooks());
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

namespace {

class OtherStateHooks : public GameStateHooks {
public:
    void OnLock() override {}
    void OnUnlock() override {}
    bool IsPaused() const override { return true; }
    std::string GetLevelName() const override { return "level2"; }
};

}  // namespace

// A module that registers its owners answers through them only: what it
// registered none for is not found on the module itself; other modules, and
// the module once it clears its owners, answer for themselves again.
TEST(GameHooks, ARegisteredModuleAnswersThroughItsOwners) {
    TwoHooksGame game;
    OtherStateHooks state;
    GameHookOwners owners;
    owners.state = &state;
    RegisterGameHookOwners(&game, owners);
    EXPECT_EQ(CurrentGameStateHooks(), static_cast<GameStateHooks *>(&state));
    EXPECT_FALSE(CurrentPlayerDeathHooks());
    {
        TwoHooksGame other;
        EXPECT_EQ(gGame, &other);
        EXPECT_EQ(CurrentGameStateHooks(), static_cast<GameStateHooks *>(&other));
    }
    RegisterGameHookOwners(nullptr, GameHookOwners());
    EXPECT_EQ(CurrentGameStateHooks(), static_cast<GameStateHooks *>(&game));
    EXPECT_EQ(CurrentPlayerDeathHooks(), static_cast<PlayerDeathHooks *>(&game));
}
