#pragma once

// The game's version and build, as the main menu and `tolvane --version` show them.
constexpr const char *kGameVersion = "1.1";
constexpr const char *kGameBuild = "4455";
