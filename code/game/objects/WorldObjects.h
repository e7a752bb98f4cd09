#pragma once
#include "Game/GameObject.h"

// Registers the story and marker objects with the game's object factory:
// "Trigger", "ScriptRelay", "ScriptRelayTimed", "Alarm", "Dummy",
// "CollisionBounds", "AmbientSoundEffect", "ObjectVisManager", "AmbientModel",
// "BreakableObject" and "SentryBot".
void RegisterWorldObjects(GameObject::Manager::ObjectFactory &factory);
