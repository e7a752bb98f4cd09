#include "Engine/Properties.h"

#include "System/SystemModulePlatform.h"

void Properties::ReportCastFailure(const std::string &key) {
    if (gPlatform) gPlatform->DebugError("WARNING: PROPERTY '%s' failed to cast\n", key.c_str());
}

void Properties::ReportMissing(const std::string &key) {
    if (gPlatform) gPlatform->DebugError("ERROR: Missing required property '%s'\n", key.c_str());
}
