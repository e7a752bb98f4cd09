#include "Engine/MessageClient.h"

#include "System/SystemModulePlatform.h"

void MessageClientReportUnknown(const std::string &name) {
    if (gPlatform) gPlatform->DebugError("ERROR: MessageClient::RecvMessage: Unknown message %s\n", name.c_str());
}
