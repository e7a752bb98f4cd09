// Must not compile: the service modules do not see the engine.
#include "Engine/Camera.h"
