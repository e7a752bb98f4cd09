/*
 * Defines LoggingModule's statics: hooks go unlogged until sLog is set.
 */
#include "EngineKit.h"

namespace doubles {
Log *LoggingModule::sLog = nullptr;
bool LoggingModule::sInitializeResult = true;
}  // namespace doubles
