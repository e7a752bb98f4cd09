#pragma once

// The debug menu's and the about screen's cheats over the saved progress,
// written out at once.

// Unlocks every campaign level at every difficulty but cadet, and both
// harder difficulties for a new game.
void YouAreADirtyCheater();
// Locks the campaign again and erases its records.
void WhyDoYouHateYourselfSoMuch();
