#pragma once
// Additions beside the unzip library that let one archive serve any number
// of readers at once and return to an entry by its central-directory place.
#include <minizip/unzip.h>

namespace vesk {

// Opens the archive at path, a regular file only (never a FIFO or device).
unzFile unzOpenRegular(const char *path);

// Opens the archive at path again and places the new, independent handle on
// the entry current in handle (the first entry when handle is null), with no
// entry open. Null on failure.
unzFile unzReOpen(const char *path, unzFile handle);

// Stores the central-directory offset of the current entry's header; 0, or
// UNZ_PARAMERROR for a null handle.
int unzGetCurrentFileInfoPosition(unzFile handle, unsigned long *pos);

// Makes the entry whose header lies at pos current; the entry is valid only
// when its record could be read. 0, or UNZ_PARAMERROR for a null handle.
int unzSetCurrentFileInfoPosition(unzFile handle, unsigned long pos);

}  // namespace vesk
