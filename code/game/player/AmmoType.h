#pragma once
#include <cstdint>
#include <string>

// The kinds of ammunition. The values are stored in the carried inventory
// and the checkpoint file, so they never change. Fixed to 32 bits so a kind
// read from a script or a file is a value the code can test and refuse.
enum AmmoType : int32_t { Shells = 0, Bullets = 1, Cells = 2 };

// The kind a name says: "shells", "bullets" or "cells" (exact); false for
// any other text, with nothing reported.
bool AmmoTypeNamed(const std::string &name, AmmoType &kind);
// The name of a kind, as AmmoTypeNamed reads it; a value out of range (read
// from a file) reads as shells.
const char *AmmoTypeName(AmmoType kind);
// "cells", "bullets", "shells" or "ammo" (exact); any other text is reported
// and reads as shells.
AmmoType AmmoTypeFromName(const std::string &name);
