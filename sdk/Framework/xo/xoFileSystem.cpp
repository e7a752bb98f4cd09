/*
 * Finds content by relative name in a linked list of folders and zip archives, and hands it out as
 * a stream or as a whole buffer. Init adds the base folder and mounts the archives in it, turning
 * each archive's directory into a hash table of vetted entries. Lookups walk the list from its
 * head, so list order decides which copy of a name wins. Loose files pass name, link and size
 * checks when opened, while archive entries are read from the place recorded at mount, through a
 * short list of open archives. Shutdown frees the list, and Restart builds it anew.
 */
#include "xo/xoFileSystem.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Util/Log.h"
#include "Util/MemoryCeiling.h"

#include "xo/xoFile.h"
#include "xo/xoFileSystemLocal.h"
#include "xo/xoHeap.h"
#include "xo/xoMD4.h"
#include "xo/xoShared.h"
#include "xo/xoUnzip.h"

namespace vesk {

xoFileSystemLocal fileSystemLocal;
xoFileSystem *fileSystem = &fileSystemLocal;

// A heap copy made by Init. Shutdown leaves it in place, which is what lets Restart mount the same
// folder again.
char *xoFileSystemLocal::fs_basepath = nullptr;
bool xoFileSystemLocal::fs_caseSensitiveOS = false;
bool xoFileSystemLocal::fs_debug = false;

namespace {

// Logged when the search list is empty. It is a notice only: the calls that log it carry on
// afterwards.
const char *kNoInit = "Filesystem call made without initialization";
// OpenContentFile compares against this text to keep the same fault from being logged twice, so
// both places must use this one constant.
const char kNotRegular[] = "it is not a regular file";

// Size of the zip format's fixed part of a central-directory record.
const unsigned long kCentralRecordSize = 46;
// No deflate stream expands by more than this factor.
const unsigned long long kMaxDeflateRatio = 1032;

// Follows links, so a linked archive gives the size of its target. A failure gives -1, which
// LoadZipFile turns away together with impossible entry counts.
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
    // Matches two dots anywhere, not just as a path step, so "a..b.txt" is refused as well as
    // "../b.txt".
    if (strstr(relativePath, "..")) {
        why = "parent folder";
    } else if (strstr(relativePath, "::")) {
        why = "\"::\"";
    } else if (relativePath[0] == '/' || relativePath[0] == '\\' ||
               (relativePath[0] && relativePath[1] == ':')) {
        // The colon test catches drive forms such as "c:/x", where the second character is the
        // colon.
        why = "absolute path";
    }
    if (!why) return true;
    LogPrintf("ERROR: %s: refused '%s' (%s): content names stay inside the resource folder\n", caller,
              relativePath, why);
    return false;
}

// The listing leaves out what is no file (a folder, a link in a loop or to
// nothing): an archive name there is said all the same.
void ReportUnlistedArchives(const char *folder) {
    DIR *dir = opendir(folder);
    if (!dir) return;
    while (dirent *entry = readdir(dir)) {
        const size_t n = strlen(entry->d_name);
        // The length test comes first because the suffix pointer is the end minus 4; a shorter
        // name would put it before the start.
        if (n < 4 || xoStr::Icmp(entry->d_name + n - 4, ".pkz") != 0) continue;
        const std::string path = std::string(folder) + "/" + entry->d_name;
        const char *why = DescribeUnreadablePath(path.c_str());
        struct stat st;
        // DescribeUnreadablePath has a text even for an ordinary file, so regular files are
        // dropped here. AddGameDirectory deals with those itself.
        if (!why || (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))) continue;
        LogPrintf("ERROR: archive %s cannot be mounted: %s\n", PrintableText(path.c_str(), path.size()).c_str(), why);
    }
    closedir(dir);
}

}  // namespace

// Whether the real location of path (links resolved) lies inside folder, or
// is the folder itself when that is allowed.
bool InsideFolder(const char *folder, const char *path, bool orItself) {
    // Either result is null when its path cannot be resolved, for example because it does not
    // exist. The answer is then false, and free accepts the null.
    char *realFolder = realpath(folder, nullptr);
    char *realPath = realpath(path, nullptr);
    bool inside = false;
    if (realFolder && realPath) {
        size_t n = strlen(realFolder);
        // A matching prefix is not enough: with the folder "/data/game" (n = 10), "/data/game2/x"
        // matches too, but its character at index 10 is '2', not a slash. A folder that itself
        // ends in a slash, such as the root, has already matched the separator.
        inside = strncmp(realFolder, realPath, n) == 0 &&
                 (realPath[n] == '/' || (n > 0 && realFolder[n - 1] == '/') || (orItself && !realPath[n]));
    }
    free(realFolder);
    free(realPath);
    return inside;
}

xoFileSystemLocal::xoFileSystemLocal() : searchList(nullptr), readCount(0), dirCacheNext(0), dirCacheUsed(0) {
    for (int &slot : platformSlots) slot = 0;
}

// --- life cycle ------------------------------------------------------------

void xoFileSystemLocal::Init(const char *basePath) {
    Swap_Init();
    // The old copy is freed before the new one is made, so basePath must not point into
    // fs_basepath.
    delete[] fs_basepath;
    fs_basepath = nullptr;
    if (basePath) {
        fs_basepath = new char[strlen(basePath) + 1];
        strcpy(fs_basepath, basePath);
    }
    // Init does not empty the list first. A second call with another folder puts that folder in
    // front of what is already mounted; with the same folder it adds nothing.
    Startup();
}

