#pragma once
#include "Game/GameObject.h"

// Registers "Player", "PickupItem", "Weapon" and "WeaponFlash" with the game's object factory.
void RegisterPlayerObjects(GameObject::Manager::ObjectFactory &factory);
