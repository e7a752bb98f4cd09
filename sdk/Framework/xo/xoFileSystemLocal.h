#pragma once
// The one implementation of xoFileSystem, with its search list, archive
// records, host-path layer and listing cache.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "xo/xoFileSystem.h"
#include "xo/xoUnzip.h"

namespace vesk {

class xoFile_InZip;
class xoHashIndex;

// One cached directory listing.
class xoDEntry : public xoList<xoStr> {
public:
    virtual ~xoDEntry() {}
    void Init(const char *dir, const char *ext, const xoList<xoStr> &names);
    void Clear();
    bool Matches(const char *dir, const char *ext) const;

    xoStr directory;
    xoStr extension;
};

struct fileInPack_s {
    xoStr name;           // lower case, '/' separators
    unsigned long pos;    // central-directory place of the entry's header
    fileInPack_s *next;   // next entry of the same hash bucket
    int size;             // uncompressed size, checked at load
    ZipEntryPlace place;  // where its data lies, found at load
};

struct pack_t {
    xoStr path;
    void *handle;  // the unzip library's handle, used only as the template for readers
    int checksum;
    int numEntries;
    bool referenced;
    fileInPack_s *hashBuckets[1024];
    fileInPack_s *entries;
};

struct searchNode_t {
    pack_t *pack;
    xoStr *dir;
    searchNode_t *next;
};

int Sys_ListFiles(const char *folder, const char *extension, xoList<xoStr> &list);

// Whether the real location of path (links resolved) lies inside folder, or
// is the folder itself when orItself is set.
bool InsideFolder(const char *folder, const char *path, bool orItself);

class xoFileSystemLocal : public xoFileSystem {
public:
    xoFileSystemLocal();

    void Init(const char *basePath) override;
    void Restart() override;
    void Shutdown(bool reloading) override;
    bool IsInitialized() const override { return searchList != nullptr; }
    bool PerformingCopyFiles() const override { return false; }
    void ListMods(xoList<xoStr> &, xoList<xoStr> &) override {}
    xoFileList *ListFiles(const char *relativePath, const char *extension, bool sort = false,
                          bool fullRelativePath = false) override;
    xoFileList *ListFilesTree(const char *relativePath, const char *extension, bool sort = false) override;
    void FreeFileList(xoFileList *fileList) override;
    const char *BuildOSPath(const char *base, const char *relativePath) override;
    void CreateOSPath(const char *) override {}
    bool FileIsInPAK(const char *relativePath) const override;
    int GetOSMask() override;
    int ReadFile(const char *relativePath, void **buffer, unsigned int *timestamp = nullptr) override;
    void FreeFile(void *buffer) override;
    int WriteFile(const char *relativePath, const void *buffer, int size,
                  const char *basePath = "fs_savepath") override;
    void RemoveFile(const char *) override {}
    xoFile *OpenFileRead(const char *relativePath, bool showErrors = true) override;
    xoFile *OpenFileWrite(const char *, const char * = "fs_savepath") override { return nullptr; }
    xoFile *OpenFileAppend(const char *, bool = false) override { return nullptr; }
    xoFile *OpenFileByMode(const char *relativePath, fsMode_t mode) override;
    xoFile *OpenExplicitFileRead(const char *path) override;
    xoFile *OpenExplicitFileWrite(const char *path) override;
    void CloseFile(xoFile *file) override;
    void ResetReadCount() override { readCount = 0; }
    int GetReadCount() override { return readCount; }
    void AddToReadCount(int count) override { readCount += count; }

    // One name for the file a relative path reaches, whatever its spelling
    // ("./a", "a//b", letter case): the loose file's device and inode, or the
    // archive and its entry. False (and empty) when no file is found.
    bool FileIdentity(const char *relativePath, std::string &identity);

    virtual xoFile *OpenFileReadFlags(const char *relativePath, int searchFlags, int *foundChecksum = nullptr,
                                      bool allowCopyFiles = true);

    // Search list and archives.
    void Startup();
    void SetupGameDirectories();
    void AddGameDirectory(const char *path);
    pack_t *LoadZipFile(const char *zipfile);
    int HashFileName(const char *fname) const;
    int FilenameCompare(const char *s1, const char *s2) const;
    const searchNode_t *GetSearchList() const { return searchList; }

    // Opening and reading.
    xoFile_InZip *ReadFileFromZip(pack_t *pak, fileInPack_s *pakFile, const char *relativePath);
    pack_t *FindPakForFileChecksum(const char *relativePath, int findChecksum, bool referencedOnly);
    int GetFileChecksum(xoFile *file);
    bool FileAllowedFromDir(const char *path);
    void CopyFile(const char *, const char *) {}
    void CopyFile(xoFile *, const char *) {}
    void SetRestrictions() {}

    // Listing.
    void GetExtensionList(const char *extension, xoList<xoStr> &extensionList) const;
    int GetFileList(const char *relativePath, const xoList<xoStr> &extensions, xoList<xoStr> &list,
                    xoHashIndex &hashIndex, bool fullRelativePath);
    int GetFileListTree(const char *relativePath, const xoList<xoStr> &extensions, xoList<xoStr> &list,
                        xoHashIndex &hashIndex);
    int AddUnique(const char *name, xoList<xoStr> &list, xoHashIndex &hashIndex) const;

    // The loose-file checks of OpenContentFile; osPath receives the path opened.
    FILE *OpenLooseFile(const char *folder, const char *relativePath, const char *caller, xoStr &osPath,
                        int *length, bool *refused);

    // Host paths.
    FILE *OpenOSFile(const char *name, const char *mode, xoStr *caseSensitiveName = nullptr);
    FILE *OpenOSFileCorrectName(xoStr &path, const char *mode);
    int DirectFileLength(FILE *o);
    void ReplaceSeparators(xoStr &path, char sep);
    int ListOSFiles(const char *directory, const char *extension, xoList<xoStr> &list);

    static char *fs_basepath;
    static bool fs_caseSensitiveOS;
    static bool fs_debug;

private:
    void FreePack(pack_t *pack);
    // The pack's archive, open: one of the few read last, kept open so that
    // reading one archive entry after entry opens it once; few, so that any
    // number of mounted archives stays under the process's file limit. Null
    // when the file cannot be opened.
    ArchiveFile OpenArchive(pack_t *pack);
    // Whether the relative folder is a symbolic link in some directory record.
    bool LinkedOnDisk(const char *relativeFolder);

    searchNode_t *searchList;
    int readCount;
    int platformSlots[6];
    xoDEntry dirCache[6];
    int dirCacheNext;
    int dirCacheUsed;
    std::vector<std::pair<pack_t *, ArchiveFile>> openArchives;  // the latest first
};

extern xoFileSystemLocal fileSystemLocal;

int xoListSortComparePaths(const void *a, const void *b);

}  // namespace vesk
