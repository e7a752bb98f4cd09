#pragma once
#include <string>

// Hands a web address to the desktop's browser. The address goes to SDL as
// one argument, never through a shell, so its text cannot become a command.
// Without a program to open links with (xdg-open) it says so in one line;
// whether the browser then opened is not reported.
void LaunchUrl(const std::string &address);

// Where the addresses go. The real opener is SDL's; a test installs its own
// to keep them.
class DesktopUrlOpener {
public:
    virtual ~DesktopUrlOpener() {}
    virtual void Open(const std::string &address) = 0;
};

// Installs a replacement opener (null restores SDL's) and returns the one
// installed before. The caller keeps ownership.
DesktopUrlOpener *SetDesktopUrlOpener(DesktopUrlOpener *opener);
