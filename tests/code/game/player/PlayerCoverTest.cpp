#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Application.h"
#include "Engine/InputEvent.h"
#include "code/game/player/PlayerDamageKit.h"

using namespace playertest;

namespace {

// Camera ticks until the running dodge has ended; false if it never does.
bool RunOutDodge(TolvaneCamera &camera, int &ticks) {
    for (ticks = 1; ticks <= 30; ++ticks) {
        camera.Tick();
        if (camera.GetDodgeEffectFrac() == 1.0f) return true;
    }
    return false;
}

// One fireball lands as the next is thrown: the offer ends for a tick, then
// is open again. The sign that began to fade comes back from where it was,
// its words with it, rather than fade away over an open dodge.
TEST_F(PlayerDamageTest, AnOfferOpenAgainWhileTheSignFadesBringsItBack) {
    boost::shared_ptr<MessageLogWidget> symbol = MakeLogWidget("warning_01");
    boost::shared_ptr<MessageLogWidget> text = MakeLogWidget("Text_dodge_cover_warning_01");
    MakeWidget("PlayerMain")->AddChild(symbol);
    Properties hud;
    hud.Set("ui", "PlayerMain");
    boost::shared_ptr<Player> player = SpawnPlayer(hud);
    symbol->visible = false;
    Properties none;
    player->RecvMessage("ShowDodge", none);
    game->Tick(6);
    player->RecvMessage("HideDodge", none);
    game->Tick(2);
    const float faded = symbol->color[3];
    EXPECT_LT(faded, 1.0f);
    EXPECT_GT(faded, 0.0f);
    player->RecvMessage("ShowDodge", none);
    game->Tick();
    EXPECT_EQ(text->log, (Lines{"SetText:WARNING_DODGE", "SetText:WARNING_DODGE"}));
    // (The symbol's own fade ticks before the player looks: one step of its
    // tenth of a second.)
    EXPECT_GE(symbol->color[3], faded - 0.34f);
    EXPECT_GT(symbol->color[3], 0.0f);
    for (int tick = 0; tick < 30; ++tick) {
        SCOPED_TRACE(tick);
        ASSERT_TRUE(symbol->visible);
        EXPECT_TRUE(text->visible);
        EXPECT_EQ(text->color[3], 1.0f);
        game->Tick();
    }
    EXPECT_EQ(symbol->color[3], 1.0f);
}

TEST_F(PlayerDamageTest, OfferCountsStopAtZeroAndTheDodgePromptLastsUntilEveryOfferIsHidden) {
    boost::shared_ptr<MessageLogWidget> symbol = MakeLogWidget("warning_01");
    boost::shared_ptr<MessageLogWidget> text = MakeLogWidget("Text_dodge_cover_warning_01");
    // The symbol fades as part of the HUD tree, which the player ticks.
    MakeWidget("PlayerMain")->AddChild(symbol);
    Properties hud;
    hud.Set("ui", "PlayerMain");
    boost::shared_ptr<Player> player = SpawnPlayer(hud);
    symbol->visible = false;
    Properties none;
    // Two fireballs in flight.
    player->RecvMessage("ShowDodge", none);
    player->RecvMessage("ShowDodge", none);
    EXPECT_EQ(player->dodgeOfferCount, 2);
    game->Tick();
    player->RecvMessage("HideDodge", none);
    game->Tick();
    EXPECT_EQ(text->log, Lines{"SetText:WARNING_DODGE"});
    EXPECT_EQ(symbol->log, Lines{"FadeIn:0.1"});
    // The fade-in ends.
    game->Tick(3);
    player->RecvMessage("HideDodge", none);
    player->RecvMessage("HideDodge", none);
    EXPECT_EQ(player->dodgeOfferCount, 0);
    // The prompt goes with the dodge button, which dims with the last offer
    // (the key does nothing any more): the symbol fades out as quickly as it
    // came, its words with it, still saying what was open but at once down
    // from full strength, then three times the symbol's opacity up to that,
    // at least half while the symbol shows a fifth (a symbol without words
    // tells a player nothing), and readable (half or more) for no more than
    // a tenth of a second.
    const float closedWords = 0.6f;
    int readableTicks = 0;
    for (int tick = 0; tick < 30; ++tick) {
        SCOPED_TRACE(tick);
        game->Tick();
        EXPECT_EQ(text->visible, symbol->visible);
        if (!text->visible) continue;
        EXPECT_NEAR(text->color[3], std::min(closedWords, 3.0f * symbol->color[3]), 0.2f);
        EXPECT_LE(text->color[3], closedWords);
        if (symbol->color[3] >= 0.2f) {
            EXPECT_GE(text->color[3], 0.5f);
        }
        if (text->color[3] >= 0.5f) ++readableTicks;
    }
    EXPECT_LE(readableTicks, 3) << "ticks the words of an ended offer stayed readable";
    EXPECT_EQ(text->log, Lines{"SetText:WARNING_DODGE"});
    EXPECT_EQ(symbol->log, (Lines{"FadeIn:0.1", "FadeOut:0.1"}));
    EXPECT_FALSE(text->visible);

    player->RecvMessage("HideCover", none);
    player->RecvMessage("ShowCover", none);
    EXPECT_EQ(player->coverOfferCount, 1);
    player->RecvMessage("HideCover", none);
    player->RecvMessage("HideCover", none);
    EXPECT_EQ(player->coverOfferCount, 0);
}

TEST_F(PlayerDamageTest, DeathANewStartAndAnotherScreenClearEveryPrompt) {
    const char *const names[] = {"warning_01", "Text_dodge_cover_warning_01", "pui_button_shake", "PlayerMessages",
                                 "CheckpointMessage"};
    std::vector<boost::shared_ptr<MessageLogWidget> > widgets;
    for (const char *name : names) widgets.push_back(MakeLogWidget(name));
    MakeWidget("PlayerMain");
    MakeWidget("StatsScreen");
    boost::shared_ptr<MessageLogWidget> symbol = widgets[0], text = widgets[1];
    Properties hud;
    hud.Set("ui", "PlayerMain");
    // Every prompt and message up, as in the middle of a fight.
    auto raise = [&](Player &player) {
        player.RecvMessage("ShowDodge");
        game->Tick();
        for (const auto &w : widgets) w->visible = true;
        EXPECT_EQ(text->log.back(), "SetText:WARNING_DODGE");
    };
    // The warning's text box stays, empty; the others go.
    auto cleared = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(text->log.back(), "SetText:");
        for (const auto &w : widgets)
            if (w != text) {
                EXPECT_FALSE(w->visible) << w->name;
            }
    };

