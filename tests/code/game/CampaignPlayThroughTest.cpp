// The campaign played through headless, as a player goes through it: New
// Game on Cadet from the main menu, each level to its statistics screen, its
// Next level into the following one and, after the last, the bonus map from
// Bonus Maps. The player cannot die and the kill-all cheat clears the
// monsters; every pickup is taken as soon as it is there and every crate
// that holds one is broken; nothing is drawn. Each level starts, sees a
// monster die, saves two checkpoints along its ride, shows its statistics
// with every item and secret it holds counted once and taken, and unlocks
// the next level in Free Play. Its statistics screen is then left open for
// five minutes with a monster in front of the camera and the player mortal
// again: the level stands still behind it, nothing hurts him, and the record
// it kept still holds the ride's time once Next level leads on. Nothing
// prints an error on the way. The script commands the campaign calls are
// recorded: each one the table below marks as the campaign's must have been
// called.
#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>
#include <algorithm>
#include <climits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Event.h"
#include "Engine/ScriptLedger.h"
#include "Engine/UIElement.h"
#include "Target/desktop/ShellSignals.h"
#include "Engine/UITextBox.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/LevelList.h"
#include "code/game/objects/BreakableObject.h"
#include "code/game/player/PickupItem.h"
#include "code/game/player/Player.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/LevelRecords.h"
#include "code/game/save/UnlockRules.h"
#include "code/game/script/ScriptCommandUse.h"
#include "code/game/ui/LevelScore.h"
#include "code/game/ui/StatsMenuHandler.h"
#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"
#include "kit/KindRow.h"
#include "kit/LevelPlay.h"

namespace {

// How a level of the campaign is reached.
enum Entry {
    kNewGame,    // New Game and Cadet on the main menu
    kNextLevel,  // the previous level's Next level
    kBonusMaps,  // the map's picture in Bonus Maps, then Cadet
};

struct CampaignLevel {
    const char *name;
    Entry entry;
    // The level its end unlocks in Free Play; null for none.
    const char *unlocks;
    // What the level holds on this ride: its items, and its secrets (loose
    // ones and crates with something inside).
    int items, secrets;
};

// The campaign in the order it is played.
const CampaignLevel kCampaign[] = {
    // The first aid, the shells and the Nova; the secret box and the crate by the pillar.
    {"level1", kNewGame, "level2", 3, 2},
    {"level2", kNextLevel, "level3", 3, 0},
    // Five boxes on the arena's floor; a player never short of ammunition is given no more.
    {"level3", kNextLevel, "level4", 5, 0},
    // Bullets at the stair's foot and two left by each landing's fight but the summit's.
    {"level4", kNextLevel, "level5", 9, 1},
    {"level5", kNextLevel, "level6", 9, 1},
    // Six in the open (one ahead of the apse's halt) and the Nova on the
    // altar; six crates with something inside.
    {"level6", kNextLevel, "level7", 7, 7},
    {"level7", kNextLevel, "level8", 12, 1},
    // The last level removes the checkpoint and unlocks nothing further. The
    // boss falls to the cheat before the player runs short of anything.
    {"level8", kNextLevel, nullptr, 12, 1},
    {"level9", kBonusMaps, nullptr, 7, 1},
};
const size_t kLevels = sizeof(kCampaign) / sizeof(kCampaign[0]);

// Passes (a thirtieth of a second each) a level may take from being entered
// to starting, and from starting to its statistics screen.
const int kStartBudget = 30 * 40;
const int kPlayBudget = 30 * 60 * 6;
// The kill-all cheat is used this often while a level plays.
const int kCheatEvery = 15;
// Passes between two taps the menus wait for.
const int kTapGap = 20;
// Passes the statistics screen is left open before Next level: five minutes.
const int kHoldPasses = 30 * 60 * 5;

struct Seen {
    int enteredPass = -1;
    // The most the game held for the scripts while the level played.
    size_t ledgerPeak = 0;
    bool started = false;
    int kills = 0;
    float startCheckpoint = 0.0f;
    // The checkpoints the level saved while it played (each found on disk);
    // the one its end saved for the start of the next level.
    int checkpointsSaved = 0;
    float lastCheckpoint = 0.0f;
    bool endCheckpointSaved = false;
    bool unlockChecked = false;
    bool lockedBefore = false;
    int statsPass = -1;
    bool unlocked = false;
    std::string stuck;
    // Every pickup met on the ride (loose items and secrets) and every crate
    // with something inside, by name; the statistics' counts and the
    // screen's texts when the level ended.
    std::set<std::string> items, secrets, crates;
    unsigned itemsTaken = 0, itemsTotal = 0, secretsTaken = 0, secretsTotal = 0;
    std::string itemsText, secretsText;
    // The hold on the statistics screen: the ride's play time and the record
    // the level kept when it ended, the first thing that went wrong while
    // it was held, the play time after it and the record once Next level led on.
    float rideTime = -1.0f;
    std::string record;
    int health = 0;
    std::string holdFault;
    float timeAfterHold = -1.0f;
    std::string recordAfter;
    bool recordChecked = false;
};

// What the statistics screen's text box shows; empty when it is not there.
std::string ShownText(TolvaneGame &game, const char *name) {
    boost::shared_ptr<UIElement> element;
    if (!game.resources.GetResource(name, element)) return std::string();
    UITextBox *box = dynamic_cast<UITextBox *>(element.get());
    return box ? box->GetText() : std::string();
}

std::string SavedPartime(const char *level) {
    std::string partime;
    GetLevelStats(level).Get<std::string>("partime", partime);
    return partime;
}

class Campaign : public EventClient<Properties> {
public:
    Campaign(ShellHeadless &shell, std::vector<Seen> &seen) : mShell(shell), mSeen(seen) {}

