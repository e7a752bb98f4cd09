/*
 * Ties type names to creator functions, so that the object factory can build each of these classes
 * from a property bag.
 */
#include "code/game/objects/WorldObjects.h"

#include "Engine/FactoryCreators.h"
#include "code/game/objects/Alarm.h"
#include "code/game/objects/AmbientModel.h"
#include "code/game/objects/AmbientSoundEffect.h"
#include "code/game/objects/BreakableObject.h"
#include "code/game/objects/CollisionBounds.h"
#include "code/game/objects/Dummy.h"
#include "code/game/objects/ObjectVisManager.h"
#include "code/game/objects/ScriptRelay.h"
#include "code/game/objects/ScriptRelayTimed.h"
#include "code/game/objects/SentryBot.h"
#include "code/game/objects/Trigger.h"

// The factory knows a class by the string given here, so changing one breaks whatever asks for the
// old name. A new class needs its header above and a line of its own.
void RegisterWorldObjects(GameObject::Manager::ObjectFactory &factory) {
    factory.Register("Trigger", &NewFromProperties<GameObject, Trigger>);
    factory.Register("ScriptRelay", &NewFromProperties<GameObject, ScriptRelay>);
    // A derived class needs its own entry: the template argument fixes which class is built, and
    // under "ScriptRelay" there would be no countdown.
    factory.Register("ScriptRelayTimed", &NewFromProperties<GameObject, ScriptRelayTimed>);
    factory.Register("Alarm", &NewFromProperties<GameObject, Alarm>);
    factory.Register("Dummy", &NewFromProperties<GameObject, Dummy>);
    factory.Register("CollisionBounds", &NewFromProperties<GameObject, CollisionBounds>);
    factory.Register("AmbientSoundEffect", &NewFromProperties<GameObject, AmbientSoundEffect>);
    factory.Register("ObjectVisManager", &NewFromProperties<GameObject, ObjectVisManager>);
    factory.Register("AmbientModel", &NewFromProperties<GameObject, AmbientModel>);
    factory.Register("BreakableObject", &NewFromProperties<GameObject, BreakableObject>);
    factory.Register("SentryBot", &NewFromProperties<GameObject, SentryBot>);
}
