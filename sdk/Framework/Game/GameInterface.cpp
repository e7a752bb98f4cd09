/*
 * Defines the shared gGame pointer, null until other code sets it.
 */
#include "Game/GameInterface.h"

GameInterface *gGame = nullptr;