    boost::shared_ptr<Player> player = SpawnPlayer(hud);
    raise(*player);
    Hit(*player, 1000.0f);
    cleared("death");
    // The offer outlives the death, but the dead are shown no prompt.
    game->Tick(3);
    cleared("after death");

    // A checkpoint reload keeps the level's widgets as they were left.
    game->objects.Release(player);
    player = SpawnPlayer(hud);
    text->log.push_back("SetText:WARNING_DODGE");
    for (const auto &w : widgets) w->visible = true;
    Properties level;
    SendGameEvent("EnterLevel", level);
    cleared("new start");

    // The results screen takes over the HUD: the prompts leave with it.
    raise(*player);
    Properties results;
    results.Set("ui", "StatsScreen");
    player->RecvMessage("SetUI", results);
    cleared("results");
}

TEST_F(PlayerDamageTest, ThePromptNamesTheOpenActionCoverFirst) {
    boost::shared_ptr<MessageLogWidget> text = MakeLogWidget("Text_dodge_cover_warning_01");
    boost::shared_ptr<Player> player = SpawnPlayer();
    // The grabber stands: a grab lasts no longer than it.
    SpawnSink("zombie1");
    Properties none;
    player->RecvMessage("ShowDodge", none);
    player->RecvMessage("ShowCover", none);
    game->Tick();
    SendSystemEvent("Evade");
    Camera().Tick();
    game->Tick();
    player->RecvMessage("HideCover", none);
    game->Tick();
    player->RecvMessage("HideDodge", none);
    player->constrictorName = "zombie1";
    game->Tick();
    player->constrictorName.clear();
    game->Tick();
    // The symbol is missing: only the text follows.
    EXPECT_EQ(text->log, (Lines{"SetText:WARNING_COVER", "SetText:WARNING_UNCOVER", "SetText:WARNING_DODGE",
                                "SetText:WARNING_SHAKE", "SetText:"}));
}

