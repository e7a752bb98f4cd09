#include "xo/xoUnzip.h"

#include <cstdio>

#include "xo/xoFileSystemLocal.h"

namespace vesk {

namespace {

// The unzip library's own stream functions, but opening regular files only.
voidpf ZCALLBACK OpenRegular(voidpf, const void *filename, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    return Sys_OpenRegularFile((const char *)filename, "rb");
}

}  // namespace

unzFile unzOpenRegular(const char *path) {
    if (!path) return nullptr;
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    functions.zopen64_file = OpenRegular;
    return unzOpen2_64(path, &functions);
}

// The installed unzip library keeps its state private, so a second reader is
// a fresh open of the same file, moved to the same entry by its offset.
unzFile unzReOpen(const char *path, unzFile handle) {
    if (!path) return nullptr;
    unzFile second = unzOpenRegular(path);
    if (!second || !handle) return second;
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
