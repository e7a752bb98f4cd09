#include "System/SystemModuleSound.h"

boost::shared_ptr<SystemModuleSound> gSound;