// Held by a grabber, breaking free is the one open answer: its prompt is
// the one shown whatever else is offered, the evade button is dimmed and
// does nothing, and the offers come back once the player is free.
TEST_F(PlayerDamageTest, AGrabShutsTheOtherOffersUntilThePlayerBreaksFree) {
    boost::shared_ptr<MessageLogWidget> text = MakeLogWidget("Text_dodge_cover_warning_01");
    boost::shared_ptr<UIElement> evade = MakeWidget("pui_button_evade_01");
    boost::shared_ptr<Player> player = SpawnPlayer();
    SpawnSink("zombie1");
    Properties none;
    for (const char *offer : {"ShowDodge", "ShowCover"}) {
        SCOPED_TRACE(offer);
        text->log.clear();
        Properties grab;
        grab.Set("constrictor", "zombie1");
        player->RecvMessage("Constricted", grab);
        player->RecvMessage(offer, none);
        game->Tick();
        EXPECT_EQ(text->log, Lines{"SetText:WARNING_SHAKE"});
        EXPECT_TRUE(evade->dimmed);
        SendSystemEvent("Evade");
        EXPECT_FALSE(Camera().IsInCover());
        EXPECT_EQ(Camera().GetDodgeEffectFrac(), 1.0f);

        gApplication->OSEvent(EV_Shake());
        game->Tick();
        EXPECT_EQ(text->log.back(), std::string("SetText:") +
                                        (std::string(offer) == "ShowDodge" ? "WARNING_DODGE" : "WARNING_COVER"));
        EXPECT_FALSE(evade->dimmed);
        player->RecvMessage(std::string(offer) == "ShowDodge" ? "HideDodge" : "HideCover", none);
        game->Tick();
    }
}

TEST_F(PlayerDamageTest, EvadeTakesCoverBeforeADodgeAndKeepsTheNovaUsable) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<Weapon> gun = Give(*player, WeaponBag("machinegun"));
    Properties novaBag = WeaponBag("nova");
    novaBag.Set("is_nova", true);
    boost::shared_ptr<Weapon> nova = Give(*player, novaBag);
    ASSERT_TRUE(gun && nova);
    ASSERT_TRUE(nova->isNova);
    Properties none;
    player->RecvMessage("ShowDodge", none);
    player->RecvMessage("ShowCover", none);

    SendSystemEvent("Evade");
    EXPECT_TRUE(Camera().IsInCover());
    EXPECT_EQ(Camera().GetDodgeEffectFrac(), 1.0f);
    EXPECT_FALSE(gun->shootingEnabled);
    EXPECT_TRUE(nova->shootingEnabled);
    EXPECT_EQ(sound->Count("Player/Dodge"), 0);

    // Out again, and the weapons with it.
    SendSystemEvent("Evade");
    EXPECT_LT(Camera().coverRate, 0.0f);
    EXPECT_TRUE(gun->shootingEnabled);
    for (int tick = 0; tick < 16; ++tick) Camera().Tick();
    EXPECT_FALSE(Camera().IsInCover());

    // Leaving cover by message: out, whatever the count.
    SendSystemEvent("Evade");
    player->RecvMessage("HideCover", none);
    EXPECT_EQ(player->coverOfferCount, 0);
    EXPECT_LT(Camera().coverRate, 0.0f);
    EXPECT_TRUE(gun->shootingEnabled);
}

TEST_F(PlayerDamageTest, ADodgeRunsTwentyTicksAndIgnoresEvadeMeanwhile) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    SendSystemEvent("Evade");  // nothing offered
    EXPECT_EQ(Camera().GetDodgeEffectFrac(), 1.0f);
    Properties none;
    player->RecvMessage("ShowDodge", none);

    SendSystemEvent("Evade");
    EXPECT_EQ(Camera().GetDodgeEffectFrac(), 0.0f);
    EXPECT_EQ(sound->Count("Player/Dodge"), 1);
    Camera().Tick();
    SendSystemEvent("Evade");
    EXPECT_EQ(sound->Count("Player/Dodge"), 1);
    int ticks = 0;
    ASSERT_TRUE(RunOutDodge(Camera(), ticks));
    EXPECT_GE(ticks, 19);
    EXPECT_LE(ticks, 21);
    SendSystemEvent("Evade");
    EXPECT_EQ(sound->Count("Player/Dodge"), 2);
}

