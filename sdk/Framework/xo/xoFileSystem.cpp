#include "xo/xoFileSystem.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "xo/xoFile.h"
#include "xo/xoFileSystemLocal.h"
#include "xo/xoHeap.h"
#include "xo/xoMD4.h"
#include "xo/xoShared.h"
#include "xo/xoUnzip.h"

namespace vesk {

xoFileSystemLocal fileSystemLocal;
xoFileSystem *fileSystem = &fileSystemLocal;

char *xoFileSystemLocal::fs_basepath = nullptr;
bool xoFileSystemLocal::fs_caseSensitiveOS = false;
bool xoFileSystemLocal::fs_debug = false;

namespace {

const char *kNoInit = "Filesystem call made without initialization";

// Size of the zip format's fixed part of a central-directory record.
const unsigned long kCentralRecordSize = 46;
// No deflate stream expands by more than this factor.
const unsigned long long kMaxDeflateRatio = 1032;
// Archive entries larger than this are read into a buffer that grows with the data.
const int kGrowStart = 1 << 20;

long long HostFileSize(const char *path) {
    struct stat st;
    if (stat(path, &st) != 0) return -1;
    return (long long)st.st_size;
}

// A name that comes from content stays inside the resource folder. The empty
// name is simply not found; anything that reaches out is refused aloud.
bool ContentNameAllowed(const char *relativePath, const char *caller) {
    if (!relativePath[0]) return false;
    const char *why = nullptr;
    if (strstr(relativePath, "..")) {
        why = "parent folder";
    } else if (strstr(relativePath, "::")) {
        why = "\"::\"";
    } else if (relativePath[0] == '/' || relativePath[0] == '\\' ||
               (relativePath[0] && relativePath[1] == ':')) {
        why = "absolute path";
    }
    if (!why) return true;
    printf("ERROR: %s: refused '%s' (%s): content names stay inside the resource folder\n", caller, relativePath,
           why);
    return false;
}

// Whether the real location of path (links resolved) lies inside folder.
bool InsideFolder(const char *folder, const char *path) {
    char *realFolder = realpath(folder, nullptr);
    char *realPath = realpath(path, nullptr);
    bool inside = false;
    if (realFolder && realPath) {
        size_t n = strlen(realFolder);
        inside = strncmp(realFolder, realPath, n) == 0 &&
                 (realPath[n] == '/' || (n > 0 && realFolder[n - 1] == '/'));
    }
    free(realFolder);
    free(realPath);
    return inside;
}

}  // namespace

xoFileSystemLocal::xoFileSystemLocal() : searchList(nullptr), readCount(0), dirCacheNext(0), dirCacheUsed(0) {
    for (int &slot : platformSlots) slot = 0;
}

// --- life cycle ------------------------------------------------------------

void xoFileSystemLocal::Init(const char *basePath) {
    Swap_Init();
    delete[] fs_basepath;
    fs_basepath = nullptr;
    if (basePath) {
        fs_basepath = new char[strlen(basePath) + 1];
        strcpy(fs_basepath, basePath);
    }
    Startup();
}

void xoFileSystemLocal::Startup() {
    puts("------ Initializing File System ------");
    if (fs_basepath) AddGameDirectory(fs_basepath);
    puts("file system initialized.");
    puts("--------------------------------------");
}

void xoFileSystemLocal::SetupGameDirectories() {
    if (fs_basepath) AddGameDirectory(fs_basepath);
}

void xoFileSystemLocal::Restart() {
    Shutdown(true);
    Startup();
}

void xoFileSystemLocal::FreePack(pack_t *pack) {
    if (pack->handle) unzClose(pack->handle);
    delete[] pack->entries;
    delete pack;
}

void xoFileSystemLocal::Shutdown(bool) {
    dirCacheNext = 0;
    dirCacheUsed = 0;
    for (xoDEntry &entry : dirCache) entry.Clear();
    searchNode_t *next;
    for (searchNode_t *sp = searchList; sp; sp = next) {
        next = sp->next;
        if (sp->pack) FreePack(sp->pack);
        delete sp->dir;
        delete sp;
    }
    searchList = nullptr;
}

int xoFileSystemLocal::GetOSMask() {
    int mask = 0;
    for (int i = 0; i < 6; i++)
        if (platformSlots[i]) mask |= 1 << i;
    return mask == 0 ? -1 : mask;
}

// --- search list and archives ----------------------------------------------

int xoFileSystemLocal::HashFileName(const char *fname) const {
    unsigned int hash = 0;
    for (int i = 0; fname[i] != '\0'; i++) {
        int letter = (signed char)fname[i];
        if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
        if (letter == '.') break;
        if (letter == '\\') letter = '/';
        hash += (unsigned int)(letter * (i + 119));
    }
    return (int)(hash & 1023);
}

int xoFileSystemLocal::FilenameCompare(const char *s1, const char *s2) const {
    for (;;) {
        int c1 = (signed char)*s1++;
        int c2 = (signed char)*s2++;
        if (c1 >= 'a' && c1 <= 'z') c1 -= 'a' - 'A';
        if (c2 >= 'a' && c2 <= 'z') c2 -= 'a' - 'A';
        if (c1 == '\\' || c1 == ':') c1 = '/';
        if (c2 == '\\' || c2 == ':') c2 = '/';
        if (c1 != c2) return 1;
        if (!c1) return 0;
    }
}

void xoFileSystemLocal::AddGameDirectory(const char *path) {
    for (searchNode_t *sp = searchList; sp; sp = sp->next)
        if (sp->dir && xoStr::Cmp(sp->dir->c_str(), path) == 0) return;

    searchNode_t *search = new searchNode_t;
    search->pack = nullptr;
    search->dir = new xoStr(path);
    search->next = searchList;
    searchList = search;

    xoStr folder = BuildOSPath(path, "");
    folder.Truncate(folder.Length() - 1);
    xoList<xoStr> pakFiles;
    ListOSFiles(folder.c_str(), ".pkz", pakFiles);
    pakFiles.Sort(xoListSortComparePaths);
    for (int i = 0; i < pakFiles.Count(); i++) {
        xoStr pakPath = BuildOSPath(path, pakFiles[i].c_str());
        pack_t *pak = LoadZipFile(pakPath.c_str());
        if (!pak) continue;
        searchNode_t *node = new searchNode_t;
        node->pack = pak;
        node->dir = nullptr;
        node->next = search->next;
        search->next = node;
    }
}

pack_t *xoFileSystemLocal::LoadZipFile(const char *zipfile) {
    long long fileSize = HostFileSize(zipfile);
    unzFile uf = unzOpen(zipfile);
    unz_global_info gi;
    if (!uf || unzGetGlobalInfo(uf, &gi) != UNZ_OK) {
        printf("ERROR: archive %s cannot be opened: damaged or not a zip archive\n", zipfile);
        if (uf) unzClose(uf);
        return nullptr;
    }
    // Every entry needs a record of its own in the central directory.
    if (fileSize < 0 || gi.number_entry > (unsigned long long)fileSize / kCentralRecordSize ||
        gi.number_entry > (unsigned long)(INT_MAX / (int)sizeof(fileInPack_s))) {
        printf("ERROR: archive %s declares %lu entries, more than its %lld bytes can hold\n", zipfile,
               (unsigned long)gi.number_entry, fileSize);
        unzClose(uf);
        return nullptr;
    }
    int n = (int)gi.number_entry;

    pack_t *pack = new pack_t;
    pack->path = zipfile;
    pack->handle = uf;
    pack->checksum = 0;
    pack->numEntries = n;
    pack->referenced = false;
    for (fileInPack_s *&bucket : pack->hashBuckets) bucket = nullptr;
    pack->entries = new fileInPack_s[n > 0 ? n : 1];
    for (int i = 0; i < n; i++) {
        pack->entries[i].pos = 0;
        pack->entries[i].next = nullptr;
        pack->entries[i].size = 0;
    }

    int rc = unzGoToFirstFile(uf);
    int *crcs = (int *)Mem_ClearedAlloc(n * 4);
    int numCrcs = 0;
    int read = 0;
    for (int i = 0; i < n && rc == UNZ_OK; i++) {
        char name[2048];
        unz_file_info info;
        if (unzGetCurrentFileInfo(uf, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) break;
        // A record whose variable fields run past the archive means the directory is corrupt;
        // the unzip library would walk such fields on every later open.
        if (kCentralRecordSize + info.size_filename + info.size_file_extra + info.size_file_comment >
            (unsigned long long)fileSize)
            break;
        read++;
        name[sizeof(name) - 1] = '\0';  // the library leaves a cut name unterminated
        if (info.uncompressed_size != 0) crcs[numCrcs++] = LittleLong((int)info.crc);

        const char *damage = nullptr;
        if (info.size_filename >= sizeof(name))
            damage = "name longer than 2047 characters";
        else if (info.flag & 1)
            damage = "encrypted";
        else if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
            damage = "unsupported compression method";
        else if ((long long)info.compressed_size > fileSize)
            damage = "compressed size beyond the archive";
        else if (info.uncompressed_size >= (unsigned long)INT_MAX)
            damage = "uncompressed size too large";
        else if (info.compression_method == 0 && info.uncompressed_size != info.compressed_size)
            damage = "stored sizes disagree";
        else if ((unsigned long long)info.uncompressed_size >
                 ((unsigned long long)info.compressed_size + 64) * kMaxDeflateRatio)
            damage = "uncompressed size impossible for its compressed size";
        if (damage) {
            printf("ERROR: archive %s: entry '%s' skipped (%s)\n", zipfile, name, damage);
        } else {
            fileInPack_s &entry = pack->entries[i];
            int hash = HashFileName(name);
            entry.name = name;
            for (int c = 0; c < entry.name.Length(); c++) {
                char ch = entry.name[c];
                if (ch >= 'A' && ch <= 'Z') entry.name[c] = (char)(ch + ('a' - 'A'));
                if (ch == '\\') entry.name[c] = '/';
            }
            unzGetCurrentFileInfoPosition(uf, &entry.pos);
            entry.size = (int)info.uncompressed_size;
            entry.next = pack->hashBuckets[hash];
            pack->hashBuckets[hash] = &entry;
        }
        rc = unzGoToNextFile(uf);
    }
    if (read < n)
        printf("ERROR: archive %s: central directory damaged after %d of %d entries\n", zipfile, read, n);
    if (read == 0 && n > 0) {
        Mem_Free(crcs);
        FreePack(pack);
        return nullptr;
    }

    // Readers are opened from this handle's place: leave it on the first, checked, record.
    unzGoToFirstFile(uf);
    pack->checksum = LittleLong((int)MD4_BlockChecksum(crcs, 4 * numCrcs));
    Mem_Free(crcs);
    return pack;
}

// --- opening and reading ---------------------------------------------------

xoFile *xoFileSystemLocal::OpenFileRead(const char *relativePath, bool showErrors) {
    return OpenFileReadFlags(relativePath, 3, nullptr, showErrors);
}

xoFile *xoFileSystemLocal::OpenFileReadFlags(const char *relativePath, int searchFlags, int *foundChecksum,
                                             bool) {
    if (!searchList) puts(kNoInit);
    if (!relativePath) {
        printf("xoFileSystemLocal::OpenFileRead: NULL 'relativePath' parameter passed\n");
        return nullptr;
    }
    const char *asGiven = relativePath;
    if (relativePath[0] == '/' || relativePath[0] == '\\') relativePath++;
    if (!ContentNameAllowed(relativePath, "xoFileSystemLocal::OpenFileRead")) return nullptr;

    int hash = HashFileName(relativePath);
    for (searchNode_t *sp = searchList; sp; sp = sp->next) {
        if (sp->dir && (searchFlags & 1)) {
            xoStr netpath = BuildOSPath(sp->dir->c_str(), relativePath);
            FILE *fp = OpenOSFileCorrectName(netpath, "rb");
            if (!fp) continue;
            if (!InsideFolder(sp->dir->c_str(), netpath.c_str())) {
                fclose(fp);
                printf("ERROR: xoFileSystemLocal::OpenFileRead: refused '%s': it links outside the resource "
                       "folder\n",
                       relativePath);
                return nullptr;
            }
            xoFile_Permanent *file = new xoFile_Permanent();
            file->handle = fp;
            file->name = relativePath;
            file->fullPath = netpath;
            file->mode = 0;
            file->fileLength = DirectFileLength(fp);
            if (fs_debug)
                printf("xoFileSystem::OpenFileRead: %s (found in '%s')\n", relativePath, sp->dir->c_str());
            return file;
        }
        if (sp->pack && (searchFlags & 2)) {
            pack_t *pak = sp->pack;
            for (fileInPack_s *pakFile = pak->hashBuckets[hash]; pakFile; pakFile = pakFile->next) {
                if (FilenameCompare(pakFile->name.c_str(), relativePath) != 0) continue;
                xoFile_InZip *file = ReadFileFromZip(pak, pakFile, relativePath);
                if (!file) break;  // damaged here: an earlier archive may still hold it
                if (foundChecksum) *foundChecksum = pak->checksum;
                if (!pak->referenced && !(searchFlags & 4)) {
                    if (fs_debug)
                        printf("xoFileSystem::OpenFileRead: %s -> adding %s to referenced archives\n",
                               relativePath, pak->path.c_str());
                    pak->referenced = true;
                }
                if (fs_debug)
                    printf("xoFileSystem::OpenFileRead: %s (found in '%s')\n", relativePath, pak->path.c_str());
                return file;
            }
        }
    }
    if (fs_debug) printf("Can't find %s\n", relativePath);
    // A leading separator is read relative to the resource folder, never from the host's root.
    if (asGiven != relativePath)
        printf("ERROR: xoFileSystemLocal::OpenFileRead: '%s' not found inside the resource folder; absolute "
               "paths are not read\n",
               asGiven);
    return nullptr;
}

xoFile_InZip *xoFileSystemLocal::ReadFileFromZip(pack_t *pak, fileInPack_s *pakFile, const char *relativePath) {
    unzFile reader = unzReOpen(pak->path.c_str(), pak->handle);
    if (!reader) {
        printf("Couldn't reopen %s\n", pak->path.c_str());
        return nullptr;
    }
    unzSetCurrentFileInfoPosition(reader, pakFile->pos);
    if (unzOpenCurrentFile(reader) != UNZ_OK) {
        printf("ERROR: archive %s: entry '%s' cannot be opened: damaged\n", pak->path.c_str(), relativePath);
        unzClose(reader);
        return nullptr;
    }
    xoFile_InZip *file = new xoFile_InZip();
    file->name = relativePath;
    file->fullPath = pak->path;
    file->fullPath += "/";
    file->fullPath += relativePath;
    file->zipHandle = reader;
    file->entryPosition = (int)pakFile->pos;
    file->fileLength = pakFile->size;
    return file;
}

int xoFileSystemLocal::ReadFile(const char *relativePath, void **buffer, unsigned int *timestamp) {
    if (!searchList) puts(kNoInit);
    if (!relativePath || !relativePath[0]) puts("xoFileSystemLocal::ReadFile with empty name");
    if (timestamp) *timestamp = 0xFFFFFFFF;
    if (buffer) *buffer = nullptr;
    if (!relativePath) return -1;

    xoFile *f = OpenFileRead(relativePath, buffer != nullptr);
    if (!f) return -1;
    int len = f->Length();
    if (timestamp) *timestamp = (unsigned int)f->Timestamp();
    if (!buffer) {
        CloseFile(f);
        return len;
    }
    xoFile_InZip *zipped = dynamic_cast<xoFile_InZip *>(f);
    char *buf = nullptr;
    int got = 0;
    if (len < 0 || len == INT_MAX) {
        // no buffer for an impossible length
    } else if (zipped && len > kGrowStart) {
        // An archive's declared size is only believed as far as the data goes:
        // the buffer grows with what actually arrives.
        int cap = kGrowStart;
        buf = (char *)Mem_Alloc(cap + 1);
        while (buf && got < len) {
            if (got == cap) {
                int newCap = cap > len / 2 ? len : cap * 2;
                char *grown = (char *)Mem_Alloc(newCap + 1);
                if (!grown) {
                    Mem_Free(buf);
                    buf = nullptr;
                    break;
                }
                memcpy(grown, buf, (size_t)got);
                Mem_Free(buf);
                buf = grown;
                cap = newCap;
            }
            int r = f->Read(buf + got, cap - got);
            if (r <= 0) break;
            got += r;
        }
    } else {
        buf = (char *)Mem_ClearedAlloc(len + 1);
        if (buf) got = f->Read(buf, len);
    }
    if (!buf) {
        printf("ERROR: xoFileSystemLocal::ReadFile: no memory for %s (%d bytes)\n", relativePath, len);
        CloseFile(f);
        return -1;
    }
    bool whole = got == len;
    // An archive entry is checked against its CRC once it has been read whole.
    if (whole && zipped && !zipped->CloseEntry()) {
        printf("ERROR: xoFileSystemLocal::ReadFile: %s is damaged (CRC mismatch)\n", f->GetFullPath());
        whole = false;
    } else if (!whole) {
        printf("ERROR: xoFileSystemLocal::ReadFile: %s is damaged or truncated (%d of %d bytes)\n",
               f->GetFullPath(), got, len);
    }
    CloseFile(f);
    if (!whole) {
        Mem_Free(buf);
        return -1;
    }
    buf[len] = '\0';
    *buffer = buf;
    return len;
}

void xoFileSystemLocal::FreeFile(void *buffer) {
    if (!searchList) puts(kNoInit);
    if (!buffer) puts("xoFileSystemLocal::FreeFile( NULL )");
    Mem_Free(buffer);
}

int xoFileSystemLocal::WriteFile(const char *relativePath, const void *buffer, int, const char *) {
    if (!searchList) puts(kNoInit);
    if (!buffer || !relativePath) printf("xoFileSystemLocal::WriteFile: NULL parameter");
    printf("Failed to open %s\n", relativePath ? relativePath : "(null)");
    return -1;
}

xoFile *xoFileSystemLocal::OpenFileByMode(const char *relativePath, fsMode_t mode) {
    switch ((int)mode) {
    case FS_READ: return OpenFileRead(relativePath, true);
    case FS_WRITE: return OpenFileWrite(relativePath, "fs_savepath");
    case FS_APPEND:
    case 3: return OpenFileAppend(relativePath, true);
    default: printf("xoFileSystemLocal::OpenFileByMode: bad mode"); return nullptr;
    }
}

xoFile *xoFileSystemLocal::OpenExplicitFileRead(const char *path) {
    if (!searchList) puts(kNoInit);
    if (!path) return nullptr;
    if (fs_debug) printf("xoFileSystem::OpenExplicitFileRead: %s\n", path);
    printf("reading from: %s\n", path);
    xoFile_Permanent *f = new xoFile_Permanent();
    f->handle = OpenOSFile(path, "rb");
    if (!f->handle) {
        delete f;
        return nullptr;
    }
    f->name = path;
    f->fullPath = path;
    f->mode = 0;
    f->flushAfterWrite = false;
    f->fileLength = DirectFileLength(f->handle);
    return f;
}

xoFile *xoFileSystemLocal::OpenExplicitFileWrite(const char *path) {
    if (!searchList) puts(kNoInit);
    if (!path) return nullptr;
    if (fs_debug) printf("xoFileSystem::OpenExplicitFileWrite: %s\n", path);
    printf("writing to: %s\n", path);
    CreateOSPath(path);
    xoFile_Permanent *f = new xoFile_Permanent();
    f->handle = OpenOSFile(path, "wb");
    if (!f->handle) {
        delete f;
        return nullptr;
    }
    f->name = path;
    f->fullPath = path;
    f->mode = 1;
    f->flushAfterWrite = false;
    f->fileLength = 0;
    return f;
}

void xoFileSystemLocal::CloseFile(xoFile *file) {
    if (!searchList) puts(kNoInit);
    delete file;
}

bool xoFileSystemLocal::FileIsInPAK(const char *relativePath) const {
    if (!searchList) puts(kNoInit);
    if (!relativePath) {
        printf("xoFileSystemLocal::FileIsInPAK: NULL 'relativePath' parameter passed\n");
        return false;
    }
    if (relativePath[0] == '/' || relativePath[0] == '\\') relativePath++;
    if (!ContentNameAllowed(relativePath, "xoFileSystemLocal::FileIsInPAK")) return false;
    int hash = HashFileName(relativePath);
    for (searchNode_t *sp = searchList; sp; sp = sp->next) {
        if (!sp->pack) continue;
        for (fileInPack_s *pakFile = sp->pack->hashBuckets[hash]; pakFile; pakFile = pakFile->next)
            if (FilenameCompare(pakFile->name.c_str(), relativePath) == 0) return true;
    }
    return false;
}

int xoFileSystemLocal::GetFileChecksum(xoFile *file) {
    file->Seek(0, SEEK_FROM_END);
    int len = file->Tell();
    file->Seek(0, SEEK_FROM_START);
    if (len <= 0) return (int)MD4_BlockChecksum(nullptr, 0);
    char *buf = (char *)Mem_Alloc(len);
    if (!buf) return 0;
    if (file->Read(buf, len) < len) printf("Short read in xoFileSystemLocal::GetFileChecksum()\n");
    int ret = (int)MD4_BlockChecksum(buf, len);
    Mem_Free(buf);
    return ret;
}

pack_t *xoFileSystemLocal::FindPakForFileChecksum(const char *relativePath, int findChecksum,
                                                  bool referencedOnly) {
    if (!relativePath) return nullptr;
    int hash = HashFileName(relativePath);
    for (searchNode_t *sp = searchList; sp; sp = sp->next) {
        if (!sp->pack) continue;
        pack_t *pak = sp->pack;
        for (fileInPack_s *pakFile = pak->hashBuckets[hash]; pakFile; pakFile = pakFile->next) {
            if (FilenameCompare(pakFile->name.c_str(), relativePath) != 0) continue;
            xoFile_InZip *file = ReadFileFromZip(pak, pakFile, relativePath);
            if (!file) continue;
            int checksum = GetFileChecksum(file);
            CloseFile(file);
            if (checksum == findChecksum) {
                if (fs_debug)
                    printf("found '%s' with checksum 0x%x in archive '%s'\n", relativePath, findChecksum,
                           pak->path.c_str());
                if (referencedOnly) pak->referenced = true;
                return pak;
            }
            if (fs_debug)
                printf("'%s' in archive '%s' has != checksum %x\n", relativePath, pak->path.c_str(), checksum);
        }
    }
    if (fs_debug) printf("no archive file found for '%s' checksumed %x\n", relativePath, findChecksum);
    return nullptr;
}

bool xoFileSystemLocal::FileAllowedFromDir(const char *path) {
    auto endsWith = [](const char *s, const char *suffix) {
        size_t l = strlen(s), m = strlen(suffix);
        return l >= m && strcmp(s + l - m, suffix) == 0;
    };
    auto beginsWith = [](const char *s, const char *prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; };
    if (!path) return false;
    if (endsWith(path, ".cfg") || endsWith(path, ".dat") || endsWith(path, ".dll") || endsWith(path, ".so"))
        return true;
    if (endsWith(path, ".scriptcfg") && strlen(path) > 10) return true;
    if (beginsWith(path, "savegames") &&
        (endsWith(path, ".tga") || endsWith(path, ".txt") || endsWith(path, ".save")))
        return true;
    if (beginsWith(path, "screenshots") && endsWith(path, ".tga")) return true;
    return false;
}

}  // namespace vesk
