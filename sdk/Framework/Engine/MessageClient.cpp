/*
 * Reports a message name without a handler through gPlatform; when gPlatform is null, nothing is
 * printed.
 */
#include "Engine/MessageClient.h"

#include "System/SystemModulePlatform.h"
#include "xo/xoFileSystem.h"

void MessageClientReportUnknown(const std::string &name) {
    if (gPlatform) gPlatform->DebugError("ERROR: MessageClient::RecvMessage: Unknown message %s\n", vesk::PrintableText(name.data(), name.size(), 256).c_str());
}
