/*
 * Registers with the object factory a creator for each monster kind, under its row's class name,
 * and for gibs and fireballs.
 */
#include "Engine/FactoryCreators.h"
#include "code/game/monsters/Fireball.h"
#include "code/game/monsters/Gib.h"
#include "code/game/monsters/Monster.h"

void RegisterMonsterObjects(GameObject::Manager::ObjectFactory &factory) {
    for (const MonsterKindFacts *kind : MonsterKinds()) factory.Register(kind->className, kind->build);
    factory.Register("Gib", &NewFromProperties<GameObject, Gib>);
    factory.Register("Fireball", &NewFromProperties<GameObject, Fireball>);
}
