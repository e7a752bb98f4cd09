// The shipped levels played headless, with a look into the game between
// loop passes: each level ends its set-up once started, the player's
// inventory carries on to the next level and back from a checkpoint,
// weapons change with their raise, every weapon leads back to the others,
// the messages keep clear of the prompts, and no text of the HUD covers a
// button or another text.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/pointer_cast.hpp>
#include <functional>
#include <string>
#include <vector>

#include "Engine/UIElement.h"
#include "Engine/UITextBox.h"
#include "System/SystemModulePlatform.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/LevelList.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/Settings.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/LevelPlay.h"

namespace {

using testkit::StartWhenLoaded;
using testkit::ThePlayer;

// Gives an empty string when there is no player or no weapon in hand, so an expected name simply
// fails to match and nothing is dereferenced.
std::string InHand(TolvaneGame &game) {
    Player *player = ThePlayer(game);
    return player && player->GetCurrentWeapon() ? player->GetCurrentWeapon()->name : std::string();
}

// What the player holds, the shotgun's magazine too.
struct Held : testkit::Held {
    // Stays -1 when no player was there to ask, so a Held that was never filled cannot equal one
    // with a real magazine count.
    int shotgunMagazine = -1;
    bool operator==(const Held &o) const {
        return testkit::Held::operator==(o) && shotgunMagazine == o.shotgunMagazine;
    }
};
// gtest prints a failed comparison through this. The cast to the base picks the kit's operator;
// without it the call would choose this one again and never end.
std::ostream &operator<<(std::ostream &out, const Held &h) {
    return out << static_cast<const testkit::Held &>(h) << " shotgun magazine " << h.shotgunMagazine;
}
// Wraps the kit's function of the same name: the qualified call fills the base part through the
// cast, and the shotgun's count is added here. Weapon index 1 is the shotgun, in Equip below as
// well.
Held Holding(TolvaneGame &game) {
    Held held;
    static_cast<testkit::Held &>(held) = testkit::Holding(game);
    if (Player *player = ThePlayer(game)) held.shotgunMagazine = player->GetWeaponMagazineCount(1);
    return held;
}
// Puts the shotgun in hand with the given stock.
void Equip(TolvaneGame &game, const Held &held) {
    // The kit's Equip sees only the base part of held, so the magazine needs its own call. That
    // comes last, and its count has to be zero or more: the default of -1 would turn into a huge
    // unsigned number.
    testkit::Equip(game, held);
    if (Player *player = ThePlayer(game)) player->SetWeaponMagazineCount(1, unsigned(held.shotgunMagazine));
}

TEST(ShippedLevelsTest, EveryLevelEndsItsSetUpOnceStarted) {
    for (const char *level : {"level1", "level2", "level3"}) {
        SCOPED_TRACE(level);
        // Each flag starts at the value that fails its check, startedInSetUp at true for that
        // reason, so a probe that never reaches its pass cannot let the test succeed.
        bool loadedInSetUp = false, startedInSetUp = true, started = false;
        testkit::PlayProbed(level, 60, [&](int pass, TolvaneGame &game) {
            // The two looks stand on either side of the start: at pass 35 the level is loaded and
            // still in set-up, by pass 55 it runs unpaused with a player and the set-up flag is
            // down.
            if (pass == 35) loadedInSetUp = game.GetFrontEnd().GetLevelName() == level && game.GetWorld().InPlay().levelSetupInProgress;
            if (pass == 55) {
                started = game.GetFrontEnd().GetLevelName() == level && !game.GetFrontEnd().IsPaused() && ThePlayer(game);
                startedInSetUp = game.GetWorld().InPlay().levelSetupInProgress;
            }
        });
        EXPECT_TRUE(loadedInSetUp);
        EXPECT_TRUE(started);
        EXPECT_FALSE(startedInSetUp);
    }
}

TEST(ShippedLevelsTest, TheNextLevelKeepsTheAmmunitionAndTheWeaponInHand) {
    // In order: weapon, shells, bullets, and then the shotgun's magazine. 37 shells and 123
    // bullets lie above the floor of 12 and 100 that a level sets, so raising to the floor cannot
    // alter them.
    const Held carried{{"shotgun", 37, 123}, 5};
    Held before, after;
    // Starts at Ready, so the later check for Raise passes only if the probe really read the
    // weapon just after the change.
    Weapon::WeaponState shotgunState = Weapon::Ready;
    std::string afterLevel;
    testkit::PlayProbed("level1", 170, [&](int pass, TolvaneGame &game) {
        if (pass == 50) {
            Equip(game, carried);
            // Play has begun: the change shows the raise.
            if (Player *player = ThePlayer(game))
                if (player->GetCurrentWeapon()) shotgunState = player->GetCurrentWeapon()->state;
        }
        // Twenty passes after the change of weapon the stock is read again, before the load is
        // requested, so that this reading still belongs to level1.
        if (pass == 70) {
            before = Holding(game);
            game.GetLoader().DeferLoad(LevelRequest::Level("level2").At("cadet"));
        }
        // Asked on every pass, because the request above is deferred and the test names no pass at
        // which level2 will be loaded.
        StartWhenLoaded(game, "level2");
        if (pass == 165) {
            afterLevel = game.GetFrontEnd().GetLevelName();
            after = Holding(game);
        }
    });
    EXPECT_EQ(shotgunState, Weapon::Raise);
    // Checked apart from the final reading, so that a failure tells a stock that never took hold
    // in level1 from one lost on the way to level2.
    EXPECT_EQ(before, carried);
    EXPECT_EQ(afterLevel, "level2");
    EXPECT_EQ(after, carried);
}

TEST(ShippedLevelsTest, ACheckpointReloadRestoresTheStoredInventory) {
    // Both reserves lie above the floor of 12 shells and 100 bullets, so the reload has to bring
    // back exactly these numbers.
    const Held stored{{"shotgun", 33, 150}, 6};
    Held reloaded;
    bool reloadedLevel = false;
    testkit::PlayProbed("level1", 150, [&](int pass, TolvaneGame &game) {
        if (pass == 50) {
            Equip(game, stored);
            ::SaveCheckpoint();
        }
        // After saving, weapon, reserves and magazine are all changed. A reload that did nothing
        // would leave the minigun with 2 shells and 7 bullets and fail the comparison.
        if (pass == 55) Equip(game, Held{{"minigun", 2, 7}, 1});
        if (pass == 60) game.GetLoader().DeferLoadCheckpoint(true);
        // The level keeps its name across the reload, so the name alone cannot tell when to start.
        // The start waits until the checkpoint load is no longer pending and the front end is
        // paused.
        if (pass > 60 && game.GetLoader().IsCheckpointLoadPending() == false && game.GetFrontEnd().IsPaused())
            StartWhenLoaded(game, "level1");
        if (pass == 145) {
            reloadedLevel = game.GetFrontEnd().GetLevelName() == "level1" && !game.GetWorld().InPlay().levelSetupInProgress;
            reloaded = Holding(game);
        }
    });
    EXPECT_TRUE(reloadedLevel);
    EXPECT_EQ(reloaded, stored);
}

// A checkpoint saved with little or nothing left to shoot comes back with
// at least the floor every level sets (12 shells, 100 bullets); what lies
// above it stays as it was, and so do the magazines.
TEST(ShippedLevelsTest, ACheckpointReloadRaisesTheAmmunitionToTheFloor) {
    // What is saved and what must come back. In the second case 3 shells rise to 12 while 250
    // bullets stay; in the third 40 shells stay and 60 bullets rise to 100.
    struct Case {
        Held stored, reloaded;
    } cases[] = {{{{"minigun", 0, 0}, 0}, {{"minigun", 12, 100}, 0}},
                 {{{"shotgun", 3, 250}, 2}, {{"shotgun", 12, 250}, 2}},
                 {{{"shotgun", 40, 60}, 1}, {{"shotgun", 40, 100}, 1}}};
    std::vector<Held> reloaded;
    testkit::PlayProbed("level1", 60 + 80 * 3, [&](int pass, TolvaneGame &game) {
        // Three rounds of 80 passes each, beginning at pass 50. Pass 135, for example, gives step
        // 1 and at 5, which is where the second case asks for its reload.
        const int step = (pass - 50) / 80, at = (pass - 50) % 80;
        // Before pass 50 the division would still give step 0, with a negative remainder. From
        // pass 290 on step is 3, which would index past the cases.
        if (pass < 50 || step >= 3) return;
        if (at == 0) {
            // The result of the round before is read first, since the Equip that follows
            // overwrites it.
            if (step > 0) reloaded.push_back(Holding(game));
            Equip(game, cases[step].stored);
            ::SaveCheckpoint();
        }
        if (at == 5) game.GetLoader().DeferLoadCheckpoint(true);
        if (at > 5) StartWhenLoaded(game, "level1");
        // No later round is there to collect the third result, so it is taken on the last pass of
        // its own round, pass 289.
        if (step == 2 && at == 79) reloaded.push_back(Holding(game));
    });
    // Has to stop the test here, as the loop below indexes the vector up to 2.
    ASSERT_EQ(reloaded.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(reloaded[i], cases[i].reloaded) << i;
}

TEST(ShippedLevelsTest, TheNovaLeadsBackToTheOtherWeaponsAndReloadsWhenEmpty) {
    std::string given, changedTo;
    bool novaButtonShown = false;
    int magazineBefore = -1, magazineAfter = -1;
    testkit::PlayProbed("level1", 150, [&](int pass, TolvaneGame &game) {
        Player *player = ThePlayer(game);
        // The player taps the gun lying on the floor.
        if (pass == 50) game.GetObjectManager().Release(game.GetObjectManager().Get("nova_pickup"));
        // Twenty passes are left for the nova to arrive in hand. Whatever weapon is held is the
        // one emptied here; its name is kept in given and checked at the end.
        if (pass == 70 && player && player->GetCurrentWeapon()) {
            given = InHand(game);
            Weapon *nova = player->GetCurrentWeapon();
            novaButtonShown = nova->interfaceWidget && nova->interfaceWidget->visible;
            // Fired empty, with cells in reserve: Reload fills it.
            nova->magazineCount = 0;
            // The reserve of 20 cells is more than the 16 expected in the magazine, so the reload
            // is not cut short by a lack of cells.
            player->SetAmmoCountForType(Cells, 20);
            // Read back before the reload, so that the 16 found later must have come from
            // reloading and not from a magazine that was never emptied.
            magazineBefore = nova->magazineCount;
            SystemEventData none;
            player->OnReloadWeapon(none);
        }
        // The fifty passes in between give the reload time to finish before the magazine is read
        // and the weapon changed.
        if (pass == 120 && player && player->GetCurrentWeapon()) {
            magazineAfter = player->GetCurrentWeapon()->magazineCount;
            player->RecvMessage("CycleWeapon");
            // Read straight after the message in the same pass, so the weapon in hand must already
            // have changed when RecvMessage returns.
            changedTo = InHand(game);
        }
    });
    EXPECT_EQ(given, "nova");
    EXPECT_TRUE(novaButtonShown);
    EXPECT_EQ(magazineBefore, 0);
    EXPECT_EQ(magazineAfter, 16);
    EXPECT_EQ(changedTo, "shotgun");
}

TEST(ShippedLevelsTest, NoMessageLandsOnAPrompt) {
    struct Box {
        std::string name;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Tells a widget the level lacks from one with an empty box: a missing one would otherwise
        // stay at zero and could pass as lying clear of everything.
        bool found = false;
    };
    std::vector<Box> prompts, messages;
    testkit::PlayProbed("level1", 50, [&](int pass, TolvaneGame &game) {
        if (pass != 45) return;
        auto box = [&](const char *name) {
            Box b;
            b.name = name;
            boost::shared_ptr<UIElement> widget;
            if (game.resources.GetResource(name, widget)) {
                b.found = true;
                b.x0 = widget->boundsMin.x, b.y0 = widget->boundsMin.y;
                b.x1 = widget->boundsMax.x, b.y1 = widget->boundsMax.y;
            }
            return b;
        };
        for (const char *name : {"warning_01", "Text_dodge_cover_warning_01", "pui_button_shake"})
            prompts.push_back(box(name));
        for (const char *name : {"PlayerMessages", "CheckpointMessage", "CenterPrint"}) messages.push_back(box(name));
    });
    // Catches a probe that never got to pass 45. Both lists would then be empty and the loops
    // below would check nothing.
    ASSERT_EQ(prompts.size(), 3u);
    for (const Box &m : messages) {
        ASSERT_TRUE(m.found) << m.name;
        for (const Box &p : prompts) {
            ASSERT_TRUE(p.found) << p.name;
            // Clear on one side is enough, and shared edges are allowed: a message ending at y 40
            // and a prompt starting at y 40 count as apart here, though not in Apart below.
            const bool apart = m.x1 <= p.x0 || p.x1 <= m.x0 || m.y1 <= p.y0 || p.y1 <= m.y0;
            EXPECT_TRUE(apart) << m.name << " lies on " << p.name;
        }
    }
}

// A rectangle on the 480 x 320 screen.
struct Rect {
    std::string name;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::ostream &operator<<(std::ostream &out, const Rect &r) {
    return out << r.name << " (" << r.x0 << ", " << r.y0 << ")-(" << r.x1 << ", " << r.y1 << ")";
}
// Not even touching.
bool Apart(const Rect &a, const Rect &b) { return a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0; }

// What a text box draws for each of its texts (already localised), all of
// them taken together: the cells of its glyphs where the box stands. The
// box is left showing its last text.
bool DrawnText(TolvaneGame &game, const std::string &name, const std::vector<std::string> &texts, Rect &out) {
    boost::shared_ptr<UIElement> widget;
    if (!game.resources.GetResource(name, widget)) return false;
    // Null when the name belongs to another kind of widget, which then counts as having no text to
    // measure.
    UITextBox *box = dynamic_cast<UITextBox *>(widget.get());
    if (!box) return false;
    out.name = name;
    bool any = false;
    for (const std::string &text : texts) {
        box->SetText(text);
        // Fetched again after each SetText, because the vertices belong to the text the box holds
        // at that moment.
        const std::vector<VertexPosTex> &v = box->GetVertices();
        // Four vertices make one glyph, so 5 glyphs give the first 20 entries. The glyph count
        // keeps out whatever lies beyond the present text, and the size check keeps the index
        // inside the vector.
        for (size_t i = 0; i < size_t(box->GetGlyphCount()) * 4 && i < v.size(); ++i) {
            const float x = box->boundsMin.x + v[i].x, y = box->boundsMin.y + v[i].y;
            // The first vertex sets all four edges. Starting from the zeros in out would stretch
            // the rectangle to the screen's corner.
            if (!any) out.x0 = out.x1 = x, out.y0 = out.y1 = y;
            any = true;
            out.x0 = std::min(out.x0, x), out.x1 = std::max(out.x1, x);
            out.y0 = std::min(out.y0, y), out.y1 = std::max(out.y1, y);
        }
    }
    // False also when no text produced a glyph; the caller then leaves the widget out instead of
    // checking an empty rectangle.
    return any;
}

// Puts amount in place of the first "%d", so a text "+%d" with "400" becomes "+400". A text
// without the mark, or a call without an amount, comes back as it was found.
std::string Shown(const char *key, const char *amount = nullptr) {
    std::string text = GetLocalizedStringForKey(key);
    const size_t at = text.find("%d");
    if (amount && at != std::string::npos) text.replace(at, 2, amount);
    return text;
}

// Every text of the HUD at once, each with the widest of what it may say
// (captions, prompts, the shake notice, messages, the checkpoint notice, a
// challenge's targets), over every button of the HUD and the boss meter.
void ExpectHudTextsApart(TolvaneGame &game, const std::string &level) {
    // Everything tried in CenterPrint. DrawnText joins the extents of all of them, so the widest
    // and the tallest caption both count even if they are different ones.
    std::vector<std::string> captions = {"Challenge Failed"};
    for (const char *key : {"STORY_HALL", "STORY_DOOR_TAP", "STORY_AMBUSH", "NOVA_TAKEN", "SENTRY_HIT", "LEVEL4_INTRO",
                            "LEVEL5_BRIDGE", "LEVEL6_INTRO", "LEVEL6_SCREEN", "LEVEL6_APSE", "LEVEL6_ALTAR",
                            "LEVEL6_NOVA", "LEVEL9_DOOR", "LEVEL9_ALARM", "LEVEL9_LAST_ALARM", "LEVEL9_HELD",
                            "LEVEL9_SURVIVED"})
        captions.push_back(Shown(key));
    const struct {
        const char *widget;
        std::vector<std::string> texts;
    } texts[] = {
        {"Text_dodge_cover_warning_01",
         {Shown("WARNING_COVER"), Shown("WARNING_UNCOVER"), Shown("WARNING_DODGE"), Shown("WARNING_SHAKE")}},
        {"pui_button_shake", {Shown("PROMPT_SHAKE_NOW")}},
        {"PlayerMessages",
         {Shown("PLAYER_OUT_OF_AMMO"), Shown("PICKUP_HEALTH", "100"), Shown("PICKUP_SHELLS", "400"),
          Shown("PICKUP_BULLETS", "400"), Shown("PICKUP_CELLS", "400")}},
        {"CheckpointMessage", {Shown("CHECKPOINT_REACHED"), Shown("PICKUP_SECRET")}},
        {"CenterPrint", captions},
        {"ChallengeInfo",
         {"Score: 12,500 / 12,500\nMultiplier: 12 / 12\nTime: 4:00 / 4:00", "Damage: 40 / 40\nKills: 28 / 28"}},
        {"Level7CaptionText", {Shown("LEVEL7_INTRO"), Shown("LEVEL7_FURNACES"), Shown("LEVEL7_PRESSES")}},
    };
    std::vector<Rect> drawn;
    // A widget this level does not have is passed over. That leaves room for the challenge and
    // level 7 captions to be absent, while the five other texts and the warning symbol make up the
    // six demanded below.
    for (const auto &t : texts) {
        Rect r;
        if (DrawnText(game, t.widget, t.texts, r)) drawn.push_back(r);
    }
    boost::shared_ptr<UIElement> symbol;
    if (game.resources.GetResource("warning_01", symbol))
        drawn.push_back(Rect{"warning_01", symbol->boundsMin.x, symbol->boundsMin.y, symbol->boundsMax.x,
                             symbol->boundsMax.y});
    // Every level shows the prompts, the messages and the centre print.
    EXPECT_GE(drawn.size(), 6u) << level;

    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "buttons swapped" : "buttons standard");
        // The setting is changed before the script is told to apply it, and the buttons' bounds
        // are read only after both, so they belong to the layout named in the trace.
        SetControlToggle(swapped);
        if (game.GetWorld().GetGameScript()) game.GetWorld().GetGameScript()->CallFunction("ApplyControlSwap");
        std::vector<Rect> buttons;
        for (const char *name : {"pui_health", "boss_meter_01", "pui_ammo", "pui_button_reload_01", "pui_button_pause",
                                 "pui_button_fire_01", "pui_button_evade_01", "pui_weapon_minigun",
                                 "pui_weapon_shotgun", "pui_weapon_nova"}) {
            boost::shared_ptr<UIElement> b;
            if (game.resources.GetResource(name, b))
                buttons.push_back(Rect{name, b->boundsMin.x, b->boundsMin.y, b->boundsMax.x, b->boundsMax.y});
        }
        // All ten names must be found, since one missing from the list would go unchecked without
        // a word.
        EXPECT_EQ(buttons.size(), 10u) << level;
        for (size_t i = 0; i < drawn.size(); ++i) {
            const Rect &t = drawn[i];
            EXPECT_TRUE(t.x0 >= 0 && t.y0 >= 0 && t.x1 <= 480 && t.y1 <= 320)
                << level << ": " << t << " leaves the screen";
            // Starting at i + 1 compares each pair once and no text with itself.
            for (size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_TRUE(Apart(t, drawn[j])) << level << ": " << t << " meets " << drawn[j];
            for (const Rect &b : buttons) EXPECT_TRUE(Apart(t, b)) << level << ": " << t << " covers " << b;
        }
    }
    // The loop ends with the buttons swapped. The probe goes on to other levels in the same game,
    // so the standard layout is put back first.
    SetControlToggle(false);
    if (game.GetWorld().GetGameScript()) game.GetWorld().GetGameScript()->CallFunction("ApplyControlSwap");
}

TEST(ShippedLevelsTest, NoHudTextCoversAButtonOrAnotherText) {
    std::vector<std::string> levels;
    for (int i = 0; i < LevelCount(); ++i) levels.push_back(ListedLevel(i).name);
    ASSERT_FALSE(levels.empty());
    // PlayProbed opens level1 itself and the probe loads nothing for index 0, so the list has to
    // begin with that level.
    ASSERT_EQ(levels[0], "level1");
    // Each level in turn, loaded and started a pass after the one before
    // was checked.
    std::vector<std::string> checked;
    testkit::PlayProbed("level1", 50 + 2 * int(levels.size()), [&](int pass, TolvaneGame &game) {
        if (pass < 50) return;
        // Two passes for each level: pass 52 loads levels[1] and pass 53 checks it, both giving
        // index 1.
        const size_t index = size_t(pass - 50) / 2;
        if (index >= levels.size()) return;
        if ((pass - 50) % 2 == 0) {
            if (index > 0) {
                game.GetLoader().LoadLevel(levels[index], "", 1.0f);
                game.GetLoader().StartLevel();
            }
            // Leaves the check to the next probe, so that one pass of the game's loop runs on the
            // new level first.
            return;
        }
        // A level that did not come up is left out of checked, and the comparison with the full
        // list at the end then shows which one.
        if (game.GetFrontEnd().GetLevelName() != levels[index] || !ThePlayer(game)) return;
        ExpectHudTextsApart(game, levels[index]);
        checked.push_back(levels[index]);
    });
    EXPECT_EQ(checked, levels);
}

}  // namespace

// level3's boss rises at the arena's far end while the ride is still in the
// passage: its meter stays off the HUD until the boss has come into view for
// its fight, and stays on from then.
TEST(ShippedLevelsTest, Level3sBossMeterWaitsForTheBossToComeIntoView) {
    // The pass numbers stay -1 until their event is first seen; the two counters gather the passes
    // on which the meter was in the wrong state.
    int spawnedAt = -1, inViewAt = -1, shownAt = -1, shownWhileRising = 0, hiddenAfter = 0;
    bool relaySeen = false;
    testkit::PlayProbed("level3", 760, [&](int pass, TolvaneGame &game) {
        const bool boss = testkit::Exists(game, "vurazezuro");
        if (boss && spawnedAt < 0) spawnedAt = pass;
        const bool relay = testkit::Exists(game, "r_vurazezuro_in_view");
        relaySeen = relaySeen || relay;
        // The relay's going marks the boss coming into view. It must have been seen first, as it
        // is also absent before it comes into being.
        if (relaySeen && !relay && inViewAt < 0) inViewAt = pass;
        boost::shared_ptr<UIElement> meter;
        const bool shown = game.resources.GetResource("boss_meter_01", meter) && meter && meter->visible;
        if (shown && shownAt < 0) shownAt = pass;
        if (shown && inViewAt < 0) ++shownWhileRising;
        // The pass on which the relay is found gone is not counted, which gives the meter that one
        // pass to appear. With inViewAt at 400, a hidden meter counts from pass 401.
        if (!shown && inViewAt >= 0 && pass > inViewAt) ++hiddenAfter;
    });
    // These two stop the test, because without both events the counts below would mean nothing:
    // with inViewAt still -1, no hidden pass is ever counted.
    ASSERT_GT(spawnedAt, 0) << "the boss never rose";
    ASSERT_GT(inViewAt, spawnedAt) << "the boss never came into view";
    EXPECT_EQ(shownWhileRising, 0) << "the meter showed from pass " << shownAt << "; the boss rose at pass "
                                   << spawnedAt << " and came into view at pass " << inViewAt;
    // Also fails when the meter never showed, since shownAt is then still -1.
    EXPECT_GE(shownAt, inViewAt);
    EXPECT_EQ(hiddenAfter, 0) << "the meter was off during the fight";
}

