#include "Target/desktop/DesktopUrl.h"

#include <SDL.h>

namespace {

DesktopUrlOpener *sUrlOpener = nullptr;

}  // namespace

void LaunchUrl(const std::string &address) {
    if (sUrlOpener) {
        sUrlOpener->Open(address);
        return;
    }
    SDL_OpenURL(address.c_str());
}

DesktopUrlOpener *SetDesktopUrlOpener(DesktopUrlOpener *opener) {
    DesktopUrlOpener *previous = sUrlOpener;
    sUrlOpener = opener;
    return previous;
}