    void OnMonsterDied(Properties &) {
        if (mAt < kLevels) ++mSeen[mAt].kills;
    }

    void Pass(int pass) {
        mPass = pass;
        TolvaneGame *game = testkit::Game();
        if (!game || mAt >= kLevels) return;
        if (!mSubscribed) {
            Subscribe(&game->GetFrontEnd().GetGameEvents(), "MonsterDied", fastdelegate::MakeDelegate(this, &Campaign::OnMonsterDied));
            mSubscribed = true;
        }
        const CampaignLevel &level = kCampaign[mAt];
        Seen &seen = mSeen[mAt];
        seen.ledgerPeak = std::max(seen.ledgerPeak, ScriptLedger::Held());
        if (seen.enteredPass < 0) {
            seen.enteredPass = pass;
            seen.lockedBefore = !level.unlocks || !IsFreeplayLevelUnlocked(level.unlocks);
        }
        // The level before, once Next level has led on from its screen.
        if (mAt > 0 && !mSeen[mAt - 1].recordChecked) CheckRecord(mAt - 1);
        if (!seen.started && pass - seen.enteredPass > kStartBudget) {
            Stop(seen, "it did not start within " + std::to_string(kStartBudget / 30) + " s of being entered (in \"" +
                           game->GetFrontEnd().GetLevelName() + "\"; is the level built?)");
            return;
        }
        if (seen.started && seen.statsPass < 0 && pass - seen.enteredPass > kPlayBudget) {
            Stop(seen, "no statistics screen within " + std::to_string(kPlayBudget / 30) + " s");
            return;
        }
        if (game->GetFrontEnd().GetLoadScreen().enabled) {
            if (game->GetFrontEnd().GetLoadScreen().levelLoaded) TapAt(pass, 240.0f, 160.0f);
            return;
        }
        const std::string name = game->GetFrontEnd().GetLevelName();
        if (name == "mainmenu") {
            FrontEnd(*game, pass, level.entry);
            return;
        }
        if (name != level.name) return;
        Player *player = testkit::ThePlayer(*game);
        if (!player) return;
        // Mortal again only while the level's end is held.
        player->godMode = seen.statsPass < 0;
        // A level's calibration tutorial holds it until its Continue.
        if (Visible(*game, "TutorialCalibration")) {
            TapWidget(*game, pass, "TutorialCalibration_continue");
            return;
        }
        if (!seen.started && !game->GetWorld().InPlay().levelSetupInProgress && !game->GetFrontEnd().IsPaused()) {
            seen.started = true;
            seen.startCheckpoint = game->GetWorld().InPlay().levelCheckpoint;
            seen.lastCheckpoint = seen.startCheckpoint;
        }
        if (!seen.started) return;
        if (game->GetWorld().InPlay().levelCheckpoint > seen.lastCheckpoint) {
            CheckpointSaveData saved;
            if (ReadCheckpointFromDisk(saved) && saved.mapName == level.name &&
                saved.checkpointNumber == game->GetWorld().InPlay().levelCheckpoint) {
                seen.lastCheckpoint = saved.checkpointNumber;
                ++seen.checkpointsSaved;
            }
        }
        if (player->GetUIName() != "StatsScreen") {
            if (game->GetFrontEnd().IsPaused()) return;
            TakeEverything(*game, *player, seen);
            if (pass % kCheatEvery == 0) game->GetWorld().KillEnemiesCheat();
            return;
        }
        if (seen.statsPass < 0) StartHold(*game, *player, seen, pass);
        if (pass < seen.statsPass + kHoldPasses) {
            WatchHold(*game, *player, seen, level);
            return;
        }
        if (seen.timeAfterHold < 0.0f) seen.timeAfterHold = game->GetProgress().GetStats().GetElapsedTime();
        // The screen was left to the end of its reveal (a tap would start
        // every sound left at once); then Next level, unless this is the last.
        if (game->GetFrontEnd().GetMenus().GetStatsMenu().IsRevealing() || seen.unlockChecked) return;
        seen.unlockChecked = true;
        seen.unlocked = !level.unlocks || IsFreeplayLevelUnlocked(level.unlocks);
        // The level's end keeps a checkpoint for the start of the next one.
        Properties next;
        StatsMenuHandler::GetPropertiesForNextLevel(level.name, next);
        std::string nextName;
        CheckpointSaveData saved;
        if (next.Get("mapname", nextName) && nextName != "mainmenu" && ReadCheckpointFromDisk(saved) &&
            saved.mapName == nextName && saved.checkpointNumber == 1.0f)
            seen.endCheckpointSaved = true;
        if (mAt + 1 == kLevels) {
            CheckRecord(mAt);
            mEndPass = pass + 1;
            return;
        }
        TapWidget(*game, pass, "StatsScreen_next");
        ++mAt;
    }

