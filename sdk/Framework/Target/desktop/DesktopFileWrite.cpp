/*
 * Replaces files so that a reader finds either the old content or the whole new one, and looks
 * after what failures leave behind. A write goes to a uniquely named temporary file in the same
 * folder, is flushed, and is then renamed over the target. Damaged files can be moved to a new
 * name instead of being lost, and leftover temporaries are found again by the same name pattern,
 * so the suffix made here and the one matched in the cleanup must change together.
 */
#include "Target/desktop/DesktopFileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "Util/Log.h"

namespace {

bool WriteAll(int fd, const char *bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        done += size_t(n);
    }
    return true;
}

void SetReason(std::string *reason, const char *step, int error) {
    if (reason) *reason = std::string(step) + ": " + strerror(error);
}

// Random bits for a temporary file's name: the system's entropy is read
// once (on a virtual machine one reading of it can cost more than the whole
// write), and each name after is drawn from it and a count, apart in every
// process (a fork's child too) and every try.
uint64_t NameBits() {
    static const uint64_t seed = [] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ device();
    }();
    static std::atomic<uint64_t> counter(0);
    // A forked child inherits both the seed and the counter, so the process id is what sets its
    // names apart.
    uint64_t bits = seed ^ (uint64_t(getpid()) << 40);
    bits += 0x9E3779B97F4A7C15ull * (counter.fetch_add(1, std::memory_order_relaxed) + 1);
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
    return bits ^ (bits >> 31);
}

// A temporary file beside path that no other writer uses, made as mkstemp
// makes one (created exclusively under a fresh random name) but with the
// ordinary permissions a saved file gets.
int CreateUniqueTemp(const std::string &path, std::string &temp) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t bits = NameBits();
        char suffix[7];
        for (char &c : suffix) {
            // Each letter is one base-62 digit of the bits. The seventh is overwritten by the
            // terminator, leaving six.
            c = kLetters[bits % (sizeof kLetters - 1)];
            bits /= sizeof kLetters - 1;
        }
        suffix[6] = '\0';
        temp = path + ".tmp" + suffix;
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a name already taken is worth another try. Other errors return at once, with errno
        // left for the caller's reason.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool WriteFileAtomically(const std::string &path, const void *bytes, size_t size, std::string *reason) {
    std::string temp;
    int fd = CreateUniqueTemp(path, temp);
    if (fd < 0) {
        SetReason(reason, "cannot create the temporary file", errno);
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const char *>(bytes), size);
    if (!ok) SetReason(reason, "cannot write", errno);
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete content.
    if (ok && fsync(fd) != 0) {
        SetReason(reason, "cannot flush", errno);
        ok = false;
    }
    // The file is closed even after a failed step, but a close error is reported only if nothing
    // failed earlier, so the first reason stands.
    if (close(fd) != 0 && ok) {
        SetReason(reason, "cannot close", errno);
        ok = false;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        SetReason(reason, "cannot replace the old file", errno);
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // "a/b" gives the folder "a", "b" gives "." and "/b" gives "/".
    const size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (folder.empty()) folder = "/";
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // Flushing the folder makes the rename itself last through a crash. Its result is not
        // reported, as the new file is already in place.
        fsync(dir);
        close(dir);
    }
    return true;
}

std::string SetFileAside(const std::string &path, int &error) {
    char stamp[32];
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 0; n < 100; ++n) {
        std::string aside = path + ".damaged-" + stamp;
        // The stamp counts whole seconds, so a second copy within the same one gets "-1", then
        // "-2" and so on up to "-99".
        if (n > 0) aside += "-" + std::to_string(n);
        // Linked, not renamed, so an earlier damaged copy is never replaced.
        if (link(path.c_str(), aside.c_str()) == 0) {
            unlink(path.c_str());
            return aside;
        }
        error = errno;
        if (error == EEXIST) continue;
        // A folder without hard links: a plain rename to a name not yet there.
        struct stat info;
        // lstat also sees a dangling symbolic link as a taken name. If the name is taken, error
        // still holds the reason link failed.
        if (lstat(aside.c_str(), &info) != 0 && errno == ENOENT) {
            if (rename(path.c_str(), aside.c_str()) == 0) return aside;
            error = errno;
        }
        break;
    }
    return std::string();
}

bool SetFileAsideAndSay(const std::string &path, const std::string &what, const std::string &problem,
                        const std::string &then) {
    int error = 0;
    const std::string aside = SetFileAside(path, error);
    if (aside.empty()) {
        LogPrintf("ERROR: %s '%s' %s and cannot be set aside (%s); %s\n", what.c_str(), path.c_str(), problem.c_str(),
                  strerror(error), then.c_str());
        return false;
    }
    LogPrintf("ERROR: %s '%s' %s; kept as '%s', %s\n", what.c_str(), path.c_str(), problem.c_str(), aside.c_str(),
              then.c_str());
    return true;
}

int RemoveStaleTemporaries(const std::string &path, int olderThanSeconds) {
    const size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (folder.empty()) folder = "/";
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
    DIR *dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    const time_t now = time(nullptr);
    while (dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // For "save", the name "save.tmpAb3x9Z" fits, while "save.tmp1" is too short and is left
        // alone.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        bool letters = true;
        for (size_t i = prefix.size(); i < name.size(); ++i)
            letters = letters && ((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= 'A' && name[i] <= 'Z') ||
                                  (name[i] >= '0' && name[i] <= '9'));
        if (!letters) continue;
        const std::string full = folder + "/" + name;
        struct stat info;
        if (lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // A young file may belong to a write still going on, so it stays. With a limit of 60, one
        // changed 10 seconds ago is kept and one changed 60 seconds ago goes; a time in the future
        // doesn't protect a file.
        if (now - info.st_mtime < olderThanSeconds && info.st_mtime <= now) continue;
        if (unlink(full.c_str()) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}
