#pragma once
#include <cstddef>
#include <string>
// The read-only file system over the resource folder and the ".pkz" zip
// archives in it. Everyone reaches it through vesk::fileSystem.
#include <cstdio>

#include "Util/PrintableText.h"
#include "xo/xoList.h"
#include "xo/xoStr.h"

namespace vesk {

class xoFile;

enum fsMode_t { FS_READ = 0, FS_WRITE = 1, FS_APPEND = 2 };

// No content file of the game comes near this; a larger one is refused (an
// archive entry before anything is inflated).
const int kMaxContentFileSize = 256 << 20;

// What Sys_OpenRegularFile found at a path.
enum { OS_FILE_MISSING = 0, OS_FILE_REGULAR = 1, OS_FILE_FOLDER = 2, OS_FILE_OTHER = 3 };

// Opens a regular file only ("rb", or "wb" to create or empty one): FIFOs,
// devices and folders are refused without blocking, and the check is made on
// what was opened. kind (may be null) says what was found.
FILE *Sys_OpenRegularFile(const char *path, const char *mode, int *kind = nullptr);

// Opens relativePath of folder for reading with the checks every loose file
// of the resource folder gets: the name stays inside the folder, only a
// regular file is opened (checked without blocking), links are followed only
// while they stay inside the folder, and the file is at most
// kMaxContentFileSize bytes. A missing file is silent; anything refused is
// printed as an "ERROR:" line naming caller, and refused (may be null) is
// set. The file comes back at its start, with its length.
FILE *OpenContentFile(const char *folder, const char *relativePath, const char *caller, int *length,
                      bool *refused = nullptr);

// One name for the content file relativePath reaches in the resource folder
// (loose files first, then the archives), the same for every spelling of
// its name; false and empty when there is none.
bool ContentFileIdentity(const char *relativePath, std::string &identity);

// Why a path that exists cannot be read as a file ("it is a folder", "it is
// a link in a loop", "it is a link that leads nowhere", "it is not a regular
// file", "it cannot be opened"), or null when nothing is there.
const char *DescribeUnreadablePath(const char *osPath);
// The same for a name in the resource folder's search path: the first loose
// entry of that name that exists; null when there is none.
const char *DescribeUnreadableContent(const char *relativePath);

// The result of a listing; owned by the caller until FreeFileList.
class xoFileList {
public:
    const char *GetBasePath() const { return listedPath.c_str(); }
    int GetNumFiles() const { return list.Count(); }
    const char *GetFile(int index) const { return list[index].c_str(); }
    const xoList<xoStr> &GetList() const { return list; }

    xoStr listedPath;
    xoList<xoStr> list;
};

class xoFileSystem {
public:
    virtual ~xoFileSystem() {}
    virtual void Init(const char *basePath) = 0;
    virtual void Restart() = 0;
    virtual void Shutdown(bool reloading) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool PerformingCopyFiles() const = 0;
    virtual void ListMods(xoList<xoStr> &list, xoList<xoStr> &descriptions) = 0;
    virtual xoFileList *ListFiles(const char *relativePath, const char *extension, bool sort = false,
                                  bool fullRelativePath = false) = 0;
    virtual xoFileList *ListFilesTree(const char *relativePath, const char *extension, bool sort = false) = 0;
    virtual void FreeFileList(xoFileList *fileList) = 0;
    virtual const char *BuildOSPath(const char *base, const char *relativePath) = 0;
    virtual void CreateOSPath(const char *path) = 0;
    virtual bool FileIsInPAK(const char *relativePath) const = 0;
    virtual int GetOSMask() = 0;
    // Whole file into a fresh zero-terminated buffer (FreeFile releases it);
    // the length, or -1 when no such file can be read.
    virtual int ReadFile(const char *relativePath, void **buffer, unsigned int *timestamp = nullptr) = 0;
    virtual void FreeFile(void *buffer) = 0;
    virtual int WriteFile(const char *relativePath, const void *buffer, int size,
                          const char *basePath = "fs_savepath") = 0;
    virtual void RemoveFile(const char *relativePath) = 0;
    virtual xoFile *OpenFileRead(const char *relativePath, bool showErrors = true) = 0;
    virtual xoFile *OpenFileWrite(const char *relativePath, const char *basePath = "fs_savepath") = 0;
    virtual xoFile *OpenFileAppend(const char *relativePath, bool sync = false) = 0;
    virtual xoFile *OpenFileByMode(const char *relativePath, fsMode_t mode) = 0;
    virtual xoFile *OpenExplicitFileRead(const char *path) = 0;
    virtual xoFile *OpenExplicitFileWrite(const char *path) = 0;
    virtual void CloseFile(xoFile *file) = 0;
    virtual void ResetReadCount() = 0;
    virtual int GetReadCount() = 0;
    virtual void AddToReadCount(int count) = 0;
};

extern xoFileSystem *fileSystem;

}  // namespace vesk
