#pragma once
#include "Game/GameObject.h"

// Registers "Player", "PickupItem" and "Weapon" with the game's object factory.
void RegisterPlayerObjects(GameObject::Manager::ObjectFactory &factory);
