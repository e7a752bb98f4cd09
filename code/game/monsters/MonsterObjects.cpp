#include "Engine/FactoryCreators.h"
#include "code/game/monsters/Fiend.h"
#include "code/game/monsters/Fireball.h"
#include "code/game/monsters/Gib.h"
#include "code/game/monsters/Maggot.h"
#include "code/game/monsters/Monster.h"
#include "code/game/monsters/Wisp.h"
#include "code/game/monsters/Zguard.h"
#include "code/game/monsters/Zombie.h"
#include "code/game/monsters/demons/BossZodev.h"
#include "code/game/monsters/demons/Vazireru.h"
#include "code/game/monsters/demons/VuraZezuro.h"
#include "code/game/monsters/demons/Zazuvera.h"
#include "code/game/monsters/demons/Zodev.h"

void RegisterMonsterObjects(GameObject::Manager::ObjectFactory &factory) {
    factory.Register("Zombie", &NewFromProperties<GameObject, Zombie>);
    factory.Register("Maggot", &NewFromProperties<GameObject, Maggot>);
    factory.Register("Wisp", &NewFromProperties<GameObject, Wisp>);
    factory.Register("Zguard", &NewFromProperties<GameObject, Zguard>);
    factory.Register("Gib", &NewFromProperties<GameObject, Gib>);
    factory.Register("Fireball", &NewFromProperties<GameObject, Fireball>);
    factory.Register("Fiend", &NewFromProperties<GameObject, Fiend>);
    factory.Register("Vazireru", &NewFromProperties<GameObject, Vazireru>);
    factory.Register("Zazuvera", &NewFromProperties<GameObject, Zazuvera>);
    factory.Register("VuraZezuro", &NewFromProperties<GameObject, VuraZezuro>);
    factory.Register("Zodev", &NewFromProperties<GameObject, Zodev>);
    factory.Register("BossZodev", &NewFromProperties<GameObject, BossZodev>);
}
