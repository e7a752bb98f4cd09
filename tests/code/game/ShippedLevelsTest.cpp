// The shipped levels played headless, with a look into the game between
// loop passes: each level ends its set-up once started, the player's
// inventory carries on to the next level and back from a checkpoint,
// weapons change with their raise, every weapon leads back to the others,
// and the messages keep clear of the prompts.
#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>
#include <functional>
#include <string>
#include <vector>

#include "Engine/UIElement.h"
#include "code/game/TolvaneGame.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "kit/LevelPlay.h"

namespace {

using testkit::StartWhenLoaded;
using testkit::ThePlayer;

std::string InHand(TolvaneGame &game) {
    Player *player = ThePlayer(game);
    return player && player->GetCurrentWeapon() ? player->GetCurrentWeapon()->name : std::string();
}

// What the player holds, the shotgun's magazine too.
struct Held : testkit::Held {
    int shotgunMagazine = -1;
    bool operator==(const Held &o) const {
        return testkit::Held::operator==(o) && shotgunMagazine == o.shotgunMagazine;
    }
};
std::ostream &operator<<(std::ostream &out, const Held &h) {
    return out << static_cast<const testkit::Held &>(h) << " shotgun magazine " << h.shotgunMagazine;
}
Held Holding(TolvaneGame &game) {
    Held held;
    static_cast<testkit::Held &>(held) = testkit::Holding(game);
    if (Player *player = ThePlayer(game)) held.shotgunMagazine = player->GetWeaponMagazineCount(1);
    return held;
}
// Puts the shotgun in hand with the given stock.
void Equip(TolvaneGame &game, const Held &held) {
    testkit::Equip(game, held);
    if (Player *player = ThePlayer(game)) player->SetWeaponMagazineCount(1, unsigned(held.shotgunMagazine));
}

TEST(ShippedLevelsTest, EveryLevelEndsItsSetUpOnceStarted) {
    for (const char *level : {"level1", "level2", "level3"}) {
        SCOPED_TRACE(level);
        bool loadedInSetUp = false, startedInSetUp = true, started = false;
        testkit::PlayProbed(level, 60, [&](int pass, TolvaneGame &game) {
            if (pass == 35) loadedInSetUp = game.GetLevelName() == level && game.IsLevelSetupInProgress();
            if (pass == 55) {
                started = game.GetLevelName() == level && !game.IsPaused() && ThePlayer(game);
                startedInSetUp = game.IsLevelSetupInProgress();
            }
        });
        EXPECT_TRUE(loadedInSetUp);
        EXPECT_TRUE(started);
        EXPECT_FALSE(startedInSetUp);
    }
}

TEST(ShippedLevelsTest, TheNextLevelKeepsTheAmmunitionAndTheWeaponInHand) {
    const Held carried{{"shotgun", 37, 123}, 5};
    Held before, after;
    Weapon::WeaponState shotgunState = Weapon::Ready;
    std::string afterLevel;
    testkit::PlayProbed("level1", 170, [&](int pass, TolvaneGame &game) {
        if (pass == 50) {
            Equip(game, carried);
            // Play has begun: the change shows the raise.
            if (Player *player = ThePlayer(game))
                if (player->GetCurrentWeapon()) shotgunState = player->GetCurrentWeapon()->state;
        }
        if (pass == 70) {
            before = Holding(game);
            Properties next;
            next.Set("mapname", "level2");
            next.Set("difficulty", "cadet");
            game.DeferLevelLoad(next);
        }
        StartWhenLoaded(game, "level2");
        if (pass == 165) {
            afterLevel = game.GetLevelName();
            after = Holding(game);
        }
    });
    EXPECT_EQ(shotgunState, Weapon::Raise);
    EXPECT_EQ(before, carried);
    EXPECT_EQ(afterLevel, "level2");
    EXPECT_EQ(after, carried);
}

TEST(ShippedLevelsTest, ACheckpointReloadRestoresTheStoredInventory) {
    const Held stored{{"shotgun", 33, 150}, 6};
    Held reloaded;
    bool reloadedLevel = false;
    testkit::PlayProbed("level1", 150, [&](int pass, TolvaneGame &game) {
        if (pass == 50) {
            Equip(game, stored);
            ::SaveCheckpoint();
        }
        if (pass == 55) Equip(game, Held{{"minigun", 2, 7}, 1});
        if (pass == 60) game.DeferLoadCheckpoint(true);
        if (pass > 60 && game.IsCheckpointLoadPending() == false && game.IsPaused()) StartWhenLoaded(game, "level1");
        if (pass == 145) {
            reloadedLevel = game.GetLevelName() == "level1" && !game.IsLevelSetupInProgress();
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
    struct Case {
        Held stored, reloaded;
    } cases[] = {{{{"minigun", 0, 0}, 0}, {{"minigun", 12, 100}, 0}},
                 {{{"shotgun", 3, 250}, 2}, {{"shotgun", 12, 250}, 2}},
                 {{{"shotgun", 40, 60}, 1}, {{"shotgun", 40, 100}, 1}}};
    std::vector<Held> reloaded;
    testkit::PlayProbed("level1", 60 + 80 * 3, [&](int pass, TolvaneGame &game) {
        const int step = (pass - 50) / 80, at = (pass - 50) % 80;
        if (pass < 50 || step >= 3) return;
        if (at == 0) {
            if (step > 0) reloaded.push_back(Holding(game));
            Equip(game, cases[step].stored);
            ::SaveCheckpoint();
        }
        if (at == 5) game.DeferLoadCheckpoint(true);
        if (at > 5) StartWhenLoaded(game, "level1");
        if (step == 2 && at == 79) reloaded.push_back(Holding(game));
    });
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
        if (pass == 70 && player && player->GetCurrentWeapon()) {
            given = InHand(game);
            Weapon *nova = player->GetCurrentWeapon();
            novaButtonShown = nova->interfaceWidget && nova->interfaceWidget->visible;
            // Fired empty, with cells in reserve: Reload fills it.
            nova->magazineCount = 0;
            player->SetAmmoCountForType(Cells, 20);
            magazineBefore = nova->magazineCount;
            SystemEventData none;
            player->OnReloadWeapon(none);
        }
        if (pass == 120 && player && player->GetCurrentWeapon()) {
            magazineAfter = player->GetCurrentWeapon()->magazineCount;
            player->RecvMessage("CycleWeapon");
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
    ASSERT_EQ(prompts.size(), 3u);
    for (const Box &m : messages) {
        ASSERT_TRUE(m.found) << m.name;
        for (const Box &p : prompts) {
            ASSERT_TRUE(p.found) << p.name;
            const bool apart = m.x1 <= p.x0 || p.x1 <= m.x0 || m.y1 <= p.y0 || p.y1 <= m.y0;
            EXPECT_TRUE(apart) << m.name << " lies on " << p.name;
        }
    }
}

}  // namespace
