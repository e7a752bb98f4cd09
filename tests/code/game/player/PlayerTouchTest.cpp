// The player's touches in a running level: every gate keeps touches away
// from the HUD.
#include <gtest/gtest.h>

#include "code/game/player/Player.h"
#include "code/game/ui/FrontEndKit.h"

namespace {

using frontend::FrontEndTest;

// The HUD's fire button under the screen's centre.
const char *const kTouchLevel =
    "function LevelInit()\n"
    "  CacheCommonWidgets({})\n"
    "  game:CacheUI({ classname = 'UIElement', name = 'Under', x = 200, y = 120, w = 80, h = 80,\n"
    "                 pressevent = 'OnClickPlayerMain_FireStart', event = 'OnClickPlayerMain_FireEnd' })\n"
    "  game:CacheUI({ classname = 'UIElement', name = 'PlayerMain', x = 0, y = 0, w = 480, h = 320,\n"
    "                 children = { { name = 'Under' } } })\n"
    "end\n"
    "function LevelMain()\n"
    "  game:Spawn({ classname = 'Player', name = 'player1', ui = 'PlayerMain' })\n"
    "  game:CachePlayerPointer()\n"
    "end\n";

// Counts presses of fire as they arrive on the system event bus. It has to be made after the
// player, since it takes the event over from whoever listened before.
class FireCounter : public EventClient<SystemEventData> {
public:
    FireCounter() {
        // Taken over from the player: only the count matters here.
        gSystemEvents->AddEvent("FireWeaponStart");
        Subscribe(gSystemEvents, "FireWeaponStart", fastdelegate::MakeDelegate(this, &FireCounter::OnFire));
    }
    void OnFire(SystemEventData &) { ++fires; }
    int fires = 0;
};

class PlayerTouchTest : public FrontEndTest {
protected:
    // The base sets up the files and the game, so it comes first, and the level text must be added
    // before the loader asks for it. The player exists only once the level has started.
    void SetUp() override {
        FrontEndTest::SetUp();
        files.Add("level9.lua", kTouchLevel);
        game->GetLoader().LoadLevel("level9", "", 1.0f);
        game->GetLoader().StartLevel();
        // The rail camera takes its place; the pickup stands at its base height.
        Ticks(1);
        player = boost::dynamic_pointer_cast<Player>(game->GetPlayer().lock());
        ASSERT_TRUE(player);
    }
    void TearDown() override {
        // The test's own reference goes before the base takes the game down, so the player is not
        // kept alive past it.
        player.reset();
        FrontEndTest::TearDown();
    }
    // Sends one touch at (240, 160), the middle of the button, which spans 200 to 280 across and
    // 120 to 200 down. The player's handlers are called directly, so its own gates decide whether
    // the touch goes further.
    void Finger(int phase) {
        std::vector<ClickData> clicks{ClickData(Vector2(240, 160), phase)};
        if (phase == kTouchPhaseBegan)
            player->OnClickStart(EV_ClickStart{clicks});
        else if (phase == kTouchPhaseEnded)
            player->OnClickEnd(EV_ClickEnd{clicks});
        else
            player->OnClickUpdate(EV_ClickUpdate{clicks});
    }

    boost::shared_ptr<Player> player;
};

TEST_F(PlayerTouchTest, EveryGateKeepsTouchesFromTheHud) {
    const struct {
        const char *gate;
        std::function<void(TolvaneGame &, Player &, bool)> set;
    } gates[] = {
        {"dead", [](TolvaneGame &, Player &p, bool on) { p.dead = on; }},
        {"input off", [](TolvaneGame &, Player &p, bool on) { p.inputEnabled = !on; }},
        {"letterbox", [](TolvaneGame &g, Player &, bool on) { g.GetFrontEnd().GetLetterBox().Enable(on); }},
        {"paused", [](TolvaneGame &g, Player &, bool on) { g.GetFrontEnd().Pause(on); }},
    };
    FireCounter counter;
    // Each gate is closed alone and opened again before the next, so a blocked touch is the work
    // of the gate named in the trace. A new gate added to the table must undo itself when set to
    // false.
    for (const auto &g : gates) {
        SCOPED_TRACE(g.gate);
        g.set(*game, *player, true);
        EXPECT_FALSE(player->ShouldTestInput());
        Finger(kTouchPhaseBegan);
        Finger(kTouchPhaseEnded);
        EXPECT_EQ(counter.fires, 0);
        g.set(*game, *player, false);
        EXPECT_TRUE(player->ShouldTestInput());
    }
    // With every gate open the same touch fires.
    Finger(kTouchPhaseBegan);
    // This also backs the zeros above: it shows that the touch does hit the button and that the
    // counter does hear it.
    EXPECT_EQ(counter.fires, 1);
}

}  // namespace
