// Listing files across the search list: loose files and archive entries,
// each name once.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "Util/Log.h"
#include "xo/xoFileSystemLocal.h"
#include "xo/xoHashIndex.h"

namespace vesk {

namespace {

// The name under the listed folder: the folder, a separator and the name,
// or the name alone at the top of the resource folder.
xoStr JoinRelative(const char *folder, const char *name) {
    xoStr work(folder);
    if (work.Length()) work += "/";
    work += name;
    return work;
}

// Whether a listed entry on disk is a link that leads outside the folder.
bool LinksOutside(const char *root, const xoStr &folder, const xoStr &name) {
    // lstat looks at the entry itself instead of what it points to, so an ordinary file returns
    // early and only a link has its target resolved. An entry that lstat cannot read counts as no
    // link and stays in the listing. With the last argument false, a link to the root folder
    // itself counts as outside.
    xoStr full = folder;
    full += "/";
    full += name;
    struct stat st;
    if (lstat(full.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    return !InsideFolder(root, full.c_str(), false);
}

}  // namespace

// Each argument is the address of a pointer to a string, not of a string, so this fits only a sort
// that runs over an array of pointers.
int xoListSortComparePaths(const void *a, const void *b) {
    const xoStr *sa = *(const xoStr *const *)a;
    const xoStr *sb = *(const xoStr *const *)b;
    return xoStr::IcmpPath(sa->c_str(), sb->c_str());
}

// Splits at '|', keeping empty pieces: ".a|.b" gives two, and null or "" gives one empty piece, so
// the result is never empty. An empty piece matches every archive entry in GetFileList, since
// every name ends in it.
void xoFileSystemLocal::GetExtensionList(const char *extension, xoList<xoStr> &extensionList) const {
    if (!extension) extension = "";
    const char *start = extension;
    for (const char *p = extension;; p++) {
        if (*p == '|' || *p == '\0') {
            xoStr piece;
            for (const char *q = start; q < p; q++) piece += *q;
            extensionList.Append(piece);
            if (*p == '\0') break;
            start = p + 1;
        }
    }
}

// Returns the position of name in list, whether it was found there or just appended.
int xoFileSystemLocal::AddUnique(const char *name, xoList<xoStr> &list, xoHashIndex &hashIndex) const {
    unsigned int key = 0;
    // The weight grows with the position, so the order of letters counts: "ab" gives 97*119 +
    // 98*120 = 23303, "ba" gives 23302. The sum is unsigned because a long name may wrap it.
    for (int i = 0; name[i]; i++) key += (unsigned int)((signed char)name[i] * (119 + i));
    int hashKey = (int)key;  // the index masks the key to its buckets
    for (int i = hashIndex.First(hashKey); i >= 0; i = hashIndex.Next(i))
        if (xoStr::Icmp(list[i].c_str(), name) == 0) return i;
    // The index stores list positions, so list and hashIndex must be used as a pair, and the list
    // must not be reordered while names are still being added.
    int index = list.Append(xoStr(name));
    hashIndex.Add(hashKey, index);
    return index;
}

// Appends to list in search order, so names from earlier nodes come first. The result is the
// length of the whole list, including what it held before the call, except that a null path or no
// extensions gives 0.
int xoFileSystemLocal::GetFileList(const char *relativePath, const xoList<xoStr> &extensions, xoList<xoStr> &list,
                                   xoHashIndex &hashIndex, bool fullRelativePath) {
    if (!searchList) LogPrintf("Filesystem call made without initialization\n");
    if (extensions.Count() == 0 || !relativePath) return 0;
    if (strstr(relativePath, "..") || strstr(relativePath, "::") || relativePath[0] == '/' ||
        relativePath[0] == '\\') {
        LogPrintf("ERROR: xoFileSystemLocal::GetFileList: refused '%s': listings stay inside the resource "
                  "folder\n",
                  relativePath);
        return list.Count();
    }
    int pathLength = (int)strlen(relativePath);
    // For "maps" this makes 5, so "maps/a.map" leaves "a.map"; for the top folder it stays 0 and
    // the whole entry name is kept.
    if (pathLength) pathLength++;  // the separator after the folder

    for (searchNode_t *search = searchList; search; search = search->next) {
        if (search->dir) {
            xoStr netpath = BuildOSPath(search->dir->c_str(), relativePath);
            // Listings do not follow links out of the resource folder.
            if (netpath.Length() == 0 || !InsideFolder(search->dir->c_str(), netpath.c_str(), true)) continue;
            for (int i = 0; i < extensions.Count(); i++) {
                xoList<xoStr> sysFiles;
                ListOSFiles(netpath.c_str(), extensions[i].c_str(), sysFiles);
                // The extension "/" asks for folders. "." and ".." must go before names are
                // joined: "maps/." would pass the first-letter test in GetFileListTree and be
                // walked again and again.
                if (xoStr::Cmp(extensions[i].c_str(), "/") == 0) {
                    for (int j = 0; j < sysFiles.Count(); j++)
                        if (xoStr::Cmp(sysFiles[j].c_str(), ".") == 0) {
                            sysFiles.RemoveIndex(j);
                            break;
                        }
                    for (int j = 0; j < sysFiles.Count(); j++)
                        if (xoStr::Cmp(sysFiles[j].c_str(), "..") == 0) {
                            sysFiles.RemoveIndex(j);
                            break;
                        }
                }
                for (int j = 0; j < sysFiles.Count(); j++) {
                    if (LinksOutside(search->dir->c_str(), netpath, sysFiles[j])) continue;
                    if (fullRelativePath)
                        AddUnique(JoinRelative(relativePath, sysFiles[j].c_str()).c_str(), list, hashIndex);
                    else
                        AddUnique(sysFiles[j].c_str(), list, hashIndex);
                }
            }
        } else if (search->pack) {
            pack_t *pak = search->pack;
            for (int i = 0; i < pak->numEntries; i++) {
                const xoStr &entry = pak->entries[i].name;
                // Drops the folder's own entry ("maps/" is 5 long, as is pathLength) and
                // guarantees that rest below is not empty.
                if (entry.Length() <= pathLength) continue;
                if (pathLength && xoStr::Icmpn(entry.c_str(), relativePath, pathLength - 1) != 0) continue;
                // Only names of this folder: a '/' may only end the rest.
                const char *rest = entry.c_str() + pathLength;
                const char *slash = strchr(rest, '/');
                // For "maps", the entry "maps/sub/" passes as a subfolder while "maps/sub/a.map"
                // is left to the listing of "maps/sub". An archive folder therefore shows up only
                // through an entry of its own.
                if (slash && slash[1] != '\0') continue;
                bool match = false;
                for (int j = 0; j < extensions.Count() && !match; j++) {
                    int el = extensions[j].Length();
                    if (el <= entry.Length() &&
                        xoStr::Icmp(entry.c_str() + entry.Length() - el, extensions[j].c_str()) == 0)
                        match = true;
                }
                if (!match) continue;
                xoStr work = fullRelativePath ? JoinRelative(relativePath, rest) : xoStr(rest);
                // Archive folders end in '/'; without it they get the same name as a folder joined
                // from disk, and AddUnique can merge the two.
                work.StripTrailing('/');
                AddUnique(work.c_str(), list, hashIndex);
            }
        }
    }
    return list.Count();
}

bool xoFileSystemLocal::LinkedOnDisk(const char *relativeFolder) {
    for (searchNode_t *search = searchList; search; search = search->next) {
        if (!search->dir) continue;
        xoStr netpath = BuildOSPath(search->dir->c_str(), relativeFolder);
        struct stat st;
        // One directory record where the folder is a link is enough, even if it is a real folder
        // in another.
        if (netpath.Length() && lstat(netpath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
    }
    return false;
}

// Walks depth first: files of subfolders are appended before those of relativePath itself.
int xoFileSystemLocal::GetFileListTree(const char *relativePath, const xoList<xoStr> &extensions,
                                       xoList<xoStr> &list, xoHashIndex &hashIndex) {
    xoList<xoStr> slash, folders(128);
    slash.Append(xoStr("/"));
    // Folder names need their own index at each level, because the caller's hashIndex holds
    // positions in the file list.
    xoHashIndex folderHash;
    folderHash.Init(1024, 128);
    GetFileList(relativePath, slash, folders, folderHash, true);
    for (int i = 0; i < folders.Count(); i++) {
        if (folders[i][0] == '.') continue;
        // Walking the same folder again from here would never end.
        if (xoStr::Icmp(folders[i].c_str(), relativePath) == 0) continue;
        if (LinkedOnDisk(folders[i].c_str())) continue;  // a link may lead back up: no endless walk
        GetFileListTree(folders[i].c_str(), extensions, list, hashIndex);
    }
    // Full relative names keep files of the same name in different folders apart, as in
    // "maps/a/x.map" and "maps/b/x.map".
    GetFileList(relativePath, extensions, list, hashIndex, true);
    return list.Count();
}

xoFileList *xoFileSystemLocal::ListFiles(const char *relativePath, const char *extension, bool sort,
                                         bool fullRelativePath) {
    xoHashIndex hashIndex;
    hashIndex.Init(4096, 4096);
    xoList<xoStr> extensionList;
    GetExtensionList(extension, extensionList);

    // A refused path still yields an object, with an empty list, which the caller must free too.
    xoFileList *fileList = new xoFileList;
    fileList->listedPath = relativePath;
    GetFileList(relativePath, extensionList, fileList->list, hashIndex, fullRelativePath);
    // Sorting moves the names and makes the positions in hashIndex stale, so it comes after the
    // last AddUnique.
    if (sort && fileList->list.Count() > 0) fileList->list.Sort(xoListSortComparePaths);
    hashIndex.Free();
    return fileList;
}

xoFileList *xoFileSystemLocal::ListFilesTree(const char *relativePath, const char *extension, bool sort) {
    xoHashIndex hashIndex;
    hashIndex.Init(4096, 4096);
    xoList<xoStr> extensionList;
    GetExtensionList(extension, extensionList);

    xoFileList *fileList = new xoFileList;
    fileList->listedPath = relativePath;
    fileList->list.SetGranularity(4096);
    // The one hashIndex serves the whole recursion, so duplicates are found across all search
    // nodes and levels.
    GetFileListTree(relativePath, extensionList, fileList->list, hashIndex);
    if (sort && fileList->list.Count() > 0) fileList->list.Sort(xoListSortComparePaths);
    hashIndex.Free();
    return fileList;
}

// Pointers obtained from GetFile or GetBasePath end with the list; null is accepted.
void xoFileSystemLocal::FreeFileList(xoFileList *fileList) { delete fileList; }

}  // namespace vesk
