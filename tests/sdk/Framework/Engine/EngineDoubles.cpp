/*
 * Gives LoggingModule's static members storage, with no log attached and initialization
 * succeeding.
 */
#include "EngineDoubles.h"

namespace doubles {
Log *LoggingModule::sLog = nullptr;
bool LoggingModule::sInitializeResult = true;
}  // namespace doubles