    bool Ended(int pass) const { return mEndPass >= 0 && pass >= mEndPass; }

private:
    // Takes everything there is (kit/LevelPlay.h); notes each by name.
    void TakeEverything(TolvaneGame &game, Player &player, Seen &seen) {
        const testkit::Takings takings = testkit::TakeEverything(game, player);
        seen.items.insert(takings.items.begin(), takings.items.end());
        seen.secrets.insert(takings.secrets.begin(), takings.secrets.end());
        seen.crates.insert(takings.crates.begin(), takings.crates.end());
    }

    // The level has ended: what it counted, its ride's time and record; then
    // a monster comes up in front of the camera and the player is mortal again.
    void StartHold(TolvaneGame &game, Player &player, Seen &seen, int pass) {
        seen.statsPass = pass;
        const StatsTracker &stats = game.GetProgress().GetStats();
        seen.itemsTaken = stats.itemsTaken;
        seen.itemsTotal = stats.itemsTotal;
        seen.secretsTaken = stats.secretsTaken;
        seen.secretsTotal = stats.secretsTotal;
        seen.itemsText = ShownText(game, "TextItemsC");
        seen.secretsText = ShownText(game, "TextSecretsC");
        seen.rideTime = stats.GetElapsedTime();
        seen.record = SavedPartime(kCampaign[mAt].name);
        seen.health = player.GetHealth();
        const Camera *camera = game.GetViewCamera();
        if (camera) {
            Vector3 ahead = camera->Fwd();
            ahead.y = 0.0f;
            ahead.Normalize();
            const Vector3 at = camera->PositionNoOffset() + ahead * 100.0f;
            Properties zombie = testkit::KindRow("Zombie");
            zombie.Set("name", std::string("hold_zombie"));
            zombie.Set<float>("tx", at.x);
            zombie.Set<float>("ty", at.y - 72.0f);
            zombie.Set<float>("tz", at.z);
            game.GetObjectManager().Instance(zombie);
        }
        player.godMode = false;
    }

    // Behind its statistics the level stands still: nothing hurts the
    // player, nothing leads away, the play time does not run on.
    void WatchHold(TolvaneGame &game, Player &player, Seen &seen, const CampaignLevel &level) {
        if (!seen.holdFault.empty()) return;
        std::ostringstream fault;
        if (game.GetFrontEnd().GetLevelName() != level.name || player.GetUIName() != "StatsScreen")
            fault << "the screen went away: in \"" << game.GetFrontEnd().GetLevelName() << "\" under \"" << player.GetUIName() << "\"";
        else if (player.dead != 0 || player.GetHealth() != seen.health)
            fault << "the player was hurt: health " << seen.health << " -> " << player.GetHealth();
        else if (game.GetLoader().IsCheckpointLoadPending() || game.GetLoader().IsLevelLoadPending())
            fault << "a load began";
        else if (game.GetProgress().GetStats().GetElapsedTime() != seen.rideTime)
            fault << "the play time ran on: " << seen.rideTime << " -> " << game.GetProgress().GetStats().GetElapsedTime();
        seen.holdFault = fault.str();
        if (!seen.holdFault.empty()) seen.holdFault += " after " + std::to_string(mPass - seen.statsPass) + " passes";
    }