// The key answers the dodge button as the player last saw it: lit, a press
// steps aside though its fireball went later in that tick; dimmed, nothing.
TEST_F(PlayerDamageTest, APressOnTheLitButtonDodgesThoughItsOfferEndedSinceItWasShown) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    Properties none;
    player->RecvMessage("ShowDodge", none);
    game->Tick();
    // The fireball bursts after the player's tick: the button was shown lit.
    player->RecvMessage("HideDodge", none);
    EXPECT_EQ(player->dodgeOfferCount, 0);
    SendSystemEvent("Evade");
    EXPECT_EQ(Camera().GetDodgeEffectFrac(), 0.0f);
    EXPECT_EQ(sound->Count("Player/Dodge"), 1);
    int ticks = 0;
    ASSERT_TRUE(RunOutDodge(Camera(), ticks));
    // Lit a tick past its last offer (a press is taken after the frame it
    // was made on), then shown dimmed: the key does nothing.
    game->Tick(2);
    SendSystemEvent("Evade");
    EXPECT_EQ(Camera().GetDodgeEffectFrac(), 1.0f);
    EXPECT_EQ(sound->Count("Player/Dodge"), 1);
}

TEST_F(PlayerDamageTest, SpheresTouchThePlayerOutsideCoverAndTheDodgesMiddle) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    player->transform.position = Vector3(0, 0, 0);
    struct Row {
        float dodge;
        float cover;
        float radius;  // the centre lies 10 away
        bool touching;
        float dodgeAfter;
    } rows[] = {
        {1.0f, 0.0f, 11.0f, true, 1.0f},
        {1.0f, 0.0f, 10.0f, false, 1.0f},  // radius equal to the distance
        {0.03f, 0.0f, 11.0f, true, 1.1f},  // the dodge's edge: hit, and the dodge ends
        {0.97f, 0.0f, 9.0f, false, 0.97f},
        {0.5f, 0.0f, 11.0f, false, 0.5f},
        {1.0f, 0.5f, 11.0f, false, 1.0f},
    };
    for (const Row &row : rows) {
        Camera().dodgeFrac = row.dodge;
        Camera().coverFrac = row.cover;
        Vector3 point(7, 7, 7);
        EXPECT_EQ(player->IsTouchingSphere(Vector3(0, 10, 0), row.radius, point), row.touching)
            << row.dodge << " " << row.cover << " " << row.radius;
        EXPECT_EQ(Camera().GetDodgeEffectFrac(), row.dodgeAfter);
        EXPECT_EQ(point.x, 7.0f);  // the contact point is not written
    }
    Camera().dodgeFrac = 1.0f;
    Camera().coverFrac = 0.0f;
    player->dead = 1;
    Vector3 point;
    EXPECT_FALSE(player->IsTouchingSphere(Vector3(0, 0, 0), 5.0f, point));
}

TEST_F(PlayerDamageTest, AGrabHoldsUntilAShakeWhichHurtsTheGrabberEvenWhilePaused) {
    boost::shared_ptr<UIElement> shake = MakeWidget("pui_button_shake");
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<Weapon> gun = Give(*player, WeaponBag("machinegun"));
    boost::shared_ptr<DamageSink> zombie = SpawnSink("zombie1");
    shake->visible = false;

    Properties grab;
    grab.Set("constrictor", "zombie1");
    player->RecvMessage("Constricted", grab);
    EXPECT_EQ(player->constrictorName, "zombie1");
    EXPECT_TRUE(shake->visible);
    EXPECT_FALSE(gun->shootingEnabled);
    EXPECT_GT(Camera().constrictedRate, 0.0f);
    EXPECT_EQ(constricted.payloads.size(), 1u);
    bool already = false;
    EXPECT_FALSE(grab.Get<bool>("AlreadyConstricted", already));
    EXPECT_NE(Printed().find("Player::MSG_Constricted: Message from 'zombie1'\n"
                             "Player::MSG_Constricted: Constricted by 'zombie1'!\n"),
              std::string::npos)
        << Printed();

    // A second grabber is told; the first keeps hold.
    capture->Clear();
    Properties second;
    second.Set("constrictor", "zombie2");
    player->RecvMessage("Constricted", second);
    EXPECT_TRUE(second.Get<bool>("AlreadyConstricted", already));
    EXPECT_TRUE(already);
    EXPECT_EQ(player->constrictorName, "zombie1");
    EXPECT_NE(Printed().find("Player::MSG_Constricted: Sorry, already constricted by 'zombie1'\n"), std::string::npos);
    EXPECT_EQ(constricted.payloads.size(), 1u);
    // Even a grab that names nobody is told.
    Properties nameless;
    player->RecvMessage("Constricted", nameless);
    EXPECT_TRUE(nameless.Get<bool>("AlreadyConstricted", already));

    // Leaving cover during the grab gives the weapons back.
    Properties none;
    player->RecvMessage("HideCover", none);
    EXPECT_TRUE(gun->shootingEnabled);

    // One shake, while the game is paused.
    capture->Clear();
    game->paused = true;
    gApplication->OSEvent(EV_Shake());
    EXPECT_TRUE(player->constrictorName.empty());
    EXPECT_FALSE(shake->visible);
    EXPECT_EQ(zombie->received, std::vector<float>{1.0f});
    EXPECT_EQ(sound->Count("Player/Constriction/Break"), 1);
    EXPECT_LT(Camera().constrictedRate, 0.0f);
    EXPECT_NE(Printed().find("Player::OnShake: Clearing constriction from 'zombie1'\n"), std::string::npos);

    // Free: a shake does nothing and says nothing.
    capture->Clear();
    gApplication->OSEvent(EV_Shake());
    EXPECT_EQ(Printed(), "");
    EXPECT_EQ(zombie->received.size(), 1u);
}

