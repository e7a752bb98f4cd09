/*
 * Sends a web address to the installed replacement opener, or else to SDL after checking that
 * xdg-open can be run. The opener pointer is borrowed: whoever installs one must keep it alive
 * until it is replaced.
 */
#include "Target/desktop/DesktopUrl.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "Util/Log.h"

namespace {

DesktopUrlOpener *sUrlOpener = nullptr;

// SDL hands the address to xdg-open in a process it does not wait for: a
// missing opener would go unsaid.
bool OpenerInstalled() {
    // An unset PATH reads as empty and gives no folders, so the answer is false; empty entries, as
    // in "/bin::/usr/bin", are skipped.
    const char *path = getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/xdg-open").c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace

void LaunchUrl(const std::string &address) {
    if (sUrlOpener) {
        sUrlOpener->Open(address);
        return;
    }
    if (!OpenerInstalled()) {
        Log(kLogError, "ERROR: cannot open the link %s: no program to open links with is installed (xdg-open)\n",
            address.c_str());
        return;
    }
    if (SDL_OpenURL(address.c_str()) != 0)
        Log(kLogError, "ERROR: cannot open the link %s (%s)\n", address.c_str(), SDL_GetError());
}

DesktopUrlOpener *SetDesktopUrlOpener(DesktopUrlOpener *opener) {
    DesktopUrlOpener *previous = sUrlOpener;
    sUrlOpener = opener;
    return previous;
}
