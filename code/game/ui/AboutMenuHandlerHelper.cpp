/*
 * Hands the address unchanged to the desktop platform's URL opener.
 */
#include "code/game/ui/AboutMenuHandlerHelper.h"

#include "Target/desktop/DesktopUrl.h"

void LaunchUrl(const std::string &address) { DesktopOpenUrl(address); }
