// Must not compile: the platform layer does not see the service modules.
#include "System/SystemModule.h"