void xoFileSystemLocal::Startup() {
    LogTrace("------ Initializing File System ------\n");
    if (fs_basepath) AddGameDirectory(fs_basepath);
    LogTrace("file system initialized.\n");
    LogTrace("--------------------------------------\n");
}

void xoFileSystemLocal::SetupGameDirectories() {
    if (fs_basepath) AddGameDirectory(fs_basepath);
}

// The shutdown must come first: AddGameDirectory returns at once for a folder already in the list,
// so without it new or changed archives would not be picked up. Pointers to packs from before the
// call are dead after it.
void xoFileSystemLocal::Restart() {
    Shutdown(true);
    Startup();
}

namespace {
// Archives kept open at once by one file system.
const size_t kOpenArchives = 4;
}  // namespace

// Keeps the open archives in order of last use, newest first, so that a run of reads from the same
// few archives does not open them again each time.
ArchiveFile xoFileSystemLocal::OpenArchive(pack_t *pack) {
    for (size_t i = 0; i < openArchives.size(); ++i) {
        if (openArchives[i].first != pack) continue;
        // Moves the hit to the front and keeps the order of the others: with A, B, C and i = 2 the
        // list becomes C, A, B.
        std::rotate(openArchives.begin(), openArchives.begin() + long(i), openArchives.begin() + long(i) + 1);
        return openArchives.front().second;
    }
    ArchiveFile file = OpenArchiveFile(pack->path.c_str());
    // A failed open is not remembered, so the next request for this pack tries again.
    if (!file) return file;
    // A reader still holding an archive let go here keeps it open until it is done.
    if (openArchives.size() >= kOpenArchives) openArchives.pop_back();
    // One entry goes out before one comes in when the list is full, so it never grows past
    // kOpenArchives.
    openArchives.insert(openArchives.begin(), std::make_pair(pack, file));
    return file;
}

// Also takes a pack that is only half built, provided handle and entries are null or valid;
// LoadZipFile relies on this when memory runs out.
void xoFileSystemLocal::FreePack(pack_t *pack) {
    // A later pack at the same address must not find this one's file.
    for (size_t i = 0; i < openArchives.size(); ++i)
        if (openArchives[i].first == pack) {
            // Leaving the loop right after the erase is sound because a pack is listed at most
            // once: OpenArchive searches the list before it inserts.
            openArchives.erase(openArchives.begin() + long(i));
            break;
        }
    if (pack->handle) unzClose(pack->handle);
    delete[] pack->entries;
    delete pack;
}

// The argument has no effect. Each node is freed together with the pack or folder name it owns, so
// pack pointers handed out earlier end here.
void xoFileSystemLocal::Shutdown(bool) {
    dirCacheNext = 0;
    dirCacheUsed = 0;
    for (xoDEntry &entry : dirCache) entry.Clear();
    searchNode_t *next;
    for (searchNode_t *sp = searchList; sp; sp = next) {
        // Taken before the node is deleted, since the link lives inside it.
        next = sp->next;
        if (sp->pack) FreePack(sp->pack);
        delete sp->dir;
        delete sp;
    }
    searchList = nullptr;
}

// Bit i stands for slot i, so slots 0 and 2 give 1 + 4 = 5. With no slot set the result is -1,
// which has every bit set, rather than an empty mask.
int xoFileSystemLocal::GetOSMask() {
    int mask = 0;
    for (int i = 0; i < 6; i++)
        if (platformSlots[i]) mask |= 1 << i;
    return mask == 0 ? -1 : mask;
}

// --- search list and archives ----------------------------------------------

int xoFileSystemLocal::HashFileName(const char *fname) const {
    // Folds case and backslashes so that different spellings of a path share a bucket. Hashing
    // ends at the first dot, so "a.tga" and "A.txt" both give 97 * 119 = 11543, and 11543 & 1023 =
    // 279; FilenameCompare must tell them apart. LoadZipFile and the lookups have to use this same
    // function.
    unsigned int hash = 0;
    for (int i = 0; fname[i] != '\0'; i++) {
        // The signed cast gives bytes above 127 the same value whether or not plain char is signed
        // on the platform.
        int letter = (signed char)fname[i];
        if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
        if (letter == '.') break;
        if (letter == '\\') letter = '/';
        hash += (unsigned int)(letter * (i + 119));
    }
    // The sum is unsigned and may wrap; the mask still leaves an index from 0 to 1023.
    return (int)(hash & 1023);
}

// Returns 0 for equal and 1 for any difference, so it gives no order to sort by. Case is ignored
// and backslash and colon count as a slash: "Maps\A.tga" equals "maps/a.TGA".
int xoFileSystemLocal::FilenameCompare(const char *s1, const char *s2) const {
    for (;;) {
        int c1 = (signed char)*s1++;
        int c2 = (signed char)*s2++;
        if (c1 >= 'a' && c1 <= 'z') c1 -= 'a' - 'A';
        if (c2 >= 'a' && c2 <= 'z') c2 -= 'a' - 'A';
        if (c1 == '\\' || c1 == ':') c1 = '/';
        if (c2 == '\\' || c2 == ':') c2 = '/';
        // Tested before the end of the string, so names of different length part at the shorter
        // one's terminator and neither is read past its end.
        if (c1 != c2) return 1;
        if (!c1) return 0;
    }
}

