#pragma once
#include "Math/Vector2.h"

class Player;

// Where a desktop key's finger presses one of the HUD's buttons
// (ShellHudButton): the button is whichever shown widget of the player's HUD
// (or of the weapon in hand) sends the button's touch event, so the key
// follows the layout wherever it puts the button. False while the player
// takes no touches (dead, input off, a cinematic, paused) or no such button
// is shown.
bool HudButtonScreenPoint(const Player &player, int button, Vector2 &point);
