/*
 * Works out where the program reads its content and where it keeps progress and settings, from
 * environment variables with fallbacks. The content folder is returned unchecked;
 * DesktopResourceFolderFault inspects it as a separate step. The documents folder is created on
 * demand, and an empty answer means nothing can be kept. That failure is logged here, so callers
 * need not report it themselves.
 */
#include "Target/desktop/DesktopFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "Util/Log.h"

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

// The size test keeps the root: "///" becomes "/" and not an empty path, while "/data//" becomes
// "/data".
std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// HOME wins over the password database, whose entry serves when HOME is unset or empty; an empty
// result means neither names a folder.
std::string HomeFolder() {
    std::string home;
    if (ReadEnv("HOME", home)) return home;
    if (const passwd *pw = getpwuid(getuid())) {
        if (pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    }
    return std::string();
}

// The file module and the settings both ask for the documents folder: a
// folder that cannot be had is said once, not once for each.
void SayOnce(const std::string &path, const std::string &line) {
    static std::mutex mutex;
    static bool said = false;
    static std::string saidFor;
    std::lock_guard<std::mutex> lock(mutex);
    // The separate flag is needed because the case without any folder passes an empty path, which
    // equals the initial saidFor. Only the latest path is remembered, so a different one in
    // between lets the first be said again.
    if (said && saidFor == path) return;
    said = true;
    saidFor = path;
    LogWrite(kLogError, line.c_str());
}

}  // namespace

std::string DesktopResourceFolder() {
    std::string path;
    if (!ReadEnv("TOLVANE_DATA", path)) path = TOLVANE_DATA_DIR;
    return StripTrailingSlashes(path);
}

std::string DesktopResourceFolderFault(const std::string &folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (!fs::exists(status)) return "does not exist";
    if (!fs::is_directory(status)) return "is a file, not a folder";
    // The start-up script names the game; it may come loose or inside an archive.
    if (fs::is_regular_file(fs::path(folder) / "Startup.lua", ec)) return std::string();
    fs::directory_iterator entries(folder, ec);
    if (ec) return "cannot be read (" + ec.message() + ")";
    for (const fs::directory_entry &entry : entries) {
        std::string extension = entry.path().extension().string();
        // Lowered on a copy so that "GAME.PKZ" counts as an archive too; the cast keeps tolower's
        // argument non-negative for bytes above 127.
        for (char &c : extension) c = char(tolower((unsigned char)c));
        if (extension == ".pkz" && entry.is_regular_file(ec)) return std::string();
    }
    return "holds no game content (no Startup.lua and no .pkz archive)";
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
            if (home.empty()) {
                SayOnce(std::string(),
                        "ERROR: no documents folder (no TOLVANE_DOCUMENTS, XDG_DATA_HOME or home folder); progress "
                        "and settings will not be kept\n");
                return std::string();
            }
            path = home + "/.local/share/tolvane";
        }
    }
    path = StripTrailingSlashes(path);
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Whether a folder is there now decides, not the result of create_directories; a second error
    // code keeps that call's reason in ec for the message.
    std::error_code kind;
    if (!std::filesystem::is_directory(path, kind)) {
        const std::string why = ec ? ec.message() : std::string("something else is in its place");
        SayOnce(path, "ERROR: cannot create the documents folder '" + path + "' (" + why +
                          "); progress and settings will not be kept\n");
        return std::string();
    }
    return path;
}