    void CheckRecord(size_t at) {
        mSeen[at].recordChecked = true;
        mSeen[at].recordAfter = SavedPartime(kCampaign[at].name);
    }

    void Stop(Seen &seen, const std::string &why) {
        seen.stuck = why;
        mAt = kLevels;
        RequestShellTermination(true);
    }

    // The menus on the way into a level entered from the front end.
    void FrontEnd(TolvaneGame &game, int pass, Entry entry) {
        if (entry == kNextLevel) return;  // the start budget tells
        if (Visible(game, "MainMenu_difficulty_bg_01")) {
            TapWidget(game, pass, "DCadet_button_01");
        } else if (entry == kBonusMaps && Visible(game, "MapsGameMenu")) {
            TapBonusMap(game, pass, kCampaign[mAt].name);
        } else if (pass >= 30) {
            TapWidget(game, pass, entry == kNewGame ? "MainMenu_button_new_game_01" : "MainMenu_button_maps_01");
        }
    }

    // The map's row on its page of the bonus maps view, paging down to it.
    void TapBonusMap(TolvaneGame &game, int pass, const std::string &name) {
        int place = 0;
        while (place < BonusLevelCount() && BonusLevel(place).name != name) ++place;
        if (game.GetFrontEnd().GetMenus().GetMapsMenu().page < place / 2)
            TapWidget(game, pass, "maps_down_arrow");
        else
            TapWidget(game, pass, place % 2 == 0 ? "thumb_Bonuslvl_01" : "thumb_Bonuslvl_02");
    }

    static bool Visible(TolvaneGame &game, const char *name) {
        boost::shared_ptr<UIElement> widget;
        return game.resources.GetResource(name, widget) && widget->visible;
    }

    void TapWidget(TolvaneGame &game, int pass, const char *name) {
        boost::shared_ptr<UIElement> widget;
        if (!game.resources.GetResource(name, widget)) return;
        TapAt(pass, 0.5f * (widget->boundsMin.x + widget->boundsMax.x),
              0.5f * (widget->boundsMin.y + widget->boundsMax.y));
    }

    void TapAt(int pass, float x, float y) {
        if (pass < mNextTap) return;
        testkit::Tap(mShell, pass, x, y);
        mNextTap = pass + kTapGap;
    }

