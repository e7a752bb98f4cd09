#pragma once
#include <string>

#include "Engine/Properties.h"

// The player's settings and progress outside the checkpoints, kept in the
// user-defaults store and read anew on every call.

// The tilt sensitivity; the store keeps whatever integer it was given.
enum SensitivityLevel : int {
    kSensitivityLow = 0,
    kSensitivityMedium = 1,
    kSensitivityHigh = 2,
};

// Settings.
bool IsControlToggleEnabled();
void SetControlToggle(bool enabled);
bool IsLookInverted();
void SetLookInverted(bool inverted);
bool IsHelpTextEnabled();
void SetHelpTextEnabled(bool enabled);
// Copies the saved overbright setting into the DOT3 material; once at launch.
void InitSaveGameHelpers();
void SetIsOverbright(bool enabled);
SensitivityLevel GetSensitivity();
void SetSensitivity(SensitivityLevel level);

// Progress.
bool IsFreeplayLevelUnlocked(const std::string &level);
bool IsFreeplayLevelDifficultyUnlocked(const std::string &level, const std::string &difficulty);
bool IsNewGameDifficultyUnlocked(const std::string &difficulty);
// "score" (unsigned int) and the texts "difficulty", "partime", "secrets"
// and "rank" of the level's best result; 0 and "NO_SCORE" without one.
Properties GetLevelStats(const std::string &level);
// Offers a finished level's result: unlocks the next level at its
// difficulty (and, after the last campaign level, the next difficulty for a
// new game) and keeps the result when it beats the stored best.
void SaveLevelStats(const std::string &level, const Properties &record);
// Unlocks every campaign level at every difficulty but cadet, and both
// harder difficulties for a new game.
void YouAreADirtyCheater();
// Locks the campaign again and erases its records.
void WhyDoYouHateYourselfSoMuch();
