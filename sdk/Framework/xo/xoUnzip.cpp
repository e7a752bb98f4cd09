#include "xo/xoUnzip.h"

namespace vesk {

// The installed unzip library keeps its state private, so a second reader is
// a fresh open of the same file, moved to the same entry by its offset.
unzFile unzReOpen(const char *path, unzFile handle) {
    if (!path || !handle) return nullptr;
    unzFile second = unzOpen(path);
    if (!second) return nullptr;
    uLong pos = unzGetOffset(handle);
    if (pos != 0) unzSetOffset(second, pos);
    return second;
}

int unzGetCurrentFileInfoPosition(unzFile handle, unsigned long *pos) {
    if (!handle) return UNZ_PARAMERROR;
    if (pos) *pos = unzGetOffset(handle);
    return UNZ_OK;
}

int unzSetCurrentFileInfoPosition(unzFile handle, unsigned long pos) {
    if (!handle) return UNZ_PARAMERROR;
    unzSetOffset(handle, pos);  // marks the entry invalid when the record is unreadable
    return UNZ_OK;
}

}  // namespace vesk
