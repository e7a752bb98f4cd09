#pragma once
#include <string>

// Asks the platform to open a web address in the system browser; whether it
// did is not known.
void LaunchUrl(const std::string &address);
