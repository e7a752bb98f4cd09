#pragma once

class ResourceManager;

// Registers the game's seven material kinds with the store's material
// factory under the class names the game's tables use. True when all seven
// were new to it.
bool RegisterGameMaterials(ResourceManager &resources);