// Puts the folder at the head of the list and its archives right behind it, so a loose file wins
// over an archived one and a newly added folder wins over those before it. A folder already listed
// under exactly the same text is ignored.
void xoFileSystemLocal::AddGameDirectory(const char *path) {
    for (searchNode_t *sp = searchList; sp; sp = sp->next)
        if (sp->dir && xoStr::Cmp(sp->dir->c_str(), path) == 0) return;

    searchNode_t *search = new searchNode_t;
    search->pack = nullptr;
    search->dir = new xoStr(path);
    search->next = searchList;
    searchList = search;

    xoStr folder = BuildOSPath(path, "");
    // Checked before the cut below, which would otherwise ask for a length of -1.
    if (folder.Length() == 0) return;  // refused as too long
    folder.Truncate(folder.Length() - 1);
    xoList<xoStr> pakFiles;
    ListOSFiles(folder.c_str(), ".pkz", pakFiles);
    ReportUnlistedArchives(folder.c_str());
    pakFiles.Sort(xoListSortComparePaths);
    for (int i = 0; i < pakFiles.Count(); i++) {
        xoStr pakPath = BuildOSPath(path, pakFiles[i].c_str());
        if (pakPath.Length() == 0) continue;  // refused as too long
        struct stat st;
        if (stat(pakPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            LogPrintf("ERROR: archive %s is not a regular file; not mounted\n", pakPath.c_str());
            continue;
        }
        // Links are resolved first, so an archive linked in from elsewhere inside the folder is
        // still accepted.
        if (!InsideFolder(path, pakPath.c_str(), false)) {
            LogPrintf("ERROR: archive %s links outside the resource folder; not mounted\n", pakPath.c_str());
            continue;
        }
        pack_t *pak = LoadZipFile(pakPath.c_str());
        // LoadZipFile has already logged the cause, and one bad archive does not keep the others
        // from being mounted.
        if (!pak) continue;
        searchNode_t *node = new searchNode_t;
        node->pack = pak;
        node->dir = nullptr;
        // Each archive goes directly behind the folder, so the order is reversed: sorted as a.pkz,
        // b.pkz, the list reads folder, b, a, and a file held by both comes from b.
        node->next = search->next;
        search->next = node;
    }
}

// Works in two passes. The first reads the directory and vets each record by itself; the second
// compares where the accepted entries' data lies. An entry that fails is logged and left out while
// the rest stay usable. Null is returned, after a log line, when the archive cannot be opened,
// declares an impossible number of entries or finds no memory for them. The caller owns the
// returned pack and frees it with FreePack.
pack_t *xoFileSystemLocal::LoadZipFile(const char *zipfile) {
    long long fileSize = HostFileSize(zipfile);
    // Told apart from damage: an archive that cannot be opened at all, say
    // for want of file handles, is no fault of its own.
    FILE *probe = Sys_OpenRegularFile(zipfile, "rb");
    if (!probe) {
        LogPrintf("ERROR: archive %s cannot be opened: %s\n", zipfile, strerror(errno));
        return nullptr;
    }
    fclose(probe);
    unzFile uf = unzOpenRegular(zipfile);
    unz_global_info gi;
    if (!uf || unzGetGlobalInfo(uf, &gi) != UNZ_OK) {
        LogPrintf("ERROR: archive %s cannot be opened: damaged or not a zip archive\n", zipfile);
        // The archive may have opened and only its summary failed, so it still has to be closed.
        if (uf) unzClose(uf);
        return nullptr;
    }
    // Every entry needs a record of its own in the central directory.
    if (fileSize < 0 || gi.number_entry > (unsigned long long)fileSize / kCentralRecordSize ||
        gi.number_entry > (unsigned long)(INT_MAX / (int)sizeof(fileInPack_s))) {
        LogPrintf("ERROR: archive %s declares %lu entries, more than its %lld bytes can hold\n", zipfile,
                  (unsigned long)gi.number_entry, fileSize);
        unzClose(uf);
        return nullptr;
    }
    // The checks above make the cast exact and keep the byte counts computed from n within an int.
    // An archive of 1000 bytes, for example, gets here with at most 1000 / 46 = 21 entries.
    int n = (int)gi.number_entry;

    // Where each accepted entry's data lies in the archive.
    struct Span {
        // The end is exclusive, so data that begins exactly where another entry's data ends does
        // not overlap it.
        unsigned long long start, end;
        int entry;
    };
    pack_t *pack = nullptr;
    std::vector<Span> spans;
    int *crcs = nullptr;
    try {
        pack = new pack_t;
        // Both pointers are cleared before the next allocation, so that the handler below can pass
        // the pack to FreePack whichever allocation fails.
        pack->handle = nullptr;
        pack->entries = nullptr;
        // An archive with no entries still gets an array of one and is mounted as empty.
        pack->entries = new fileInPack_s[n > 0 ? n : 1];
        // Each entry adds at most one span, so this reservation covers the whole loop and adding a
        // span later never allocates.
        spans.reserve((size_t)n);
    } catch (const std::bad_alloc &) {
        LogPrintf("ERROR: archive %s: no memory for its %d entries; not mounted\n", zipfile, n);
        if (pack) FreePack(pack);
        unzClose(uf);
        return nullptr;
    }
    pack->path = zipfile;
    pack->checksum = 0;
    pack->numEntries = n;
    pack->referenced = false;
    for (fileInPack_s *&bucket : pack->hashBuckets) bucket = nullptr;
    for (int i = 0; i < n; i++) {
        pack->entries[i].pos = 0;
        pack->entries[i].next = nullptr;
        pack->entries[i].size = 0;
    }

    int rc = unzGoToFirstFile(uf);
    crcs = (int *)Mem_ClearedAlloc(n * 4);
    // With no entries a null block is acceptable, since nothing is written to it.
    if (n > 0 && !crcs) {
        LogPrintf("ERROR: archive %s: no memory for its %d entries; not mounted\n", zipfile, n);
        FreePack(pack);
        unzClose(uf);
        return nullptr;
    }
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
        // Counted before the entry is vetted, so a skipped entry still counts as read; just a
        // directory that breaks off leaves read below n.
        read++;
        name[sizeof(name) - 1] = '\0';  // the library leaves a cut name unterminated
        // Taken before vetting too, so skipped entries still contribute to the archive's checksum.
        // Entries without content do not.
        if (info.uncompressed_size != 0) crcs[numCrcs++] = LittleLong((int)info.crc);

        // The first reason that applies is the one logged. The last test allows 64 bytes of slack:
        // 1000 compressed bytes may declare up to 1064 * 1032 = 1098048 bytes, and more than that
        // is refused.
        const char *damage = nullptr;
        if (info.size_filename >= sizeof(name))
            damage = "name longer than 2047 characters";
        else if (info.flag & 1)
            damage = "encrypted";
        else if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
            damage = "unsupported compression method";
        else if ((long long)info.compressed_size > fileSize)
            damage = "compressed size beyond the archive";
        else if (info.uncompressed_size > (unsigned long)kMaxContentFileSize)
            damage = "larger than the content limit of 256 MB";
        else if (info.compression_method == 0 && info.uncompressed_size != info.compressed_size)
            damage = "stored sizes disagree";
        else if ((unsigned long long)info.uncompressed_size >
                 ((unsigned long long)info.compressed_size + 64) * kMaxDeflateRatio)
            damage = "uncompressed size impossible for its compressed size";
        unsigned long long dataStart = 0;
        if (!damage) {
            // Opened raw, only to learn where the data starts; nothing is inflated.
            int method = 0, level = 0;
            if (unzOpenCurrentFile2(uf, &method, &level, 1) != UNZ_OK) {
                damage = "local header damaged";
            } else {
                // Has to be read while the entry is open. The data follows the local header, whose
                // variable fields can differ in length from those in the central record, so the
                // offset cannot be worked out from info.
                dataStart = (unsigned long long)unzGetCurrentFileZStreamPos64(uf);
                unzCloseCurrentFile(uf);
                // In an archive of 1000 bytes, data of 200 bytes starting at 900 would end at
                // 1100, so the entry is skipped.
                if (dataStart + info.compressed_size > (unsigned long long)fileSize)
                    damage = "data runs past the end of the archive";
            }
        }
        if (damage) {
            LogPrintf("ERROR: archive %s: entry '%s' skipped (%s)\n", zipfile, name, damage);
        } else {
            fileInPack_s &entry = pack->entries[i];
            entry.name = name;
            // Names are stored in lower case with forward slashes: "Maps\A.TGA" becomes
            // "maps/a.tga".
            for (int c = 0; c < entry.name.Length(); c++) {
                char ch = entry.name[c];
                if (ch >= 'A' && ch <= 'Z') entry.name[c] = (char)(ch + ('a' - 'A'));
                if (ch == '\\') entry.name[c] = '/';
            }
            // This is the position of the directory record, not of the data. It tells entries of
            // one archive apart in FileIdentity, while reading uses place.
            unzGetCurrentFileInfoPosition(uf, &entry.pos);
            // The cast is exact because larger sizes were turned away by the content limit above.
            entry.size = (int)info.uncompressed_size;
            entry.place.dataStart = dataStart;
            entry.place.compressedSize = info.compressed_size;
            entry.place.size = info.uncompressed_size;
            entry.place.crc = info.crc;
            entry.place.method = (int)info.compression_method;
            // An entry without data occupies no bytes and cannot overlap another, so it gets no
            // span.
            if (info.compressed_size > 0) spans.push_back({dataStart, dataStart + info.compressed_size, i});
        }
        rc = unzGoToNextFile(uf);
    }
    // The archive is still mounted with the entries accepted before the break.
    if (read < n)
        LogPrintf("ERROR: archive %s: central directory damaged after %d of %d entries\n", zipfile, read, n);
    unzClose(uf);  // readers open the archive again, and only the few read last stay open

    // Entries that share data (one stream under many names) are all refused.
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.start < b.start; });
    std::vector<bool> overlaps(spans.size(), false);
    size_t reach = 0;  // the span, of those seen, that ends last
    // Spans are sorted by start, so comparing with the one that ends last is enough. With 0-100,
    // 10-20 and 50-60, the third is clear of the second but starts before 100, so it is caught
    // against the first. Comparing neighbours alone would miss it.
    for (size_t k = 1; k < spans.size(); k++) {
        if (spans[k].start < spans[reach].end) overlaps[k] = overlaps[reach] = true;
        if (spans[k].end > spans[reach].end) reach = k;
    }
    for (size_t k = 0; k < spans.size(); k++) {
        if (!overlaps[k]) continue;
        fileInPack_s &entry = pack->entries[spans[k].entry];
        LogPrintf("ERROR: archive %s: entry '%s' skipped (its data overlaps another entry's)\n", zipfile,
                  entry.name.c_str());
        // An empty name is what keeps the entry out of the hash table below, so it is cleared
        // after the log line has used it and before that loop runs.
        entry.name.Clear();
    }
    for (int i = 0; i < n; i++) {
        fileInPack_s &entry = pack->entries[i];
        if (entry.name.Length() == 0) continue;
        int hash = HashFileName(entry.name.c_str());
        // Inserting at the head makes the last of several equal names win: if entries 2 and 5
        // share a name, a lookup meets 5 first.
        entry.next = pack->hashBuckets[hash];
        pack->hashBuckets[hash] = &entry;
    }

    // Computed from the contents' CRCs in directory order. Names do not enter into it, so renaming
    // an entry leaves the checksum as it was, while reordering different entries changes it.
    pack->checksum = LittleLong((int)MD4_BlockChecksum(crcs, 4 * numCrcs));
    Mem_Free(crcs);
    return pack;
}