// Breaking free: the grab's hold on the view and the guns ends first, with
// the break's sound; then the grabber is hit; only then is the player free
// and the shake button gone.
TEST_F(PlayerDamageTest, BreakingFreeGivesTheGunsBackBeforeTheGrabberIsHit) {
    boost::shared_ptr<UIElement> shake = MakeWidget("pui_button_shake");
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<Weapon> gun = Give(*player, WeaponBag("machinegun"));
    boost::shared_ptr<DamageSink> zombie = SpawnSink("zombie1");
    Properties grab;
    grab.Set("constrictor", "zombie1");
    player->RecvMessage("Constricted", grab);
    ASSERT_FALSE(gun->shootingEnabled);
    ASSERT_GT(Camera().constrictedRate, 0.0f);

    struct AsHit {
        bool gunEnabled = false, viewLetGo = false, stillHeld = false, buttonShown = false;
        int breakSounds = 0;
    } asHit;
    zombie->onHit = [&] {
        asHit.gunEnabled = gun->shootingEnabled;
        asHit.viewLetGo = Camera().constrictedRate < 0.0f;
        asHit.breakSounds = sound->Count("Player/Constriction/Break");
        asHit.stillHeld = player->constrictorName == "zombie1";
        asHit.buttonShown = shake->visible;
    };
    gApplication->OSEvent(EV_Shake());
    ASSERT_EQ(zombie->received, std::vector<float>{1.0f});
    EXPECT_TRUE(asHit.gunEnabled);
    EXPECT_TRUE(asHit.viewLetGo);
    EXPECT_EQ(asHit.breakSounds, 1);
    EXPECT_TRUE(asHit.stillHeld);
    EXPECT_TRUE(asHit.buttonShown);
    EXPECT_TRUE(player->constrictorName.empty());
    EXPECT_FALSE(shake->visible);
}