    ShellHeadless &mShell;
    std::vector<Seen> &mSeen;
    size_t mAt = 0;
    bool mSubscribed = false;
    int mNextTap = 0;
    int mEndPass = -1;
    int mPass = 0;
};

// Where the shipped scripts call a command of the script interface.
enum CommandUse {
    kInCampaign,   // while the campaign is played through: checked here
    kElsewhere,    // only by what the play-through does not reach (challenges)
    kUnused,       // by nothing the game ships: checked here too
};

struct CommandUseEntry {
    const char *name;
    CommandUse use;
};

// Every method of "game", of the object and widget handles and of "challenge".
const CommandUseEntry kCommandUse[] = {
    {"Spawn", kInCampaign},
    {"Get", kInCampaign},
    {"MonsterKind", kInCampaign},  // the kinds' spawn helpers
    {"CacheModel", kInCampaign},
    {"CacheMaterial", kInCampaign},
    {"CacheTexture", kInCampaign},
    {"CacheUI", kInCampaign},
    {"CacheFont", kInCampaign},
    {"CacheEmitterDef", kInCampaign},
    {"LoadSound", kInCampaign},    // level7's and level9's own sounds
    {"UnloadSound", kInCampaign},  // ... freed when the level is left
    {"SetCameraSpeed", kInCampaign},
    {"SetCameraMaxTurnDegPerFrame", kInCampaign},  // a boss's entrance; every ride's start
    {"SetCameraTurnFracPerFrame", kInCampaign},
    {"Release", kInCampaign},
    {"SetFadeBlack", kInCampaign},
    {"StartFadeIn", kInCampaign},
    {"StartFadeOut", kInCampaign},
    {"SetFadeColor", kInCampaign},  // level5's fall into the lava's glow
    // A ride's moments ease in and out with StartFadeIn and StartFadeOut;
    // switching the fader off or on at once is the game's own business.
    {"EnableFade", kUnused},
    {"LetterBoxOn", kInCampaign},
    {"LetterBoxOff", kInCampaign},
    {"EnableLetterBox", kInCampaign},  // no bars over the statistics screen
    {"StartSound", kInCampaign},
    {"StartBackgroundTrack", kInCampaign},
    {"StopBackgroundTrack", kInCampaign},
    {"QueueBackgroundTrack", kInCampaign},      // the music of the next section
    {"SetBackgroundTrackVolume", kInCampaign},  // sinks as a boss enters
    {"ZoomFov", kInCampaign},
    {"StartDeadEffect", kInCampaign},  // level5's bridge gives way
    {"StopDeadEffect", kInCampaign},
    {"GiveWeapon", kInCampaign},
    {"Pause", kInCampaign},
    {"SetCoverNode", kInCampaign},
    // Opens the pause menu after calibrating; every level's start already
    // calibrates, and level2's tutorial has its own button.
    {"Calibrate", kUnused},
    {"ToolTipsEnabled", kInCampaign},
    {"UpdateResultsScreen", kInCampaign},
    {"SetFogParameters", kInCampaign},
    {"HideSky", kInCampaign},  // the levels under a roof
    // Captions go through the centre print and the action cinematics, which
    // keep their text clear of the HUD's buttons; a widget set by hand would not.
    {"SetUIWidgetText", kUnused},
    {"StartCinematic", kInCampaign},
    {"CinematicIsEnabled", kInCampaign},  // a boss's entrance leaves a caption's bars alone
    {"StopCinematic", kInCampaign},
    {"JumpCameraToNearestPoint", kInCampaign},
    {"SaveCheckpoint", kInCampaign},
    // The game reloads checkpoints itself, on a death and from Resume; no
    // level fails its player short of death.
    {"LoadCheckpoint", kUnused},
    {"SetIsWorldVisible", kInCampaign},
    {"CachePlayerPointer", kInCampaign},
    {"StartActionCinematic", kInCampaign},
    {"PostSkipChunks", kInCampaign},
    {"ControlSwapEnabled", kInCampaign},
    {"FreeModel", kInCampaign},     // level5's fallen bridge
    {"FreeMaterial", kInCampaign},  // ... and level2's speaker once gone
    {"FreeTexture", kInCampaign},
    {"IsActiveChallengeWonAtEndOfLevel", kElsewhere},
    {"IsChallengeActive", kInCampaign},
    {"CompleteActiveChallengeAndSave", kElsewhere},
    {"FailActiveChallengeAndSave", kElsewhere},
    {"ReturnToMainMenu", kElsewhere},  // a challenge won
    // The player's health and ammunition are the game's to keep; no level
    // sets them.
    {"SetAmmo", kUnused},
    {"SetPlayerHealth", kUnused},
    {"GetChallengeCheckpointEnd", kInCampaign},  // asked at each checkpoint of levels 1 to 3
    {"ActiveChallengeEnterLevel", kElsewhere},
    // Every level's clear colour is its fog's, which SetFogParameters sets;
    // none shows a clear colour of its own.
    {"SetClearColor", kUnused},
    {"Exists", kInCampaign},
    {"GetName", kInCampaign},  // a boss's entrance, for each of the three bosses
    {"Message", kInCampaign},
    {"AddChallenge", kElsewhere},  // "challenge" of Challenges.lua, at start
};

// Lines with an error mark, one per line.
std::string ErrorLines(const std::string &all) {
    std::istringstream in(all);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("ERROR:") != std::string::npos || line.find("LUA ERROR") != std::string::npos)
            out += line + "\n";
    return out;
}

