// The file system's thin layer over the host: paths on disk, opening files
// with an optional letter-case correction, and cached folder listings.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "Util/Log.h"
#include "xo/xoFileSystemLocal.h"

namespace vesk {

namespace {
// BuildOSPath returns a pointer into this one buffer, so each call overwrites the path the
// previous call handed out; copy it before building another.
char OSPath[1024];
}

// --- cached listings -------------------------------------------------------

void xoDEntry::Init(const char *dir, const char *ext, const xoList<xoStr> &names) {
    directory = dir;
    extension = ext;
    // The names live in the entry's xoList base, so its assignment is called by name. Directory
    // and extension together form the key that Matches compares later.
    xoList<xoStr>::operator=(names);
}

void xoDEntry::Clear() {
    directory.Clear();
    extension.Clear();
    xoList<xoStr>::Clear();
}

bool xoDEntry::Matches(const char *dir, const char *ext) const {
    return xoStr::Icmp(directory.c_str(), dir) == 0 && xoStr::Icmp(extension.c_str(), ext) == 0;
}

// --- paths -----------------------------------------------------------------

const char *xoFileSystemLocal::BuildOSPath(const char *base, const char *relativePath) {
    if (!relativePath) relativePath = "";
    xoStr path;
    xoStr folder(relativePath);
    folder.StripFilename();
    // Only the folder part decides this branch and is lowercased; the file name keeps its letter
    // case. With base "/data", "Textures/Wall.TGA" becomes "/data/textures/Wall.TGA".
    if (fs_caseSensitiveOS && xoStr::HasUpper(folder.c_str())) {
        LogTrace("Non-portable: path contains uppercase characters: %s\n", folder.c_str());
        for (int i = 0; i < folder.Length(); i++)
            if (folder[i] >= 'A' && folder[i] <= 'Z') folder[i] = (char)(folder[i] + ('a' - 'A'));
        xoStr fileName(relativePath);
        fileName.StripPath();
        sprintf(path, "%s/%s/%s", base ? base : "", folder.c_str(), fileName.c_str());
        ReplaceSeparators(path, '/');
        LogTrace("Fixed up to %s\n", path.c_str());
    } else {
        xoStr trimmed(base ? base : "");
        // Trailing separators are taken off base because the format below puts its own slash
        // between the two parts.
        trimmed.StripTrailing('/');
        trimmed.StripTrailing('\\');
        sprintf(path, "%s/%s", trimmed.c_str(), relativePath);
        ReplaceSeparators(path, '/');
    }
    // A cut path names another file: one that does not fit is refused.
    if (path.Length() >= (int)sizeof(OSPath)) {
        LogPrintf("ERROR: path of %d characters refused (at most %d): %.64s...\n", path.Length(),
                  (int)sizeof(OSPath) - 1, path.c_str());
        // The caller gets an empty path, not null; Sys_OpenRegularFile treats an empty path as a
        // missing file.
        OSPath[0] = '\0';
        return OSPath;
    }
    xoStr::Copynz(OSPath, path.c_str(), sizeof(OSPath));
    return OSPath;
}

void xoFileSystemLocal::ReplaceSeparators(xoStr &path, char sep) {
    for (int i = 0; i < path.Length(); i++)
        if (path[i] == '/' || path[i] == '\\') path[i] = sep;
}

int xoFileSystemLocal::DirectFileLength(FILE *o) {
    // The length is found by seeking to the end. The position is remembered first and restored, so
    // a caller in the middle of reading carries on where it was.
    off_t pos = ftello(o);
    fseeko(o, 0, SEEK_END);
    off_t end = ftello(o);
    fseeko(o, pos, SEEK_SET);
    // Lengths travel as int: a file of 2 GiB or more has none (-1).
    if (end < 0 || end > (off_t)INT_MAX) return -1;
    return (int)end;
}

// --- opening on disk -------------------------------------------------------

FILE *Sys_OpenRegularFile(const char *path, const char *mode, int *kind) {
    int dummy;
    // Lets the code below write the result without a test when the caller passed null.
    if (!kind) kind = &dummy;
    *kind = OS_FILE_MISSING;
    if (!path || !path[0] || !mode) return nullptr;
    // Only a leading 'w' selects writing; every other mode opens for reading, and fdopen later
    // gets plain "wb" or "rb".
    bool write = mode[0] == 'w';
    // Non-blocking, so that a FIFO or device answers at once instead of
    // waiting for a writer; what is opened is then checked, not its name.
    int fd = write ? open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666)
                   : open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // open can fail on something that does exist, such as a folder asked for in write mode or
        // a FIFO with no reader; stat tells that case from a missing file.
        struct stat st;
        if (stat(path, &st) == 0 && !S_ISREG(st.st_mode))
            *kind = S_ISDIR(st.st_mode) ? OS_FILE_FOLDER : OS_FILE_OTHER;
        return nullptr;
    }
    struct stat st;
    bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        *kind = known && S_ISDIR(st.st_mode) ? OS_FILE_FOLDER : OS_FILE_OTHER;
        close(fd);
        // Set after close, which could otherwise overwrite errno.
        errno = *kind == OS_FILE_FOLDER ? EISDIR : EINVAL;
        return nullptr;
    }
    // Non-blocking mode was needed only for the open itself; it is cleared so that the stream
    // reads and writes in the usual way.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // The open does not use O_TRUNC, so old contents are cut only here, once fstat has shown a
    // regular file.
    if (write && ftruncate(fd, 0) != 0) {
        close(fd);
        return nullptr;
    }
    FILE *fp = fdopen(fd, write ? "wb" : "rb");
    // fdopen takes over the descriptor only when it succeeds; after a failure it still has to be
    // closed here.
    if (!fp) {
        close(fd);
        return nullptr;
    }
    *kind = OS_FILE_REGULAR;
    return fp;
}