// However its grabber goes (taken away by a script, killed, hidden, or the
// level ends under it), the grab goes with it on the next tick: the player
// free, his guns and his view his own, the shake button and prompt gone.
// While the grabber stands, the grab holds.
TEST_F(PlayerDamageTest, AGrabEndsWhenItsGrabberGoesHoweverItGoes) {
    boost::shared_ptr<UIElement> shake = MakeWidget("pui_button_shake");
    boost::shared_ptr<MessageLogWidget> symbol = MakeLogWidget("warning_01");
    boost::shared_ptr<MessageLogWidget> text = MakeLogWidget("Text_dodge_cover_warning_01");
    MakeWidget("PlayerMain")->AddChild(symbol);
    Properties hud;
    hud.Set("ui", "PlayerMain");
    boost::shared_ptr<Player> player = SpawnPlayer(hud);
    boost::shared_ptr<Weapon> gun = Give(*player, WeaponBag("machinegun"));
    struct Way {
        const char *name;
        std::function<void(DamageSink &)> go;
    };
    const Way ways[] = {
        {"released", [](DamageSink &grabber) { grabber.ReleaseFromManager(); }},
        {"killed", [](DamageSink &grabber) { grabber.health = 0; }},
        {"hidden", [](DamageSink &grabber) { grabber.DisableDraw(); }},
        {"level over", [this](DamageSink &) { hooks->levelOver = true; }},
    };
    int n = 0;
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        const std::string name = "grabber" + std::to_string(++n);
        boost::shared_ptr<DamageSink> grabber = SpawnSink(name);
        grabber->health = 20;
        Properties grab;
        grab.Set("constrictor", name);
        player->RecvMessage("Constricted", grab);
        game->Tick(3);
        ASSERT_EQ(player->constrictorName, name);
        ASSERT_TRUE(shake->visible);
        ASSERT_FALSE(gun->shootingEnabled);
        ASSERT_EQ(text->log.back(), "SetText:WARNING_SHAKE");
        symbol->log.clear();

        way.go(*grabber);
        game->Tick();
        EXPECT_TRUE(player->constrictorName.empty());
        EXPECT_FALSE(shake->visible);
        EXPECT_TRUE(gun->shootingEnabled);
        EXPECT_LT(Camera().constrictedRate, 0.0f);
        EXPECT_EQ(player->shownWarning, 0);
        EXPECT_EQ(symbol->log, Lines{"FadeOut:0.1"});
        EXPECT_TRUE(grabber->received.empty());
        EXPECT_EQ(sound->Count("Player/Constriction/Break"), 0);
    }
}

// A grabber that lets go frees the player as a shake would, without the
// shake's blow to it; only the one that holds him can.
TEST_F(PlayerDamageTest, TheGrabberThatHoldsThePlayerCanLetHimGo) {
    boost::shared_ptr<UIElement> shake = MakeWidget("pui_button_shake");
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<Weapon> gun = Give(*player, WeaponBag("machinegun"));
    boost::shared_ptr<DamageSink> zombie = SpawnSink("zombie1");
    Properties grab;
    grab.Set("constrictor", "zombie1");
    player->RecvMessage("Constricted", grab);
    ASSERT_EQ(player->constrictorName, "zombie1");

    Properties other;
    other.Set("constrictor", "zombie2");
    player->RecvMessage("LetGo", other);
    EXPECT_EQ(player->constrictorName, "zombie1");
    EXPECT_FALSE(gun->shootingEnabled);

    Properties letGo;
    letGo.Set("constrictor", "zombie1");
    player->RecvMessage("LetGo", letGo);
    EXPECT_TRUE(player->constrictorName.empty());
    EXPECT_TRUE(gun->shootingEnabled);
    EXPECT_FALSE(shake->visible);
    EXPECT_LT(Camera().constrictedRate, 0.0f);
    EXPECT_TRUE(zombie->received.empty());
    EXPECT_EQ(sound->Count("Player/Constriction/Break"), 0);
    // Free, he can be grabbed again.
    player->RecvMessage("Constricted", grab);
    EXPECT_EQ(player->constrictorName, "zombie1");
}

TEST_F(PlayerDamageTest, AGrabberThatHasGoneIsLetGoAndTheDeadCannotBeGrabbed) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    Properties grab;
    grab.Set("constrictor", "ghost");
    player->RecvMessage("Constricted", grab);
    EXPECT_EQ(player->constrictorName, "ghost");
    gApplication->OSEvent(EV_Shake());
    EXPECT_TRUE(player->constrictorName.empty());

    // Without a name a free player is not grabbed.
    capture->Clear();
    Properties nameless;
    player->RecvMessage("Constricted", nameless);
    EXPECT_TRUE(player->constrictorName.empty());
    EXPECT_NE(Printed().find("ERROR: Missing required property 'constrictor'"), std::string::npos);

    player->Die();
    capture->Clear();
    player->RecvMessage("Constricted", grab);
    bool already = false;
    EXPECT_FALSE(grab.Get<bool>("AlreadyConstricted", already));
    EXPECT_TRUE(player->constrictorName.empty());
    player->constrictorName = "ghost";
    gApplication->OSEvent(EV_Shake());
    EXPECT_EQ(player->constrictorName, "ghost");
    EXPECT_EQ(Printed(), "");
}

}  // namespace
