#pragma once
#include "Game/GameObject.h"

// Registers "Player", "PickupItem", "Weapon", "WeaponFlash", "NovaProjectile" and "Resupply" with the game's
// object factory.
void RegisterPlayerObjects(GameObject::Manager::ObjectFactory &factory);
