#pragma once

// The player's settings, kept in the user-defaults store.

// The tilt sensitivity; the store keeps whatever integer it was given.
enum SensitivityLevel : int {
    kSensitivityLow = 0,
    kSensitivityMedium = 1,
    kSensitivityHigh = 2,
};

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