// What the play-through recorded against the table.
void ExpectCommandUse() {
    const std::vector<std::string> offered = ScriptCommandUse::Offered();
    const std::vector<std::string> called = ScriptCommandUse::Called();
    auto has = [](const std::vector<std::string> &names, const std::string &name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::vector<std::string> listed;
    for (const CommandUseEntry &entry : kCommandUse) {
        listed.push_back(entry.name);
        EXPECT_TRUE(has(offered, entry.name)) << entry.name << " is not a command of the script interface";
        if (entry.use == kInCampaign) {
            EXPECT_TRUE(has(called, entry.name)) << entry.name << " was never called";
        } else if (entry.use == kUnused) {
            EXPECT_FALSE(has(called, entry.name)) << entry.name << " is called now: the table should say where";
        }
    }
    for (const std::string &name : offered)
        EXPECT_TRUE(has(listed, name)) << name << " is missing from the table";
    EXPECT_EQ(listed.size(), offered.size());
}

TEST(CampaignPlayThrough, EveryLevelIsPlayedToItsStatisticsAndLeadsToTheNext) {
    std::vector<Seen> seen(kLevels);
    std::string printed;
    {
        testkit::DebugCapture lines;
        testkit::Recording rec;
        rec.passes = kLevels * (kStartBudget + kPlayBudget + kHoldPasses) + 60;
        rec.drawEvery = INT_MAX;
        rec.sway = false;
        rec.holdStill = true;
        rec.window = true;
        std::unique_ptr<Campaign> campaign;
        rec.more = [&](ShellHeadless &shell) {
            campaign.reset(new Campaign(shell, seen));
            shell.SetPassHook([&](int pass) {
                campaign->Pass(pass);
                if (campaign->Ended(pass)) RequestShellTermination(true);
            });
        };
        RequestShellTermination(false);
        ScriptCommandUse::ClearCalls();
        testkit::PlayRecording(rec);
        RequestShellTermination(false);
        campaign.reset();
        printed = lines.All();
    }
    for (size_t i = 0; i < kLevels; ++i) {
        const CampaignLevel &level = kCampaign[i];
        const Seen &s = seen[i];
        SCOPED_TRACE(level.name);
        ASSERT_TRUE(s.stuck.empty()) << level.name << ": " << s.stuck;
        ASSERT_GE(s.enteredPass, 0) << level.name << " was never reached";
        EXPECT_TRUE(s.started) << level.name << " never ended its set-up";
        EXPECT_GT(s.kills, 0) << level.name << ": no monster died";
        EXPECT_GE(s.checkpointsSaved, 2) << level.name << ": fewer than two checkpoints saved along the ride";
        // The list says how far its checkpoints go: a saved checkpoint past
        // that is set aside as one no play reaches.
        ASSERT_NE(FindLevel(level.name), nullptr);
        EXPECT_EQ(s.lastCheckpoint, float(FindLevel(level.name)->checkpoints));
        EXPECT_GE(s.statsPass, 0) << level.name << ": no statistics screen";
        if (level.unlocks) {
            EXPECT_TRUE(s.lockedBefore) << level.unlocks << " was unlocked before " << level.name << " was played";
            EXPECT_TRUE(s.unlocked) << level.name << " did not unlock " << level.unlocks << " in Free Play";
        }
        // Each item and secret counted once, all of them taken: n / n.
        EXPECT_EQ(s.itemsTotal, s.items.size());
        EXPECT_EQ(s.secretsTotal, s.secrets.size() + s.crates.size());
        EXPECT_EQ(int(s.itemsTotal), level.items);
        EXPECT_EQ(int(s.secretsTotal), level.secrets);
        EXPECT_EQ(s.itemsText, std::to_string(s.itemsTotal) + " / " + std::to_string(s.itemsTotal));
        EXPECT_EQ(s.secretsText, std::to_string(s.secretsTotal) + " / " + std::to_string(s.secretsTotal));
        // The statistics screen held the level, and the record kept the ride's time.
        EXPECT_EQ(s.holdFault, "");
        EXPECT_EQ(s.timeAfterHold, s.rideTime);
        EXPECT_EQ(s.record.rfind(GetTimeFormattedTextForSeconds(int(s.rideTime)) + " / ", 0), 0u)
            << s.record << " for a ride of " << s.rideTime << " s";
        EXPECT_TRUE(s.recordChecked);
        EXPECT_EQ(s.recordAfter, s.record);
        // The shipped levels hold a part of what scripts may make, so a level
        // of their size has room to grow.
        EXPECT_LT(s.ledgerPeak, ScriptLedger::kCap / 2) << level.name;
        std::printf("%s: entered at pass %d, %d monsters died, %d checkpoints saved in play%s, statistics at pass %d, "
                    "items %s, secrets %s (%zu loose, %zu in crates), time %s, held for the scripts at most %zu KB\n",
                    level.name, s.enteredPass, s.kills, s.checkpointsSaved,
                    s.endCheckpointSaved ? " and one at the end" : "", s.statsPass, s.itemsText.c_str(),
                    s.secretsText.c_str(), s.secrets.size(), s.crates.size(), s.record.c_str(), s.ledgerPeak >> 10);
    }
    EXPECT_EQ(ErrorLines(printed), "");
    ExpectCommandUse();
}

}  // namespace