// --- opening and reading ---------------------------------------------------

xoFile *xoFileSystemLocal::OpenFileRead(const char *relativePath, bool showErrors) {
    // The value 3 is 1 for folders plus 2 for archives. Bit 4 is not set, so a read from an
    // archive marks that archive as referenced.
    return OpenFileReadFlags(relativePath, 3, nullptr, showErrors);
}

// Walks the search list and returns the first copy that can be opened; the caller closes it with
// CloseFile. In searchFlags, 1 looks in folders, 2 in archives, and 4 leaves the archive's
// referenced mark alone. foundChecksum is written only when an archive supplied the file, so a
// caller that reads it must set it beforehand. The last argument has no effect.
xoFile *xoFileSystemLocal::OpenFileReadFlags(const char *relativePath, int searchFlags, int *foundChecksum,
                                             bool) {
    if (!searchList) LogPrintf("%s\n", kNoInit);
    if (!relativePath) {
        LogPrintf("xoFileSystemLocal::OpenFileRead: NULL 'relativePath' parameter passed\n");
        return nullptr;
    }
    // Kept so that the message at the end can show the name as it was passed. One leading
    // separator is dropped: "/x" is looked up as "x", but "//x" becomes "/x" and is refused as
    // absolute.
    const char *asGiven = relativePath;
    if (relativePath[0] == '/' || relativePath[0] == '\\') relativePath++;
    if (!ContentNameAllowed(relativePath, "xoFileSystemLocal::OpenFileRead")) return nullptr;

    int hash = HashFileName(relativePath);
    for (searchNode_t *sp = searchList; sp; sp = sp->next) {
        if (sp->dir && (searchFlags & 1)) {
            xoStr netpath;
            int length = 0;
            bool refused = false;
            FILE *fp = OpenLooseFile(sp->dir->c_str(), relativePath, "xoFileSystemLocal::OpenFileRead", netpath,
                                     &length, &refused);
            // A refusal ends the whole search, so a loose file that may not be read is not quietly
            // replaced by an archived copy further down the list.
            if (refused) return nullptr;
            if (!fp) continue;
            xoFile_Permanent *file = new xoFile_Permanent();
            file->handle = fp;
            file->name = relativePath;
            file->fullPath = netpath;
            file->mode = 0;
            file->fileLength = length;
            if (fs_debug)
                LogTrace("xoFileSystem::OpenFileRead: %s (found in '%s')\n", relativePath, sp->dir->c_str());
            return file;
        }
        if (sp->pack && (searchFlags & 2)) {
            pack_t *pak = sp->pack;
            for (fileInPack_s *pakFile = pak->hashBuckets[hash]; pakFile; pakFile = pakFile->next) {
                // The bucket also holds names that merely hash alike, so each one is compared in
                // full.
                if (FilenameCompare(pakFile->name.c_str(), relativePath) != 0) continue;
                xoFile_InZip *file = ReadFileFromZip(pak, pakFile, relativePath);
                if (!file) break;  // damaged here: an earlier archive may still hold it
                if (foundChecksum) *foundChecksum = pak->checksum;
                if (!pak->referenced && !(searchFlags & 4)) {
                    if (fs_debug)
                        LogTrace("xoFileSystem::OpenFileRead: %s -> adding %s to referenced archives\n",
                                  relativePath, pak->path.c_str());
                    pak->referenced = true;
                }
                if (fs_debug)
                    LogTrace("xoFileSystem::OpenFileRead: %s (found in '%s')\n", relativePath,
                              pak->path.c_str());
                return file;
            }
        }
    }
    if (fs_debug) LogTrace("Can't find %s\n", relativePath);
    // A leading separator is read relative to the resource folder, never from the host's root.
    if (asGiven != relativePath)
        LogPrintf("ERROR: xoFileSystemLocal::OpenFileRead: '%s' not found inside the resource folder; absolute "
                  "paths are not read\n",
                  asGiven);
    return nullptr;
}

