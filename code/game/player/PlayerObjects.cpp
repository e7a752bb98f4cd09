/*
 * Binds class names to creator functions in the object factory, so player-side objects can be made
 * from a set of properties.
 */
#include "code/game/player/PlayerObjects.h"

#include "Engine/FactoryCreators.h"
#include "code/game/player/NovaProjectile.h"
#include "code/game/player/PickupItem.h"
#include "code/game/player/Player.h"
#include "code/game/player/Resupply.h"
#include "code/game/player/Weapon.h"
#include "code/game/player/WeaponFlash.h"

void RegisterPlayerObjects(GameObject::Manager::ObjectFactory &factory) {
    factory.Register("Player", &NewFromProperties<GameObject, Player>);
    factory.Register("PickupItem", &NewFromProperties<GameObject, PickupItem>);
    // MSG_GiveWeapon refuses any classname but this exact string, then casts what the object
    // manager makes to Weapon; renaming it here alone would stop weapons being given.
    factory.Register("Weapon", &NewFromProperties<GameObject, Weapon>);
    factory.Register("WeaponFlash", &NewFromProperties<GameObject, WeaponFlash>);
    factory.Register("NovaProjectile", &NewFromProperties<GameObject, NovaProjectile>);
    factory.Register("Resupply", &NewFromProperties<GameObject, Resupply>);
}
