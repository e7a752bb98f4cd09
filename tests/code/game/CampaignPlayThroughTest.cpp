// The campaign played through headless, as a player goes through it: New
// Game on Cadet from the main menu, each level to its statistics screen, its
// Next level into the following one and, after the last, the bonus map from
// Bonus Maps. The player cannot die and the kill-all cheat clears the
// monsters; nothing is drawn. Each level starts, sees a monster die, saves
// two checkpoints along its ride, shows its statistics and unlocks the next
// level in Free Play, and nothing prints an error on the way. The script
// commands the campaign calls are recorded: each one the table below marks
// as the campaign's must have been called.
#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>
#include <algorithm>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Event.h"
#include "Engine/UIElement.h"
#include "Target/desktop/ShellSignals.h"
#include "code/game/TolvaneGame.h"
#include "code/game/player/Player.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/SaveGameHelpers.h"
#include "code/game/script/ScriptCommandUse.h"
#include "code/game/ui/StatsMenuHandler.h"
#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"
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
};

// The campaign in the order it is played.
const CampaignLevel kCampaign[] = {
    {"level1", kNewGame, "level2"},
    {"level2", kNextLevel, "level3"},
    {"level3", kNextLevel, "level4"},
    {"level4", kNextLevel, "level5"},
    {"level5", kNextLevel, "level6"},
    {"level6", kNextLevel, "level7"},
    {"level7", kNextLevel, "level8"},
    // The last level removes the checkpoint and unlocks nothing further.
    {"level8", kNextLevel, nullptr},
    {"level9", kBonusMaps, nullptr},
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

struct Seen {
    int enteredPass = -1;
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
};

class Campaign : public EventClient<Properties> {
public:
    Campaign(ShellHeadless &shell, std::vector<Seen> &seen) : mShell(shell), mSeen(seen) {}

    void OnMonsterDied(Properties &) {
        if (mAt < kLevels) ++mSeen[mAt].kills;
    }

    void Pass(int pass) {
        TolvaneGame *game = testkit::Game();
        if (!game || mAt >= kLevels) return;
        if (!mSubscribed) {
            Subscribe(&game->GetGameEvents(), "MonsterDied", fastdelegate::MakeDelegate(this, &Campaign::OnMonsterDied));
            mSubscribed = true;
        }
        const CampaignLevel &level = kCampaign[mAt];
        Seen &seen = mSeen[mAt];
        if (seen.enteredPass < 0) {
            seen.enteredPass = pass;
            seen.lockedBefore = !level.unlocks || !IsFreeplayLevelUnlocked(level.unlocks);
        }
        if (!seen.started && pass - seen.enteredPass > kStartBudget) {
            Stop(seen, "it did not start within " + std::to_string(kStartBudget / 30) + " s of being entered (in \"" +
                           game->GetLevelName() + "\"; is the level built?)");
            return;
        }
        if (seen.started && seen.statsPass < 0 && pass - seen.enteredPass > kPlayBudget) {
            Stop(seen, "no statistics screen within " + std::to_string(kPlayBudget / 30) + " s");
            return;
        }
        if (game->GetLoadScreen().enabled) {
            if (game->GetLoadScreen().levelLoaded) TapAt(pass, 240.0f, 160.0f);
            return;
        }
        const std::string name = game->GetLevelName();
        if (name == "mainmenu") {
            FrontEnd(*game, pass, level.entry);
            return;
        }
        if (name != level.name) return;
        Player *player = testkit::ThePlayer(*game);
        if (!player) return;
        player->godMode = true;
        // A level's calibration tutorial holds it until its Continue.
        if (Visible(*game, "TutorialCalibration")) {
            TapWidget(*game, pass, "TutorialCalibration_continue");
            return;
        }
        if (!seen.started && !game->IsLevelSetupInProgress() && !game->IsPaused()) {
            seen.started = true;
            seen.startCheckpoint = game->GetLevelCheckpoint();
            seen.lastCheckpoint = seen.startCheckpoint;
        }
        if (!seen.started) return;
        if (game->GetLevelCheckpoint() > seen.lastCheckpoint) {
            CheckpointSaveData saved;
            if (ReadCheckpointFromDisk(saved) && saved.mapName == level.name &&
                saved.checkpointNumber == game->GetLevelCheckpoint()) {
                seen.lastCheckpoint = saved.checkpointNumber;
                ++seen.checkpointsSaved;
            }
        }
        if (player->GetUIName() != "StatsScreen") {
            if (!game->IsPaused() && pass % kCheatEvery == 0) game->KillEnemiesCheat();
            return;
        }
        if (seen.statsPass < 0) seen.statsPass = pass;
        // The screen is watched to the end of its reveal (a tap would start
        // every sound left at once); then Next level, unless this is the last.
        if (game->GetStatsMenu().IsRevealing() || seen.unlockChecked) return;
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
            mEndPass = pass + 1;
            return;
        }
        TapWidget(*game, pass, "StatsScreen_next");
        ++mAt;
    }

    bool Ended(int pass) const { return mEndPass >= 0 && pass >= mEndPass; }

private:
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
            TapWidget(game, pass, "thumb_Bonuslvl_01");
        } else if (pass >= 30) {
            TapWidget(game, pass, entry == kNewGame ? "MainMenu_button_new_game_01" : "MainMenu_button_maps_01");
        }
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

// Every method of "game" and of the object and widget handles.
const CommandUseEntry kCommandUse[] = {
    {"Spawn", kInCampaign},
    {"Get", kInCampaign},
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
    {"SetUIWidgetText", kInCampaign},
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
        rec.passes = kLevels * (kStartBudget + kPlayBudget) + 60;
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
        EXPECT_GE(s.statsPass, 0) << level.name << ": no statistics screen";
        if (level.unlocks) {
            EXPECT_TRUE(s.lockedBefore) << level.unlocks << " was unlocked before " << level.name << " was played";
            EXPECT_TRUE(s.unlocked) << level.name << " did not unlock " << level.unlocks << " in Free Play";
        }
        std::printf("%s: entered at pass %d, %d monsters died, %d checkpoints saved in play%s, statistics at pass %d\n",
                    level.name, s.enteredPass, s.kills, s.checkpointsSaved,
                    s.endCheckpointSaved ? " and one at the end" : "", s.statsPass);
    }
    EXPECT_EQ(ErrorLines(printed), "");
    ExpectCommandUse();
}

}  // namespace