namespace {
// Opens a regular file; anything else that is not a folder is refused aloud.
FILE *OpenRegularOrSay(const char *path, const char *mode) {
    int kind;
    FILE *fp = Sys_OpenRegularFile(path, mode, &kind);
    if (kind == OS_FILE_OTHER) LogPrintf("ERROR: %s is not a regular file; it is not opened\n", path);
    return fp;
}
}  // namespace

FILE *xoFileSystemLocal::OpenOSFile(const char *fileName, const char *mode, xoStr *caseSensitiveName) {
    FILE *fp = OpenRegularOrSay(fileName, mode);
    // The exact name failed, so its folder is listed and the entries are compared without regard
    // to case. Only the last path component can be corrected: for "/data/maps/E1.map" the folder
    // "/data/maps" is searched, and an entry "e1.map" matches.
    if (!fp && fs_caseSensitiveOS) {
        xoStr folder(fileName);
        folder.StripFilename();
        folder.StripTrailing('/');
        xoList<xoStr> names;
        if (ListOSFiles(folder.c_str(), nullptr, names) <= 0) return nullptr;
        for (int i = 0; i < names.Count(); i++) {
            xoStr candidate = folder + "/" + names[i];
            if (xoStr::Icmp(candidate.c_str(), fileName) != 0) continue;
            fp = OpenRegularOrSay(candidate.c_str(), mode);
            if (fp) {
                if (caseSensitiveName) {
                    *caseSensitiveName = candidate;
                    caseSensitiveName->StripPath();
                }
                if (fs_debug)
                    LogTrace("xoFileSystemLocal::OpenFileRead: changed %s to %s\n", fileName, candidate.c_str());
                return fp;
            }
            LogPrintf("xoFileSystemLocal::OpenFileRead: fs_caseSensitiveOS 1 could not open %s\n",
                      candidate.c_str());
        }
        return nullptr;
    }
    if (caseSensitiveName) {
        *caseSensitiveName = fileName;
        caseSensitiveName->StripPath();
    }
    return fp;
}

FILE *xoFileSystemLocal::OpenOSFileCorrectName(xoStr &path, const char *mode) {
    xoStr opened;
    // OpenOSFile reports the bare name it opened, so the folder part of path is kept and the name
    // replaced. On failure path stays as it was.
    FILE *fp = OpenOSFile(path.c_str(), mode, &opened);
    if (fp) {
        path.StripFilename();
        path += "/";
        path += opened;
    }
    return fp;
}

// --- listing folders -------------------------------------------------------

int Sys_ListFiles(const char *directory, const char *extension, xoList<xoStr> &list) {
    list.Clear();
    if (!extension) extension = "";
    // An extension of exactly "/" asks for folders instead of files. A directory that cannot be
    // opened gives an empty list and 0, not an error code.
    bool dironly = false;
    if (extension[0] == '/' && extension[1] == '\0') {
        extension = "";
        dironly = true;
    }
    DIR *fdir = opendir(directory);
    if (!fdir) return 0;
    struct dirent *d;
    while ((d = readdir(fdir)) != nullptr) {
        char search[256];
        xoStr joined(directory);
        joined += "/";
        joined += d->d_name;
        // A cut path could name another entry: one that does not fit is left out.
        if (joined.Length() >= (int)sizeof(search)) continue;
        xoStr::Copynz(search, joined.c_str(), sizeof(search));
        struct stat st;
        if (stat(search, &st) == -1) continue;
        if (!dironly) {
            if (extension[0]) {
                xoStr ext;
                xoStr(search).ExtractFileExtension(ext);
                // The extension is expected with its dot, which + 1 skips: ".tga" is compared as
                // "tga".
                if (xoStr::Icmp(ext.c_str(), extension + 1) != 0) continue;
            }
            if (st.st_mode & S_IFDIR) continue;
        } else if (!(st.st_mode & S_IFDIR)) {
            continue;
        }
        list.Append(xoStr(d->d_name));
    }
    closedir(fdir);
    return list.Count();
}

int xoFileSystemLocal::ListOSFiles(const char *directory, const char *extension, xoList<xoStr> &list) {
    if (!extension) extension = "";
    if (!fs_caseSensitiveOS) return Sys_ListFiles(directory, extension, list);

    for (int j = 0; j < dirCacheUsed; j++) {
        // Walks the ring of six slots from the newest entry back. With dirCacheNext 0 and j 0 the
        // remainder is -1, so 6 is added to reach slot 5.
        int i = ((dirCacheNext - 1 - j) % 6 + 6) % 6;
        if (dirCache[i].Matches(directory, extension)) {
            list = dirCache[i];
            return list.Count();
        }
    }
    int ret = Sys_ListFiles(directory, extension, list);
    if (ret == -1) return -1;
    // Once all six slots are in use, dirCacheNext points at the oldest entry, which is overwritten
    // here.
    dirCache[dirCacheNext].Init(directory, extension, list);
    dirCacheNext = (dirCacheNext + 1) % 6;
    if (dirCacheUsed < 6) dirCacheUsed++;
    return ret;
}

}  // namespace vesk
