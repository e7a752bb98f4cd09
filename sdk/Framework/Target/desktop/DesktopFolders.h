#pragma once
#include <string>

// The game's data folder, without a trailing '/': $TOLVANE_DATA when set,
// otherwise the data/ folder of the build tree the program was built in,
// where the content tools put the built content.
std::string DesktopResourceFolder();

// What is wrong with folder as a resource folder, in words that follow its
// name ("does not exist", "is a file, not a folder", "holds no ..."); empty
// when it holds the game's content: a start-up script, loose or in a ".pkz"
// archive.
std::string DesktopResourceFolderFault(const std::string &folder);

// The per-user folder for checkpoints and challenge results, without a
// trailing '/': $TOLVANE_DOCUMENTS when set, otherwise $XDG_DATA_HOME/tolvane
// (default ~/.local/share/tolvane). Created when missing; empty when it
// cannot be found or made.
std::string DesktopDocumentsFolder();
