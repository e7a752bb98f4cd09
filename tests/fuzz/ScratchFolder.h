// A target's scratch folder: made once under $TMPDIR (or /tmp) and removed,
// with all it holds, when the run ends, so runs leave no folders behind.
#pragma once

#include <dirent.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace fuzzkit {

// A new folder under $TMPDIR (or /tmp) named tolvane-fuzz-NAME-XXXXXX;
// empty when it cannot be made.
inline std::string MakeScratchFolder(const char *name) {
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tolvane-fuzz-" + name + "-XXXXXX";
    return mkdtemp(&pattern[0]) ? pattern : std::string();
}

// Removes the folder with all it holds, links not followed.
inline void RemoveTree(const std::string &folder) {
    nftw(folder.c_str(), [](const char *p, const struct stat *, int, FTW *) { return remove(p); }, 16,
         FTW_DEPTH | FTW_PHYS);
}

class ScratchFolder {
public:
    explicit ScratchFolder(const char *name) : path_(MakeScratchFolder(name)) {
        if (path_.empty()) abort();
    }
    ~ScratchFolder() { RemoveTree(path_); }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    // Without a closing slash.
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

// The one folder of this run, made at first use.
inline const std::string &Scratch(const char *name) {
    static ScratchFolder folder(name);
    return folder.Path();
}

// Removes the files a run left in folder (such as damaged files set aside
// beside the one read), so a long run leaves it as it found it.
inline void EmptyFolder(const std::string &folder) {
    DIR *dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent *entry = readdir(dir))
        if (entry->d_type == DT_REG) unlink((folder + "/" + entry->d_name).c_str());
    closedir(dir);
}

}  // namespace fuzzkit
