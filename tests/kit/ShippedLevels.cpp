#include "kit/ShippedLevels.h"

#include "Target/desktop/DesktopFolders.h"
#include "code/game/level/LevelList.h"
#include "kit/MemoryFiles.h"
#include "kit/TempDir.h"

namespace testkit {

std::string ShippedLevelsText() { return ReadWholeFile(DesktopResourceFolder() + "/Levels.lua"); }

void LoadShippedLevels() {
    MemoryFiles files;
    files.Add("Levels.lua", ShippedLevelsText());
    LevelList::Load();
}

}  // namespace testkit
