// Must not compile: the engine reaches the game side only through its own
// narrow interface.
#include "Game/GameObject.h"