// Gives one text per stored file, so two names that lead to the same file can be recognised. The
// search order is that of OpenFileRead, but an archive entry is not opened: the first match by
// name decides, even if its data could not be read. On false, identity is empty.
bool xoFileSystemLocal::FileIdentity(const char *relativePath, std::string &identity) {
    identity.clear();
    if (!relativePath || !searchList) return false;
    if (relativePath[0] == '/' || relativePath[0] == '\\') relativePath++;
    // Said as the read itself would say it.
    if (!ContentNameAllowed(relativePath, "xoFileSystemLocal::OpenFileRead")) return false;
    const int hash = HashFileName(relativePath);
    for (searchNode_t *sp = searchList; sp; sp = sp->next) {
        if (sp->dir) {
            xoStr osPath;
            int length = 0;
            bool refused = false;
            FILE *fp = OpenLooseFile(sp->dir->c_str(), relativePath, "xoFileSystemLocal::OpenFileRead", osPath,
                                     &length, &refused);
            if (refused) return false;
            if (!fp) continue;
            struct stat st;
            // Asks the open stream rather than the path, so the answer belongs to the very file
            // that passed the checks.
            const bool known = fstat(fileno(fp), &st) == 0;
            fclose(fp);
            if (!known) return false;
            // Device and inode numbers are the same for all links to a file, so a link and its
            // target get one identity, for example "file 2049:131".
            identity = "file " + std::to_string((unsigned long long)st.st_dev) + ":" +
                       std::to_string((unsigned long long)st.st_ino);
            return true;
        }
        if (!sp->pack) continue;
        for (fileInPack_s *pakFile = sp->pack->hashBuckets[hash]; pakFile; pakFile = pakFile->next) {
            if (FilenameCompare(pakFile->name.c_str(), relativePath) != 0) continue;
            // For example "archive /data/a.pkz:512", where 512 is the position of the directory
            // record.
            identity = std::string("archive ") + sp->pack->path.c_str() + ":" + std::to_string(pakFile->pos);
            return true;
        }
    }
    return false;
}

