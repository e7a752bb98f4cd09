/*
 * Defines the shared sound module pointer and object-position callback, both null at start.
 */
#include "System/SystemModuleSound.h"

boost::shared_ptr<SystemModuleSound> gSound;

SystemModuleSound::ObjectPositionFn SystemModuleSound::sObjectPosition = nullptr;
