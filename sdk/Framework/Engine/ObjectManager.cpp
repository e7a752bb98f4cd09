/*
 * Writes the warning lines for the three ways ObjectManager::Release can refuse; without a
 * platform they are dropped.
 */
#include "Engine/ObjectManager.h"

#include "System/SystemModulePlatform.h"

void ObjectManagerReportNullRelease() {
    if (gPlatform) gPlatform->DebugError("WARNING: ObjectManager::Release: tried to release null object\n");
}

// The address is only printed, never read through.
void ObjectManagerReportNotManaged(const void *object) {
    if (gPlatform) gPlatform->DebugPrint("ObjectManager::Release: I don't manage object %p\n", object);
}

void ObjectManagerReportMissing(const void *object) {
    if (gPlatform) gPlatform->DebugPrint("ObjectManager::Release: I should have object %p but I don't\n", object);
}