bool ContentFileIdentity(const char *relativePath, std::string &identity) {
    return fileSystemLocal.FileIdentity(relativePath, identity);
}

FILE *xoFileSystemLocal::OpenLooseFile(const char *folder, const char *relativePath, const char *caller,
                                      xoStr &osPath, int *length, bool *refused) {
    *length = 0;
    *refused = false;
    // Cleared before any return: OpenContentFile takes an empty path to mean that no place on disk
    // was tried.
    osPath.Clear();
    if (!relativePath) return nullptr;
    // An empty name leaves refused false and counts as not found, so a search may go on. A name
    // that reaches outside sets it and ends the search.
    if (!ContentNameAllowed(relativePath, caller)) {
        *refused = relativePath[0] != '\0';
        return nullptr;
    }
    // An empty folder is the working one, never the host's root.
    if (!folder || !folder[0]) folder = ".";
    osPath = BuildOSPath(folder, relativePath);
    if (osPath.Length() == 0) return nullptr;  // refused as too long
    FILE *fp = OpenOSFileCorrectName(osPath, "rb");
    if (!fp) return nullptr;
    const char *why = nullptr;
    int n = -1;
    // The checks run on the opened file, from cheapest consequence to size: where it really lies,
    // then whether its length fits an int, then the content limit. A file of exactly
    // kMaxContentFileSize bytes still passes.
    if (!InsideFolder(folder, osPath.c_str(), false)) {
        why = "it links outside the resource folder";
    } else if ((n = DirectFileLength(fp)) < 0) {
        why = "it is 2 GiB or larger; not read";
    } else if (n > kMaxContentFileSize) {
        why = "it is more than the content limit of 256 MB; not read";
    }
    if (why) {
        // The caller gets null and could not close the stream itself.
        fclose(fp);
        LogPrintf("ERROR: %s: refused '%s': %s\n", caller, relativePath, why);
        *refused = true;
        return nullptr;
    }
    *length = n;
    return fp;
}

FILE *OpenContentFile(const char *folder, const char *relativePath, const char *caller, int *length,
                      bool *refused) {
    // These stand in for results the caller did not ask for, so both pointers may be null.
    int dummyLength;
    bool dummyRefused;
    if (!refused) refused = &dummyRefused;
    xoStr osPath;
    FILE *fp = fileSystemLocal.OpenLooseFile(folder, relativePath, caller, osPath, length ? length : &dummyLength,
                                             refused);
    // Something there that is no readable file is said, not passed over
    // (what is neither a file nor a folder has been said already).
    const char *why = fp || *refused || osPath.Length() == 0 ? nullptr : DescribeUnreadablePath(osPath.c_str());
    if (why && strcmp(why, kNotRegular) != 0)
        LogPrintf("ERROR: %s: refused '%s': %s\n", caller, PrintableText(relativePath, strlen(relativePath)).c_str(),
                  why);
    // From here on the caller sees something present but unreadable, as distinct from a missing
    // file, which leaves refused false.
    if (why) *refused = true;
    return fp;
}

// Says what stands in the way at a path, or null when nothing is there. Looking at the link itself
// first is what separates a missing name from a link without a target. It does not try to open
// anything, so the final text comes back for an ordinary readable file too; the answer has meaning
// only after an open has failed.
const char *DescribeUnreadablePath(const char *osPath) {
    struct stat link;
    if (!osPath || lstat(osPath, &link) != 0) return nullptr;
    struct stat st;
    if (stat(osPath, &st) != 0)
        return errno == ELOOP ? "it is a link in a loop" : "it is a link that leads nowhere";
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return kNotRegular;
    return "it cannot be opened";
}

// Looks in the folders of the search list, not in archives, and returns the first reason found. As
// with DescribeUnreadablePath, call it after a read has failed.
const char *DescribeUnreadableContent(const char *relativePath) {
    if (!relativePath || !relativePath[0]) return nullptr;
    for (const searchNode_t *sp = fileSystemLocal.GetSearchList(); sp; sp = sp->next) {
        if (!sp->dir) continue;
        xoStr osPath = fileSystemLocal.BuildOSPath(sp->dir->c_str(), relativePath);
        if (osPath.Length() == 0) continue;
        if (const char *why = DescribeUnreadablePath(osPath.c_str())) return why;
    }
    return nullptr;
}

