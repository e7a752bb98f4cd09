#pragma once
#include <string>

#include "Math/Vector2.h"

class Player;
class UIElement;

// Where a desktop key's finger presses one of the HUD's buttons
// (ShellHudButton): the button is whichever shown widget of the player's HUD
// (or of the weapon in hand) sends the button's touch event, so the key
// follows the layout wherever it puts the button. False while the player
// takes no touches (dead, input off, a cinematic, paused) or no such button
// is shown.
bool HudButtonScreenPoint(const Player &player, int button, Vector2 &point);

// The centre of the shown widget under root (the top-most first) that sends
// `event` on its release; false when none is shown.
bool ShownButtonPoint(const UIElement &root, const std::string &event, Vector2 &point);
