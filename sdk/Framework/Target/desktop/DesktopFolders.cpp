#include "Target/desktop/DesktopFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef TOLVANE_DATA_DIR
#error "TOLVANE_DATA_DIR must name the built resource folder"
#endif

namespace {

// An unset or empty variable counts as absent.
bool ReadEnv(const char *name, std::string &out) {
    const char *value = getenv(name);
    if (!value || !*value) return false;
    out = value;
    return true;
}

std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string HomeFolder() {
    std::string home;
    if (ReadEnv("HOME", home)) return home;
    if (const passwd *pw = getpwuid(getuid())) {
        if (pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    }
    return std::string();
}

}  // namespace

std::string DesktopResourceFolder() {
    std::string path;
    if (!ReadEnv("TOLVANE_DATA", path)) path = TOLVANE_DATA_DIR;
    return StripTrailingSlashes(path);
}

std::string DesktopDocumentsFolder() {
    std::string path;
    if (!ReadEnv("TOLVANE_DOCUMENTS", path)) {
        std::string dataHome;
        // A relative XDG_DATA_HOME is invalid and ignored.
        if (ReadEnv("XDG_DATA_HOME", dataHome) && dataHome[0] == '/') {
            path = dataHome + "/tolvane";
        } else {
            std::string home = HomeFolder();
            if (home.empty()) return std::string();
            path = home + "/.local/share/tolvane";
        }
    }
    path = StripTrailingSlashes(path);
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (!std::filesystem::is_directory(path, ec)) {
        printf("ERROR: cannot create the documents folder '%s'\n", path.c_str());
        return std::string();
    }
    return path;
}