// Returns null when the archive or the entry cannot be opened, and callers then go on to another
// copy. On success the reader belongs to the returned stream.
xoFile_InZip *xoFileSystemLocal::ReadFileFromZip(pack_t *pak, fileInPack_s *pakFile, const char *relativePath) {
    // Straight from the data's place found at mount: the directory is never read again.
    ZipEntryReader *reader = new ZipEntryReader();
    if (!reader->Open(OpenArchive(pak), pakFile->place)) {
        LogPrintf("Couldn't reopen %s\n", pak->path.c_str());
        delete reader;
        return nullptr;
    }
    xoFile_InZip *file = new xoFile_InZip();
    file->name = relativePath;
    // The full path reads as if the archive were a folder, such as "/data/a.pkz/maps/x.tga". It
    // serves for messages and cannot be opened on the host.
    file->fullPath = pak->path;
    file->fullPath += "/";
    file->fullPath += relativePath;
    file->reader = reader;
    file->entryPosition = (int)pakFile->pos;
    file->fileLength = pakFile->size;
    return file;
}

// Returns the length, or -1 on failure. With a null buffer it reports just the length and reads no
// content, so damage goes unnoticed in that case. Otherwise the caller receives a block to be
// released with FreeFile, and *buffer stays null unless the whole file was read and, for an
// archive entry, its CRC matched.
int xoFileSystemLocal::ReadFile(const char *relativePath, void **buffer, unsigned int *timestamp) {
    if (!searchList) LogPrintf("%s\n", kNoInit);
    if (!relativePath || !relativePath[0]) LogPrintf("xoFileSystemLocal::ReadFile with empty name\n");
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
    // Null for a loose file, which carries no CRC to check.
    xoFile_InZip *zipped = dynamic_cast<xoFile_InZip *>(f);
    if (len > kMaxContentFileSize) {
        LogPrintf("ERROR: xoFileSystemLocal::ReadFile: %s is %d bytes, more than the content limit of 256 MB; "
                  "not read\n",
                  f->GetFullPath(), len);
        CloseFile(f);
        return -1;
    }
    // Refused before anything is inflated: a read the game's memory ceiling
    // has no room for passes it without being made.
    if (len >= 0 && !MemoryCeiling::Admit(size_t(len) + 1)) {
        // Shifting right by 20 turns bytes into MB: 268435456 becomes 256.
        LogPrintf("ERROR: xoFileSystemLocal::ReadFile: %s is %d bytes, more than the game's memory ceiling of %zu MB "
                  "leaves room for (%zu MB held); not read\n",
                  f->GetFullPath(), len, MemoryCeiling::Ceiling() >> 20, MemoryCeiling::Held() >> 20);
        CloseFile(f);
        return -1;
    }
    char *buf = nullptr;
    int got = 0;
    // buf stays null here, so a negative length ends in the failure branch just below.
    if (len < 0) {
        // no buffer for an impossible length
    } else {
        // Not cleared: only a buffer filled whole is handed out, so a size an
        // archive declares and does not deliver costs no touched memory.
        buf = (char *)Mem_Alloc(len + 1);
        if (buf) got = f->Read(buf, len);
    }
    if (!buf) {
        LogPrintf("ERROR: xoFileSystemLocal::ReadFile: no memory for %s (%d bytes)\n", relativePath, len);
        CloseFile(f);
        return -1;
    }
    // A short read is a failure even though some bytes arrived. CloseEntry is asked only after a
    // full read, since the CRC covers the entire content.
    bool whole = got == len;
    // An archive entry is checked against its CRC once it has been read whole.
    if (whole && zipped && !zipped->CloseEntry()) {
        LogPrintf("ERROR: xoFileSystemLocal::ReadFile: %s is damaged (CRC mismatch)\n", f->GetFullPath());
        whole = false;
    } else if (!whole) {
        LogPrintf("ERROR: xoFileSystemLocal::ReadFile: %s is damaged or truncated (%d of %d bytes)\n",
                  f->GetFullPath(), got, len);
    }
    // Closed only now, because the messages above still take the path from the stream and the CRC
    // check needs its reader.
    CloseFile(f);
    if (!whole) {
        Mem_Free(buf);
        return -1;
    }
    // The block has len + 1 bytes, so text can be used as a C string: 5 bytes of content get a
    // zero at index 5, and the returned length is still 5.
    buf[len] = '\0';
    *buffer = buf;
    return len;
}

void xoFileSystemLocal::FreeFile(void *buffer) {
    if (!searchList) LogPrintf("%s\n", kNoInit);
    if (!buffer) LogPrintf("xoFileSystemLocal::FreeFile( NULL )\n");
    Mem_Free(buffer);
}

// Writes nothing: whatever the arguments, the call logs a failure and returns -1.
int xoFileSystemLocal::WriteFile(const char *relativePath, const void *buffer, int, const char *) {
    if (!searchList) LogPrintf("%s\n", kNoInit);
    if (!buffer || !relativePath) LogPrintf("xoFileSystemLocal::WriteFile: NULL parameter\n");
    LogPrintf("Failed to open %s\n", relativePath ? relativePath : "(null)");
    return -1;
}

