// Must not compile: the core library does not see the platform layer.
#include "Target/desktop/DesktopClock.h"
