#include "Engine/GameInterface.h"

GameInterface *gGame = nullptr;