xoFile *xoFileSystemLocal::OpenFileByMode(const char *relativePath, fsMode_t mode) {
    // Switching on an int lets the plain value 3 stand beside the enumerators; it is handled
    // exactly like FS_APPEND.
    switch ((int)mode) {
    case FS_READ: return OpenFileRead(relativePath, true);
    case FS_WRITE: return OpenFileWrite(relativePath, "fs_savepath");
    case FS_APPEND:
    case 3: return OpenFileAppend(relativePath, true);
    default: LogPrintf("xoFileSystemLocal::OpenFileByMode: bad mode\n"); return nullptr;
    }
}

// Takes a host path as it stands: the search list, the rules for content names and the 256 MB
// content limit do not apply here. The length must still fit an int, so files of 2 GiB and more
// are turned down.
xoFile *xoFileSystemLocal::OpenExplicitFileRead(const char *path) {
    if (!searchList) LogPrintf("%s\n", kNoInit);
    if (!path) return nullptr;
    if (fs_debug) LogTrace("xoFileSystem::OpenExplicitFileRead: %s\n", path);
    LogTrace("reading from: %s\n", path);
    xoFile_Permanent *f = new xoFile_Permanent();
    f->handle = OpenOSFile(path, "rb");
    if (!f->handle) {
        delete f;
        return nullptr;
    }
    int length = DirectFileLength(f->handle);
    if (length < 0) {
        LogPrintf("ERROR: xoFileSystemLocal::OpenExplicitFileRead: %s is 2 GiB or larger; not read\n", path);
        delete f;
        return nullptr;
    }
    f->name = path;
    f->fullPath = path;
    f->mode = 0;
    f->flushAfterWrite = false;
    f->fileLength = length;
    return f;
}

xoFile *xoFileSystemLocal::OpenExplicitFileWrite(const char *path) {
    if (!searchList) LogPrintf("%s\n", kNoInit);
    if (!path) return nullptr;
    if (fs_debug) LogTrace("xoFileSystem::OpenExplicitFileWrite: %s\n", path);
    LogTrace("writing to: %s\n", path);
    // Comes before the open because mode "wb" creates or empties a file but does not create
    // missing folders.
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

// Ends a stream of any kind through its virtual destructor. A null file is harmless, and the
// stream is deleted even when the search list is empty.
void xoFileSystemLocal::CloseFile(xoFile *file) {
    if (!searchList) LogPrintf("%s\n", kNoInit);
    delete file;
}

// Looks only at names in the hash tables and opens nothing. Entries left out at mount are not in
// those tables, so they count as absent.
bool xoFileSystemLocal::FileIsInPAK(const char *relativePath) const {
    if (!searchList) LogPrintf("%s\n", kNoInit);
    if (!relativePath) {
        LogPrintf("xoFileSystemLocal::FileIsInPAK: NULL 'relativePath' parameter passed\n");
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

// Learns the length by seeking to the end, then goes back and reads from the start, so the
// caller's position in the file is lost.
int xoFileSystemLocal::GetFileChecksum(xoFile *file) {
    file->Seek(0, SEEK_FROM_END);
    int len = file->Tell();
    file->Seek(0, SEEK_FROM_START);
    // An empty file gets the checksum of zero bytes, without allocating a block.
    if (len <= 0) return (int)MD4_BlockChecksum(nullptr, 0);
    char *buf = (char *)Mem_Alloc(len);
    if (!buf) return 0;
    if (file->Read(buf, len) < len) LogPrintf("Short read in xoFileSystemLocal::GetFileChecksum()\n");
    int ret = (int)MD4_BlockChecksum(buf, len);
    Mem_Free(buf);
    return ret;
}

// Compares contents, not just names: every archived copy met on the way is read and checksummed
// until one matches, which makes a miss costly. Passing true as the last argument marks the
// archive found as referenced; it does not narrow the search. The pack stays owned by the search
// list, so the pointer is good only until Shutdown.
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
                    LogTrace("found '%s' with checksum 0x%x in archive '%s'\n", relativePath, findChecksum,
                              pak->path.c_str());
                if (referencedOnly) pak->referenced = true;
                return pak;
            }
            if (fs_debug)
                LogTrace("'%s' in archive '%s' has != checksum %x\n", relativePath, pak->path.c_str(),
                          checksum);
        }
    }
    if (fs_debug) LogTrace("no archive file found for '%s' checksumed %x\n", relativePath, findChecksum);
    return nullptr;
}

// Decides by the text of the path alone, and case matters. Some endings pass in any folder, others
// only under a given prefix: "savegames/a.tga" is allowed, "maps/a.tga" is not.
bool xoFileSystemLocal::FileAllowedFromDir(const char *path) {
    auto endsWith = [](const char *s, const char *suffix) {
        size_t l = strlen(s), m = strlen(suffix);
        // The length is tested first so that s + l - m cannot point before the start of a short
        // path.
        return l >= m && strcmp(s + l - m, suffix) == 0;
    };
    auto beginsWith = [](const char *s, const char *prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; };
    if (!path) return false;
    if (endsWith(path, ".cfg") || endsWith(path, ".dat") || endsWith(path, ".dll") || endsWith(path, ".so"))
        return true;
    // The suffix is itself 10 characters long, so a bare ".scriptcfg" fails and "a.scriptcfg",
    // with 11, passes.
    if (endsWith(path, ".scriptcfg") && strlen(path) > 10) return true;
    if (beginsWith(path, "savegames") &&
        (endsWith(path, ".tga") || endsWith(path, ".txt") || endsWith(path, ".save")))
        return true;
    if (beginsWith(path, "screenshots") && endsWith(path, ".tga")) return true;
    return false;
}

}  // namespace vesk
